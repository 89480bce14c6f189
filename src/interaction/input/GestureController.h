#pragma once

// The pointer target over the 3D view: each frame it turns the mouse and touch input of the input facade
// into one Gesture (mode, deltas, positions, wheel or pinch zoom, slow motion), detects single and double
// clicks on the view and keeps the idle flag, whether the pointer is over the view and whether the view
// has the keyboard focus. Its state is class-wide: there is one 3D view.

#include <array>
#include <optional>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/input/Gesture.h"
#include "interaction/input/IPointerFocus.h"
#include "interaction/input/IPointerTarget.h"
#include "interaction/input/MouseInfo.h"

namespace qzr::interaction {

class GestureController final : public engine::Component, public IPointerTarget {
public:
    static constexpr float _waitForIdleDuration = 2.0F;
    static constexpr float _doubleClickDuration = 0.3F;
    static constexpr float _doubleClickDurationOneFrame = 1.0F;

    GestureController();
    ~GestureController() override;

    static core::Event<const PointerEventData&>& OnModelPointerClick();
    // The press, drag start and release of a button over the view, as the long press of touch input
    // reads them.
    static core::Event<const PointerEventData&>& OnModelPointerDown();
    static core::Event<const PointerEventData&>& OnModelBeginDrag();
    static core::Event<const PointerEventData&>& OnModelPointerUp();

    static bool HasDoubleClicked();
    static void SetHasDoubleClicked(bool value);
    static bool IsIdle();
    static void SetIsIdle(bool value);
    static bool PointerIsOverModel();
    static void SetPointerIsOverModel(bool value);
    static bool IsKeyboardNavigationAllowed();
    static void SetIsKeyboardNavigationAllowed(bool value);
    // The gesture moves the camera only in a frame that follows a drag or scroll over the view.
    static bool ShouldCameraMove();
    static Gesture GetGesture();
    // Slot 0, 1 or 2; any other index is an ArgumentOutOfRangeError.
    static const TouchInfo& TouchState(int touchIndex);
    // Hands the keyboard focus back to the management object, one frame later.
    void TryReleaseHotkeys();
    // Pixels per logical pixel: dots per inch / 96, or 1 when the platform does not say.
    static float DpiFactor();

    // The event system whose keyboard focus the view's gestures hand on (a component that is an
    // IPointerFocus); none until set, and none once it is destroyed.
    template <class Focus>
    void SetPointerFocus(Focus* focus) {
        _focusOwner = focus;
        _focus = focus;
    }
    IPointerFocus* PointerFocus() const { return _focusOwner ? _focus : nullptr; }
    // Forgets every class-wide state (a new view, or a test).
    static void ResetState();

    engine::SceneObject* TargetObject() override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnScroll(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Component> _focusOwner;
    IPointerFocus* _focus = nullptr;

    static void CalculateGesture();
    static void DecideMode(Gesture::MoveMode& mode, int touchCount);
    static void Move(Gesture::MoveMode& mode, Gesture::MoveMode previousMode, int touchCount, float& deltaX,
                     float& deltaY, float& zoom, math::types::Vector2& zoomPosition,
                     math::types::Vector2& panPosition, math::types::Vector2& rotatePosition);
    static void HandleDoubleClick();
    static void StartIdleTimer();
};

}  // namespace qzr::interaction
