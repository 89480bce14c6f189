/*
 * Turns one frame's gesture into zoom calls on the viewer and keeps a countdown that tells when
 * zooming has ended. Zoom input restarts the countdown and switches the pages' inertia off; when
 * it runs out, inertia comes back and page rendering is triggered. The countdown moves only inside
 * HandleGestureControllerZoom, so that has to be called each frame, also without input.
 */
#include "pid/view/PdfGestureController.h"

#include "engine/scene/SceneObject.h"
#include "pid/view/DirectionalZoom.h"
#include "pid/view/IPdfViewer.h"

namespace qzr::pid {

using math::types::Vector2;

void PdfGestureController::HandleGestureControllerZoom(IPdfViewer& view, const SheetGesture& gesture,
                                                       const Vector2& screenSize, float deltaTime,
                                                       bool mouseScrollZoom,
                                                       bool processGestureInsidePdfCanvasOnly) {
    // Runs before the early return below, so that the countdown also ends while no gesture reaches
    // the view. The outer test lets the end fire once: a timer at or below zero is not counted
    // down again.
    if (_currentlyZoomingTimeoutTimer > 0.0F) {
        _currentlyZoomingTimeoutTimer -= deltaTime;
        if (_currentlyZoomingTimeoutTimer <= 0.0F) {
            DeActiveCurrentlyZooming(false, view);
        }
    }
    // Our gesture marks the input that reached the view; a wheel over a panel is the panel's.
    if (!gesture.ShouldCameraMove) {
        return;
    }
    const Vector2 p = DetermineZoomPosition(gesture, view, screenSize);
    // The (0, 0) returned for an unknown position passes this test as inside.
    const bool inside = p.x >= 0.0F && p.x <= 1.0F && p.y >= 0.0F && p.y <= 1.0F;
    const bool apply = !processGestureInsidePdfCanvasOnly || inside;
    if (gesture.MoveMode == SheetGesture::Mode::Zoom) {
        if (apply) {
            view.Zoom(view.GetCurrentZoom() * (1.0F + gesture.DeltaY * DragZoomPerUnit), p, true);
        }
        DeActiveCurrentlyZooming(true, view);
    }
    if (gesture.Zoom != 0.0F && mouseScrollZoom) {
        if (apply) {
            if (gesture.Zoom > 0.0F) {
                view.ZoomIn(p, true);
            } else {
                view.ZoomOut(p, true);
            }
        }
        DeActiveCurrentlyZooming(true, view);
    }
}

Vector2 PdfGestureController::DetermineZoomPosition(const SheetGesture& gesture, const IPdfViewer& view,
                                                    const Vector2& screenSize) {
    if (view.GetSceneObject() == nullptr || !(screenSize.x > 0.0F && screenSize.y > 0.0F)) {
        return {0, 0};
    }
    const Vector2 v(gesture.ZoomPosition.x / screenSize.x, gesture.ZoomPosition.y / screenSize.y);
    const Vector2 r = view.GetViewToCanvasRatio();
    if (!(r.x > 0.0F && r.y > 0.0F)) {
        return v;
    }
    // Dividing by the ratio rescales the screen fraction to the view: 0.9 of the screen at a ratio
    // of 0.8 gives 1.125, which the caller takes as outside.
    return {v.x / r.x, v.y / r.y};
}

void PdfGestureController::DeActivateScrollViewDampingAndElasticy(bool activate, IPdfViewer& view) {
    engine::SceneObject* pages = view.GetSceneObject();
    if (auto* drag = pages != nullptr ? pages->GetComponent<DrawingDrag>() : nullptr) {
        drag->SetInertia(activate);
    }
}

void PdfGestureController::StopCoasting(IPdfViewer& view) {
    engine::SceneObject* pages = view.GetSceneObject();
    if (auto* drag = pages != nullptr ? pages->GetComponent<DrawingDrag>() : nullptr) {
        drag->StopCoasting();
    }
}

// Inertia is set to the opposite of `active`. Ending does not touch the timer;
// HandleGestureControllerZoom ends only once it has run out.
void PdfGestureController::DeActiveCurrentlyZooming(bool active, IPdfViewer& view) {
    DeActivateScrollViewDampingAndElasticy(!active, view);
    if (active) {
        _currentlyZoomingTimeoutTimer = _currentlyZoomingTimeout;
    } else {
        view.TriggerPageRendering();
    }
}

}  // namespace qzr::pid
