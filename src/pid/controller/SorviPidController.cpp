/*
 * Runs the P&ID viewer: it passes colour, marker and text settings to the loaded sheet views,
 * keeps the selections of the sheets and the 3D model in step, and starts routines such as the one
 * that opens a default drawing. Awake must come before Start, because it creates the load manager
 * that Start hands on and decides whether this instance is inert. Marker, text offset and
 * background settings are stored as well as passed on, so that InitView can give them to a new
 * view. The selection methods share `_followingSelection`, which stops a change made in one
 * direction from bouncing back.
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
#include "pid/controller/SoleInstance.h"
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

namespace qzr::pid {

namespace {}  // namespace

SorviPidController::SorviPidController(interaction::Selection* selection,
                                       interaction::CameraFittingController* fitting,
                                       std::weak_ptr<model::elements::MasterElementStorage> elements,
                                       ViewerServices services, SorviPidRepository* sheets,
                                       SorviPidTabController* tabs)
    : _services(std::move(services)),
      _sorviPidRepository(sheets),
      _sorviPidTabController(tabs),
      _threeDSelection(selection),
      _fitting(fitting),
      _elements(std::move(elements)) {}

// OnDestroy clears `_registered`, so this acts only if OnDestroy has not run. The provider's
// lambda captures `this` and must not outlive the object. An inert instance never sets the flag
// and therefore leaves the provider of the first instance alone.
SorviPidController::~SorviPidController() {
    if (_registered) {
        SorviPidView::SetCurrentProvider(nullptr);
    }
}

void SorviPidController::Awake() {
    // A second instance is not removed, only marked inert. Start, the sketch methods and the
    // clean-up then pass it by, so it neither subscribes to events nor disturbs what the first
    // instance registered.
    if (!RegisterSoleInstance<SorviPidController>(this, "2nd instance of SorviPidController not allowed!")) {
        _inert = true;
        return;
    }
    _viewLoadManager = sceneObject().AddComponent<pid::ViewLoadManager>(_services);
    // The setters below reach only views that are already loaded; this hook is how a view gets the
    // stored settings when the load manager initialises it.
    _viewLoadManager->InitView = [this](SorviPidView& view) { InitView(view); };
    _registered = true;
    SorviPidView::SetCurrentProvider([this] { return CurrentView(); });
    core::InitializationObserver::Notify<SorviPidController>(this);
    core::InstanceLocator::RegisterInstance<interaction::views::IPidViewerColors>(
        static_cast<interaction::views::IPidViewerColors*>(this), true);
}

void SorviPidController::Start() {
    // For an inert instance there is no load manager to hand on, and a second set of selection
    // handlers would process each change twice.
    if (_inert) {
        return;
    }
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); },
        lifetimeToken());
    _sheetSelectionSubscription = core::ScopedSubscription<const SorviPidSelectionChangedEventArgs&>(
        SorviPidElementHighlighter::OnSelectionChanged(),
        [this](const SorviPidSelectionChangedEventArgs& e) { OnSheetSelectionChanged(e); });
    if (interaction::Selection* selection = _threeDSelection.Get()) {
        _threeDSelectionSubscription = selection->SubscribeSelectionChanged(
            [this](const interaction::SelectionChangedEventArgs& e) { OnThreeDSelectionChanged(e); });
    }
    if (_sorviPidTabController != nullptr) {
        _sorviPidTabController->SetViewLoadManager(_viewLoadManager);
    }
}

// A newer request replaces one that is still waiting. LoadDefaultDrawing can wait for as long as
// the repository has no drawings, and two waiting routines would each open their own sheet.
void SorviPidController::StartLoadDefaultDrawing(std::string name) {
    if (_defaultDrawingRoutine) {
        core::ExecutionController::StopRoutine(*_defaultDrawingRoutine);
    }
    _defaultDrawingRoutine = core::ExecutionController::StartRoutine(LoadDefaultDrawing(std::move(name)));
}

void SorviPidController::OnDestroy() {
    // Routines resume later and use members of this object, so they are stopped before anything
    // else is taken down.
    if (_defaultDrawingRoutine) {
        core::ExecutionController::StopRoutine(*_defaultDrawingRoutine);
    }
    if (_relatedSketchItemsRoutine) {
        core::ExecutionController::StopRoutine(*_relatedSketchItemsRoutine);
    }
    // There is one routine per sketch, kept apart from the single-slot routines, so each has to be
    // stopped by itself.
    for (const auto& [sketch, routine] : _sketchNameRoutines) {
        core::ExecutionController::StopRoutine(routine);
    }
    _sketchNameRoutines.clear();
    if (_activeLayerRoutine) {
        core::ExecutionController::StopRoutine(*_activeLayerRoutine);
    }
    _sheetSelectionSubscription.Reset();
    _threeDSelectionSubscription.Reset();
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
    // Only the instance that registered may take the entries out again. Clearing the flag
    // afterwards keeps the destructor from resetting the provider a second time, when another
    // controller may already have set its own.
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<SorviPidController>(this);
        core::InstanceLocator::UnregisterInstance<interaction::views::IPidViewerColors>(this);
        SorviPidView::SetCurrentProvider(nullptr);
        _registered = false;
    }
}

void SorviPidController::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    switch (e.Key) {
        case core::ConfigKey::SorviPidVerticalTextOffset: {
            const auto value = static_cast<float>(e.GetNewValue<int>());
            if (value != _verticalTextOffset) {
                // The factory is given the absolute offset, the view only the difference: going
                // from 2 to 5 sets 5 in the factory and passes 3 to the view. Passing 5 there
                // would count the first 2 twice. `delta` must therefore be computed before the
                // stored value is overwritten.
                const float delta = value - _verticalTextOffset;
                _verticalTextOffset = value;
                for (SorviPidView* view : GetLoadedViews()) {
                    view->UiElementFactory->VerticalTextOffset = value;
                }
                for (SorviPidView* view : GetLoadedViews()) {
                    view->PerformVerticalTextOffset(delta);
                }
            }
            return;
        }
        case core::ConfigKey::SorviPidMarkerWidth: {
            const auto value = static_cast<float>(e.GetNewValue<int>());
            if (value != _markerWidth) {
                _markerWidth = value;
                for (SorviPidView* view : GetLoadedViews()) {
                    view->TextMarker->TextMarkerThickness = value;
                }
            }
            return;
        }
        default:
            return;
    }
}

void SorviPidController::SetBackgroundColor(const math::types::Color& color) {
    for (SorviPidView* view : GetLoadedViews()) {
        view->SetBackgroundColor(color);
    }
    // Kept for views initialised later, for UndoColor, and for SetBackgroundOpacity, which changes
    // only the alpha of this colour.
    _pidBackgroundColor = color;
}

void SorviPidController::SetBackgroundOpacity(float opacity) {
    SetBackgroundColor({_pidBackgroundColor.r, _pidBackgroundColor.g, _pidBackgroundColor.b, opacity});
}

void SorviPidController::SetBackgroundElementColor(const math::types::Color& color) {
    ColorDefinitions::SetGreyedOutColor(color, Repository());
}

// With `useLastOpacity` the alpha of `color` is ignored in favour of the stored one: a stored
// alpha of 0.4 turns (0, 1, 0, 1) into (0, 1, 0, 0.4). The result is stored even when no view is
// loaded, so InitView can apply it later.
void SorviPidController::SetMarkerColor(const math::types::Color& color, bool useLastOpacity) {
    math::types::Color next = color;
    if (useLastOpacity) {
        next.a = _markerColor.a;
    }
    _markerColor = next;
    for (SorviPidView* view : GetLoadedViews()) {
        if (view->TextMarker != nullptr) {
            view->TextMarker->TextMarkerColor = next;
        }
    }
}

void SorviPidController::SetMarkerOpacity(float opacity) {
    // The alpha passed here is the new one, hence `false`; with `true` the old opacity would be
    // put straight back.
    SetMarkerColor({_markerColor.r, _markerColor.g, _markerColor.b, opacity}, false);
}

void SorviPidController::SetHighlightingColor(const math::types::Color& color) {
    ColorDefinitions::SetMouseOverColor(color, Repository());
    for (SorviPidView* view : GetLoadedViews()) {
        if (view->ElementHighlighter != nullptr) {
            view->ElementHighlighter->SetSelectionFenceColor(color, true);
        }
    }
}

void SorviPidController::SetHighlightingOpacity(float opacity) {
    const math::types::Color c = ColorDefinitions::MouseOverColor();
    // An all-zero colour is left as it is. Giving it an opacity of 0.5 would turn it into (0, 0,
    // 0, 0.5), a visible black that nobody chose.
    if (c == math::types::Color(0, 0, 0, 0)) {
        return;
    }
    SetHighlightingColor({c.r, c.g, c.b, opacity});
}

void SorviPidController::SetSelectionColor(const math::types::Color& color) {
    ColorDefinitions::SetSelectionColor(color, Repository());
}

void SorviPidController::SetSelectionOpacity(float opacity) {
    const math::types::Color c = ColorDefinitions::SelectionColor();
    // The same guard as in SetHighlightingOpacity: an opacity alone must not turn an all-zero
    // colour into black.
    if (c == math::types::Color(0, 0, 0, 0)) {
        return;
    }
    SetSelectionColor({c.r, c.g, c.b, opacity});
}

annotate::LegendPositionMap& SorviPidController::SorviPidLegendPositions() {
    return annotate::SorviPidLegendPersistenceManager::GetLegendPositions();
}

math::types::Vector2 SorviPidController::SorviPidDefaultLegendPosition() {
    return annotate::SorviPidLegendPersistenceManager::DefaultLegendPosition();
}

void SorviPidController::UndoColor() {
    if (SorviPidRepository* repository = Repository()) {
        // The colours are kept in the states of the repository, so they are cleared for sheets
        // without a loaded view as well. The loaded views then have to apply their state again,
        // since clearing comes first and they would otherwise be refreshed from the old colours.
        for (auto& [sheet, states] : repository->States()) {
            for (const auto& state : states) {
                state->ClearColors();
            }
        }
    }
    for (SorviPidView* view : GetLoadedViews()) {
        view->ApplyState();
    }
    if (SorviPidView* view = CurrentView()) {
        view->SetBackgroundColor(_pidBackgroundColor);
    }
}

// Brings a view up to the values the setters have stored so far. The view's `UiElementFactory` and
// `TextMarker` must already exist, because both are dereferenced directly.
void SorviPidController::InitView(SorviPidView& currentView) const {
    currentView.UiElementFactory->VerticalTextOffset = _verticalTextOffset;
    currentView.TextMarker->TextMarkerThickness = _markerWidth;
    currentView.TextMarker->TextMarkerColor = _markerColor;
    currentView.SetBackgroundColor(_pidBackgroundColor);
}

SorviPidView* SorviPidController::CurrentView() const {
    return _viewLoadManager != nullptr ? _viewLoadManager->CurrentView() : nullptr;
}

// Without a tab controller the list is empty, so the setters that loop over it merely store their
// value. It is returned by value, which lets callers switch tabs while they go through it.
std::vector<SorviPidView*> SorviPidController::GetLoadedViews() const {
    return _sorviPidTabController != nullptr ? _sorviPidTabController->GetViewsInMemory()
                                             : std::vector<SorviPidView*>{};
}

std::vector<std::shared_ptr<DrawingElement>> SorviPidController::OpenDrawings() const {
    return _sorviPidTabController != nullptr ? _sorviPidTabController->GetOpenTabDrawings()
                                             : std::vector<std::shared_ptr<DrawingElement>>{};
}

// Returns a copy, so a caller can change the selection and still work with the ids that were
// selected before.
std::vector<ElementIdentifier> SorviPidController::SelectedElements() const {
    SorviPidView* view = CurrentView();
    if (view == nullptr) {
        return {};
    }
    const auto& selection = view->SelectedElements();
    return {selection.begin(), selection.end()};
}

SorviPidElementContainer* SorviPidController::GetSorviPidElementContainer(SorviPidView* view) const {
    if (view == nullptr || view->ElementContainer == nullptr) {
        core::Logger().LogError("The sheet view has no element container (key-line template missing)");
        return nullptr;
    }
    return view->ElementContainer;
}

void SorviPidController::ZoomIn() {
    if (SorviPidView* view = CurrentView()) {
        view->ZoomHandler->ZoomIn(std::nullopt, true);
        view->ZoomHandler->ZoomIn(std::nullopt, true);
    }
}

void SorviPidController::ZoomOut() {
    if (SorviPidView* view = CurrentView()) {
        view->ZoomHandler->ZoomOut(std::nullopt, true);
        view->ZoomHandler->ZoomOut(std::nullopt, true);
    }
}

void SorviPidController::CurrentPidZoomToFit() {
    if (SorviPidView* view = CurrentView()) {
        const auto selected = SelectedElements();
        if (selected.empty()) {
            view->ZoomHandler->ZoomToFit();
        } else {
            view->ZoomHandler->ZoomToElements(selected);
        }
    }
}

void SorviPidController::ZoomToSelection() {
    if (SorviPidView* view = CurrentView(); view != nullptr && view->ZoomToSelection != nullptr) {
        view->ZoomToSelection->ZoomToSelection();
    }
}

void SorviPidController::CurrentPidZoomToElement(const SorviPidIdContainer& element, float zoomValue) {
    if (SorviPidView* view = CurrentView()) {
        view->ZoomHandler->ZoomToElement(element, zoomValue);
    }
}

void SorviPidController::CloseAllOpenTabs() {
    auto* boxes = _services.Boxes();
    if (boxes == nullptr || _sorviPidTabController == nullptr) {
        return;
    }
    // The answer may arrive after this controller has been destroyed. The lambda therefore holds a
    // lifetime token and tests it before it touches any member; the order of the conditions
    // matters, since reading `_sorviPidTabController` through a dead `this` would be invalid.
    const core::OwnerToken alive = lifetimeToken();
    boxes->AskYesNo(_services.LocalizeTerm(CloseAllTabsQuestionTerm),
                    _services.LocalizeTerm(CloseTabTitleTerm), [this, alive](bool yes) {
                        if (yes && !alive.expired() && _sorviPidTabController != nullptr) {
                            _sorviPidTabController->CloseAll();
                        }
                    });
}

void SorviPidController::JumpIn3DModel() {
    JumpIn3DModel(SelectedElements());
}

SorviPidRepository* SorviPidController::Repository() const {
    return _sorviPidRepository;
}

// Collects the linked 3D ids in the order they are first met and drops repeats: if one element
// links to X and Y and the next to Y and Z, the result is X, Y, Z. Without a repository it is
// empty.
std::vector<ElementIdentifier> SorviPidController::Linked3DUids(
    const std::vector<ElementIdentifier>& pidElementUids) const {
    std::vector<ElementIdentifier> linked;
    SorviPidRepository* repository = Repository();
    if (repository == nullptr) {
        return linked;
    }
    std::unordered_set<ElementIdentifier> seen;
    for (const ElementIdentifier& id : pidElementUids) {
        for (const ElementIdentifier& threeD : repository->GetLinked3DUids(id)) {
            if (seen.insert(threeD).second) {
                linked.push_back(threeD);
            }
        }
    }
    return linked;
}

void SorviPidController::JumpIn3DModel(const std::vector<ElementIdentifier>& pidElementUids) {
    interaction::Selection* selection = _threeDSelection.Get();
    // With nothing to jump from, the 3D selection is left untouched instead of being replaced by
    // an empty one.
    if (pidElementUids.empty() || Repository() == nullptr || selection == nullptr) {
        return;
    }
    const auto linked = Linked3DUids(pidElementUids);
    // The sheets keep the selection the jump started from.
    _followingSelection = true;
    selection->SetSelection(std::span<const ElementIdentifier>(linked),
                            interaction::SelectOperation::Exclusive);
    _followingSelection = false;
    // Reads back what the 3D selection now holds instead of relying on `linked`. If nothing is
    // selected there, neither the camera nor the tab changes, so the user is not taken to a model
    // that shows nothing for the jump.
    const auto selected = selection->SelectedObjectIds();
    if (!selected.empty()) {
        if (auto* fitting = _fitting.Get()) {
            const std::vector<ElementIdentifier> objects(selected.begin(), selected.end());
            fitting->FitObjects(objects, true);
        }
        if (_sorviPidTabController != nullptr && _sorviPidTabController->TabBar() != nullptr) {
            _sorviPidTabController->TabBar()->SwitchTo3DTab();
        }
    }
}

// Carries a pick on a sheet over to the 3D model. Changes that are not marked `Picked` are
// ignored, as are those that arise while this controller is itself setting a selection.
void SorviPidController::OnSheetSelectionChanged(const SorviPidSelectionChangedEventArgs& e) {
    interaction::Selection* selection = _threeDSelection.Get();
    if (!e.Picked || _followingSelection || Repository() == nullptr || selection == nullptr) {
        return;
    }
    std::vector<ElementIdentifier> picked;
    // A missing selection is treated like an empty one, so the 3D selection is then set to an
    // empty list.
    if (e.SelectedObjects) {
        picked.assign(e.SelectedObjects->begin(), e.SelectedObjects->end());
    }
    const auto linked = Linked3DUids(picked);
    // Setting the 3D selection can call OnThreeDSelectionChanged, which would rewrite the sheets
    // from the links. If elements A and B both link to the 3D object X, a pick of A would come
    // back as A and B. The flag must be down again afterwards, or later changes would no longer be
    // followed.
    _followingSelection = true;
    selection->SetSelection(std::span<const ElementIdentifier>(linked),
                            interaction::SelectOperation::Exclusive);
    _followingSelection = false;
}

// The opposite direction to OnSheetSelectionChanged: it gathers the sheet elements linked to the
// selected 3D objects, groups them by drawing and then sets the selection in the states of the
// repository. Since it works on states, sheets that are not in front are included.
void SorviPidController::OnThreeDSelectionChanged(const interaction::SelectionChangedEventArgs& e) {
    SorviPidRepository* repository = Repository();
    if (_followingSelection || repository == nullptr) {
        return;
    }
    std::vector<ElementIdentifier> pidElements;
    std::unordered_set<ElementIdentifier> seen;
    for (const ElementIdentifier& threeD : e.SelectedObjects) {
        // Ids from other sources are passed over, because the links are looked up here from the 3D
        // side.
        if (threeD.Source != model::elements::ElementSource::ThreeD) {
            continue;
        }
        for (const ElementIdentifier& id : repository->GetPidElementsLinkedTo(threeD)) {
            // Several selected 3D objects can link to the same sheet element, which should be
            // listed once.
            if (seen.insert(id).second) {
                pidElements.push_back(id);
            }
        }
    }
    // Every sheet shows exactly the linked elements it holds; a sheet without any is cleared.
    std::unordered_map<std::shared_ptr<const DrawingElement>, std::vector<ElementIdentifier>,
                       model::SerializationModel::DrawingElementPtrHash,
                       model::SerializationModel::DrawingElementPtrEqual>
        bySheet;
    for (auto& [sheet, elements] : repository->GetRelatedDrawings(pidElements)) {
        if (sheet) {
            bySheet[sheet] = std::move(elements);
        }
    }
    // The flag stays up for the whole loop, as each UpdateSelection may report a sheet selection
    // change that must not be sent back to the 3D model.
    _followingSelection = true;
    for (auto& [sheet, states] : repository->States()) {
        const auto found = bySheet.find(sheet);
        const std::vector<ElementIdentifier> elements =
            found != bySheet.end() ? found->second : std::vector<ElementIdentifier>{};
        const std::unordered_set<ElementIdentifier> wanted(elements.begin(), elements.end());
        for (const auto& state : states) {
            // Compared as sets, so the order of the ids does not matter. A state that already
            // holds exactly the wanted elements is not updated again.
            if (*state->CurrentSelection() != wanted) {
                state->UpdateSelection(elements, true);
            }
        }
    }
    _followingSelection = false;
}

core::Routine SorviPidController::SelectElement(ElementIdentifier id, bool forBreakline) {
    if (forBreakline) {
        co_yield nullptr;
        co_yield nullptr;
        co_yield nullptr;
    }
    // The view is looked up after the yields, so the selection goes to the sheet that is in front
    // by then, which need not be the one shown when the routine started.
    if (SorviPidView* view = CurrentView()) {
        view->State().UpdateSelection({id}, true);
    }
}

void SorviPidController::SelectObjects(const std::vector<ElementIdentifier>& uids) {
    if (_viewLoadManager != nullptr) {
        _viewLoadManager->SelectObjectsAndOpenPid(uids, true);
    }
}

// Works as a toggle. The first call greys out those paths of the current sheet that have an id but
// no link to a 3D object; the next call takes the grey off all paths of the current sheet, linked
// or not.
void SorviPidController::HighlightLinkedObjects() {
    SorviPidView* view = CurrentView();
    const auto paths =
        view != nullptr ? view->ElementContainer->AllPaths() : std::vector<SorviPidLinePath*>{};
    if (_highlightLinkedObjectsState) {
        for (SorviPidLinePath* path : paths) {
            if (path != nullptr) {
                if (auto* highlighter = path->GetComponent<SorviPidHighlighter>()) {
                    highlighter->SetGreyedOut(false);
                }
            }
        }
        _highlightLinkedObjectsState = false;
        return;
    }
    for (SorviPidLinePath* path : paths) {
        if (path == nullptr || _sorviPidRepository == nullptr) {
            continue;
        }
        const auto* ids = path->GetComponent<SorviPidIdContainer>();
        // A path without an id cannot be looked up for links, so it keeps its look instead of
        // being treated as unlinked.
        if (ids == nullptr || ids->Id() == ElementIdentifier::Empty) {
            continue;
        }
        if (_sorviPidRepository->GetLinked3DUids(ids->Id()).empty()) {
            if (auto* highlighter = path->GetComponent<SorviPidHighlighter>()) {
                highlighter->SetGreyedOut(true);
            }
        }
    }
    _highlightLinkedObjectsState = true;
}

// Walks down the object tree and renames the comment objects that stand for the given attribute of
// the given element. A comment object ends its branch whether it matches or not, so its own
// children are not visited.
void SorviPidController::UpdateComment(trees::IBaseQZRObject& qzrObject,
                                       const model::elements::ElementIdentifier& elementID,
                                       const std::string& attributeName, const std::string& attributeValue) {
    if (const auto* comment = dynamic_cast<const ISheetCommentObject*>(&qzrObject)) {
        const annotate::SvgComment* item = comment->SvgComment();
        SorviPidView* view = CurrentView();
        auto* renameable = dynamic_cast<trees::IRenameable*>(&qzrObject);
        // The view is compared before the id, because `RelatedObjectUid` is resolved by the
        // current view and says nothing about a comment that belongs to another one. A comment
        // matches only if element and attribute name both agree, since one element can carry
        // several attributes.
        if (item != nullptr && view != nullptr && item->View() == view && renameable != nullptr &&
            view->GetId(item->RelatedObjectUid) == elementID && item->AttributeName == attributeName) {
            renameable->Rename(attributeValue);
        }
        return;
    }
    for (const trees::ObjectPtr& child : qzrObject.Children()) {
        if (child != nullptr) {
            UpdateComment(*child, elementID, attributeName, attributeValue);
        }
    }
}

void SorviPidController::DeactivateHighlightLinkedObjects() {
    // HighlightLinkedObjects is a toggle, so calling it while the state is off would switch the
    // greying on instead.
    if (_highlightLinkedObjectsState) {
        HighlightLinkedObjects();
    }
}

std::string SorviPidController::GetHexColorForPidElement(const ElementIdentifier& id) const {
    // Every view in memory is searched, not only up to the first that lacks the element.
    for (SorviPidView* view : GetLoadedViews()) {
        if (view->ElementContainer->GetPath(id) == nullptr) {
            continue;
        }
        // The first highlighter with a shared colour decides. An empty string is returned when no
        // loaded view has a path for the element or none of its highlighters there has such a
        // colour.
        for (SorviPidHighlighter* highlighter : view->ElementContainer->GetSorviPidHighlighter(id)) {
            if (const auto color = highlighter->SharedColor()) {
                return shared::ColorHelper::GetHexFromColor(math::types::Color32(*color), false);
            }
        }
    }
    return {};
}

// Takes `name` by value because the routine outlives the call that started it; a reference could
// dangle after the first yield.
core::Routine SorviPidController::LoadDefaultDrawing(std::string name) {
    co_yield nullptr;
    bool pidOnly = false;
    // An empty name leaves the choice to the project: a sheet is opened only if the 3D element
    // storage knows the element with `PidOnlyMarkerGuid`. A given name skips this test, and
    // `pidOnly` stays false.
    if (name.empty()) {
        const auto master = _elements.lock();
        if (master == nullptr) {
            co_return;
        }
        model::elements::ElementIdentifier found;
        pidOnly = master->GetThreeDElementStorage().TryGetElementStorageIdentifier(
            core::Guid::Parse(PidOnlyMarkerGuid), found);
    }
    if (!pidOnly && name.empty()) {
        co_return;
    }
    auto* repository = _sorviPidRepository;
    if (repository == nullptr) {
        co_return;
    }
    co_yield nullptr;
    // There is no limit to this wait: while the repository has no drawings, the routine goes on
    // yielding until it is stopped by a newer request or by OnDestroy.
    while (repository->GetAllDrawings().empty()) {
        co_yield nullptr;
    }
    std::shared_ptr<DrawingElement> drawing;
    if (pidOnly) {
        auto drawings = repository->GetAllDrawings();
        const auto key = [](const DrawingElement& d) {
            return d.DrawingFolder.value_or("") + d.DisplayName.value_or("");
        };
        // The wait above ensures at least one drawing, without which dereferencing the result
        // would be invalid. The smallest text of folder plus display name wins, with a missing
        // part counting as empty: folder "A" with "2" comes before folder "B" with "1". The
        // comparison is by character, so "P10" comes before "P2".
        drawing = *std::min_element(drawings.begin(), drawings.end(),
                                    [&](const auto& a, const auto& b) { return key(*a) < key(*b); });
    } else {
        drawing = repository->GetDrawingByName(name);
    }
    // A name that matches no drawing ends here quietly, and no sheet is opened.
    if (drawing && _viewLoadManager != nullptr) {
        _viewLoadManager->OpenPid(drawing, nullptr, std::nullopt);
    }
}

std::vector<trees::ObjectPtr> SorviPidController::GetBaseQZRObjects() const {
    std::vector<trees::ObjectPtr> objects;
    auto* tree = _services.Tree;
    if (tree == nullptr) {
        return objects;
    }
    for (const trees::ObjectPtr& object : tree->GetObjectList()) {
        // The type alone is not enough: the saved content is read through ISheetContentObject, so
        // an object of a fitting type without that interface is left out.
        if (object != nullptr &&
            (object->Type() == trees::ObjectTypes::PIDSketch ||
             object->Type() == trees::ObjectTypes::CommentSVG) &&
            dynamic_cast<ISheetContentObject*>(object.get()) != nullptr) {
            objects.push_back(object);
        }
    }
    return objects;
}

// Pairs each object with the first drawing in its saved content. Objects without saved content are
// left out, so the result can be shorter than the input and must not be matched to it by index.
// Content that names no drawing throws and so fails the whole batch.
std::vector<std::pair<trees::ObjectPtr, sketch::DrawingSerializationModel>>
SorviPidController::CreateQZRObjectModels(const std::vector<trees::ObjectPtr>& qzrObjects) {
    std::vector<std::pair<trees::ObjectPtr, sketch::DrawingSerializationModel>> models;
    for (const trees::ObjectPtr& object : qzrObjects) {
        auto* content = dynamic_cast<ISheetContentObject*>(object.get());
        const std::optional<std::string> text = content != nullptr ? content->SavedContent() : std::nullopt;
        if (!text) {
            continue;
        }
        std::vector<sketch::DrawingSerializationModel> drawings = sketch::ReadContent(*text);
        if (drawings.empty()) {
            throw base::FormatError("The saved content of '" + object->Name() + "' names no drawing");
        }
        models.emplace_back(object, std::move(drawings.front()));
    }
    return models;
}

core::Routine SorviPidController::CreateRelatedSketchItems() {
    const std::vector<trees::ObjectPtr> objects = GetBaseQZRObjects();
    if (!objects.empty()) {
        std::vector<std::pair<trees::ObjectPtr, sketch::DrawingSerializationModel>> models;
        // Reading happens before any message is shown or tab is switched, so unreadable content
        // ends the routine with one log entry and leaves the sheets as they were.
        try {
            models = CreateQZRObjectModels(objects);
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("The sheet sketches of the project cannot be read: ") +
                                    error.what());
            co_return;
        }
        SorviPidRepository* repository = Repository();
        for (const auto& [object, model] : models) {
            const std::shared_ptr<DrawingElement> drawing =
                repository != nullptr
                    ? repository->GetDrawing(DrawingSerializationModel{model.Folder, model.DrawingName})
                    : nullptr;
            // A drawing counts as matched only if the repository both finds it and holds states
            // for it. For anything else the user is told which sketch has no sheet, and the loop
            // goes on with the next one.
            if (drawing && repository->States().contains(drawing)) {
                continue;
            }
            if (auto* boxes = _services.Messagebox()) {
                const std::string name = object->Name().empty() ? object->DefaultName() : object->Name();
                boxes->ShowMessage(
                    core::Format(_services.LocalizeTerm(NoMatchedDrawingTerm), name, model.DrawingName),
                    _services.LocalizeTerm(WarningTitleTerm), {});
            }
        }
        // Each sheet in memory shows its state while it is in front; the one in front before comes back.
        SorviPidView* before = CurrentView();
        // Remembers the drawing and not just the view, because the tab controller is addressed by
        // drawing when the tab is put back.
        const std::shared_ptr<DrawingElement> beforeDrawing = before != nullptr ? before->Drawing() : nullptr;
        for (SorviPidView* view : GetLoadedViews()) {
            if (view == nullptr || !view->Drawing()) {
                continue;
            }
            if (_sorviPidTabController != nullptr) {
                // The tab change has to come before ApplyState, so that the view is in front when
                // it applies its state.
                _sorviPidTabController->HandleTabChange(view->Drawing(), true);
            }
            view->ApplyState();
        }
        SorviPidView* now = CurrentView();
        // The tab is switched back only if the loop left another drawing in front; a sheet that is
        // still there needs no further change.
        if (beforeDrawing && now != nullptr && now->Drawing() != beforeDrawing &&
            _sorviPidTabController != nullptr) {
            _sorviPidTabController->HandleTabChange(beforeDrawing, true);
        }
    }
    co_yield nullptr;
}

void SorviPidController::StartCreateRelatedSketchItems() {
    if (_inert) {
        return;
    }
    // A repeated call replaces the routine that was started before, so that only one is tracked
    // and OnDestroy can stop it.
    if (_relatedSketchItemsRoutine) {
        core::ExecutionController::StopRoutine(*_relatedSketchItemsRoutine);
    }
    _relatedSketchItemsRoutine = core::ExecutionController::StartRoutine(CreateRelatedSketchItems());
}

void SorviPidController::SetPIDSketchObjectName(const std::shared_ptr<IPidSketchObject>& pidSketchObject,
                                                TextLabel text) {
    if (!pidSketchObject || _inert) {
        return;
    }
    // Routines are kept per sketch, so a new name for one sketch stops only that sketch's earlier
    // routine and not those of others. The entry stays after a routine has ended, which means
    // StopRoutine can be handed one that is already finished. The key is a plain pointer and does
    // not keep the sketch alive.
    const auto running = _sketchNameRoutines.find(pidSketchObject.get());
    if (running != _sketchNameRoutines.end()) {
        core::ExecutionController::StopRoutine(running->second);
    }
    _sketchNameRoutines[pidSketchObject.get()] =
        core::ExecutionController::StartRoutine(pidSketchObject->SetPIDSketchObjectName(std::move(text)));
}

// Unlike the names, the active layer has a single slot for all sketches: a request for sketch B
// stops the one still running for sketch A.
void SorviPidController::SetDisplayActiveLayer(const std::shared_ptr<IPidSketchObject>& pidSketchObject) {
    if (!pidSketchObject || _inert) {
        return;
    }
    // Only the last sketch's layer is worth showing.
    if (_activeLayerRoutine) {
        core::ExecutionController::StopRoutine(*_activeLayerRoutine);
    }
    _activeLayerRoutine = core::ExecutionController::StartRoutine(pidSketchObject->SetDisplayActiveLayer());
}

}  // namespace qzr::pid
