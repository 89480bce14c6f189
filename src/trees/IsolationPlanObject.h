#pragma once

// The user-tree object of one isolation plan of the isolation-plan server: a locked folder whose children
// are the P&ID sketches of the plan. The plan manager loads a plan from the server into the tree and
// gives the object the plan's identifier there; saving the object uploads the plan through the manager.
// A plan read from a file has no server identifier, and saving it only reports that on the status bar.
// Plans are never offered in the add menu and are not copied.

#include <memory>
#include <string>

#include "trees/FolderObject.h"
#include "trees/IsolationPlans.h"
#include "trees/TreeObjectServices.h"

namespace qzr::trees {

class ObjectTypeRegistry;

class ZidIraduIsolationPlanObject : public FolderObject, public ISaveable {
public:
    // A plan of the server is saved through the plan manager of `services`.
    explicit ZidIraduIsolationPlanObject(TreeObjectServicesPtr services);

    ObjectTypes Type() const override { return ObjectTypes::ZidIraduIsolationPlan; }
    std::string DefaultName() const override { return "IsolationPlan"; }
    void DefaultAction() override {}
    // Raises base::InvalidOperationError: a plan exists once, on its server.
    ObjectPtr CreateCopy() override;
    // The plan's own container (its sketches are nested by the project writer).
    core::Routine ToContainer(ContainerCallback callback) override;
    void Save() override;

    // A locked plan object of an IsolationPlan container, named by the plan; the container reader's errors
    // for what it cannot read.
    static ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                   const TreeObjectServicesPtr& services);

    static void RegisterObjectType(ObjectTypeRegistry& registry, const TreeObjectServicesPtr& services);
    static void UnregisterObjectType(ObjectTypeRegistry& registry);

    std::shared_ptr<trees::IsolationPlan> IsolationPlan =
        std::make_shared<trees::IsolationPlan>("IsolationPlan");
    // The plan's identifier on the server; empty for a plan read from a file.
    std::string ZidIraduId;

protected:
    void SetQuickActionTypes() override;

private:
    TreeObjectServicesPtr _services;
};

}  // namespace qzr::trees
