/*
 * Links an object of the user tree to one point of interest kept by the controller. The link is
 * made in two ways: CreateNewInstance asks the controller for a new point on the current tab, and
 * FromContainer has the persistence manager load a saved one. Viewing, renaming, saving and
 * disposing then go through the stored reference and check first that it still yields a point. The
 * controller is asked for through its source at each use and is never kept here.
 */
#include "tools/poi/PointOfInterestObject.h"

#include "base/Errors.h"
#include "model/render/RenderController.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "tools/poi/PointOfInterestPersistence.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::tools {

using trees::ObjectPtr;

PointOfInterestObject::PointOfInterestObject(ControllerSource controller)
    : _controller(std::move(controller)) {}

std::string PointOfInterestObject::DefaultName() const {
    return shell::Localize("Tools/PointOfInterest/TXT_DefaultName");
}

bool PointOfInterestObject::IsAvailable(trees::ObjectTypes) {
    // The 3D view and the P&ID sheets hold points.
    const auto tab = model::render::RenderController::CurrentTab();
    return tab == model::render::RenderController::RootTab ||
           tab == model::render::RenderController::SorviPidTab;
}

void PointOfInterestObject::CreateNewInstance(const ObjectPtr&) {
    if (Name().empty()) {
        SetName(DefaultName());
    }
    bool success = false;
    if (PointOfInterestController* controller = Controller()) {
        // The flag stays false when there is no controller or no view target for the current tab;
        // the object then reports a failed creation but keeps its name.
        _point = controller->TryCreateNewPoint(Name(), success);
    }
    SetCreatedSuccessfully(success);
}

void PointOfInterestObject::View() {
    PointOfInterest* point = _point.Get();
    if (point == nullptr) {
        return;
    }
    PointOfInterestController* controller = Controller();
    if (controller == nullptr) {
        return;
    }
    controller->FitPoint(point);
    if (interaction::Selection* selection = controller->Selection()) {
        selection->SetSelection(point->Id(), interaction::SelectOperation::Exclusive);
    }
}

void PointOfInterestObject::Rename(const std::string& newName) {
    // The point carries the new name on to its Name attribute.
    if (PointOfInterest* point = _point.Get()) {
        point->SetName(newName);
    }
}

void PointOfInterestObject::Dispose() {
    PointOfInterest* point = _point.Get();
    if (point == nullptr) {
        return;
    }
    if (PointOfInterestController* controller = Controller()) {
        controller->RemovePoint(point);
    }
    // With the reference cleared, a second Dispose ends at the null check above.
    _point.Reset();
}

ObjectPtr PointOfInterestObject::CreateCopy() {
    throw base::NotImplementedError("Points of interest cannot be copied.");
}

core::Routine PointOfInterestObject::ToContainer(trees::ContainerCallback callback) {
    // A point that is gone is not saved.
    PointOfInterest* point = _point.Get();
    // The callback runs in either case, so its receiver must accept null.
    callback(point != nullptr && !point->isDestroyed() ? point->ToPersistedPointOfInterest().ToContainer()
                                                       : nullptr);
    co_return;
}

ObjectPtr PointOfInterestObject::FromContainer(const shared::SerializationContainer& container,
                                               const ControllerSource& controllerOf) {
    PointOfInterestController* controller = controllerOf ? controllerOf() : nullptr;
    if (controller == nullptr) {
        throw base::InvalidOperationError("Points of interest cannot be loaded without their controller.");
    }
    auto object = trees::Make<PointOfInterestObject>(controllerOf);
    // Load throws on a container it cannot read, so an object leaves this method only with a point
    // attached.
    PointOfInterest& point = controller->PersistenceManager().Load(&container, *controller);
    object->_point = &point;
    object->SetName(point.Name());
    object->SetCreatedSuccessfully(true);
    return object;
}

void PointOfInterestObject::RegisterObjectType(trees::ObjectTypeRegistry& registry,
                                               ControllerSource controller) {
    // Both lambdas hold a copy of the controller source and do not call it here, so registration
    // may come before the controller exists.
    registry.RegisterFactory(trees::ObjectTypes::PointOfInterest,
                             [controller] { return trees::Make<PointOfInterestObject>(controller); });
    registry.RegisterReader(shared::FeatureTypes::PointOfInterest,
                            [controller](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container, controller);
                            });
}

void PointOfInterestObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::PointOfInterest);
    registry.UnregisterReader(shared::FeatureTypes::PointOfInterest);
}

}  // namespace qzr::tools
