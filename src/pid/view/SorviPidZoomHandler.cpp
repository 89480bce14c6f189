/*
 * Steers the orthographic camera of a sheet: gestures, fits and a dragged frame all end in a new
 * orthographic size, a new position or both. A smaller size means a closer view, so MaxZoom is the
 * lower bound of the size and MinZoom belongs to the upper one. Zooming and panning share
 * WorldCamera and the test that keeps the camera's centre on the sheet. The frame tool takes the
 * pointer over from the highlighter while it is active and hands its rectangle to the zoom
 * handler.
 */
#include "pid/view/SorviPidZoomHandler.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Vector2;
using math::types::Vector3;

const ISheetGestureSource* SorviPidZoomHandler::GestureSource() const {
    return View != nullptr ? View->Services().Gestures.get() : nullptr;
}

// The canvas's own camera comes first and the view's camera is the fallback. The pan handler asks
// here as well, so both move the same camera.
engine::Camera* SorviPidZoomHandler::WorldCamera() const {
    if (View != nullptr && View->Canvas != nullptr && View->Canvas->worldCamera() != nullptr) {
        return View->Canvas->worldCamera();
    }
    return View != nullptr ? View->SorviPidCamera : nullptr;
}

void SorviPidZoomHandler::Update() {
    const ISheetGestureSource* source = GestureSource();
    if (source == nullptr) {
        return;
    }
    const SheetGesture gesture = source->CurrentGesture();
    if (!gesture.ShouldCameraMove) {
        return;
    }
    const Vector3 at(gesture.ZoomPosition.x, gesture.ZoomPosition.y, 0);
    // Dragging and stepwise zoom are tested separately, so one frame may apply both. The signs
    // turn positive input into a smaller size: a `Zoom` of 2 takes two ZoomSteps off it.
    if (gesture.MoveMode == SheetGesture::Mode::Zoom) {
        PerformZoom(-gesture.DeltaY, at, true);
    }
    if (gesture.Zoom != 0.0F) {
        PerformZoom(-(gesture.Zoom * ZoomStep), at, true);
    }
}

// Runs after the frame's Update calls, so the detail follows the size that this frame's zooming
// ended with.
void SorviPidZoomHandler::LateUpdate() {
    ApplyCurveDetail();
}

// Tells the paths how large a screen pixel is in world units. The orthographic size is half the
// visible height, hence the factor 2: a size of 540 on 1080 pixels gives 1 unit per pixel.
void SorviPidZoomHandler::ApplyCurveDetail() {
    const engine::Camera* camera = WorldCamera();
    if (camera == nullptr || View == nullptr || View->ElementContainer == nullptr ||
        (View->Canvas != nullptr && !View->Canvas->enabled())) {
        return;
    }
    const std::int32_t pixels = camera->pixelHeight();
    const float unitsPerPixel = 2.0F * camera->orthographicSize() / static_cast<float>(std::max(pixels, 1));
    // Written as a negated comparison so that NaN is turned away too; the logarithm below needs a
    // positive, finite value.
    if (!(unitsPerPixel > 0.0F) || !std::isfinite(unitsPerPixel)) {
        return;
    }
    // Rounding down to a power of two means the paths are walked only when the zoom crosses such a
    // step. Both 0.7 and 0.9 give 0.5, so moving between them costs nothing, and the detail is
    // never coarser than the exact value asks for.
    const float rounded = std::exp2(std::floor(std::log2(unitsPerPixel)));
    if (rounded == _curveUnitsPerPixel) {
        return;
    }
    _curveUnitsPerPixel = rounded;
    for (SorviPidLinePath* path : View->ElementContainer->AllPaths()) {
        ApplyCurveDetail(*path);
    }
}

void SorviPidZoomHandler::ApplyCurveDetail(SorviPidLinePath& path) const {
    // The stroke's own units: the sheet's world units through its object's scale.
    const float scale = std::fabs(path.transform().lossyScale().x);
    path.SetUnitsPerPixel(scale > 0.0F ? _curveUnitsPerPixel / scale : _curveUnitsPerPixel);
}

void SorviPidZoomHandler::ZoomIn(std::optional<Vector3> zoomPosition, bool zoomCapCheck) {
    PerformZoom(-ZoomStep, zoomPosition, zoomCapCheck);
}

void SorviPidZoomHandler::ZoomOut(std::optional<Vector3> zoomPosition, bool zoomCapCheck) {
    PerformZoom(ZoomStep, zoomPosition, zoomCapCheck);
}

// Zooms while holding the point under `zoomPosition` still: it notes the canvas point there,
// changes the size, measures again and shifts the camera by the difference. With the centre at x
// 100 and the pointer over 140, halving the size puts the pointer over 120; the shift of 20 moves
// the centre to 120 and the pointer is over 140 again. Without a position the centre stays put.
void SorviPidZoomHandler::PerformZoom(float desiredZoom, std::optional<Vector3> zoomPosition,
                                      bool zoomCapCheck) {
    engine::Camera* camera = WorldCamera();
    if (camera == nullptr) {
        return;
    }
    Vector2 before;
    if (zoomPosition) {
        before = GetScreenPositionOnCanvas(*zoomPosition);
    }
    camera->setOrthographicSize(camera->orthographicSize() + desiredZoom);
    // The limits must be applied before the second measurement. At a limit the size then stays the
    // same, the difference is zero and the camera does not drift.
    if (zoomCapCheck) {
        ValidateZoom();
    }
    if (!zoomPosition) {
        return;
    }
    const Vector2 after = GetScreenPositionOnCanvas(*zoomPosition);
    const Vector2 delta = before - after;
    const Vector3 position = camera->transform().position();
    const Vector2 centre(position.x + delta.x, position.y + delta.y);
    // If the shifted centre would leave the sheet, only the shift is dropped; the new size stays.
    if (IsPositionInsidePid(View != nullptr ? View->ElementContainer : nullptr, centre)) {
        camera->transform().setPosition(position + Vector3(delta.x, delta.y, 0));
    }
}

// The lower bound is tested last, so MaxZoom wins should the two bounds ever cross.
void SorviPidZoomHandler::ValidateZoom() {
    engine::Camera* camera = WorldCamera();
    if (camera == nullptr) {
        return;
    }
    float size = camera->orthographicSize();
    const float largest = LargestSize();
    if (size > largest) {
        size = largest;
    }
    if (size < MaxZoom) {
        size = MaxZoom;
    }
    camera->setOrthographicSize(size);
}

void SorviPidZoomHandler::ZoomToFit() {
    if (View == nullptr || View->ElementContainer == nullptr) {
        core::Logger().LogError("Cant SorviPID ZoomToFit, container not assigned...");
        return;
    }
    const auto& selection = View->SelectedElements();
    // A selection takes precedence over the whole sheet. If none of its elements has a part here,
    // the view stays as it is.
    if (!selection.empty()) {
        ZoomToElements({selection.begin(), selection.end()});
        return;
    }
    // An empty sheet has nothing to fit to.
    if (const auto size = GetPidSize()) {
        SetViewSectionBestFit(*size, true);
    }
}

void SorviPidZoomHandler::ZoomToElements(const std::vector<model::elements::ElementIdentifier>& elements) {
    if (View == nullptr || View->ElementContainer == nullptr) {
        return;
    }
    // Ids may repeat or lead to the same highlighter, so the set lets each one in once while the
    // vector keeps the order found.
    std::vector<SorviPidHighlighter*> parts;
    std::unordered_set<SorviPidHighlighter*> seen;
    for (const auto& id : elements) {
        for (SorviPidHighlighter* h : View->ElementContainer->GetSorviPidHighlighter(id)) {
            if (seen.insert(h).second) {
                parts.push_back(h);
            }
        }
    }
    if (parts.empty()) {
        return;
    }
    if (const auto rect = View->ElementContainer->CalculatePidSize(parts)) {
        SetViewSectionBestFit(*rect, false);
    }
}

// `zoomValue` is an orthographic size, and ValidateZoom brings it within the limits before the
// camera is centred.
void SorviPidZoomHandler::ZoomToElement(const SorviPidIdContainer& element, float zoomValue) {
    engine::Camera* camera = WorldCamera();
    const auto* rect = element.GetComponent<engine::RectTransform>();
    if (camera == nullptr || rect == nullptr) {
        return;
    }
    camera->setOrthographicSize(zoomValue);
    ValidateZoom();
    const Vector2 size(rect->rect().width, rect->rect().height);
    // Takes the anchored position as the element's lower corner and adds half its scaled size.
    // Position (10, 20), size 40 by 20 and scale 0.5 give the centre (20, 25). The x scale serves
    // both axes, so elements are expected to be scaled evenly.
    const Vector2 p = rect->anchoredPosition() + size * rect->localScale().x / 2.0F;
    const Vector3 position = camera->transform().position();
    camera->transform().setPosition(
        Vector3(p.x + StandardCanvasOffset.x, p.y + StandardCanvasOffset.y, position.z));
}

float SorviPidZoomHandler::FitSize(const math::types::Rect& section, bool fitDrawing) const {
    // The height the view must show: the section's own, or more when the section is wider than the
    // view's shape, so that its sides are not cut.
    float h = section.height;
    const engine::Camera* camera = WorldCamera();
    const float aspect = camera != nullptr ? camera->aspect() : 0.0F;
    // Without a camera or a usable aspect the height alone decides, which also avoids dividing by
    // zero.
    if (aspect > 0.0F) {
        h = std::max(h, section.width / aspect);
    }
    // Dividing by 2 is an exact fit, as the size is half the visible height; dividing by 1.2
    // leaves a margin. A section 400 wide and 100 high at aspect 2 needs a height of 200, which
    // gives 100 for a drawing and about 167 for a part of it.
    return h / (fitDrawing ? 2.0F : 1.2F);
}

float SorviPidZoomHandler::LargestSize() const {
    // The template's limit, but never less than the whole sheet's fit: the user can always zoom out far
    // enough to see all of it.
    const auto sheet = GetPidSize();
    // With nothing to measure on the sheet, MinZoom alone is the limit.
    return sheet ? std::max(MinZoom, FitSize(*sheet, true)) : MinZoom;
}

void SorviPidZoomHandler::SetViewSectionBestFit(const math::types::Rect& section, bool fitDrawing) {
    // std::clamp is undefined when its upper bound lies below the lower one, hence the inner
    // maximum.
    const float size = std::clamp(FitSize(section, fitDrawing), MaxZoom, std::max(MaxZoom, LargestSize()));
    SetViewSection(section.x + section.width / 2.0F, section.y + section.height / 2.0F, size);
}

// Applies the size as given, so the limits are the caller's job. The camera keeps its z, as only
// the place on the sheet changes.
void SorviPidZoomHandler::SetViewSection(float x, float y, float zoomLevel) {
    engine::Camera* camera = WorldCamera();
    if (camera == nullptr) {
        return;
    }
    const Vector3 position = camera->transform().position();
    camera->transform().setPosition(Vector3(x, y, position.z));
    camera->setOrthographicSize(zoomLevel);
}

std::optional<math::types::Rect> SorviPidZoomHandler::GetPidSize() const {
    return View != nullptr && View->ElementContainer != nullptr ? View->ElementContainer->CalculatePidSize()
                                                                : std::nullopt;
}

// The result depends on the camera's present position and size, which is why PerformZoom gets two
// different points for one screen position.
Vector2 SorviPidZoomHandler::GetScreenPositionOnCanvas(const Vector3& screenPosition) const {
    engine::Camera* camera = WorldCamera();
    if (camera == nullptr) {
        return {};
    }
    const Vector3 world = camera->ScreenToWorldPoint(screenPosition);
    return {world.x, world.y};
}

// The canvas offset is taken off first, because the sheet's rectangle is measured without it. The
// edges count as inside. A missing container or an empty sheet gives false, so the camera is then
// neither panned nor shifted by a zoom.
bool SorviPidZoomHandler::IsPositionInsidePid(SorviPidElementContainer* container,
                                              const Vector2& newPosition) {
    if (container == nullptr) {
        return false;
    }
    const auto size = container->CalculatePidSize();
    if (!size) {
        return false;
    }
    const Vector2 p = newPosition - StandardCanvasOffset;
    return p.x >= size->x && p.x <= size->x + size->width && p.y >= size->y && p.y <= size->y + size->height;
}

// There is one slot, so a later call overwrites the earlier position. Calls made for a tab switch
// count only while StoreCameraForTab is set; other calls always store.
void SorviPidZoomHandler::StoreCameraPosition(bool onTabSwitch) {
    engine::Camera* camera = WorldCamera();
    if ((onTabSwitch && !StoreCameraForTab) || camera == nullptr) {
        return;
    }
    _storedCameraOrthographicSize = camera->orthographicSize();
    _storedCameraPosition = camera->transform().position();
}

// A stored position of exactly zero is read as nothing stored, and the camera is left alone.
void SorviPidZoomHandler::RestoreCameraPosition(bool onTabSwitch) {
    engine::Camera* camera = WorldCamera();
    if ((onTabSwitch && !StoreCameraForTab) || camera == nullptr ||
        _storedCameraPosition == Vector3(0, 0, 0)) {
        return;
    }
    camera->setOrthographicSize(_storedCameraOrthographicSize);
    camera->transform().setPosition(_storedCameraPosition);
}

// Moves the camera against the pointer so that the sheet follows it. The last pointer position is
// refreshed in frames without panning as well, otherwise a new pan would begin with a jump.
void SorviPidPanHandler::Update() {
    if (View == nullptr || View->ZoomHandler == nullptr) {
        return;
    }
    engine::Camera* camera = View->ZoomHandler->WorldCamera();
    if (camera == nullptr) {
        return;
    }
    // Once two fingers have been seen the flag stays set, and from then on a single finger no
    // longer pans.
    if (engine::Input::touchCount() > 1) {
        _mobileDevice = true;
    }
    const Vector3 mouse = camera->ScreenToWorldPoint(engine::Input::mousePosition());
    const ISheetGestureSource* source = View != nullptr ? View->Services().Gestures.get() : nullptr;
    const bool pan = source != nullptr && (source->CurrentGesture().MoveMode == SheetGesture::Mode::Pan ||
                                           source->PanModeActive());
    if (pan) {
        const Vector3 delta =
            _mobileDevice && engine::Input::touchCount() < 2 ? Vector3(0, 0, 0) : mouse - _lastMousePosition;
        // If the pointer goes from 50 to 53, the camera moves from 100 to 97, and the pointer is
        // over 50 again. That is why the position has to be read anew after the move.
        const Vector3 position = camera->transform().position() - Vector3(delta.x, delta.y, 0);
        // A step that would take the centre off the sheet is dropped whole, not shortened to the
        // edge.
        if (SorviPidZoomHandler::IsPositionInsidePid(View->ElementContainer, {position.x, position.y})) {
            camera->transform().setPosition(position);
        }
    }
    // The pointer in canvas units after the move, so the next frame's delta is the pointer's own motion.
    _lastMousePosition = camera->ScreenToWorldPoint(engine::Input::mousePosition());
}

// Toggles the frame tool. The highlighter is disabled meanwhile so that it does not handle the
// same drag, and the fence is removed when the tool is switched off.
void SorviPidZoomToSelection::ZoomToSelection() {
    _zoomToSelectionActive = !_zoomToSelectionActive;
    if (View != nullptr && View->ElementHighlighter != nullptr) {
        View->ElementHighlighter->setEnabled(!_zoomToSelectionActive);
        if (!_zoomToSelectionActive) {
            View->ElementHighlighter->DeactivateSelectionFence();
        }
    }
}

// Goes through three stages across frames: a press sets the first corner, holding the button
// redraws the fence, and letting go zooms and ends the tool.
void SorviPidZoomToSelection::Update() {
    if (!_zoomToSelectionActive) {
        // A zero start point means that no corner is set, so clearing it while idle lets the next
        // use begin afresh.
        _startPoint = Vector3(0, 0, 0);
        return;
    }
    if (View == nullptr || View->ElementHighlighter == nullptr || View->ZoomHandler == nullptr) {
        return;
    }
    SorviPidElementHighlighter& highlighter = *View->ElementHighlighter;
    highlighter.ResetAreaFocus();
    const Vector2 offset = SorviPidZoomHandler::StandardCanvasOffset;
    // Corners are kept without the canvas offset; it is added back only for drawing the fence.
    const Vector2 m = highlighter.GetMousePositionOnCanvas() - offset;
    const bool hasCorner = _startPoint != Vector3(0, 0, 0);
    if (engine::Input::GetMouseButtonDown(0) && !hasCorner) {
        _startPoint = Vector3(m.x, m.y, 0);
        return;
    }
    if (!hasCorner) {
        return;
    }
    const Vector2 start(_startPoint.x, _startPoint.y);
    highlighter.UpdateSelectionFence(start + offset, m + offset);
    // Tests for a button that is no longer held instead of a release event, so a release that
    // happened between frames still ends the drag.
    if (!engine::Input::GetMouseButton(0)) {
        ZoomToSelection();
        // Minimum and absolute difference make the drag direction irrelevant: from (50, 40) to
        // (10, 70) gives x 10, y 40, width 40 and height 30. A click without a drag gives an empty
        // rectangle, whose fit is raised to MaxZoom.
        const math::types::Rect rectangle(std::min(start.x, m.x), std::min(start.y, m.y),
                                          std::abs(m.x - start.x), std::abs(m.y - start.y));
        View->ZoomHandler->SetViewSectionBestFit(rectangle, false);
    }
}

}  // namespace qzr::pid
