#pragma once

// The walk mode's avatars: placing a figure that the user drags from the avatar list (or an imported
// object) into the plant, the one focused figure that walk mode steers, deleting a figure, setting the
// focused one on the ground, and rebuilding the figures from a saved list. One per scene, on the loaded
// model's management object; it registers itself in the instance locator as it starts.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/input/HotkeyController.h"
#include "math/types/Ray.h"
#include "model/projects/SmallDataModels.h"
#include "shell/IAvatarController.h"
#include "tools/walking/Avatar.h"
#include "tools/walking/AvatarDragHistory.h"

namespace qzr::interaction {
class IMainCameraInterface;
class RaycastManager;
class Selection;
struct RayHitInfo;
}  // namespace qzr::interaction
namespace qzr::engine {
class IMaterialStorage;
}
namespace qzr::shell {
class IObjectImporter;
}

namespace qzr::tools {

class AvatarButtonBehaviour;
class AvatarInputController;
class AvatarMoveButtonBehaviour;
class AvatarRotateButtonBehaviour;
class AvatarSelection;

class AvatarController final : public engine::Component, public shell::IAvatarController {
public:
    // `camera` turns pointer positions into rays and is steered while walking; `raycasts` finds the
    // ground; a dropped figure is selected in `selection`. Each may be none; all outlive the component.
    // `importer` gives what reads the custom figures' objects, `materials` the colours of the drag
    // handles (each none while there is none).
    AvatarController(interaction::IMainCameraInterface* camera, interaction::RaycastManager* raycasts,
                     interaction::Selection* selection, std::function<shell::IObjectImporter*()> importer,
                     std::function<const engine::IMaterialStorage*()> materials);
    ~AvatarController() override;

    // Made on first use under the management object (the scene's root without one); the figure reports
    // its focus to this controller.
    engine::SceneObject* CreateAvatar(CharacterType type);
    // Makes an imported object (a root whose first child shows the mesh) a custom avatar of this controller:
    // the mesh child stands on the root's origin, a box collider of the mesh's size around it and the
    // movement anchor at its full height.
    Avatar CreateCustomAvatar(engine::SceneObject* parent, std::optional<std::string> name,
                              std::optional<std::string> path);
    // Gives the figure a movement anchor when its template has none: at the foot of its box collider.
    static void UpdateMovementAnchor(AvatarSelection* element);
    // The built-in figures' templates under their resource keys (kept once registered), coloured with
    // `materials`.
    static void RegisterTemplates(std::function<const engine::IMaterialStorage*()> materials);
    static void UnregisterTemplates();

    AvatarSelection* FocusedAvatar() const;
    // A figure of this controller goes: it loses the focus, unless the controller is going or gone.
    void ForgetAvatar(const AvatarSelection* avatar);
    // Raises OnFocusedAvatarChanged when the figure differs from the focused one.
    void SetFocusedAvatar(AvatarSelection* avatar);
    core::Event<bool>& OnFocusedAvatarChanged() override { return _focusChanged; }

    // A drag from the list: the figure of that kind, hidden until the pointer comes down.
    void ActivatePickup(CharacterType type) override;
    // An existing figure (an imported object made into an avatar).
    void ActivatePickup(const Avatar& element);
    void OnPointerDown(const math::types::Vector2& screenPosition) override;
    void OnDrag(const math::types::Vector2& screenPosition) override;
    void OnPointerUp(const math::types::Vector2& screenPosition) override;
    bool PlacementInProgress() const { return _avatarSelected; }
    engine::SceneObject* TemporaryAvatarObject() const { return _temporaryAvatarObject.Get(); }

    void DeleteAvatar();
    void DeleteAvatar(AvatarSelection* element);
    void MoveAvatarToGround();
    void RegisterAvatar(const Avatar& avatar);
    void RemoveAvatarFromList(const Avatar& avatar);
    // Abandons a placement that the list started.
    void DeactivateAvatar();
    // Replaces the placed figures by those of `Config`.
    void LoadAvatarsFromConfig();
    std::vector<model::AvatarDataModel> Config;
    const std::vector<Avatar>& PlacedAvatars() const { return _placedAvatars; }

    // The ground hit test: a hit counts unless it is the figure itself or one of its children.
    static bool IsValidCollider(const interaction::RayHitInfo& hit, const engine::SceneObject& figure);
    // The first hit of the ray that passes the ground test for `figure`.
    std::optional<interaction::RayHitInfo> FirstGroundHit(const math::types::Ray& ray,
                                                          const engine::SceneObject& figure) const;
    bool IsWalkMode() const;
    interaction::IMainCameraInterface* Camera() const { return _camera; }
    interaction::RaycastManager* Raycasts() const { return _raycasts; }
    void SetInput(AvatarInputController* input) { _input = input; }

    bool HasFocusedAvatar() const override { return FocusedAvatar() != nullptr; }
    void DeleteFocusedAvatar() override { DeleteAvatar(); }
    void MoveFocusedAvatarToGround() override { MoveAvatarToGround(); }
    void SetCollisionModeActive(bool active) override;
    void ImportAndPickUp(const std::string& name) override;
    void PickUpImported(engine::SceneObject* object, const std::string& path) override;
    std::optional<math::types::Vector3> SelectedAvatarPosition() const override;

    // Where the pointer's ray meets the model (passing the ground test for `figure`, when given) or the
    // floor; none when it meets neither.
    std::optional<math::types::Vector3> PointerWorldPosition(const math::types::Vector2& screenPosition,
                                                             const engine::SceneObject* figure) const;

    // The focused figure's two drag handles: the move handle above its head, the turn handle in front of
    // it; shown while a figure is focused, no placement runs and the camera is not walking.
    AvatarMoveButtonBehaviour* MoveHandle() const;
    AvatarRotateButtonBehaviour* RotateHandle() const;
    // How far from a handle's screen position a press still takes it, in pixels.
    static constexpr float HandlePickRadiusPixels = 14.0F;
    // A left press in the 3D view (pixels from the bottom left): true when it took a shown handle, which
    // then follows the pointer until the button comes up; the camera stands still and nothing is selected
    // meanwhile.
    bool HandlePointerDown(const math::types::Vector2& screenPosition);
    void HandleDrag(const math::types::Vector2& screenPosition);
    void HandlePointerUp();
    bool DraggingHandle() const { return _draggedHandle != nullptr; }
    // Each finished handle drag is one step of this history; Ctrl+Z and Ctrl+Y in the plant's tab undo and
    // redo it once the installer has handed over the keys (`SetUndoKeys`).
    AvatarDragHistory& DragHistory() { return _dragHistory; }
    void SetUndoKeys(interaction::HotkeyController* hotkeys);
    void UndoHandleDrag();
    void RedoHandleDrag();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Puts the handles at the focused figure, or hides them.
    void PlaceHandles();
    void AbortPlacement();
    void StepHandleDrag(bool redo);
    // Imports the saved avatar's object again and puts it where it stood.
    void AddCustomObject(const model::AvatarDataModel& record);

    interaction::IMainCameraInterface* _camera;
    interaction::RaycastManager* _raycasts;
    interaction::Selection* _selection;
    std::function<shell::IObjectImporter*()> _importer;
    std::function<const engine::IMaterialStorage*()> _materials;
    AvatarInputController* _input = nullptr;
    bool _avatarSelected = false;
    std::vector<Avatar> _placedAvatars;
    engine::Ref<engine::SceneObject> _temporaryAvatarObject;
    std::optional<Avatar> _currentAvatar;
    engine::Ref<AvatarSelection> _focusedAvatar;
    core::Event<bool> _focusChanged;
    // The list started the current placement.
    bool _fromList = false;
    bool _registered = false;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _stateToken;
    engine::Ref<engine::SceneObject> _moveHandle;
    engine::Ref<engine::SceneObject> _rotateHandle;
    AvatarButtonBehaviour* _draggedHandle = nullptr;
    core::OwnerToken _draggedLifetime;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _cameraHalt;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _selectionHalt;
    std::optional<std::uint64_t> _pointerDownToken;
    AvatarDragHistory _dragHistory;
    // The dragged figure and where it stood when the drag began.
    engine::Ref<engine::SceneObject> _draggedFigure;
    AvatarDragHistory::Pose _dragStart;
    engine::Ref<interaction::HotkeyController> _hotkeys;
    std::vector<interaction::HotkeyController::HotkeyHandle> _undoKeys;
};

}  // namespace qzr::tools
