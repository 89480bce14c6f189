/*
 * Suspends rendering through the quality controller once a stretch of time passes with neither
 * user activity nor a required frame. Both push one shared deadline forward, and each late update
 * compares the clock with it. Awake subscribes to the frame event, and OnDestroy ends that
 * subscription.
 */
#include "model/render/SuspendRendering.h"

#include "core/time/Time.h"
#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "model/render/QualityController.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {

namespace {

// Shared by every instance; 0 at start, so suspension is allowed from the first frame without activity.
double g_keepRunningUntil = 0.0;

}  // namespace

void SuspendRendering::ForceRunning() {
    // Restarts the window from the present time, so repeated calls don't add up.
    g_keepRunningUntil = core::Time::RealtimeSinceStartup() + UnpauseTimeFrame;
}

SuspendRendering::SuspendRendering(QualityController* quality) : _quality(quality) {}

void SuspendRendering::Awake() {
    _rendered = RenderController::OnRequiredFrameRendered().Subscribe([] { ForceRunning(); });
}

void SuspendRendering::LateUpdate() {
    const double now = core::Time::RealtimeSinceStartup();
    const math::types::Vector3 pointer = engine::Input::mousePosition();
    bool restingTooLong = false;
    // The threshold is squared: 1e-10 means a move under 0.00001. The stored position stays put
    // meanwhile, so slow drift still adds up to a move.
    if ((pointer - _lastMousePosition).sqrMagnitude() < 1e-10F) {
        restingTooLong = now > _forceRunningByMousePositionUntil;
    } else {
        _lastMousePosition = pointer;
        _forceRunningByMousePositionUntil = now + IgnoreStaticMousePositionAfter;
    }
    const bool scrolled = engine::Input::mouseScrollDelta().sqrMagnitude() > 0.0F;
    const bool inside = pointer.x >= 0.0F && pointer.x < static_cast<float>(engine::Screen::width()) &&
                        pointer.y >= 0.0F && pointer.y <= static_cast<float>(engine::Screen::height());
    if (engine::Application::isFocused() && (!restingTooLong || scrolled) && inside) {
        ForceRunning();
    }
    // Unlike pointer movement, these count without focus and wherever the pointer is.
    if (engine::Input::anyKey() || engine::Input::GetMouseButton(0) || engine::Input::GetMouseButton(1) ||
        engine::Input::GetMouseButton(2) || engine::Input::touchCount() > 0) {
        ForceRunning();
    }
    if (QualityController* quality = _quality.Get()) {
        // Runs last, so this frame's activity has already moved the deadline.
        quality->SetSuspendRenderingEnabled(now > g_keepRunningUntil);
    }
}

void SuspendRendering::OnDestroy() {
    RenderController::OnRequiredFrameRendered().Unsubscribe(_rendered);
    if (QualityController* quality = _quality.Get()) {
        // Lifts any suspension still in force, since this object's updates no longer will.
        quality->SetSuspendRenderingEnabled(false);
    }
}

}  // namespace qzr::model::render
