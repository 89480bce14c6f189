#pragma once

// The box of the volume condition being edited, shown in the 3D view with its corner and face handles
// while its row is selected in the condition editor; dragging a handle changes the condition's box.

#include <functional>
#include <string>
#include <utility>

#include "engine/scene/Ref.h"
#include "interaction/clipping/ClippingHandleDragger.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "interaction/selection/BoundingBoxDrawer.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::packages {

class VolumeCondition;

class PackageVolumeManager final : public interaction::clipping::BaseVolumeManager,
                                   public interaction::clipping::IDraggableVolume {
public:
    static constexpr const char* PrefabPath = "Prefabs/PackageVolumeCube";

    explicit PackageVolumeManager(interaction::IMainCameraInterface* camera) : BaseVolumeManager(camera) {}
    ~PackageVolumeManager() override;

    std::string TemplatePath() const override { return PrefabPath; }

    // Shows the box of `condition`, or hides the box for none. `onChange` hears about every drag step of
    // a handle, with `finished` set at the drag's end.
    void Initialize(VolumeCondition* condition, std::function<void(bool finished)> onChange = {});
    VolumeCondition* Condition() const { return _condition; }
    bool Visible() const { return _visible; }
    interaction::clipping::VolumeBehaviour* Box();
    // The box in scene coordinates; all zero before it was first shown.
    math::types::Bounds SceneBounds();

    void ChangeVolumeVisibility(bool state) override;
    void Resize(interaction::clipping::VolumePointBehaviour& trigger, const math::types::Vector3& offset,
                bool moveAll) override;
    void FinishResize(interaction::clipping::VolumePointBehaviour& trigger, bool moveAll) override;
    interaction::clipping::VolumeBehaviour* DraggableBox() override { return _visible ? Box() : nullptr; }

protected:
    void Awake() override;
    void OnDestroy() override;
    interaction::clipping::BaseVolumeBehaviour* AddVolume(engine::SceneObject& object) override;

private:
    void UpdateVolume(bool finished);

    VolumeCondition* _condition = nullptr;
    std::function<void(bool)> _onChange;
    bool _visible = false;
    bool _registered = false;
};

// Draws the edited package volume with its handles after the main camera, in orange.
class PackageVolumeDrawer final : public interaction::views::BoundingBoxDrawer {
public:
    // Draws the volume of `manager` while it is shown.
    PackageVolumeDrawer(const interaction::IMainCameraInterface* camera,
                        engine::Ref<PackageVolumeManager> manager)
        : BoundingBoxDrawer(camera), _manager(std::move(manager)) {}

    bool Active() const override;
    math::types::Color LineColor() const override { return {1.0F, 0.55F, 0.0F, 1.0F}; }
    base::Generator<math::types::Bounds> Bounds() const override;

private:
    engine::Ref<PackageVolumeManager> _manager;
};

// Adds the manager and its drawer to the model's management object; they go with it.
void InstallPackageVolume(engine::SceneObject& management, interaction::IMainCameraInterface* camera);

}  // namespace qzr::packages
