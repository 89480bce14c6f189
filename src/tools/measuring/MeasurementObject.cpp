/*
 * Wraps a measurement snapshot as a tree object that can be created, applied, edited, copied and
 * stored. BuildSnapshot reads the camera pose and the measurements from the measure controller,
 * and ApplySnapshot puts them back. The controller is fetched through the shared Services at each
 * use, and where it is null the steps that need it are skipped. RegisterObjectType ties the class
 * to the registry with a factory for blank objects and a reader that goes through FromContainer,
 * the counterpart of ToContainer.
 */
#include "tools/measuring/MeasurementObject.h"

#include "core/jobs/ExecutionController.h"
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

MeasurementObject::MeasurementObject(std::shared_ptr<const Services> services)
    : _services(std::move(services)) {}

MeasureController* MeasurementObject::Measuring() const {
    return _services && _services->Measuring ? _services->Measuring() : nullptr;
}

std::string MeasurementObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Measurement");
}

void MeasurementObject::CreateNewInstance(const ObjectPtr&) {
    _snapshot.Identifier = core::Guid::NewGuid();
    if (Name().empty()) {
        SetName(DefaultName());
    }
    _snapshot.Name = Name();
    if (Measuring() != nullptr) {
        BuildSnapshot();
    }
    // Without a measure controller the object still gets its identifier and name, but it is
    // reported as not created.
    SetCreatedSuccessfully(Measuring() != nullptr);
}

void MeasurementObject::BuildSnapshot() {
    const MeasureController* measuring = Measuring();
    interaction::IMainCameraInterface* main = measuring != nullptr ? measuring->MainCamera() : nullptr;
    // If there is no camera, the snapshot keeps the pose it had. The pose is stored in engineering
    // coordinates, and ApplySnapshot converts it back to scene ones.
    if (const engine::Camera* camera = main != nullptr ? main->CameraComponent() : nullptr) {
        const engine::Transform& pose = camera->transform();
        _snapshot.CurrentCameraPosition = math::Extensions::ToLargeEngineeringCoordinates(pose.position());
        _snapshot.CurrentCameraRotation = math::Extensions::ToEngineeringRotation(pose.eulerAngles());
    }
    if (const MeasureController* controller = Measuring()) {
        _snapshot.TakeMeasurements(*controller);
    }
}

void MeasurementObject::ApplySnapshot() {
    // Toggle flips the state, so it may be called only while measuring is off; otherwise applying
    // a snapshot would switch the mode off. This comes before the measurements are restored.
    if (core::GuiStateHandler* state = _services ? _services->GuiState : nullptr;
        state != nullptr && !core::GuiStateHandler::Is(core::ConfigKey::Measure)) {
        state->Toggle(core::ConfigKey::Measure);
    }
    const MeasureController* measuring = Measuring();
    if (interaction::IMainCameraInterface* camera =
            measuring != nullptr ? measuring->MainCamera() : nullptr) {
        camera->SetPosition(math::Extensions::ToSmallSceneCoordinates(_snapshot.CurrentCameraPosition));
        camera->SetRotation(math::types::Quaternion::Euler(
            math::Extensions::ToSceneRotation(_snapshot.CurrentCameraRotation)));
    }
    if (MeasureController* controller = Measuring()) {
        _snapshot.RestoreMeasurements(*controller);
    }
}

namespace {

// The parameters are taken by value because the coroutine outlives the call that made it, and
// references could dangle after the yield. The weak pointer does not keep the object alive: if it
// is gone on resumption, nothing happens.
core::Routine FinishNextFrame(std::weak_ptr<trees::IBaseQZRObject> object,
                              std::function<trees::TreeManager*()> treeOf) {
    co_yield nullptr;
    if (auto self = object.lock()) {
        if (trees::TreeManager* tree = treeOf ? treeOf() : nullptr) {
            tree->FinishEditing(self, false, false);
        }
    }
}

}  // namespace

// Editing has no dialog of its own: it captures the present state again and leaves the closing of
// the edit to a routine that first yields once. Without services an empty getter is passed, which
// the routine checks for.
void MeasurementObject::Edit() {
    BuildSnapshot();
    core::ExecutionController::StartStepRoutine(FinishNextFrame(
        weak_from_this(), _services ? _services->Tree : std::function<trees::TreeManager*()>()));
}

core::Routine MeasurementObject::ToContainer(trees::ContainerCallback callback) {
    // A snapshot that was never renamed carries the object's name, so that its container can be named.
    if (_snapshot.Name.empty()) {
        _snapshot.Name = Name().empty() ? DefaultName() : Name();
    }
    callback(_snapshot.ToContainer());
    // Makes this function a coroutine although it has nothing to wait for; the callback gets its
    // container in a single step.
    co_return;
}

ObjectPtr MeasurementObject::FromContainer(const shared::SerializationContainer& container,
                                           std::shared_ptr<const Services> services) {
    auto object = trees::Make<MeasurementObject>(std::move(services));
    object->_snapshot = MeasurementSnapshot::Parse(&container);
    // The object's own name is separate from the one in the snapshot and has to be set from it, as
    // CreateCopy does from the source object.
    object->SetName(object->_snapshot.Name);
    return object;
}

ObjectPtr MeasurementObject::CreateCopy() {
    auto copy = trees::Make<MeasurementObject>(_services);
    copy->_snapshot = _snapshot;
    copy->SetName(Name());
    return copy;
}

void MeasurementObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services) {
    // Both lambdas hold the same Services, and so does each object they make. Objects that exist
    // when the type is unregistered therefore keep working getters.
    auto held = std::make_shared<const Services>(std::move(services));
    registry.RegisterFactory(trees::ObjectTypes::MeasureSnapshot,
                             [held] { return trees::Make<MeasurementObject>(held); });
    registry.RegisterReader(shared::FeatureTypes::MeasurementSnapshot,
                            [held](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container, held);
                            });
}

void MeasurementObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::MeasureSnapshot);
    registry.UnregisterReader(shared::FeatureTypes::MeasurementSnapshot);
}

}  // namespace qzr::tools
