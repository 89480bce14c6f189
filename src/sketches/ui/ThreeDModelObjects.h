#pragma once

#include <memory>

#include "sketches/edit/SketchHiddenObjects.h"
#include "sketches/ui/SketchViewServices.h"

namespace qzr::sketches {

// The model objects of the loaded package, as a sketch hides them and changes their colours.
std::unique_ptr<edit::IModelObjects> MakeThreeDModelObjects(
    ServiceGetter<model::elements::MasterElementStorage> elements);

}  // namespace qzr::sketches
