#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"

namespace qzr::engine {
class Material;
class RenderTexture;
}  // namespace qzr::engine

namespace qzr::model::render {

// The post-processing of the camera that draws the model: full-screen passes run over the camera's
// picture, in order, after the render controller has rendered the camera, while this component is
// enabled. The render controller switches it on above the lowest quality level and off for renders that
// ask for the plain picture.
class PostProcessLayer final : public engine::Component {
public:
    // Each material reads the picture as its main texture and writes the new one.
    std::vector<std::shared_ptr<engine::Material>> Effects;

    // Runs the effects over `target`.
    void Apply(const std::shared_ptr<engine::RenderTexture>& target) const;
};

}  // namespace qzr::model::render
