#pragma once

// Drawing in a camera's viewport pixels after its render (what the view draws over the model: labels,
// the minimap): while a ViewportPixels lives, the draws place their vertices by their own matrix alone,
// pixels of the viewport (from its bottom left corner, y up) brought into clip space, not the camera's
// view of the scene. The camera's values come back when it goes.

#include "engine/render/Graphics.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Rect.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

class ViewportPixels {
public:
    explicit ViewportPixels(const math::types::Rect& viewport)
        : _values(Graphics::currentCameraValues()), _saved(_values) {
        _values.view = math::types::Matrix4x4::identity;
        _values.projection = math::types::Matrix4x4::identity;
        ToClip = math::types::Matrix4x4::Translate(math::types::Vector3(-1.0F, -1.0F, 0.0F)) *
                 math::types::Matrix4x4::Scale(
                     math::types::Vector3(2.0F / viewport.width, 2.0F / viewport.height, 1.0F));
    }
    ViewportPixels(const ViewportPixels&) = delete;
    ViewportPixels& operator=(const ViewportPixels&) = delete;
    ~ViewportPixels() { _values = _saved; }

    // The object matrix of a draw whose vertices are viewport pixels.
    math::types::Matrix4x4 ToClip;

private:
    CameraValues& _values;
    CameraValues _saved;
};

}  // namespace qzr::engine
