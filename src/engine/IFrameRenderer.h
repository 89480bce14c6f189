#pragma once

namespace qzr::engine {

// The rendering side of the frame, registered with Application::SetRenderer. The frame asks it whether
// anything must be drawn (an enabled camera, a change it noticed) and calls Render when so, or when a
// render was requested since the last frame.
class IFrameRenderer {
public:
    virtual ~IFrameRenderer() = default;
    virtual bool NeedsRender() const = 0;
    virtual void Render() = 0;
};

}  // namespace qzr::engine
