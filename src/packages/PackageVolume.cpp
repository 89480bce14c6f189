/*
 * Shows the box of one volume condition in the 3D view and writes handle drags back into it.
 * Initialize ties a condition and a callback to the manager and places the box in scene
 * coordinates; the drag overrides convert it back and notify the callback. The drawer reaches the
 * manager through a Ref and yields shapes only while the box is visible. The condition is held by
 * plain pointer, so it must stay alive until Initialize is called with another one or none, or the
 * manager is destroyed.
 */
#include "packages/PackageVolume.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/clipping/ClippingDrawer.h"
#include "math/conversions/CoordinateConversions.h"
#include "packages/PackageModel.h"

namespace qzr::packages {

using interaction::clipping::VolumeBehaviour;

PackageVolumeManager::~PackageVolumeManager() = default;

void PackageVolumeManager::Awake() {
    // The locator keeps the first manager and refuses a second one.
    bool first = true;
    try {
        core::InstanceLocator::RegisterInstance<PackageVolumeManager>(this, true);
    } catch (const base::ArgumentError&) {
        first = false;
        core::Logger().LogError("2nd instance of PackageVolumeManager not allowed!");
    }
    if (first) {
        // Registered only by the manager that won the first registration, so both entries lead to
        // the same object.
        core::InstanceLocator::RegisterInstance<interaction::clipping::IDraggableVolume>(this, false);
        _registered = true;
    }
    ChangeVolumeVisibility(false);
}

void PackageVolumeManager::OnDestroy() {
    // A refused manager never set the flag, so its end leaves the first manager's entries in
    // place.
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<interaction::clipping::IDraggableVolume>(this);
        core::InstanceLocator::UnregisterInstance<PackageVolumeManager>(this);
        _registered = false;
    }
    _condition = nullptr;
    _onChange = nullptr;
    _visible = false;
    BaseVolumeManager::OnDestroy();
}

interaction::clipping::BaseVolumeBehaviour* PackageVolumeManager::AddVolume(engine::SceneObject& object) {
    return object.AddComponent<VolumeBehaviour>(Camera());
}

VolumeBehaviour* PackageVolumeManager::Box() {
    // The cast holds because AddVolume creates the volume component as a VolumeBehaviour. The
    // result can be null while no volume exists.
    return static_cast<VolumeBehaviour*>(Volume());
}

math::types::Bounds PackageVolumeManager::SceneBounds() {
    VolumeBehaviour* box = Box();
    return box != nullptr ? box->GetBounds() : math::types::Bounds();
}

void PackageVolumeManager::Initialize(VolumeCondition* condition,
                                      std::function<void(bool finished)> onChange) {
    _condition = condition;
    // Without a condition the callback is dropped too, along with whatever it captured.
    _onChange = condition != nullptr ? std::move(onChange) : nullptr;
    if (condition == nullptr) {
        ChangeVolumeVisibility(false);
        return;
    }
    // The box is placed before it is shown, so it does not appear at the place of the condition
    // edited before.
    InitializeVolume(math::Extensions::ToSmallAppCoordinates(condition->Volume));
    ChangeVolumeVisibility(true);
}

void PackageVolumeManager::ChangeVolumeVisibility(bool state) {
    // Awake calls this before any box was initialized, so the handles are switched only if there
    // is one.
    if (VolumeBehaviour* box = Box()) {
        box->ShowMovementHandles(state);
    }
    _visible = state;
    BaseVolumeManager::ChangeVolumeVisibility(state);
}

void PackageVolumeManager::UpdateVolume(bool finished) {
    if (_condition == nullptr) {
        return;
    }
    // The condition is written before the callback runs, so a listener that reads it finds the new
    // box.
    _condition->Volume = math::Extensions::ToLargeEngineeringCoordinates(SceneBounds());
    if (_onChange) {
        _onChange(finished);
    }
}

void PackageVolumeManager::Resize(interaction::clipping::VolumePointBehaviour& trigger,
                                  const math::types::Vector3& offset, bool moveAll) {
    // The box is stored as it stands before the base class handles the step. FinishResize stores
    // it once more, so the condition ends up with the final box.
    UpdateVolume(false);
    BaseVolumeManager::Resize(trigger, offset, moveAll);
}

void PackageVolumeManager::FinishResize(interaction::clipping::VolumePointBehaviour& trigger, bool moveAll) {
    UpdateVolume(true);
    BaseVolumeManager::FinishResize(trigger, moveAll);
}

bool PackageVolumeDrawer::Active() const {
    const PackageVolumeManager* manager = _manager.Get();
    return manager != nullptr && manager->Visible();
}

base::Generator<math::types::Bounds> PackageVolumeDrawer::Bounds() const {
    PackageVolumeManager* manager = _manager.Get();
    if (manager == nullptr || !manager->Visible()) {
        co_return;
    }
    if (VolumeBehaviour* box = manager->Box()) {
        // The box itself comes first, then the shapes BoxWithHandles makes for it.
        co_yield box->GetBounds();
        for (const math::types::Bounds& shape : interaction::clipping::ClippingDrawer::BoxWithHandles(*box)) {
            co_yield shape;
        }
    }
}

void InstallPackageVolume(engine::SceneObject& management, interaction::IMainCameraInterface* camera) {
    // The manager has to be added first, as the drawer's Ref is made from it.
    auto* manager = management.AddComponent<PackageVolumeManager>(camera);
    management.AddComponent<PackageVolumeDrawer>(camera, engine::Ref<PackageVolumeManager>(manager));
}

}  // namespace qzr::packages
