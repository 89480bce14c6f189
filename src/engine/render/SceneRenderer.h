#pragma once

// The frame's rendering: every enabled camera on an active object renders, in increasing depth, and the
// draws queued for the frame are dropped afterwards. Install() hands it to Application::Frame.

#include "engine/IFrameRenderer.h"

namespace qzr::engine {

class SceneRenderer final : public IFrameRenderer {
public:
    bool NeedsRender() const override;
    void Render() override;

    // Registers the process's scene renderer with the application (idempotent).
    static SceneRenderer& Install();
};

}  // namespace qzr::engine
