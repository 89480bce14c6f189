/*
 * Runs the text-marker, line-gap and colour-key commands by handing them to the parts of the sheet
 * in front, which is looked up afresh on each call; where the sheet or the needed part is missing,
 * a command does nothing. Placing a key spans several frames: a command or a mouse press creates
 * the item, a pending reference remembers it, and Update watches for the moment it is put down.
 * Deleting markers spans a question: the items are collected once to decide whether to ask and
 * again when the answer comes, because the sheet may have changed in between.
 */
#include "pid/controller/SorviPidController.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/SelectionController.h"
#include "math/types/Color32.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/annotate/LegendPositions.h"
#include "pid/annotate/SvgComment.h"
#include "pid/annotate/TextMarkerItem.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidDeactivationHandler.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidGapHandler.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidKeyItem.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/colors/ColorHelper.h"
#include "trees/TreeManager.h"

// The viewer controller's commands of the sheet menu's "Text marker" and "Line gaps" groups and of the
// keys: on the sheet in front.

namespace qzr::pid {

void SorviPidController::ToggleTextMarkerHighlighting() {
    if (SorviPidView* view = CurrentView(); view != nullptr && view->ElementHighlighter != nullptr) {
        view->ElementHighlighter->ToggleTextmarkerHighlighting();
    }
}

// The call below is a toggle, so the state is read first: with highlighting already off, calling
// this leaves it off instead of switching it on.
void SorviPidController::DeactivateTextMarkerHighlighting() {
    if (SorviPidView* view = CurrentView(); view != nullptr && view->ElementHighlighter != nullptr &&
                                            view->ElementHighlighter->HiglightTextmarker()) {
        view->ElementHighlighter->ToggleTextmarkerHighlighting();
    }
}

void SorviPidController::FillLineGaps() {
    if (SorviPidView* view = CurrentView(); view != nullptr && view->GapHandler != nullptr) {
        view->GapHandler->FillLineGaps();
    }
}

void SorviPidController::DeleteLineGaps() {
    if (SorviPidView* view = CurrentView(); view != nullptr && view->GapHandler != nullptr) {
        view->GapHandler->DeleteLineGaps();
    }
}

void SorviPidController::ToggleTextMarker() {
    if (SorviPidView* view = CurrentView(); view != nullptr && view->TextMarker != nullptr) {
        view->TextMarker->ToggleTextMarker();
    }
}

namespace {

// Shared by the three drawing commands, which differ in the mode alone, so that the null checks
// stand in one place.
void SetDrawMode(SorviPidView* view, TextMarkerDrawMode mode) {
    if (view != nullptr && view->TextMarker != nullptr) {
        view->TextMarker->SetCurrentDrawMode(mode);
    }
}

}  // namespace

void SorviPidController::TextMarkerFreeDrawing() {
    SetDrawMode(CurrentView(), TextMarkerDrawMode::Free);
}

void SorviPidController::TextMarkerLineDrawing() {
    SetDrawMode(CurrentView(), TextMarkerDrawMode::Line);
}

void SorviPidController::TextMarkerRightAngleDrawing() {
    SetDrawMode(CurrentView(), TextMarkerDrawMode::RightAngle);
}

// Creates the key with a default text and remembers it as pending; Update asks for the real text
// once the item is no longer being positioned. On a null result nothing was created and an earlier
// pending key stays pending.
SorviPidKeyTextItem* SorviPidController::AddKey() {
    SorviPidView* view = CurrentView();
    SorviPidElementContainer* container = view != nullptr ? GetSorviPidElementContainer(view) : nullptr;
    if (container == nullptr || view->ElementHighlighter == nullptr || view->UiElementFactory == nullptr) {
        return nullptr;
    }
    // The canvas offset is taken off the pointer position: a pointer at (500, 300) with an offset
    // of (100, 50) would place the key at (400, 250).
    const math::types::Vector2 at =
        view->ElementHighlighter->GetMousePositionOnCanvas() - SorviPidZoomHandler::StandardCanvasOffset;
    // The marker's opacity is replaced by 1, so a marker colour of (1, 1, 0, 0.3) gives solid (1,
    // 1, 0, 1). Alpha 0, which the marker colour starts with, counts as no colour, and the text
    // becomes black.
    const math::types::Color ink =
        _markerColor.a > 0.0F ? math::types::Color(_markerColor.r, _markerColor.g, _markerColor.b, 1.0F)
                              : math::types::Color::black;
    SorviPidKeyTextItem* key = SorviPidKeyItem::CreateKeyText(
        *container, view->UiElementFactory->Fonts(), at, _services.LocalizeTerm(DefaultKeyTextTerm), ink);
    _pendingKeyText = key;
    return key;
}

// Leaves the pending reference to its caller: Update stores the result there, whereas a rectangle
// from a direct call is not taken back when the key-line mode is switched off.
SorviPidKeyItem* SorviPidController::AddKeyLine() {
    SorviPidView* view = CurrentView();
    SorviPidElementContainer* container = view != nullptr ? GetSorviPidElementContainer(view) : nullptr;
    if (container == nullptr || view->ElementHighlighter == nullptr) {
        return nullptr;
    }
    const math::types::Vector2 at =
        view->ElementHighlighter->GetMousePositionOnCanvas() - SorviPidZoomHandler::StandardCanvasOffset;
    // Same rule as for key texts, but with a solid red where the marker colour is fully
    // transparent.
    const math::types::Color colour =
        _markerColor.a > 0.0F ? math::types::Color(_markerColor.r, _markerColor.g, _markerColor.b, 1.0F)
                              : math::types::Color(0.8F, 0.1F, 0.1F, 1.0F);
    return SorviPidKeyItem::CreateColorRect(*container, at, colour);
}

void SorviPidController::ToggleCreateNewKeyLine() {
    const bool wasOn = _createNewKeyLine;
    _createNewKeyLine = !_createNewKeyLine;
    // A reference still set here means that Update has not yet seen the button released, so
    // leaving the mode discards the rectangle being sized. It leaves the container's list before
    // its object is destroyed, so that the list keeps no entry for a destroyed item.
    if (wasOn && _pendingKeyLine.Get() != nullptr) {
        SorviPidKeyItem* pending = _pendingKeyLine.Get();
        if (SorviPidView* view = CurrentView()) {
            if (SorviPidElementContainer* container = GetSorviPidElementContainer(view)) {
                container->RemoveKeyColorRect(pending);
            }
        }
        engine::Destroy(&pending->sceneObject());
        _pendingKeyLine = nullptr;
    }
}

void SorviPidController::Update() {
    if (_createNewKeyLine) {
        if (engine::Input::GetMouseButtonDown(0)) {
            // Null when there is no sheet to place on; switching the mode off then finds nothing
            // to discard.
            _pendingKeyLine = AddKeyLine();
        } else if (engine::Input::GetMouseButtonUp(0)) {
            // The release finishes the rectangle: just the reference is dropped, the item stays on
            // the sheet, and switching the mode off later no longer removes it.
            _pendingKeyLine = nullptr;
        }
    }
    // A key text that was put down asks for its text.
    if (SorviPidKeyTextItem* key = _pendingKeyText.Get(); key != nullptr && !key->IsStartPositioning()) {
        // Cleared before asking, because this runs every frame and would otherwise open the
        // question again on the next one. Without a box service the key keeps its default text.
        _pendingKeyText = nullptr;
        if (auto* boxes = _services.Boxes()) {
            boxes->AskText(
                _services.LocalizeTerm(KeyTextQuestionTerm), _services.LocalizeTerm(KeyTextTitleTerm),
                key->TextField != nullptr ? key->TextField->text() : std::string(),
                [field = engine::Ref<engine::TextGraphic>(key->TextField)](const std::string& text) {
                    // The key may be gone by the time the answer arrives, so the field is held
                    // through a reference that is checked first. An empty answer keeps the text
                    // shown before.
                    if (engine::TextGraphic* f = field.Get(); f != nullptr && !text.empty()) {
                        f->setText(text);
                    }
                });
        }
    }
}

namespace {

// The text-marker items of a sheet that stand for one of the elements (all of them without elements).
std::vector<annotate::TextMarkerItem*> MarkerItemsOf(SorviPidView& view,
                                                     const DrawingState::Selection* elements) {
    // The result is a list of its own, so callers can delete items while walking it. A null
    // `elements` is not the same as an empty selection: null lets every marker through, an empty
    // selection none.
    std::vector<annotate::TextMarkerItem*> found;
    for (sketch::BaseSketchItem* item : sketch::SorviPidSketchItems::Of(view).Items()) {
        auto* marker = dynamic_cast<annotate::TextMarkerItem*>(item);
        if (marker != nullptr && (elements == nullptr || elements->contains(marker->ElementId))) {
            found.push_back(marker);
        }
    }
    return found;
}

}  // namespace

void SorviPidController::TextMarkerDeleteSelection() {
    SorviPidView* view = CurrentView();
    auto* boxes = _services.Boxes();
    if (view == nullptr || boxes == nullptr) {
        return;
    }
    // A copy, which the callback keeps: the question covers the elements selected when it was
    // asked, even if the selection changes while the box is open.
    const DrawingState::Selection selected = view->SelectedElements();
    if (MarkerItemsOf(*view, &selected).empty()) {
        return;
    }
    boxes->AskYesNo(_services.LocalizeTerm(DeleteSelectedTextMarkerTerm),
                    _services.LocalizeTerm(DeleteTitleTerm),
                    [this, alive = lifetimeToken(), selected](bool yes) {
                        // The token is tested before CurrentView is called, since the controller
                        // may be gone when the box is answered and `this` would then dangle. The
                        // sheet is looked up again instead of keeping the earlier pointer.
                        SorviPidView* current = yes && !alive.expired() ? CurrentView() : nullptr;
                        if (current == nullptr) {
                            return;
                        }
                        // Collected first: each deletion changes the sheet's item list.
                        for (annotate::TextMarkerItem* item : MarkerItemsOf(*current, &selected)) {
                            sketch::SketchController::DeleteSketchItem(*item, nullptr);
                        }
                    });
}

void SorviPidController::TextMarkerDeleteAll() {
    SorviPidView* view = CurrentView();
    auto* boxes = _services.Boxes();
    // Either kind is enough to ask: a sheet with no marker items but three strokes in its
    // container still gets the question. Without an element container the items alone decide.
    if (view == nullptr || boxes == nullptr ||
        (MarkerItemsOf(*view, nullptr).empty() &&
         (view->ElementContainer == nullptr || view->ElementContainer->AllTextmarker().empty()))) {
        return;
    }
    boxes->AskYesNo(_services.LocalizeTerm(DeleteAllTextMarkerTerm), _services.LocalizeTerm(DeleteTitleTerm),
                    [this, alive = lifetimeToken()](bool yes) {
                        SorviPidView* current = yes && !alive.expired() ? CurrentView() : nullptr;
                        if (current == nullptr) {
                            return;
                        }
                        // The stored markers go with their items (which take their strokes along); strokes
                        // drawn without an item go after them.
                        for (annotate::TextMarkerItem* item : MarkerItemsOf(*current, nullptr)) {
                            sketch::SketchController::DeleteSketchItem(*item, nullptr);
                        }
                        // Reached even when no item was found, which is how a sheet holding
                        // nothing but loose strokes gets emptied.
                        if (current->DeactivationHandler != nullptr) {
                            current->DeactivationHandler->DestroyAllTextMarker();
                        }
                    });
}

}  // namespace qzr::pid
