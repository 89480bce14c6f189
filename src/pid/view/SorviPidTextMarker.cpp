#include "pid/view/SorviPidTextMarker.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Vector2;

namespace {

// Pointer moves shorter than this add no point to a free-hand stroke.
constexpr float kMinimumStep = 0.5F;

}  // namespace

void SorviPidTextMarker::ToggleDrawing() {
    _drawing = !_drawing;
    _path.clear();
}

std::vector<Vector2> SorviPidTextMarker::StrokePoints(TextMarkerDrawMode mode,
                                                      const std::vector<Vector2>& path) {
    if (path.size() < 2) {
        return {};
    }
    const Vector2 start = path.front();
    const Vector2 end = path.back();
    switch (mode) {
        case TextMarkerDrawMode::Free:
            return path;
        case TextMarkerDrawMode::Line:
            return {start, end};
        case TextMarkerDrawMode::RightAngle:
            // Along the longer side first, then across.
            if (std::abs(end.x - start.x) >= std::abs(end.y - start.y)) {
                return {start, Vector2(end.x, start.y), end};
            }
            return {start, Vector2(start.x, end.y), end};
    }
    return {};
}

void SorviPidTextMarker::Update() {
    if (!_drawing || View == nullptr || View->ElementHighlighter == nullptr) {
        return;
    }
    const Vector2 p = View->ElementHighlighter->GetMousePositionOnCanvas();
    if (engine::Input::GetMouseButtonDown(0)) {
        _path = {p};
    } else if (engine::Input::GetMouseButton(0) && !_path.empty()) {
        if ((p - _path.back()).magnitude() >= kMinimumStep) {
            _path.push_back(p);
        }
    } else if (engine::Input::GetMouseButtonUp(0) && !_path.empty()) {
        if ((p - _path.back()).magnitude() >= kMinimumStep) {
            _path.push_back(p);
        }
        Finish();
    }
}

void SorviPidTextMarker::Finish() {
    const std::vector<Vector2> points = StrokePoints(DrawMode, _path);
    _path.clear();
    SorviPidElementContainer* container = View->ElementContainer;
    if (points.size() < 2 || container == nullptr || View->UiElementFactory == nullptr) {
        return;
    }
    auto* root = container->GetComponent<engine::RectTransform>();
    if (root == nullptr) {
        return;
    }
    if (TextMarkerItem* item =
            View->UiElementFactory->CreateTextMarker(points, *root, TextMarkerColor, TextMarkerThickness)) {
        if (auto* line = item->GetComponent<SorviPidLinePath>()) {
            container->AddTextmarker(line);
        }
    }
}

void SorviPidTextMarker::DestroyAllTextMarker() {
    SorviPidElementContainer* container = View != nullptr ? View->ElementContainer : nullptr;
    if (container == nullptr) {
        return;
    }
    const std::vector<SorviPidLinePath*> markers = container->AllTextmarker();
    for (SorviPidLinePath* marker : markers) {
        container->RemoveTextmarker(marker);
        engine::Destroy(&marker->sceneObject());
    }
}

}  // namespace qzr::pid
