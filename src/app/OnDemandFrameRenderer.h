#pragma once

// The frames of a window draw only when the 3D view's renderer has a picture to make. The view's
// framebuffer keeps the last picture, so a view at rest needs no copy of it either (on a software
// rasteriser that copy alone costs a fifth of a core at the slowest frame rate). The window renders
// through it, and so does the start-up benchmark, which measures the frames a user of the window meets.

#include <functional>

#include "engine/IFrameRenderer.h"

namespace qzr::app {

class OnDemandFrameRenderer final : public engine::IFrameRenderer {
public:
    explicit OnDemandFrameRenderer(engine::IFrameRenderer& scene) : _scene(scene) {}

    // Called after a frame in which a camera drew on its own.
    std::function<void()> OnOwnPicture;

    bool NeedsRender() const override;
    void Render() override;

private:
    engine::IFrameRenderer& _scene;
};

}  // namespace qzr::app
