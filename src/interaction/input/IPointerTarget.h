#pragma once

#include <vector>

#include "interaction/input/Gesture.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {

// A receiver of the event system's pointer and focus events (the 3D view's gesture controller, and the
// controls that lie over the view and pass drags and scrolls on to it).
class IPointerTarget {
public:
    virtual ~IPointerTarget() = default;

    // The scene object that stands for the target as the event system's selected object.
    virtual engine::SceneObject* TargetObject() = 0;

    virtual void OnDrag(const PointerEventData& eventData) = 0;
    virtual void OnScroll(const PointerEventData& eventData) = 0;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
    virtual void OnPointerEnter() = 0;
    virtual void OnPointerExit() = 0;
    // A button went down over the view, the pointer began to drag, the button came up (before its click).
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
};

// A scene object over the view that takes its own clicks (the view cube's faces): a click whose
// raycast result is such an object goes to it instead of the model.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

// A raycaster of the event system: appends what it finds under the pointer.
class IEventSystemRaycaster {
public:
    virtual ~IEventSystemRaycaster() = default;
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
};

}  // namespace qzr::interaction
