#pragma once

// The user-tree object of a measurement snapshot: adding it takes a snapshot of the measurements and the
// camera; editing takes it again (and ends by itself a frame later); viewing switches measuring on, puts
// the camera back and re-creates the measurements beside those already there. Saved in project files as
// the snapshot's own container.

#include <functional>
#include <memory>
#include <string>

#include "tools/measuring/MeasurementSnapshot.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::trees {
class ObjectTypeRegistry;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::tools {

class MeasureController;

class MeasurementObject : public trees::BaseQZRObject,
                          public trees::EditableState,
                          public trees::IRenameable,
                          public trees::IViewable {
public:
    // What a snapshot works with: the measuring tools' controller (its measurements and main camera), the
    // GUI state that switches measuring on and the tree an edit finishes in; a getter gives none while its
    // service is not there (a snapshot then is made of nothing and puts nothing back).
    struct Services {
        std::function<MeasureController*()> Measuring;
        core::GuiStateHandler* GuiState = nullptr;
        std::function<trees::TreeManager*()> Tree;
    };

    // `services` (none: no services at all) are shared by the snapshots of one registration.
    explicit MeasurementObject(std::shared_ptr<const Services> services);

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::MeasureSnapshot; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override { ApplySnapshot(); }
    void View() override { ApplySnapshot(); }
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override {}

    bool CurrentlyEditable() const override { return true; }
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }

    void Rename(const std::string& newName) override { _snapshot.Name = newName; }
    // The tree keeps the name the user had; the snapshot takes the new one through Rename.
    std::string GetCustomizedTreeNodeName(const std::string& oldName, const std::string&) const override {
        return oldName;
    }

    void BuildSnapshot();
    void ApplySnapshot();
    const MeasurementSnapshot& Snapshot() const { return _snapshot; }

    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          std::shared_ptr<const Services> services);
    // The kind's factory and reader, whose snapshots work with `services`.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(trees::ActionTypes::Edit);
        AddQuickAction(trees::ActionTypes::View);
    }

private:
    MeasureController* Measuring() const;

    std::shared_ptr<const Services> _services;
    MeasurementSnapshot _snapshot;
};

}  // namespace qzr::tools
