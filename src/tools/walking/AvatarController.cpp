/*
 * Creates, places, moves, deletes and restores the avatars of the walk mode. A placement starts
 * with ActivatePickup and runs through OnPointerDown, OnDrag and OnPointerUp; _avatarSelected and
 * _temporaryAvatarObject describe it and have to change together, because Update destroys a
 * temporary figure that is no longer marked as selected. Handle drags are a separate path: a press
 * arrives through the gesture subscription made in Start, Update polls the pointer until the
 * button is released, and the finished drag goes into the undo history. Figures that have been set
 * down are kept in _placedAvatars, which LoadAvatarsFromConfig rebuilds from Config.
 */
#include "tools/walking/AvatarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/ConfigKey.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Templates.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/camera/WalkCameraController.h"
#include "interaction/input/GestureController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"
#include "interaction/views/FloorController.h"
#include "model/render/RenderController.h"
#include "shell/IObjectImporter.h"
#include "tools/walking/AvatarButtonBehaviours.h"
#include "tools/walking/AvatarFigures.h"
#include "tools/walking/AvatarInputController.h"
#include "tools/walking/AvatarSelection.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

// Compared with the previous camera mode in DeleteAvatar, so that leaving walk mode never leads
// back into it.
constexpr const char* kWalk = "walk";

void RequestResponsiveUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// Accepts null, so callers can pass what a reference yields without testing whether the object
// still exists.
void DestroyFigure(engine::SceneObject* object) {
    if (object != nullptr) {
        object->ownerScene().Destroy(object);
    }
}

}  // namespace

// The importer and the materials come as functions that are called when needed, so each use tests
// the result for null. The camera, the raycasts and the selection may be null too; the methods
// that use them check first.
AvatarController::AvatarController(interaction::IMainCameraInterface* camera,
                                   interaction::RaycastManager* raycasts, interaction::Selection* selection,
                                   std::function<shell::IObjectImporter*()> importer,
                                   std::function<const engine::IMaterialStorage*()> materials)
    : _camera(camera),
      _raycasts(raycasts),
      _selection(selection),
      _importer(std::move(importer)),
      _materials(std::move(materials)) {}

AvatarController::~AvatarController() = default;

void AvatarController::RegisterTemplates(std::function<const engine::IMaterialStorage*()> materials) {
    RegisterAvatarFigures(std::move(materials));
}
void AvatarController::UnregisterTemplates() {
    UnregisterAvatarFigures();
}

// Throws for a kind without a template, Custom among them. ActivatePickup calls this before it
// sets any flag, so a throw leaves no half-started placement.
engine::SceneObject* AvatarController::CreateAvatar(CharacterType type) {
    const auto prefab = CharacterPrefab(type);
    if (!prefab) {
        throw base::ArgumentError(
            core::Format("No template for the avatar kind {0}", CharacterTypeName(type)));
    }
    engine::SceneObject* parent = engine::ResourceLocator::Instance().Common.ManagementObject();
    engine::SceneObject* figure = engine::Templates::Instantiate(*prefab, parent);
    figure->transform().setLocalPosition(Vector3::zero);
    // The figure gets its controller here; when a template has no AvatarSelection,
    // LoadAvatarsFromConfig adds one and sets the controller itself.
    if (auto* selection = figure->GetComponent<AvatarSelection>()) {
        selection->SetController(this);
    }
    return figure;
}

// Turns an imported object into a figure by adding the selection, a box collider and the movement
// anchor. The result is not yet in _placedAvatars: a pickup adds it on release, a restore from the
// configuration adds it directly.
Avatar AvatarController::CreateCustomAvatar(engine::SceneObject* parent, std::optional<std::string> name,
                                            std::optional<std::string> path) {
    if (parent == nullptr) {
        throw base::ArgumentNullError("parent");
    }
    engine::SceneObject* model = nullptr;
    math::types::Bounds bounds;
    // Looks at direct children only and stops at the first one with a mesh, so further meshes do
    // not enlarge the box.
    for (std::size_t i = 0; i < parent->transform().childCount(); ++i) {
        engine::SceneObject& child = parent->transform().GetChild(i)->sceneObject();
        if (auto* filter = child.GetComponent<engine::MeshFilter>();
            filter != nullptr && filter->sharedMesh()) {
            model = &child;
            bounds = filter->sharedMesh()->bounds();
            break;
        }
    }
    auto* selection = parent->AddComponent<AvatarSelection>();
    selection->SetController(this);
    selection->SetInitialDistanceToCamera(1.0F);
    auto* collider = parent->AddComponent<engine::BoxCollider>();
    // The parent's origin becomes the middle of the box's underside. With extents.y = 0.9 the box
    // is 1.8 high, its centre and the model are raised by 0.9, and the anchor sits at 1.8, on the
    // top of the box.
    const float half = bounds.extents.y;
    if (model != nullptr) {
        model->transform().setLocalPosition(Vector3(0.0F, half, 0.0F));
    }
    collider->size = bounds.extents * 2.0F;
    collider->center = Vector3(0.0F, half, 0.0F);
    engine::SceneObject* anchor = engine::SceneObject::Create("MovementAnchor", parent);
    anchor->transform().setLocalPosition(Vector3(0.0F, 2.0F * half, 0.0F));
    selection->MovementAnchorObject = anchor;
    Avatar avatar(parent, std::move(name), std::move(path));
    // DeleteAvatar needs the definition on the component to find the figure's entry in the list.
    selection->AvatarDefinition = avatar;
    return avatar;
}

void AvatarController::UpdateMovementAnchor(AvatarSelection* element) {
    if (element == nullptr) {
        throw base::ArgumentNullError("element");
    }
    // An anchor that exists is kept, so repeated calls do not pile up child objects; the reset
    // below runs in either case.
    if (!element->MovementAnchorObject) {
        engine::SceneObject* anchor = engine::SceneObject::Create("MovementAnchor", &element->sceneObject());
        anchor->transform().setLocalPosition(Vector3::zero);
        if (auto* box = element->GetComponentInChildren<engine::BoxCollider>(true)) {
            anchor->transform().setLocalPosition(Vector3(0.0F, -box->size.y, 0.0F));
        } else {
            core::Logger().LogWarning(
                "<color=orange>AvatarController</color> Element does not have a BoxCollider!");
        }
        element->MovementAnchorObject = anchor;
    }
    element->ResetMovementAnchor();
}

// Makes the controller available to others, then builds the handles and subscribes to the state
// and the pointer. OnDestroy undoes the registrations and subscriptions.
void AvatarController::Start() {
    core::InstanceLocator::RegisterInstance<AvatarController>(this, true);
    core::InstanceLocator::RegisterInstance<shell::IAvatarController>(this, true);
    _registered = true;
    // Hiding the avatars cancels a placement under way; showing them, or hiding them with no
    // figure in hand, changes nothing. HasNewValue is tested first because the event may carry no
    // new value to read.
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::ShowAvatars && args.HasNewValue() && !args.GetNewValue<bool>() &&
                _temporaryAvatarObject) {
                // The whole placement goes with its figure, so later pointer calls and pickups start afresh.
                AbortPlacement();
            }
        },
        lifetimeToken());
    // The handles: a flat block over the head to move the figure, a small one in front of it to turn it.
    _moveHandle = engine::SceneObject::Create("AvatarMoveHandle", &sceneObject());
    _moveHandle->AddComponent<AvatarMoveButtonBehaviour>();
    const engine::IMaterialStorage* materials = _materials ? _materials() : nullptr;
    // The block is lowered by half its height (0.1 gives -0.05, and 0.25 gives -0.125 for the
    // other one). Picking measures to the handle object, not to the block, so shifting the block
    // alone does not shift the spot that reacts.
    CreateAvatarBlock("MoveHandleBlock", _moveHandle.Get(), Vector3(0.5F, 0.1F, 0.5F), {40, 200, 255, 255},
                      materials)
        ->transform()
        .setLocalPosition(Vector3(0.0F, -0.05F, 0.0F));
    _rotateHandle = engine::SceneObject::Create("AvatarRotateHandle", &sceneObject());
    _rotateHandle->AddComponent<AvatarRotateButtonBehaviour>();
    CreateAvatarBlock("RotateHandleBlock", _rotateHandle.Get(), Vector3(0.25F, 0.25F, 0.25F),
                      {255, 140, 40, 255}, materials)
        ->transform()
        .setLocalPosition(Vector3(0.0F, -0.125F, 0.0F));
    // Hides the handles right away as long as no figure has the focus.
    PlaceHandles();
    // Only button 0 starts a handle drag. The release is not subscribed to; Update notices it.
    _pointerDownToken = interaction::GestureController::OnModelPointerDown().Subscribe(
        [this](const interaction::PointerEventData& data) {
            if (data.button == 0) {
                HandlePointerDown(data.position);
            }
        });
}

// The undo keys go first because their callbacks hold this controller. A drag still running is
// then ended as if the button had been released, which turns the colliders back and frees the
// camera and the selection.
void AvatarController::OnDestroy() {
    SetUndoKeys(nullptr);
    if (_pointerDownToken) {
        interaction::GestureController::OnModelPointerDown().Unsubscribe(*_pointerDownToken);
        _pointerDownToken.reset();
    }
    HandlePointerUp();
    if (_stateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_stateToken);
    }
    // Start may not have run, and then there is nothing to unregister. Clearing the flag also
    // silences ForgetAvatar from here on.
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<shell::IAvatarController>(this);
        core::InstanceLocator::UnregisterInstance<AvatarController>(this);
        _registered = false;
    }
}

// Clears the focus when the figure that is going holds it; for other figures nothing changes.
void AvatarController::ForgetAvatar(const AvatarSelection* avatar) {
    // Once the controller is going, its listeners (the avatar list) may be gone: nothing is reported.
    if (_registered && avatar != nullptr && avatar == FocusedAvatar()) {
        SetFocusedAvatar(nullptr);
    }
}

void AvatarController::Update() {
    // A temporary figure without a running placement is a leftover. Code that ends a placement but
    // wants to keep the figure must therefore clear _temporaryAvatarObject as well, as OnPointerUp
    // does.
    if (!_avatarSelected && _temporaryAvatarObject) {
        DestroyFigure(_temporaryAvatarObject.Get());
        _temporaryAvatarObject = nullptr;
    }
    // The position is handled before the button is tested, so the pointer's place in the frame of
    // the release still counts.
    if (DraggingHandle()) {
        const Vector3 mouse = engine::Input::mousePosition();
        HandleDrag({mouse.x, mouse.y});
        if (!engine::Input::GetMouseButton(0)) {
            HandlePointerUp();
        }
    }
    // Done on each update because the focus, the walk mode or the figure's pose may have changed
    // since the last one.
    PlaceHandles();
}

AvatarMoveButtonBehaviour* AvatarController::MoveHandle() const {
    engine::SceneObject* handle = _moveHandle.Get();
    return handle != nullptr ? handle->GetComponent<AvatarMoveButtonBehaviour>() : nullptr;
}

AvatarRotateButtonBehaviour* AvatarController::RotateHandle() const {
    engine::SceneObject* handle = _rotateHandle.Get();
    return handle != nullptr ? handle->GetComponent<AvatarRotateButtonBehaviour>() : nullptr;
}

// Shows the handles at the focused figure, or hides both when there is none, while a placement
// runs and in walk mode. Does nothing until both handles exist.
void AvatarController::PlaceHandles() {
    engine::SceneObject* move = _moveHandle.Get();
    engine::SceneObject* rotate = _rotateHandle.Get();
    if (move == nullptr || rotate == nullptr) {
        return;
    }
    const AvatarSelection* focused = FocusedAvatar();
    // Walk mode steers the figure itself: a press there works the joystick, not a handle.
    const bool shown = focused != nullptr && !_avatarSelected && !IsWalkMode();
    move->SetActive(shown);
    rotate->SetActive(shown);
    if (!shown) {
        return;
    }
    const engine::Transform& figure = focused->transform();
    // Above the body's box and in front of it; a figure without a box is taken as 2 high and 1 long.
    float height = 2.0F;
    float length = 1.0F;
    // The box gives the figure's top and front: a centre at 0.9 with a size of 1.8 makes the
    // height 0.9 + 0.9 = 1.8.
    if (const auto* box = focused->GetComponentInChildren<engine::BoxCollider>(true)) {
        height = box->center.y + box->size.y * 0.5F;
        length = box->center.z + box->size.z * 0.5F;
    }
    // 0.3 above the top, so a figure without a box has this handle at 2.3.
    move->transform().setPosition(figure.position() + Vector3::up * (height + 0.3F));
    // Follows the figure's own forward direction and so swings round with it during a turn;
    // without a box it is 1.5 ahead of the figure.
    rotate->transform().setPosition(figure.position() + figure.forward() * (length + 0.5F) +
                                    Vector3::up * 0.3F);
}

// Picks a handle by its distance on the screen rather than by a collider, and starts its drag.
// Returns false, with no drag begun, when a drag already runs, no handle is near enough or no
// figure has the focus.
bool AvatarController::HandlePointerDown(const math::types::Vector2& screenPosition) {
    const engine::Camera* camera = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    if (camera == nullptr || DraggingHandle()) {
        return false;
    }
    // The figure may have moved since the last update, and the distances below need the handles
    // where they belong now.
    PlaceHandles();
    AvatarButtonBehaviour* nearest = nullptr;
    // Starting at the pick radius makes it the outer limit: only a handle at that distance or
    // nearer can win, and each hit tightens the limit for the next.
    float best = HandlePickRadiusPixels;
    for (AvatarButtonBehaviour* handle : {static_cast<AvatarButtonBehaviour*>(MoveHandle()),
                                          static_cast<AvatarButtonBehaviour*>(RotateHandle())}) {
        if (handle == nullptr || !handle->sceneObject().activeInHierarchy()) {
            continue;
        }
        const Vector3 screen = camera->WorldToScreenPoint(handle->transform().position());
        const float d = std::hypot(screen.x - screenPosition.x, screen.y - screenPosition.y);
        // A point behind the camera can still project near the pointer, hence the test of z. On
        // equal distances the turn handle wins, since it comes second and the comparison admits
        // equality.
        if (screen.z > 0.0F && d <= best) {
            best = d;
            nearest = handle;
        }
    }
    if (nearest == nullptr || !nearest->OnBeginDrag(*this)) {
        return false;
    }
    _draggedHandle = nearest;
    // The handle is kept as a plain pointer; this token tells later steps whether it still exists
    // before they use it.
    _draggedLifetime = nearest->lifetimeToken();
    if (AvatarSelection* figure = nearest->ActiveAvatar()) {
        _draggedFigure = &figure->sceneObject();
        // Beginning a drag changes colliders but not the pose, so this is still the pose to which
        // an undo returns.
        _dragStart = AvatarDragHistory::PoseOf(figure->sceneObject());
    }
    // The same pointer movement would otherwise also steer the camera or change the selection.
    // Both halts are held until HandlePointerUp, or until HandleDrag finds the handle gone.
    if (_camera != nullptr) {
        _cameraHalt = _camera->HaltCameraMovement();
    }
    _selectionHalt = interaction::SelectionController::HaltSelectable();
    return true;
}

void AvatarController::HandleDrag(const math::types::Vector2& screenPosition) {
    if (_draggedHandle == nullptr) {
        return;
    }
    // The handle was destroyed during the drag: the pointer must not be used any more, and the
    // halts are released so that the camera and the selection work again.
    if (_draggedLifetime.expired()) {
        _draggedHandle = nullptr;
        _cameraHalt.reset();
        _selectionHalt.reset();
        return;
    }
    _draggedHandle->OnDrag(screenPosition);
    PlaceHandles();
}

// Ends the drag and records it as one undo step from the start pose to the present one. Without a
// drag it only clears what is already empty, which lets OnDestroy call it at any time.
void AvatarController::HandlePointerUp() {
    if (_draggedHandle != nullptr && !_draggedLifetime.expired()) {
        _draggedHandle->OnEndDrag();
    }
    // Nothing is recorded for a figure that vanished during the drag.
    if (engine::SceneObject* figure = _draggedFigure.Get(); figure != nullptr && _draggedHandle != nullptr) {
        _dragHistory.Record(*figure, _dragStart, AvatarDragHistory::PoseOf(*figure));
    }
    _draggedFigure = nullptr;
    _draggedHandle = nullptr;
    _cameraHalt.reset();
    _selectionHalt.reset();
}

// Moves the undo and redo keys to another hotkey controller; null just removes them. The old keys
// are always deregistered first, so setting the same controller twice does not register them
// twice.
void AvatarController::SetUndoKeys(interaction::HotkeyController* hotkeys) {
    if (interaction::HotkeyController* old = _hotkeys.Get()) {
        for (const auto& key : _undoKeys) {
            old->DeRegister(key);
        }
    }
    _undoKeys.clear();
    _hotkeys = hotkeys;
    if (hotkeys == nullptr) {
        return;
    }
    // The keys are bound to the Root view. Their callbacks capture this controller, so they have
    // to be removed before it goes.
    const std::vector<interaction::TabViewType> inPlant{interaction::TabViewType::Root};
    _undoKeys.push_back(hotkeys->Register([this] { UndoHandleDrag(); }, engine::KeyCode::Z, inPlant, true));
    _undoKeys.push_back(hotkeys->Register([this] { RedoHandleDrag(); }, engine::KeyCode::Y, inPlant, true));
}

void AvatarController::UndoHandleDrag() {
    StepHandleDrag(false);
}

void AvatarController::RedoHandleDrag() {
    StepHandleDrag(true);
}

void AvatarController::StepHandleDrag(bool redo) {
    // A step during a drag would move the figure under the pointer, and the release would then
    // record a pose mixed from both changes.
    if (DraggingHandle() || !(redo ? _dragHistory.CanRedo() : _dragHistory.CanUndo())) {
        return;
    }
    redo ? _dragHistory.Redo() : _dragHistory.Undo();
    PlaceHandles();
    RequestResponsiveUpdate();
}

// Drops the figure in hand wherever it came from, unlike DeactivateAvatar, and turns off the floor
// collider that OnPointerDown may have turned on.
void AvatarController::AbortPlacement() {
    DestroyFigure(_temporaryAvatarObject.Get());
    _temporaryAvatarObject = nullptr;
    _currentAvatar.reset();
    _avatarSelected = false;
    _fromList = false;
    interaction::views::FloorController::SetFloorCollider(false, true);
}

AvatarSelection* AvatarController::FocusedAvatar() const {
    return _focusedAvatar.Get();
}

// Setting the figure that already has the focus does nothing and raises no event.
void AvatarController::SetFocusedAvatar(AvatarSelection* avatar) {
    if (avatar == _focusedAvatar.Get()) {
        return;
    }
    // The figure losing the focus may have been walking or had its collider off; it goes back to
    // standing idle and being pickable.
    if (AvatarSelection* previous = _focusedAvatar.Get()) {
        previous->SetColliderState(true);
        previous->PlayAnimation(AnimationMode::idle);
    }
    // Stored before OnFocused and the event, so whoever asks for the focused avatar from there
    // gets the new one.
    _focusedAvatar = avatar;
    if (avatar != nullptr) {
        avatar->OnFocused();
    }
    _focusChanged.Invoke(avatar != nullptr);
}

bool AvatarController::IsWalkMode() const {
    return _camera != nullptr && _camera->IsWalkMode();
}

// Starts the placement of a new built-in figure; ignored while another placement runs.
void AvatarController::ActivatePickup(CharacterType type) {
    if (_avatarSelected) {
        return;
    }
    engine::SceneObject* figure = CreateAvatar(type);
    // Stays hidden until OnPointerDown gives it a place, or it would show up at its parent's
    // origin.
    figure->SetActive(false);
    // Marks the figure as made for this placement, which allows DeactivateAvatar to destroy it.
    _fromList = true;
    _avatarSelected = true;
    _temporaryAvatarObject = figure;
    _currentAvatar = Avatar(figure, type);
    if (auto* selection = figure->GetComponent<AvatarSelection>()) {
        selection->AvatarDefinition = _currentAvatar;
    }
}

// Starts a placement with an existing figure, such as an imported one. With _fromList false,
// DeactivateAvatar leaves it alone.
void AvatarController::ActivatePickup(const Avatar& element) {
    if (_avatarSelected || element.AvatarObject() == nullptr) {
        return;
    }
    _avatarSelected = true;
    _fromList = false;
    _temporaryAvatarObject = element.AvatarObject();
    element.AvatarObject()->SetActive(true);
    _currentAvatar = element;
    if (auto* selection = element.AvatarObject()->GetComponent<AvatarSelection>()) {
        selection->AvatarDefinition = element;
    }
}

// Tries the model first, skipping the given figure, and then the floor up to the camera's far
// plane. Without a figure only the floor is tried; none means that there is no camera or that
// nothing was met.
std::optional<Vector3> AvatarController::PointerWorldPosition(const math::types::Vector2& screenPosition,
                                                              const engine::SceneObject* figure) const {
    const engine::Camera* camera = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    if (camera == nullptr) {
        return std::nullopt;
    }
    const math::types::Ray ray = camera->ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0.0F));
    if (figure != nullptr) {
        if (const auto hit = FirstGroundHit(ray, *figure)) {
            return hit->Location;
        }
    }
    engine::RaycastHit floor;
    if (interaction::views::FloorController::Raycast(ray, floor, camera->farClipPlane())) {
        return floor.point;
    }
    return std::nullopt;
}

void AvatarController::OnPointerDown(const math::types::Vector2& screenPosition) {
    engine::SceneObject* figure = _temporaryAvatarObject.Get();
    if (!_avatarSelected || figure == nullptr) {
        return;
    }
    figure->SetActive(true);
    // Both colliders are switched before the position is looked up: the floor must be there to
    // catch a ray that misses the model, and the figure must not get in its way.
    interaction::views::FloorController::SetFloorCollider(true, true);
    if (auto* collider = figure->GetComponentInChildren<engine::Collider>(true)) {
        collider->setEnabled(false);
    }
    if (const auto at = PointerWorldPosition(screenPosition, figure)) {
        figure->transform().setPosition(*at);
    }
    RequestResponsiveUpdate();
}

void AvatarController::OnDrag(const math::types::Vector2& screenPosition) {
    engine::SceneObject* figure = _temporaryAvatarObject.Get();
    if (!_avatarSelected || figure == nullptr) {
        return;
    }
    // Without a point under the pointer the figure keeps its last position.
    if (const auto at = PointerWorldPosition(screenPosition, figure)) {
        figure->transform().setPosition(*at);
    }
    RequestResponsiveUpdate();
}

// Sets the figure down: it becomes pickable, enters the list and is selected. The floor collider
// goes off even when there was no placement.
void AvatarController::OnPointerUp(const math::types::Vector2&) {
    interaction::views::FloorController::SetFloorCollider(false, true);
    engine::SceneObject* figure = _temporaryAvatarObject.Get();
    if (_avatarSelected && figure != nullptr) {
        figure->SetActive(true);
        if (auto* collider = figure->GetComponentInChildren<engine::Collider>(true)) {
            collider->setEnabled(true);
        }
        if (_currentAvatar) {
            _placedAvatars.push_back(*_currentAvatar);
        }
        // The placed figure is let go here, before the selection is told; if the reference stayed,
        // the next Update would destroy the figure.
        _temporaryAvatarObject = nullptr;
        _avatarSelected = false;
        if (auto* selectable = figure->GetComponent<AvatarSelection>()) {
            // With a selection, the figure is selected exclusively and the focus is not set here;
            // only without one is it set directly.
            if (_selection != nullptr) {
                _selection->SetSelection(static_cast<interaction::ISelectable*>(selectable),
                                         interaction::SelectOperation::Exclusive);
            } else {
                SetFocusedAvatar(selectable);
            }
        }
    }
    // Also reached when the figure vanished during the placement, so that a new pickup is not
    // refused.
    _avatarSelected = false;
    _fromList = false;
}

void AvatarController::DeleteAvatar() {
    if (AvatarSelection* focused = FocusedAvatar()) {
        DeleteAvatar(focused);
    }
}

// Removes a figure whether it is in the list or not, together with its selection and focus.
void AvatarController::DeleteAvatar(AvatarSelection* element) {
    if (element == nullptr) {
        return;
    }
    const std::string previous = interaction::MainCameraController::PreviousCameraModeName();
    // Walk mode needs a figure to steer, so the camera returns to the mode used before. If that
    // was also "walk", the mode is left as it is.
    if (IsWalkMode() && previous != kWalk) {
        if (auto* state = core::GuiStateHandler::Instance()) {
            state->Set(core::ConfigKey::FlightMode, core::Value(previous));
        }
    }
    engine::SceneObject* object = &element->sceneObject();
    bool destroyed = false;
    if (element->AvatarDefinition) {
        // A copy, so that the search and the removal do not depend on the component whose figure
        // is being destroyed.
        const Avatar definition = *element->AvatarDefinition;
        // Has to be worked out before the removal, which erases the entry. It is true exactly when
        // RemoveAvatarFromList will destroy this very object, and it prevents a second destruction
        // below.
        destroyed =
            definition.AvatarObject() == object &&
            std::find(_placedAvatars.begin(), _placedAvatars.end(), definition) != _placedAvatars.end();
        RemoveAvatarFromList(definition);
    }
    if (element->IsSelected() && _selection != nullptr) {
        _selection->ClearSelection();
    }
    // Clearing the selection may already have changed the focus, so it is looked up again.
    if (FocusedAvatar() == element) {
        SetFocusedAvatar(nullptr);
    }
    if (!destroyed && !object->isDestroyed()) {
        DestroyFigure(object);
    }
    RequestResponsiveUpdate();
}

// There is no check for duplicates: register a figure once, because RemoveAvatarFromList takes out
// only the first equal entry.
void AvatarController::RegisterAvatar(const Avatar& avatar) {
    _placedAvatars.push_back(avatar);
}

// Finds the entry by object and kind, so a differing name or file does not matter. The figure is
// destroyed before the entry is erased, since the entry supplies the object.
void AvatarController::RemoveAvatarFromList(const Avatar& avatar) {
    const auto found = std::find(_placedAvatars.begin(), _placedAvatars.end(), avatar);
    if (found == _placedAvatars.end()) {
        return;
    }
    DestroyFigure(found->AvatarObject());
    _placedAvatars.erase(found);
}

// Discards a new built-in figure that was not set down. OnPointerUp clears _fromList, so a call
// after the release does not touch the placed figure.
void AvatarController::DeactivateAvatar() {
    if (!_fromList) {
        return;
    }
    DestroyFigure(_temporaryAvatarObject.Get());
    _temporaryAvatarObject = nullptr;
    _currentAvatar.reset();
    _avatarSelected = false;
    _fromList = false;
}

// Tells whether a hit can serve as ground. Only general scene objects can belong to the figure, so
// other types pass at once; of these, the figure and everything below it are refused.
bool AvatarController::IsValidCollider(const interaction::RayHitInfo& hit,
                                       const engine::SceneObject& figure) {
    if (hit.ObjectInfo.ObjectType != interaction::ObjectType::GeneralSceneObject) {
        return true;
    }
    const engine::SceneObject* object = hit.ObjectInfo.SceneObject.Get();
    return object == nullptr || (object != &figure && !object->transform().IsChildOf(figure.transform()));
}

std::optional<interaction::RayHitInfo> AvatarController::FirstGroundHit(
    const math::types::Ray& ray, const engine::SceneObject& figure) const {
    if (_raycasts == nullptr) {
        return std::nullopt;
    }
    // Takes the first acceptable hit in the order in which the raycasts deliver them; there is no
    // sorting here.
    for (const interaction::RayHitInfo& hit : _raycasts->Raycast(ray)) {
        if (IsValidCollider(hit, figure)) {
            return hit;
        }
    }
    return std::nullopt;
}

void AvatarController::MoveAvatarToGround() {
    AvatarSelection* focused = FocusedAvatar();
    if (focused == nullptr) {
        return;
    }
    engine::Transform& figure = focused->transform();
    const Vector3 position = figure.position();
    // Starts one unit above the origin so that a surface level with the feet is still met: an
    // upright figure at height 3 sends the ray down from 4.
    const math::types::Ray ray(position + figure.up(), -figure.up());
    if (const auto hit = FirstGroundHit(ray, focused->sceneObject())) {
        figure.setPosition(hit->Location);
    } else {
        // With nothing below, the figure drops to the floor's minimum height and keeps its x and
        // z.
        figure.setPosition(Vector3(position.x, interaction::views::FloorController::MinHeight(), position.z));
    }
    if (_camera != nullptr) {
        // In walk mode the camera is tied to the figure, so it is repositioned with an empty
        // gesture after the move.
        if (auto* walk =
                dynamic_cast<interaction::WalkCameraController*>(_camera->CurrentCameraController())) {
            walk->SetAvatarCameraPosition(interaction::Gesture());
        }
    }
    RequestResponsiveUpdate();
}

// Replaces the placed figures with those in Config; the old ones are destroyed first, so loading
// twice does not double them.
void AvatarController::LoadAvatarsFromConfig() {
    for (const Avatar& avatar : _placedAvatars) {
        DestroyFigure(avatar.AvatarObject());
    }
    _placedAvatars.clear();
    for (const model::AvatarDataModel& record : Config) {
        const std::string name = record.CharacterType.value_or(std::string());
        // A missing or unknown name falls back to Worker. Case matters, so "streetsweeper" also
        // ends up as a Worker.
        const CharacterType type = ParseCharacterType(name).value_or(CharacterType::Worker);
        if (type == CharacterType::Custom) {
            AddCustomObject(record);
            continue;
        }
        engine::SceneObject* figure = CreateAvatar(type);
        figure->transform().setPosition(record.Position);
        figure->transform().setLocalRotation(record.Rotation);
        auto* selection = figure->GetComponent<AvatarSelection>();
        // A template without the component still yields a usable figure, as the lines below rely
        // on it.
        if (selection == nullptr) {
            core::Logger().Log("<color=orange>Avatar Controller</color>: No AvatarSelection Component for '" +
                               CharacterTypeName(type) + "'. Using Defaults ...");
            selection = figure->AddComponent<AvatarSelection>();
            selection->SetController(this);
        }
        UpdateMovementAnchor(selection);
        selection->AvatarDefinition = Avatar(figure, type);
        selection->SetColliderState(true);
        _placedAvatars.emplace_back(figure, type);
        _temporaryAvatarObject = nullptr;
        _avatarSelected = false;
    }
}

void AvatarController::SetCollisionModeActive(bool active) {
    if (_input != nullptr) {
        _input->CollisionModeActive = active;
    }
}

// Restores an imported object. A file takes precedence over a name: with both given, the file is
// imported and the name is just stored with the avatar.
void AvatarController::AddCustomObject(const model::AvatarDataModel& record) {
    const bool hasPath = record.CustomPath && !record.CustomPath->Url.empty();
    const bool hasName = record.CustomName && !record.CustomName->empty();
    if (!hasPath && !hasName) {
        core::Logger().LogWarning("No CustomPath and CustomName defined for Avatar. Skipping");
        return;
    }
    shell::IObjectImporter* importer = _importer ? _importer() : nullptr;
    if (importer == nullptr) {
        core::Logger().LogError("The ObjectImporter is null!");
        return;
    }
    const std::optional<std::string> path =
        hasPath ? std::optional<std::string>(record.CustomPath->Url) : std::nullopt;
    const std::optional<std::string> name = hasName ? record.CustomName : std::nullopt;
    // The pose is copied because the callback may run after the record in Config has changed or
    // gone.
    const Vector3 position = record.Position;
    const math::types::Quaternion rotation = record.Rotation;
    // A reference instead of a plain pointer lets the callback notice that the controller has gone
    // in the meantime.
    const engine::Ref<AvatarController> self = this;
    auto restore = [self, name, path, position, rotation](engine::SceneObject* object) {
        AvatarController* controller = self.Get();
        if (controller == nullptr || object == nullptr) {
            return;
        }
        const Avatar avatar = controller->CreateCustomAvatar(object, name, path);
        object->transform().setPosition(position);
        object->transform().setLocalRotation(rotation);
        if (auto* selection = object->GetComponent<AvatarSelection>()) {
            selection->SetColliderState(true);
        }
        // Goes straight into the list, without a placement and without taking the focus.
        controller->_placedAvatars.push_back(avatar);
        RequestResponsiveUpdate();
    };
    if (path) {
        importer->ImportFile(*path, false, std::move(restore), true);
    } else {
        importer->ImportByName(*name, false, std::move(restore));
    }
}

// Imports by name and hands the object over for placement. The avatar keeps the name and no file,
// whereas PickUpImported keeps the file and no name.
void AvatarController::ImportAndPickUp(const std::string& name) {
    shell::IObjectImporter* importer = _importer ? _importer() : nullptr;
    if (importer == nullptr) {
        core::Logger().LogError("The ObjectImporter is null!");
        return;
    }
    const engine::Ref<AvatarController> self = this;
    importer->ImportByName(name, false, [self, name](engine::SceneObject* object) {
        if (AvatarController* controller = self.Get(); controller != nullptr && object != nullptr) {
            controller->ActivatePickup(controller->CreateCustomAvatar(object, name, std::nullopt));
        }
    });
}

void AvatarController::PickUpImported(engine::SceneObject* object, const std::string& path) {
    if (object == nullptr) {
        return;
    }
    ActivatePickup(CreateCustomAvatar(object, std::nullopt, path));
}

// Having the focus is not enough: the figure must be selected too, otherwise there is no position.
std::optional<Vector3> AvatarController::SelectedAvatarPosition() const {
    const AvatarSelection* focused = FocusedAvatar();
    if (focused == nullptr || !focused->IsSelected()) {
        return std::nullopt;
    }
    return focused->transform().position();
}

}  // namespace qzr::tools
