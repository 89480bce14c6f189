/*
 * Keeps one sketch item of the chosen create type under the pointer, held in a static pointer that
 * the controllers of different views share. Each frame Update first drops a preview that has died
 * or sits on another view, then deals with a press outside the sheet or a changed type, and only
 * then makes the preview or moves and turns it. DestroyHighlighter is repeated until the item has
 * its line path, and Forget does the deleting. Update does nothing while its view is not the
 * current one.
 */
#include "pid/sketch/PlacementPreview.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneObject.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

BaseSketchItem* PreviewController::_previewItem = nullptr;

PreviewController* PreviewController::Of(SorviPidView& view) {
    if (auto* preview = view.GetComponent<PreviewController>()) {
        return preview;
    }
    auto* preview = view.sceneObject().AddComponent<PreviewController>();
    preview->_view = &view;
    return preview;
}

// The shared pointer is cleared before the deletion, so code that asks for PreviewItem meanwhile
// finds none instead of an item half taken down. An item already destroyed is only forgotten.
void PreviewController::Forget() {
    if (_previewItem != nullptr) {
        BaseSketchItem* item = _previewItem;
        _previewItem = nullptr;
        if (!item->isDestroyed()) {
            SketchController::DeleteSketchItem(*item, item->View());
        }
    }
}

bool PreviewController::DestroyHighlighter(BaseSketchItem& item) {
    if (item.LinePath == nullptr) {
        return false;
    }
    // Out of the sheet's index first: the index finds a path by the identifier removed here.
    if (_view->ElementContainer != nullptr) {
        _view->ElementContainer->RemoveLinePath(item.LinePath);
    }
    SorviPidUtilities::RemoveHighlighter(item.LinePath->sceneObject());
    return true;
}

// Drops the pointer without deleting the item. A preview on another view is left alone, since that
// view's controller uses the same pointer.
void PreviewController::OnDestroy() {
    if (_previewItem != nullptr && _previewItem->View() == _view) {
        _previewItem = nullptr;
    }
}

void PreviewController::Update() {
    SorviPidElementHighlighter* highlighter = _view != nullptr ? _view->ElementHighlighter : nullptr;
    SketchController* controller = SketchController::GetController(_view);
    if (highlighter == nullptr || controller == nullptr || SketchItemFactory::CurrentView() != _view) {
        return;
    }
    if (_previewItem != nullptr && (_previewItem->isDestroyed() || _previewItem->View() != _view)) {
        // It belonged to another sheet, which has taken it down or is hidden now.
        Forget();
    }
    const SketchItemType type = controller->ItemType;
    // A create toggle clicked outside the sheet changes the type before this frame sees its press.
    const bool typeChanged = type != _lastType;
    _lastType = type;
    if (!highlighter->HasFocus()) {
        if (_previewItem != nullptr && engine::Input::GetMouseButtonDown(0)) {
            Forget();
            // A type chosen by this very press has to survive it, so create mode ends only when
            // the type stayed the same.
            if (!typeChanged) {
                controller->DeactivateCreateMode();
            }
        }
        return;
    }
    if (typeChanged && _previewItem != nullptr && _previewItem->Type != type) {
        Forget();
    }
    const math::types::Vector2 p = controller->CurrentPoint();
    if (type == SketchItemType::None || type == SketchItemType::Routing ||
        type == SketchItemType::SorviPidLayer) {
        if (type == SketchItemType::None) {
            Forget();
        }
    } else if (_previewItem == nullptr) {
        // Starts with nothing under the pointer, so the new item turns only along a line reported
        // after this.
        highlighter->LastMouseOverElements.clear();
        _previewItem = controller->MakeSketchItem(type, p);
        _highlighterDestroyed = _previewItem != nullptr && DestroyHighlighter(*_previewItem);
    } else {
        BaseSketchItem& item = *_previewItem;
        if (!_highlighterDestroyed) {
            _highlighterDestroyed = DestroyHighlighter(item);
        }
        // Its pick outlines come a frame or two after it: the line under the pointer is what a click
        // puts the item into, not the preview itself.
        for (engine::Collider2D* collider : item.GetComponentsInChildren<engine::Collider2D>(true)) {
            if (collider->enabled()) {
                collider->setEnabled(false);
            }
        }
        // The angle is put back further down only while the pointer is over a line; away from
        // lines the item returns to zero.
        const math::types::Vector3 turned = item.Rotation();
        item.SetRotation({0, 0, 0});
        // The leader line goes along by the item's own step, whatever else moved the item since.
        const math::types::Vector2 from = item.Position();
        item.SetPosition(p);
        if (item.LeaderLine != nullptr) {
            item.LeaderLine->DragWithParent(p - from);
        }
        SorviPidLinePath* line = highlighter->LastMouseOverLinePath;
        if (!highlighter->LastMouseOverElements.empty() && item.AllowAddToRouting && line != nullptr) {
            item.SetRotation(turned);
            if (line != item.LinePath) {
                std::vector<math::types::Vector2> vertices;
                if (line->Routing) {
                    if (auto* owner = line->GetComponentInParent<BaseSketchItem>()) {
                        vertices = owner->VerticesWorld();
                    }
                } else {
                    vertices = line->OriginalVertices;
                }
                const int i = RoutingItem::FindPlaceSegment(p, vertices);
                // 0 means there is no segment, and reading vertex i - 1 would then fall outside
                // the list.
                if (i > 0) {
                    const auto d =
                        vertices[static_cast<std::size_t>(i)] - vertices[static_cast<std::size_t>(i) - 1];
                    // Over a segment of 5 units or less the item keeps the angle it had.
                    if (d.magnitude() > 5.0F) {
                        const float angle = math::types::Vector2::Angle(d, {1, 0});
                        // A level line run from right to left measures 180 and is taken as 0, so
                        // the symbol is not put upside down; a plumb one keeps its measured angle.
                        const bool level = std::abs(angle) <= 0.01F || std::abs(angle - 180.0F) <= 0.01F;
                        item.SetRotation({0, 0, level ? 0.0F : angle});
                    }
                }
            }
        }
    }
}

}  // namespace qzr::pid::sketch
