#include "tools/measuring/MeasurementObject.h"

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/types/Quaternion.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "tools/measuring/MeasureController.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::tools {

using trees::ObjectPtr;

MeasurementObject::MeasurementObject() = default;

std::string MeasurementObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Measurement");
}

void MeasurementObject::CreateNewInstance(const ObjectPtr&) {
    _snapshot.Identifier = core::Guid::NewGuid();
    if (Name().empty()) {
        SetName(DefaultName());
    }
    _snapshot.Name = Name();
    if (core::InstanceLocator::Resolve<MeasureController>() != nullptr) {
        BuildSnapshot();
    }
    SetCreatedSuccessfully(core::InstanceLocator::Resolve<MeasureController>() != nullptr);
}

void MeasurementObject::BuildSnapshot() {
    const MeasureController* measuring = core::InstanceLocator::Resolve<MeasureController>();
    interaction::IMainCameraInterface* main = measuring != nullptr ? measuring->MainCamera() : nullptr;
    if (const engine::Camera* camera = main != nullptr ? main->CameraComponent() : nullptr) {
        const engine::Transform& pose = camera->transform();
        _snapshot.CurrentCameraPosition = math::Extensions::ToLargeEngineeringCoordinates(pose.position());
        _snapshot.CurrentCameraRotation = math::Extensions::ToEngineeringRotation(pose.eulerAngles());
    }
    if (const MeasureController* controller = core::InstanceLocator::Resolve<MeasureController>()) {
        _snapshot.TakeMeasurements(*controller);
    }
}

void MeasurementObject::ApplySnapshot() {
    if (core::GuiStateHandler* state = core::GuiStateHandler::Instance();
        state != nullptr && !core::GuiStateHandler::Is(core::ConfigKey::Measure)) {
        state->Toggle(core::ConfigKey::Measure);
    }
    const MeasureController* measuring = core::InstanceLocator::Resolve<MeasureController>();
    if (interaction::IMainCameraInterface* camera =
            measuring != nullptr ? measuring->MainCamera() : nullptr) {
        camera->SetPosition(math::Extensions::ToSmallSceneCoordinates(_snapshot.CurrentCameraPosition));
        camera->SetRotation(math::types::Quaternion::Euler(
            math::Extensions::ToSceneRotation(_snapshot.CurrentCameraRotation)));
    }
    if (MeasureController* controller = core::InstanceLocator::Resolve<MeasureController>()) {
        _snapshot.RestoreMeasurements(*controller);
    }
}

namespace {

core::Routine FinishNextFrame(std::weak_ptr<trees::IBaseQZRObject> object) {
    co_yield nullptr;
    if (auto self = object.lock()) {
        if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
            tree->FinishEditing(self, false, false);
        }
    }
}

}  // namespace

void MeasurementObject::Edit() {
    BuildSnapshot();
    core::ExecutionController::StartStepRoutine(FinishNextFrame(weak_from_this()));
}

core::Routine MeasurementObject::ToContainer(trees::ContainerCallback callback) {
    // A snapshot that was never renamed carries the object's name, so that its container can be named.
    if (_snapshot.Name.empty()) {
        _snapshot.Name = Name().empty() ? DefaultName() : Name();
    }
    callback(_snapshot.ToContainer());
    co_return;
}

ObjectPtr MeasurementObject::FromContainer(const shared::SerializationContainer& container) {
    auto object = trees::Make<MeasurementObject>();
    object->_snapshot = MeasurementSnapshot::Parse(&container);
    object->SetName(object->_snapshot.Name);
    return object;
}

ObjectPtr MeasurementObject::CreateCopy() {
    auto copy = trees::Make<MeasurementObject>();
    copy->_snapshot = _snapshot;
    copy->SetName(Name());
    return copy;
}

void MeasurementObject::RegisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.RegisterFactory(trees::ObjectTypes::MeasureSnapshot,
                             [] { return trees::Make<MeasurementObject>(); });
    registry.RegisterReader(shared::FeatureTypes::MeasurementSnapshot,
                            [](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container);
                            });
}

void MeasurementObject::UnregisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.UnregisterFactory(trees::ObjectTypes::MeasureSnapshot);
    registry.UnregisterReader(shared::FeatureTypes::MeasurementSnapshot);
}

}  // namespace qzr::tools
