#pragma once

// A draggable marker on a picture of a 2D-to-3D mapping. The marker is a child of the picture, whose local
// origin is the picture's centre; wherever the marker is dragged, it writes its place in the picture, in
// image coordinates, into the mapped point it stands for.

#include <memory>

#include "engine/scene/Component.h"
#include "interaction/camera/MappedCoordinates.h"
#include "interaction/input/Gesture.h"
#include "math/types/Vector2.h"

namespace qzr::interaction {

class MarkerController final : public engine::Component {
public:
    // The mapped point whose picture position the marker edits.
    std::shared_ptr<MappedCoordinates> Point;

    // Takes the point and the size of the picture (pixels), and writes the marker's present place into it.
    void Initialize(std::shared_ptr<MappedCoordinates> point, const math::types::Vector2& size);
    // Whether `point` lies where this marker's point lies in the picture.
    bool Compare(const MappedCoordinates& point) const;
    // Writes the marker's local position, as image coordinates of the picture, into the point's TwoD.
    void CalculatePosition();

    // Pointer positions are screen pixels; under a canvas drawn by a camera they are taken onto the
    // canvas through that camera, elsewhere they are the world position itself.
    void OnPointerDown(const PointerEventData& eventData);
    void OnDrag(const PointerEventData& eventData);

private:
    math::types::Vector2 PointerPosition(const PointerEventData& eventData) const;

    math::types::Vector2 _size;
    // From the pointer to the marker, taken when the pointer goes down so the marker does not jump.
    math::types::Vector2 _delta;
};

}  // namespace qzr::interaction
