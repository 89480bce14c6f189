#pragma once

#include <memory>

#include "sketches/ui/SketchViewDescriptor.h"
#include "sketches/undo/SketchUnRedoManager.h"

namespace qzr::sketches {

class SketchView;

// The items of the view built again from their records, through the view's item factories: what an undo
// or redo step of its history restores.
std::unique_ptr<undo::ISketchRestorer<SketchState>> MakeSketchViewItems(SketchView& view);

}  // namespace qzr::sketches
