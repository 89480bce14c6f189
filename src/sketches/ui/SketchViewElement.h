#pragma once

#include <memory>

#include "model/elements/SceneElementStorages.h"

namespace qzr::sketches {

class SketchView;

// The view as the sketch element storage knows it: the sketch its items belong to.
std::unique_ptr<model::elements::ISketchViewElement> MakeSketchViewElement(SketchView& view);

}  // namespace qzr::sketches
