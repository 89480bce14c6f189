#pragma once

// The user-tree object of one spraying. It owns the sprayed element; editing it opens the spraying for
// painting and switches the spray mode on, finishing switches the mode off. Saved in project files as the
// spraying's container.

#include <functional>
#include <memory>
#include <string>

#include "tools/spraying/SprayedElement.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::trees {
class ObjectTypeRegistry;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::tools::spraying {

class SprayingController;

class SprayingObject : public trees::BaseQZRObject,
                       public trees::EditableState,
                       public trees::IRenameable,
                       public trees::ISaveable {
public:
    // What a spraying object works with, handed by its kind's registration to each object and its
    // copies: the spray mode's controller, the GUI state (the spray mode's switch) and the tree.
    struct Services {
        std::function<SprayingController*()> Controller;
        std::function<core::GuiStateHandler*()> GuiState;
        std::function<trees::TreeManager*()> Tree;
    };
    using ServicesPtr = std::shared_ptr<const Services>;

    explicit SprayingObject(ServicesPtr services);
    ~SprayingObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Spraying; }
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;
    void Rename(const std::string& newName) override;
    // Every spraying to an exchange file the user chooses.
    void Save() override;

    bool CurrentlyEditable() const override { return _currentlyEditable; }
    void Edit() override;
    void FinishEditing() override;

    SprayedElement* Element() const { return _element.get(); }

    static bool IsAvailable(trees::ObjectTypes parentType);
    // `descriptor`: one spraying of a file of several (its name becomes the object's).
    static trees::ObjectPtr FromSpecificDescriptor(const shared::SerializationContainer& container,
                                                   const SprayingDescriptor* descriptor,
                                                   const ServicesPtr& services);
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const ServicesPtr& services);
    // What a spraying file gives the tree: its spraying, or for a file of several sprayings a folder of
    // the file's name with one object for each.
    static trees::ObjectPtr FromFile(const shared::SerializationContainer& container,
                                     const ServicesPtr& services);
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(trees::ActionTypes::Edit);
        AddQuickAction(trees::ActionTypes::Save);
    }

private:
    SprayingController* Controller() const;
    void SetSprayMode(bool on) const;

    ServicesPtr _services;

    std::unique_ptr<SprayedElement> _element;
    bool _currentlyEditable = true;
};

}  // namespace qzr::tools::spraying
