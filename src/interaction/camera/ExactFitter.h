#pragma once

#include <array>

#include "math/types/Bounds.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {

class IMainCameraInterface;

// Centres a box on the screen horizontally and vertically, then zooms until the nearest screen edge is
// reached, each step repeated until the camera comes to rest. A perspective camera is placed at that rest
// directly.
class ExactFitter {
public:
    struct BoundsEdgePoints {
        math::types::Vector3 Top;
        math::types::Vector2 TopScreen;
        math::types::Vector3 Bottom;
        math::types::Vector2 BottomScreen;
        math::types::Vector3 Left;
        math::types::Vector2 LeftScreen;
        math::types::Vector3 Right;
        math::types::Vector2 RightScreen;
    };

    explicit ExactFitter(IMainCameraInterface& camera) : _camera(camera) {}

    // The eight corners of a box, x varying fastest, then y, then z.
    static std::array<math::types::Vector3, 8> Corners(const math::types::Bounds& box);

    // Returns the relative correction of the camera's distance to the box centre.
    float ExactFit(const math::types::Bounds& box);

    BoundsEdgePoints FindViewEdgePoints(const math::types::Bounds& box) const;
    // Each moves the camera once and returns how far.
    float FitExactHorizontal(const math::types::Bounds& box);
    float FitExactVertical(const math::types::Bounds& box);
    float FitExactZoom(const math::types::Bounds& box);

private:
    template <class Step>
    float IterateWhileCameraMovingOrLimitReached(Step step);
    float MoveBy(const math::types::Vector3& offset);
    // How far the camera can move forward before the first corner of the box reaches an edge of the view.
    float ForwardRoom(const math::types::Bounds& box) const;
    // Puts a perspective camera, without turning it, where the box is centred and touches the nearest pair
    // of screen edges: the place the centring and zooming steps come to rest at. False when it cannot
    // (an orthographic camera, a view without width or height).
    bool PlaceAtRest(const math::types::Bounds& box);

    IMainCameraInterface& _camera;
};

}  // namespace qzr::interaction
