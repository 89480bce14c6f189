#pragma once

// Zoom input on the shown PDF, applied once a frame: a pinch or zoom drag scales the zoom by its vertical
// delta (1 % a unit), the wheel zooms a step about the pointer where the caller allows it (drawings; the
// pages of other PDFs scroll instead). While zoom input arrives the pages are only scaled; 0.4 s after the
// last of it they are drawn at the new zoom. While zoom input arrives the pages do not coast either.

#include "math/types/Vector2.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

class IPdfViewer;

class PdfGestureController {
public:
    static constexpr float _currentlyZoomingTimeout = 0.4F;
    // A zoom drag scales the zoom by this much a unit of its vertical delta.
    static constexpr float DragZoomPerUnit = 0.01F;

    // Applies the gesture to `view`, whose canvas is `screenSize` pixels; `deltaTime` is the frame's
    // length in seconds. A gesture that did not reach the view (the pointer over a panel) zooms nothing.
    // With `processGestureInsidePdfCanvasOnly` a zoom outside the canvas is dropped but still counts as
    // zoom input.
    void HandleGestureControllerZoom(IPdfViewer& view, const SheetGesture& gesture,
                                     const math::types::Vector2& screenSize, float deltaTime,
                                     bool mouseScrollZoom, bool processGestureInsidePdfCanvasOnly);
    // The gesture's pointer as a fraction of the view, from its bottom-left corner.
    static math::types::Vector2 DetermineZoomPosition(const SheetGesture& gesture, const IPdfViewer& view,
                                                      const math::types::Vector2& screenSize);
    void DeActiveCurrentlyZooming(bool active, IPdfViewer& view);
    // The pages' coasting after a drag, on or off (off also stops a coasting page).
    static void DeActivateScrollViewDampingAndElasticy(bool activate, IPdfViewer& view);
    static void StopCoasting(IPdfViewer& view);
    bool IsCurrentlyZooming() const { return _currentlyZoomingTimeoutTimer > 0.0F; }

private:
    float _currentlyZoomingTimeoutTimer = 0.0F;
};

}  // namespace qzr::pid
