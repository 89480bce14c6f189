/*
 * Turns pointer input on the 3D view into changes of the installed selection and offers that
 * selection to the highlight and camera code. A click passes the lock check and picks its
 * operation from the multi-select state; in touch mode a press starts a timed routine. Both end in
 * PerformSelection, which resolves the pick to a model element, a selectable object or nothing.
 * Awake has to come first, because it stores the selection handle that PerformSelection and the
 * seams read; Update then retries Initialize until the element storage exists. OnDestroy takes the
 * subscriptions and registrations back.
 */
#include "interaction/selection/SelectionController.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/input/GestureController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/selection/IAttributeTree.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/SelectionBoundingBoxDrawer.h"
#include "interaction/selection/SelectionState.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/ISelectionController.h"
#include "model/render/IViewCamera.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {

using model::elements::ElementIdentifier;
using State = SelectionState;

// The seams through which the colour controllers and the camera fitting read the selection.
struct SelectionController::Seams final : model::render::ISelectionController, ISelectionBounds {
    // The ids are copied, so the caller holds a snapshot that later selection changes do not
    // alter. A selection that is gone gives the same empty list as one without model elements.
    std::vector<ElementIdentifier> SelectedObjectIds() const override {
        const Selection* current = selection.Get();
        if (current == nullptr) {
            return {};
        }
        const auto& ids = current->SelectedObjectIds();
        return {ids.begin(), ids.end()};
    }
    // Asks the count and not the ids: with two interactive objects selected the count is 2 while
    // SelectedObjectIds is empty, and the answer must still be true.
    bool HasSelectedObject() const override {
        const Selection* current = selection.Get();
        return current != nullptr && current->SelectedObjectsCount() > 0;
    }
    // The class name in front is needed here and in the three forwarding methods below that share
    // a name with a static. Unqualified, the call would find this override itself and recurse
    // without end.
    math::types::Color HighlightColor() const override { return SelectionController::HighlightColor(); }
    void SetHighlightColor(const math::types::Color& color) override {
        SelectionController::SetHighlightColor(color);
    }
    math::types::Color DefaultHighlightColor() const override {
        return SelectionController::DefaultHighlightColor;
    }
    void ResetHighlightColor() override { SelectionController::ResetHighlightColor(); }
    core::Event<>& OnSelectionChanged() override { return changed; }

    // The selection installed when the controller woke; raised after its events.
    SelectionHandle selection;
    // Lives in the seams rather than in the selection, so subscribers can attach even when no
    // selection was installed at Awake; it is then not raised.
    core::Event<> changed;
    // Links the selection's plainChanged to the event above. Its callback holds a bare pointer to
    // this struct, so it has to be reset before the struct is freed.
    SelectionSubscription forwarding;

    std::vector<ElementIdentifier> SelectedElements() const override {
        const Selection* current = selection.Get();
        return current == nullptr ? std::vector<ElementIdentifier>() : current->SelectedObjects();
    }
    // An empty result means either that the selection is gone or that nothing is selected; the
    // caller cannot tell the two apart.
    std::optional<math::types::Bounds> GetSelectionWorldBounds() const override {
        const Selection* current = selection.Get();
        return current == nullptr ? std::nullopt : current->GetSelectionWorldBounds();
    }
};

// Counts like a held control key in ShouldMultiselect. This class does not set it back, so whoever
// turns it on must turn it off, or later clicks keep toggling.
bool SelectionController::MultiselectActive = false;

// The seams are allocated here so that their address is fixed before Awake registers it. A null
// camera is allowed: picking by pointer position then yields nothing, while the rest keeps
// working.
SelectionController::SelectionController(const IMainCameraInterface* camera, LoadedModelServices model)
    : _camera(camera), _model(std::move(model)), _seams(std::make_unique<Seams>()) {}

// The camera of the main camera controller.
const engine::Camera* SelectionController::EventCamera() const {
    return _camera == nullptr ? nullptr : _camera->CameraComponent();
}

// Covers a controller that goes without OnDestroy. The comparison matters when two controllers
// overlap: if B woke after A, the state names B, and the end of A must leave that entry alone.
SelectionController::~SelectionController() {
    if (Selection* selection = Selection::Installed();
        selection != nullptr && selection->State().instance == this) {
        selection->State().instance = nullptr;
    }
}

// The static operations on the highlight colour and the hold act on the installed selection.

math::types::Color SelectionController::HighlightColor() {
    // Without an installed selection the getter answers with opaque red (1, 0, 0, 1), and
    // SetHighlightColor drops the colour it is given.
    const State* s = InstalledSelectionState("give its highlight colour");
    return s == nullptr ? DefaultHighlightColor : s->highlightColor;
}
void SelectionController::SetHighlightColor(const math::types::Color& color) {
    if (State* s = InstalledSelectionState("change its highlight colour")) {
        s->highlightColor = color;
    }
}
void SelectionController::ResetHighlightColor() {
    SetHighlightColor(DefaultHighlightColor);
}

// No installed selection counts as "no", so OnPointerClick drops the click before it does any
// picking.
bool SelectionController::ShouldSelectionHappen() {
    const State* s = InstalledSelectionState("say whether it may change");
    return s != nullptr && !s->selectionLock->IsLocked();
}
// The halt lasts as long as the returned handle lives. The caller must keep it; discarding the
// result ends the halt at once.
std::unique_ptr<LockCounter::HaltHandle> SelectionController::HaltSelectable() {
    State* s = InstalledSelectionState("be halted");
    // A halt without a selection holds a lock of its own.
    return LockCounter::Halt(s == nullptr ? LockCounter::Create() : s->selectionLock);
}

// Null without an installed selection, and also before Awake has entered a controller or after
// that controller has gone.
SelectionController* SelectionController::Instance() {
    Selection* selection = Selection::Installed();
    return selection == nullptr ? nullptr : selection->State().instance;
}

// The keys are read at the moment of the call, so for a click it counts whether control is down
// when the click arrives, not when the button was pressed.
bool SelectionController::ShouldMultiselect() {
    return engine::Input::GetKey(engine::KeyCode::LeftControl) ||
           engine::Input::GetKey(engine::KeyCode::RightControl) || MultiselectActive;
}

// Explicit operations pass through untouched. Auto becomes ToggleByFirstItem while control is held
// or MultiselectActive is set, and Exclusive otherwise.
SelectOperation SelectionController::CheckAutoSelect(SelectOperation operation) {
    if (operation != SelectOperation::Auto) {
        return operation;
    }
    return ShouldMultiselect() ? SelectOperation::ToggleByFirstItem : SelectOperation::Exclusive;
}

// A registered tree decides alone: a GUID it lacks is dropped and not looked up in the element
// storage, which serves just the case without a tree. Duplicates are kept, so a folder listed
// together with an element below it yields that element twice.
std::vector<ElementIdentifier> SelectionController::GetElementIds(std::span<const core::Guid> uids) {
    std::vector<ElementIdentifier> ids;
    if (const auto* tree = core::InstanceLocator::Resolve<IAttributeTree>()) {
        for (const core::Guid& uid : uids) {
            const auto node = tree->GetAttributeNodeIdentifier(uid);
            if (!node) {
                continue;
            }
            if (!tree->IsFolder(*node)) {
                ids.push_back(tree->GetElementIdentifier(*node));
                continue;
            }
            // Breadth first: the elements of nearer levels come first.
            std::deque<IAttributeTree::NodeIdentifier> folders{*node};
            // Taking folders from the front and adding them at the back gives the level order. A
            // folder with children [inner folder of B and C, A] yields A, B, C, although the inner
            // folder is listed first. Visited folders are not recorded, so the hierarchy must be
            // free of cycles for the loop to end.
            while (!folders.empty()) {
                const IAttributeTree::NodeIdentifier folder = folders.front();
                folders.pop_front();
                for (const IAttributeTree::NodeIdentifier child : tree->GetChildren(folder)) {
                    if (tree->IsFolder(child)) {
                        folders.push_back(child);
                    } else {
                        ids.push_back(tree->GetElementIdentifier(child));
                    }
                }
            }
        }
        return ids;
    }
    auto* storage = ThreeDElementStorage();
    if (storage == nullptr) {
        return ids;
    }
    for (const core::Guid& uid : uids) {
        ElementIdentifier id;
        if (storage->TryGetElementStorageIdentifier(uid, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::optional<RayHitInfo> SelectionController::GetSelectedElementId(const math::types::Ray& ray) const {
    auto* manager = LoadedModelServices::Ask(_model.Raycasts);
    if (manager == nullptr) {
        return std::nullopt;
    }
    // The body returns on its first pass, so this takes the first hit in the manager's own order
    // without comparing distances. The hit is copied into the optional and stays valid after the
    // range is gone.
    for (RayHitInfo& hit : manager->Raycast(ray)) {
        return hit;
    }
    return std::nullopt;
}

std::optional<RayHitInfo> SelectionController::GetSelectedElementId(
    const math::types::Vector2& pointerPosition) const {
    const engine::Camera* camera = EventCamera();
    if (camera == nullptr) {
        return std::nullopt;
    }
    // A position outside the camera's picture must not pick, as the ray through it would still be
    // defined and could hit something the user does not see there.
    if (!camera->pixelRect().Contains(pointerPosition)) {
        return std::nullopt;
    }
    return GetSelectedElementId(camera->ScreenPointToRay({pointerPosition.x, pointerPosition.y, 0.0F}));
}

// Avoids a second ray where the event system has already asked this controller. A recorded miss
// counts as an answer too: a result from this module without a modelHit returns nothing instead of
// picking again. Results of other modules, and events without a result, are picked from the
// pointer position.
std::optional<RayHitInfo> SelectionController::ModelHitOf(const PointerEventData& eventData) const {
    const std::optional<RaycastResult>& picked = eventData.pointerCurrentRaycast;
    if (picked && picked->module == this) {
        return picked->modelHit ? std::optional<RayHitInfo>(*picked->modelHit) : std::nullopt;
    }
    return GetSelectedElementId(eventData.position);
}

// Narrows the pick step by step: first the model hit, then an ISelectable component on the target
// object. What matches neither reaches the last line as an empty list, and the operation decides
// what that means.
void SelectionController::PerformSelection(const PointerEventData& eventData, SelectOperation operation) {
    Selection* selection = _seams->selection.Get();
    if (selection == nullptr) {
        return;
    }
    // What the event system found under the pointer; a click that did not come through it is taken as
    // one on the view itself.
    engine::SceneObject* target =
        eventData.pointerCurrentRaycast ? eventData.pointerCurrentRaycast->gameObject : &sceneObject();
    // This controller's own scene object stands for the view as a whole, so it is replaced by what
    // the ray hit. If nothing was hit, the target stays null and the component lookup below is
    // skipped.
    if (target == &sceneObject()) {
        target = nullptr;
        if (const auto hit = ModelHitOf(eventData)) {
            const HitInfo hitInfo{hit->ObjectInfo, hit->Location,
                                  hit->SurfaceNormal.value_or(math::types::Vector3::zero)};
            switch (hit->ObjectInfo.ObjectType) {
                case ObjectType::Element:
                case ObjectType::MeshPart:
                    // A part selects its whole element.
                    selection->SetSelection(hit->ObjectInfo.ElementId, operation, hitInfo);
                    return;
                case ObjectType::SketchObject:
                    // dynamic_cast of a null pointer gives null, so an absent sketch object and
                    // one that is not selectable take the same way: out of the switch with a null
                    // target, to the empty selection.
                    if (auto* selectable = dynamic_cast<ISelectable*>(hit->ObjectInfo.LiveSketchObject())) {
                        selection->SetSelection(selectable, operation);
                        return;
                    }
                    break;
                case ObjectType::GeneralSceneObject:
                    // Not selected here: the object goes on to the component lookup below, the
                    // same path as an object the event system named directly.
                    target = hit->ObjectInfo.SceneObject.Get();
                    break;
                case ObjectType::Unknown:
                    break;
            }
        }
    }
    if (target != nullptr) {
        // An object without this component is treated like empty space.
        if (auto* selectable = target->GetComponent<ISelectable>()) {
            selection->SetSelection(selectable, operation);
            return;
        }
    }
    selection->SetSelection(std::span<const ElementIdentifier>(), operation);
}

void SelectionController::Raycast(const PointerEventData& eventData,
                                  std::vector<RaycastResult>& resultAppendList) {
    const engine::Camera* camera = EventCamera();
    if (camera == nullptr || !camera->pixelRect().Contains(eventData.position)) {
        return;
    }
    RaycastResult result;
    result.gameObject = &sceneObject();
    result.module = this;
    // Stands until a hit replaces it. A miss is still reported, with the largest distance, so a
    // click on empty space inside the picture reaches PerformSelection with a result to read.
    result.distance = std::numeric_limits<float>::max();
    result.screenPosition = eventData.position;
    if (const auto hit = GetSelectedElementId(eventData.position)) {
        // Elements and mesh parts have no scene object entered here, so the result keeps naming
        // this controller's object. PerformSelection relies on that to know that it must read the
        // modelHit.
        if (hit->ObjectInfo.IsValid()) {
            if (hit->ObjectInfo.ObjectType == ObjectType::SketchObject) {
                if (ISketchElement* sketch = hit->ObjectInfo.LiveSketchObject()) {
                    if (engine::SceneObject* object = sketch->SketchSceneObject()) {
                        result.gameObject = object;
                    }
                }
            } else if (hit->ObjectInfo.ObjectType == ObjectType::GeneralSceneObject) {
                result.gameObject = hit->ObjectInfo.SceneObject.Get();
            }
        }
        // Straight distance from the camera position to the hit, not a depth along the view
        // direction: a camera at (0, 0, 0) and a hit at (3, 0, 4) give 5.
        result.distance = (hit->Location - camera->transform().position()).magnitude();
        result.depth = static_cast<float>(hit->Priority);
        result.worldPosition = hit->Location;
        result.worldNormal = hit->SurfaceNormal.value_or(math::types::Vector3::zero);
        // The full hit travels with the result, so that selection acts on exactly this pick.
        // Copies of the result share one read-only hit.
        result.modelHit = std::make_shared<const RayHitInfo>(*hit);
    }
    resultAppendList.push_back(result);
}

void SelectionController::OnPointerClick(const PointerEventData& eventData) {
    // After a long press has toggled, the release can still arrive as a click, and an Exclusive
    // select would throw the toggled set away. The flag swallows that one click and is cleared
    // here, so the next click counts again.
    if (eventData.button != 0 || eventData.dragging || _touchMultiSelected) {
        _touchMultiSelected = false;
        return;
    }
    if (ShouldSelectionHappen()) {
        PerformSelection(
            eventData, ShouldMultiselect() ? SelectOperation::ToggleByFirstItem : SelectOperation::Exclusive);
    }
}

void SelectionController::OnPointerDown(const PointerEventData& eventData) {
    if (!core::DeviceSpecificSettingsController::TouchInputMode()) {
        return;
    }
    // Ends a hold that is still waiting, so that two presses in a row leave one timer running and
    // not two.
    StopTouchSelection();
    // The hold selects what lay under the pointer when it was pressed: the press picks here, once.
    PointerEventData pressed = eventData;
    // A press that already carries a pick keeps it.
    if (!pressed.pointerCurrentRaycast) {
        if (const DelayedEventSystem* events = DelayedEventSystem::Current()) {
            pressed.pointerCurrentRaycast = events->RaycastAll(pressed);
        }
    }
    _touchSelectionRoutine = core::ExecutionController::StartRoutine(TouchSelection(std::move(pressed)));
}

void SelectionController::OnPointerUp() {
    if (core::DeviceSpecificSettingsController::TouchInputMode()) {
        StopTouchSelection();
    }
}

// A drag ends the hold as a release does; otherwise a finger that stays down while dragging would
// toggle something after 0.75 s.
void SelectionController::OnBeginDrag() {
    OnPointerUp();
}

// The event is taken by value because the routine outlives the handler that started it; a
// reference would dangle once the routine is first suspended.
core::Routine SelectionController::TouchSelection(PointerEventData eventData) {
    // The routine waits here, and stopping it means the lines below do not run. A release after
    // 0.5 s therefore stays an ordinary click, while a press held for 1 s toggles and then marks
    // the coming click as used.
    co_yield core::WaitForSeconds{_holdThreshold};
    PerformSelection(eventData, SelectOperation::ToggleByFirstItem);
    _touchMultiSelected = true;
}

// The handle is dropped along with the routine, so release, drag start and destruction may all
// call this in any order; a second call finds nothing to do.
void SelectionController::StopTouchSelection() {
    if (_touchSelectionRoutine) {
        core::ExecutionController::StopRoutine(*_touchSelectionRoutine);
        _touchSelectionRoutine.reset();
    }
}

void SelectionController::Awake() {
    if (Selection* selection = Selection::Installed();
        InstalledSelectionState("take its controller") != nullptr) {
        // The controller stays bound to the selection found here: clicks and seams keep using this
        // handle even if another selection is installed later, whereas the static functions look
        // up the installed one at each call.
        selection->State().instance = this;
        _seams->selection = SelectionHandle(selection);
        _seams->forwarding = SubscribeTo(*selection, &State::plainChanged,
                                         [seams = _seams.get()] { seams->changed.Invoke(); });
    }
    // Registered even without a selection; the seams then give empty answers. The locator receives
    // bare pointers to a struct owned here, so OnDestroy must unregister both before the struct is
    // freed.
    core::InstanceLocator::RegisterInstance<model::render::ISelectionController>(_seams.get(), true);
    core::InstanceLocator::RegisterInstance<ISelectionBounds>(_seams.get(), true);
    // The four callbacks hold a bare pointer to this controller, which is why their tokens are
    // kept and given back in OnDestroy.
    _clickToken = GestureController::OnModelPointerClick().Subscribe(
        [this](const PointerEventData& eventData) { OnPointerClick(eventData); });
    _downToken = GestureController::OnModelPointerDown().Subscribe(
        [this](const PointerEventData& eventData) { OnPointerDown(eventData); });
    _dragToken =
        GestureController::OnModelBeginDrag().Subscribe([this](const PointerEventData&) { OnBeginDrag(); });
    _upToken =
        GestureController::OnModelPointerUp().Subscribe([this](const PointerEventData&) { OnPointerUp(); });
}

void SelectionController::Update() {
    // The event system may come after the controller.
    if (_eventSystem == nullptr && DelayedEventSystem::Current() != nullptr) {
        _eventSystem = DelayedEventSystem::Current();
        _eventSystem->AddRaycaster(this);
    }
    // Runs again each frame until it succeeds once, so the subscriptions made inside are not
    // doubled.
    if (!_isInitialized) {
        _isInitialized = Initialize();
    }
}

bool SelectionController::Initialize() {
    auto* storage = ThreeDElementStorage();
    // This is the one way to fail, and it comes before any subscription. A failed attempt leaves
    // nothing behind, and the next frame can start afresh.
    if (storage == nullptr) {
        return false;
    }
    // Remembered so that OnDestroy can tell whether the current storage is still the one
    // subscribed to.
    _subscribedStorage = storage;
    _propertyToken = storage->OnElementPropertyChanged.Subscribe(
        [this](model::elements::ElementProperties properties,
               model::elements::ElementPropertyChangedEventArgs args) {
            // Null until the drawer is created further down, and again once its scene object is
            // gone; changes in those times are passed over.
            SelectionBoundingBoxDrawer* drawer = _selectionRenderer.Get();
            if (args.PropertyName != model::elements::ElementPropertyName::IsSelected || drawer == nullptr) {
                return;
            }
            if (properties.GetIsSelected()) {
                math::types::Bounds box = properties.Bounds();
                // Expand adds to the full size, half on either side: a box of size 2 becomes 2.05,
                // and its extent grows from 1 to 1.025. The box is taken when the flag is set, and
                // this handler does not follow later changes of the bounds.
                box.Expand(0.05F);
                drawer->BoundsToRender[properties.Id()] = box;
            } else {
                drawer->BoundsToRender.erase(properties.Id());
            }
        });
    engine::SceneObject* renderer = engine::SceneObject::Create("SelectionRenderer");
    _selectionRenderer = renderer->AddComponent<SelectionBoundingBoxDrawer>(_camera);
    _selectionRenderer->SetActive(true);
    core::InitializationObserver::Observe<RaycastManager>(
        [this](RaycastManager* manager) {
            // Created in the callback, so the pointer stays null if no manager turns up, which
            // OnDestroy tests. This controller keeps ownership; the manager gets a bare pointer
            // and must be told before it is freed.
            _sceneColliderRaycaster = std::make_unique<SceneColliderRaycaster>();
            manager->AddRaycaster(_sceneColliderRaycaster.get());
        },
        lifetimeToken());
    core::InitializationObserver::Observe<IVrController>(
        [this](IVrController* vr) {
            _vrController = vr;
            // Captures a copy of the selection handle and asks it at each call, as the selection
            // may have gone by then. Entering VR clears the selection, leaving VR does not touch
            // it.
            _vrToken = vr->OnEnabledChanged().Subscribe([selection = _seams->selection](bool enabled) {
                if (Selection* current = selection.Get(); enabled && current != nullptr) {
                    current->ClearSelection();
                }
            });
        },
        lifetimeToken());
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key != core::ConfigKey::Mode) {
                return;
            }
            const auto mode = args.GetNewValue<core::ModeType>();
            // Looked up at each change, since this callback holds no pointer to the controller or
            // to a selection.
            State* installed = InstalledSelectionState("follow the mode");
            if (installed == nullptr) {
                return;
            }
            State& s = *installed;
            // Selecting is allowed in these two modes, and in the others one halt handle is held.
            // The null test below keeps it at one: going from one halted mode to another adds
            // nothing, so a single reset on the way back frees the lock.
            if (mode == core::ModeType::Default3DViewer || mode == core::ModeType::SketchMode) {
                s.inactiveTabLock.reset();
            } else if (s.inactiveTabLock == nullptr) {
                s.inactiveTabLock = HaltSelectable();
            }
        });
    return true;
}

void SelectionController::OnDestroy() {
    // Comes first so that a waiting hold cannot fire into a controller that is being taken apart.
    StopTouchSelection();
    GestureController::OnModelPointerClick().Unsubscribe(_clickToken);
    GestureController::OnModelPointerDown().Unsubscribe(_downToken);
    GestureController::OnModelBeginDrag().Unsubscribe(_dragToken);
    GestureController::OnModelPointerUp().Unsubscribe(_upToken);
    // The stored pointer may name an event system that no longer exists. It is therefore compared
    // with the current one before it is used, and skipped if they differ; the VR controller and
    // the element storage below are handled in the same way.
    if (_eventSystem != nullptr && DelayedEventSystem::Current() == _eventSystem) {
        _eventSystem->RemoveRaycaster(this);
    }
    if (_vrController != nullptr && LoadedModelServices::Ask(_model.Vr) == _vrController) {
        _vrController->OnEnabledChanged().Unsubscribe(_vrToken);
    }
    if (_subscribedStorage != nullptr && ThreeDElementStorage() == _subscribedStorage) {
        _subscribedStorage->OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    // Empty if Initialize did not succeed; then there is neither a subscription nor a halt set by
    // it.
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        // The halt of another tab's mode ends with the subscription that set it, not at the end of the
        // process, when the log it writes is already gone.
        if (Selection* selection = Selection::Installed()) {
            selection->State().inactiveTabLock.reset();
        }
    }
    if (_sceneColliderRaycaster != nullptr) {
        // With the manager gone there is no list to leave, and the raycaster is simply freed with
        // this controller.
        if (auto* manager = LoadedModelServices::Ask(_model.Raycasts)) {
            manager->RemoveRaycaster(_sceneColliderRaycaster.get());
        }
    }
    // The drawer sits on a scene object of its own, which does not go with this one and has to be
    // destroyed explicitly, unless it has already gone.
    if (SelectionBoundingBoxDrawer* drawer = _selectionRenderer.Get()) {
        engine::Destroy(&drawer->sceneObject());
    }
    _selectionRenderer.Reset();
    // From here on the selection can no longer call into the seams through its bare pointer.
    _seams->forwarding.Reset();
    core::InstanceLocator::UnregisterInstance<model::render::ISelectionController>(_seams.get());
    core::InstanceLocator::UnregisterInstance<ISelectionBounds>(_seams.get());
    if (Selection* selection = Selection::Installed();
        selection != nullptr && selection->State().instance == this) {
        selection->State().instance = nullptr;
    }
}

}  // namespace qzr::interaction
