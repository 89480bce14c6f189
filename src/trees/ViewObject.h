#pragma once

// A saved view in the user object tree: one named view of the 3D scene (camera, aspects, element
// states, highlight) that the user makes from the current scene, applies again, edits, copies and keeps
// in project files as a container of feature type View. The views manager owns the naming dialog, the
// list of known views and the applying.

#include <optional>
#include <string>

#include "core/time/DateTime.h"

#include "core/ids/Guid.h"
#include "interaction/views/SettingsView.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"
#include "trees/TreeObjectServices.h"

namespace qzr::trees {

class ViewObject final : public BaseQZRObject, public IViewable, public EditableState, public IRenameable {
public:
    explicit ViewObject(TreeObjectServicesPtr services);

    interaction::views::ViewPtr ViewModel;

    ObjectTypes Type() const override { return ObjectTypes::View; }
    static bool IsAvailable(ObjectTypes parentType);

    // Asks the views manager for a view of the current scene; the object enters the tree at once and
    // takes the view (and its name) when the naming dialog answers.
    void CreateNewInstance(const ObjectPtr& parent) override;
    // The naming dialog's answer, after creation and after editing.
    void SetViewModel(const interaction::views::ViewPtr& view);
    void View() override;
    void DefaultAction() override;
    void Rename(const std::string& newName) override;
    void Dispose() override;
    core::Routine ToContainer(ContainerCallback callback) override;
    ObjectPtr CreateCopy() override;
    // A view object read from a view container; refuses other containers with the reader's message.
    static ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                   TreeObjectServicesPtr services);
    // Puts a view of a loaded configuration file into the tree: the views of the default configurations
    // go to the "Default" folder and replace the views of the same name there, a file the user opens
    // puts its views at the root (replacing those of the same name only when `replace`). The object works
    // with `services`; none is made without their tree.
    static ObjectPtr LoadFromConfiguration(const TreeObjectServicesPtr& services,
                                           const interaction::views::ViewPtr& view, bool defaultConfig,
                                           bool replace);

    bool CurrentlyEditable() const override { return _currentlyEditable; }
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(ActionTypes::View);
        AddQuickAction(ActionTypes::Edit);
    }

private:
    TreeObjectServicesPtr _services;
    bool _currentlyEditable = true;
    // The dialog may answer while the object is still being made, before it is in the tree.
    bool _creating = false;
    // The identifiers of the view's container, kept so that every save of the view writes the same ones.
    core::Guid _identifier;
    core::Guid _version;
    std::optional<core::DateTime> _createdDate;
    // The content as read and what the program would write for it: while the view writes the same, it
    // writes the content as read (its numbers and times in their stored spelling).
    std::string _readContent;
    std::string _readContentNormalised;
};

}  // namespace qzr::trees
