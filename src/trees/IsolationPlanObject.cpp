/*
 * Connects an isolation plan record to the object tree. A registered reader turns a plan container
 * into a locked folder object that holds the record, and ToContainer writes that record out again.
 * Saving takes one of two ways: an upload through the plan manager, or a message on the status
 * bar.
 */
#include "trees/IsolationPlanObject.h"

#include "base/Errors.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::trees {

ZidIraduIsolationPlanObject::ZidIraduIsolationPlanObject(TreeObjectServicesPtr services)
    : _services(std::move(services)) {
    SetDefaultName("IsolationPlan");
    SetIsLocked(true);
}

void ZidIraduIsolationPlanObject::SetQuickActionTypes() {
    FolderObject::SetQuickActionTypes();
    AddQuickAction(ActionTypes::Save);
}

ObjectPtr ZidIraduIsolationPlanObject::CreateCopy() {
    throw base::InvalidOperationError("An isolation plan cannot be copied.");
}

core::Routine ZidIraduIsolationPlanObject::ToContainer(ContainerCallback callback) {
    callback(IsolationPlan->ToPersistence().ToContainer());
    co_return;
}

void ZidIraduIsolationPlanObject::Save() {
    auto* plans = _services ? Ask(_services->IsolationPlans) : nullptr;
    // An upload needs both a server identifier and a registered manager; if either is absent,
    // control falls through to the message.
    if (!ZidIraduId.empty() && plans != nullptr) {
        // Both callbacks are left empty, so this object does not hear how the upload ended.
        plans->StartSaveOnServer(std::static_pointer_cast<ZidIraduIsolationPlanObject>(shared_from_this()),
                                 {}, {});
        return;
    }
    shell::Statusbar::Register(shell::Localize("App/IsolationPlans/TXT_SaveError") + Name() +
                                   shell::Localize("App/IsolationPlans/TXT_NotSupported"),
                               std::nullopt, 5.0, true, true);
}

ObjectPtr ZidIraduIsolationPlanObject::FromContainer(const shared::SerializationContainer& container,
                                                     const TreeObjectServicesPtr& services) {
    // Parsing comes first, so a refused container raises its error before an object exists.
    const PersistenceIsolationPlan persisted = PersistenceIsolationPlan::Parse(&container);
    auto object = Make<ZidIraduIsolationPlanObject>(services);
    // Replaces the default plan, whose identity was freshly made, with one that keeps the stored
    // identity and version. The type is qualified because the member of the same name hides it.
    object->IsolationPlan =
        std::make_shared<trees::IsolationPlan>(persisted.Name, persisted.Identifier, persisted.Version);
    object->SetName(persisted.Name);
    return object;
}

void ZidIraduIsolationPlanObject::RegisterObjectType(ObjectTypeRegistry& registry,
                                                     const TreeObjectServicesPtr& services) {
    // The services are captured by value because the reader is called after this function has
    // returned.
    registry.RegisterReader(shared::FeatureTypes::IsolationPlan,
                            [services](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return FromContainer(c, services);
                            });
}

void ZidIraduIsolationPlanObject::UnregisterObjectType(ObjectTypeRegistry& registry) {
    registry.UnregisterReader(shared::FeatureTypes::IsolationPlan);
}

}  // namespace qzr::trees
