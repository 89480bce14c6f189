#pragma once

// The handles of a selected sketch item: the move, rotate, scale and extrude handles, and those of
// routing nodes and sections.

#include "sketches/modifiers/SketchItemModifier.h"
#include "sketches/modifiers/SketchItemPositioner.h"
#include "sketches/modifiers/SketchItemRotator.h"
#include "sketches/modifiers/SketchItemScaler.h"
#include "sketches/modifiers/SketchPipingNodeRotator.h"
#include "sketches/modifiers/SketchRoutingHandles.h"
