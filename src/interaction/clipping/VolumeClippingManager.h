#pragma once

// Volume clipping: limits the 3D view to an axis-aligned box. The shaders cut away what lies outside the
// box; parts wholly outside it are hidden, so they are neither loaded nor drawn. In edit mode the box
// shows with a handle at each corner and a movement handle on each face; a drag changes the box and its
// end recomputes the hidden parts. One of the clipping modes of the ClippingController.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "engine/scene/Ref.h"
#include "interaction/clipping/ClippingServices.h"
#include "interaction/clipping/HiddenPartsWalk.h"
#include "interaction/clipping/VolumeBehaviours.h"
#include "model/ids/ElementIdentifier.h"
#include "model/meshes/ClippedPartSet.h"

namespace qzr::interaction {
class CameraFittingController;
}

namespace qzr::interaction::clipping {

// A face handle that moves the whole box along its face normal.
class VolumeMovementHandleBehaviour final : public VolumePointBehaviour {
public:
    static constexpr const char* HandleTemplatePath = "Prefabs/VolumeClippingMovementHandle";
    static constexpr float _handleSizeInMM = 15.0F;
    static constexpr float _maxHandleScale = 40.0F;
    // Radius of the pick sphere around a handle.
    static constexpr float ColliderRadius = 0.15F;

    void Init(IVolumePointParent* volume, std::optional<math::types::Vector3> direction) override;
    // Along the face normal, away from the box's centre.
    const math::types::Vector3& LookDirection() const { return _lookDirection; }
    bool Shown() const { return _shown; }
    void SetShown(bool value) { _shown = value; }

private:
    math::types::Vector3 _lookDirection;
    bool _shown = false;
};

class VolumeBehaviour final : public BaseVolumeBehaviour {
public:
    // A face centre and the in-face axes (1 on the two axes of the face, 0 on its normal).
    struct PositionDirection {
        math::types::Vector3 Position;
        math::types::Vector3 Direction;
    };
    static std::array<PositionDirection, 6> FaceCentres(const math::types::Bounds& bounds);

    // The movement handles turn to `camera`.
    explicit VolumeBehaviour(const IMainCameraInterface* camera) : _camera(camera) {}

    const std::vector<VolumeMovementHandleBehaviour*>& MovementHandles() const { return _movementHandles; }
    // Shows, with `state`, the movement handles of the faces turned to the main camera and one being
    // dragged; hides every handle without it.
    void ShowMovementHandles(bool state);

    void InitPoints(const math::types::Bounds& bounds) override;
    void UpdatePointPositions(std::optional<math::types::Bounds> bounds) override;

private:
    const IMainCameraInterface* _camera;
    std::vector<VolumeMovementHandleBehaviour*> _movementHandles;
};

class VolumeClippingManager final : public BaseVolumeManager {
public:
    static constexpr const char* VolumeTemplatePath = "Prefabs/VolumeClippingCube";

    // A box started with camera fitting is fitted by `fitting` (none: the camera stays).
    VolumeClippingManager(ClippingServices services, IMainCameraInterface* camera,
                          CameraFittingController* fitting);
    ~VolumeClippingManager() override;

    static VolumeClippingManager* Instance();

    std::string TemplatePath() const override { return VolumeTemplatePath; }

    bool Active() const { return _active; }
    void SetActive(bool value);
    bool Visible() const { return _visible; }
    void SetVisible(bool value);
    float Offset() const { return _offset; }
    void SetOffset(float value);

    // The box as it is now: the box object's position and scale; all zero without a box object.
    math::types::Bounds VolumeClippingBounds();
    const math::types::Bounds& CurrentReferenceBounds() const { return _currentReferenceBounds; }
    VolumeBehaviour* Box();

    // Around the combined bounds of the elements (grown by 0.001); an identifier without bounds is left
    // out, and with none left clipping does not start.
    void StartClipping(std::span<const model::elements::ElementIdentifier> elements);
    void StartClipping(const math::types::Bounds& bounds, bool fitCamera);
    // Widens and deepens the reference box by the offset (0 or more); the height stays.
    void SetClippingOffset(float offset);
    void SetEditingMode(bool active);
    void DisableClipping();
    // "NewVolume" and the box's corners in engineering coordinates, tab-separated.
    std::string VolumeClipboardText();
    void SaveVolumeToClipboard();

    // The hidden parts of the box as the last finished walk over the model found them. A new box is cut
    // by the shaders at once; the walk that finds its hidden parts starts on a worker at the second frame
    // update after the change, once the frame that draws the new box is done, so that the redraw after a
    // slider move or a drag does not share the processor with it, and a burst of changes within those
    // frames walks the model once.
    model::meshes::ClippedPartSet::Parts GetClippedPartIdentifiersCopy() const;
    std::unordered_set<model::elements::ElementIdentifier> GetClippedObjectIdsCopy() const;
    // Starts a walk that still waits for its frame, waits for the walk and applies its result.
    void WaitForHiddenParts();

    void ChangeVolumeVisibility(bool state) override;
    void Resize(VolumePointBehaviour& trigger, const math::types::Vector3& offset, bool moveAll) override;
    void FinishResize(VolumePointBehaviour& trigger, bool moveAll) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    BaseVolumeBehaviour* AddVolume(engine::SceneObject& object) override;

private:
    void DoClippingAndUpdateScreen(bool fitCamera);
    void StartHiddenPartsWalk(const math::types::Bounds& box);
    // Starts the walk of the box that waits for it, if any.
    void StartPendingWalk();
    void ApplyFinishedWalk();

    ClippingServices _services;
    engine::Ref<CameraFittingController> _fitting;
    math::types::Bounds _currentReferenceBounds;
    bool _active = false;
    bool _visible = false;
    float _offset = 0.0F;
    // The box whose walk waits for the frame that draws it, and the frame updates it has waited.
    std::optional<math::types::Bounds> _pendingWalkBox;
    std::int32_t _pendingWalkUpdates = 0;
    std::shared_ptr<model::meshes::ClippedPartSet> _volumeClippedObjectIds =
        std::make_shared<model::meshes::ClippedPartSet>();
    // Finds the parts wholly outside the latest box; last, so that it stops before anything else goes.
    HiddenPartsWalk _walk;
};

}  // namespace qzr::interaction::clipping
