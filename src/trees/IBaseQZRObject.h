#pragma once

// The contract of every object of the user object tree, and the small capabilities a kind of object
// declares (edit, view, show, drag, proxy of a subtree's shown state, select, rename, save, the second
// visibility of comments). Other code handles tree objects only through these.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "core/time/DateTime.h"
#include "trees/ObjectTypes.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::trees {

class IBaseQZRObject;
using ObjectPtr = std::shared_ptr<IBaseQZRObject>;
using ContainerPtr = std::shared_ptr<shared::SerializationContainer>;
using ContainerCallback = std::function<void(ContainerPtr)>;
using ShownStatusEvent = core::Event<ShownStatuses>;

// Whether an object may be loaded into the tree from a file and written out of it.
class ITreeImportExportable {
public:
    virtual ~ITreeImportExportable() = default;
    virtual bool CanImportInTree() const = 0;
    virtual bool CanExportFromTree() const = 0;
};

class IBaseQZRObject : public std::enable_shared_from_this<IBaseQZRObject>, public ITreeImportExportable {
public:
    virtual ~IBaseQZRObject() = default;

    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string DefaultName() const = 0;
    virtual void SetDefaultName(const std::string& name) = 0;
    // The parent, or null for a root or a detached object.
    virtual ObjectPtr Parent() const = 0;
    // Detaches from the old parent and appends to the new one (null detaches); assigning the current
    // parent again changes nothing.
    virtual void SetParent(const ObjectPtr& parent) = 0;
    virtual const std::vector<ObjectPtr>& Children() const = 0;
    virtual ObjectTypes Type() const = 0;
    virtual bool IsBaseLevel() const = 0;
    virtual const std::vector<ActionTypes>& QuickActions() const = 0;
    virtual bool IsReference() const = 0;
    virtual void SetIsReference(bool value) = 0;
    virtual ObjectPtr ReferencedObject() const = 0;
    virtual void SetReferencedObject(const ObjectPtr& object) = 0;
    virtual bool IsPlaceholder() const = 0;
    virtual void SetIsPlaceholder(bool value) = 0;
    virtual bool IsLocked() const = 0;
    virtual void SetIsLocked(bool value) = 0;
    virtual bool CreatedSuccessfully() const = 0;
    // The check mark of the tree's save mode: saving writes only selected objects.
    virtual bool Selected() const = 0;
    virtual void SetSelected(bool value) = 0;
    virtual bool Expanded() const = 0;
    virtual void SetExpanded(bool value) = 0;
    virtual bool Loading() const = 0;
    virtual void SetLoading(bool value) = 0;
    virtual bool ShowQuickActionPanel() const = 0;
    virtual void SetShowQuickActionPanel(bool value) = 0;
    virtual bool PendingChanges() const = 0;
    virtual void SetPendingChanges(bool value) = 0;
    // Raised by ChildChanged; connected to the parent's ChildChanged while attached.
    virtual core::Event<>& OnChildChanged() = 0;

    // Inserts `object` at `index` when that is a position among the children, else appends it; then
    // makes this object its parent. `object` must not be a child already.
    virtual void AddAt(const ObjectPtr& object, int index) = 0;
    // True when a direct child has exactly this name (case-sensitive).
    virtual bool Contains(const std::string& itemName) const = 0;
    // A step routine that ends by calling `callback` with the object's saved form (some kinds deliver
    // none and do not call it).
    virtual core::Routine ToContainer(ContainerCallback callback) = 0;
    // Called once when the user adds the object under `parent` (possibly null).
    virtual void CreateNewInstance(const ObjectPtr& parent) = 0;
    virtual void ChildChanged() = 0;
    // Called after every effective change of the parent. A removed object is detached (null parent) but
    // kept for undo: a kind with content in the scene hides it here while detached and shows it again
    // once attached; Dispose releases it for good.
    virtual void ParentChanged() = 0;
    // A detached object of the same kind with the same content; identifiers of the content are new, so a
    // copy never collides with what it was copied from.
    virtual ObjectPtr CreateCopy() = 0;
    virtual void DefaultAction() = 0;
    // The row text: the name, followed by "*" while there are unsaved changes.
    virtual std::string GetTreeNodeName(const std::string& oldName, const std::string& newName) const = 0;
    virtual std::string GetCustomizedTreeNodeName(const std::string& oldName,
                                                  const std::string& newName) const = 0;
    virtual std::function<void()> OnSelectInTree() = 0;
    virtual void OnEndRenaming(const std::string& oldName, const std::string& newName) = 0;
    virtual bool IsIsolationPlanNode() const = 0;
    virtual bool IsTavNode() const = 0;
    virtual bool HasPendingChanges() const = 0;
    // Clears the unsaved-changes marks of the whole subtree.
    virtual void MarkSaved() = 0;
    // Releases what the object holds outside the tree (scene objects, open views).
    virtual void Dispose() = 0;
    // The aggregate shown state of `object`'s children.
    virtual ShownStatuses GetShownStatus(const IBaseQZRObject& object) const = 0;
    virtual std::string ToString() const = 0;

    // The saved forms of children this program could not read (a kind of a newer version, damaged
    // content), by their keys in the project file: kept as they were read and written back with this
    // object whenever it is saved, so that opening and saving a project loses none of it.
    std::vector<std::pair<std::string, ContainerPtr>> UnreadChildren;
    // The creation date of the object's saved form: the one it was read with, else that of its first
    // save; every save writes it again, so that saving changes no date the user did not change.
    std::optional<core::DateTime> SavedCreatedDate;
    // For a project's root: the identifier of the project read into the tree, else the one made at its
    // first save.
    core::Guid SavedIdentifier;
};

class IEditable {
public:
    virtual ~IEditable() = default;
    virtual bool ParallelEditingAllowed() const = 0;
    virtual bool CurrentlyEditable() const = 0;
    virtual bool CurrentlyEdited() const = 0;
    virtual void SetCurrentlyEdited(bool value) = 0;
    virtual void Edit() = 0;
    virtual void FinishEditing() = 0;
    virtual bool HasChanges() const = 0;
    virtual void SetHasChanges(bool value) = 0;
};

class IViewable {
public:
    virtual ~IViewable() = default;
    virtual void View() = 0;
};

class IShowable {
public:
    virtual ~IShowable() = default;
    virtual bool Shown() const = 0;
    virtual void SetShown(bool value) = 0;
    // `isRecursive` is true when a folder's show-all makes the call.
    virtual void Show(bool shown, bool isRecursive) = 0;
    virtual bool CurrentlyShowable() const = 0;
};

class IDragable {
public:
    virtual ~IDragable() = default;
    virtual bool IsDragTargetValid(const IBaseQZRObject& target) const = 0;
};

class IShowProxy {
public:
    virtual ~IShowProxy() = default;
    virtual ShownStatuses ShownStatus() const = 0;
    virtual void SetShownStatus(ShownStatuses status) = 0;
    virtual ShownStatusEvent& OnReportStatus() = 0;
};

class ISelectable {
public:
    virtual ~ISelectable() = default;
    virtual void Select() = 0;
};

class IRenameable {
public:
    virtual ~IRenameable() = default;
    virtual void Rename(const std::string& newName) = 0;
};

class ISaveable {
public:
    virtual ~ISaveable() = default;
    virtual void Save() = 0;
};

class ICommentSpecificShowable {
public:
    virtual ~ICommentSpecificShowable() = default;
    virtual bool CommentShown() const = 0;
    virtual void SetCommentShown(bool value) = 0;
    virtual void ShowComment(bool shown, bool isRecursive) = 0;
    virtual bool CommentCurrentlyShowable() const = 0;
};

}  // namespace qzr::trees
