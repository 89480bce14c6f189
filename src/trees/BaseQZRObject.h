#pragma once

// The base of every tree object: name, parent and children with their change notification, the flags
// the tree views and the saving code read, the aggregate shown state of a subtree.
//
// Objects are made with Make<T>(...) (or MakeChild), which runs the kind's SetQuickActionTypes once
// after construction, so the quick actions are the concrete kind's.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

class TreeManager;

class BaseQZRObject : public IBaseQZRObject {
public:
    ~BaseQZRObject() override;

    std::string Name() const override { return _name; }
    void SetName(const std::string& name) override { _name = name; }
    std::string DefaultName() const override { return _defaultName; }
    void SetDefaultName(const std::string& name) override { _defaultName = name; }
    ObjectPtr Parent() const override { return _parent.lock(); }
    void SetParent(const ObjectPtr& parent) override;
    const std::vector<ObjectPtr>& Children() const override { return _children; }
    bool IsBaseLevel() const override;
    const std::vector<ActionTypes>& QuickActions() const override { return _quickActions; }
    bool IsReference() const override { return _isReference; }
    void SetIsReference(bool value) override { _isReference = value; }
    ObjectPtr ReferencedObject() const override { return _referencedObject.lock(); }
    void SetReferencedObject(const ObjectPtr& object) override { _referencedObject = object; }
    bool IsPlaceholder() const override { return _isPlaceholder; }
    void SetIsPlaceholder(bool value) override { _isPlaceholder = value; }
    bool IsLocked() const override { return _isLocked; }
    void SetIsLocked(bool value) override { _isLocked = value; }
    bool CreatedSuccessfully() const override { return _createdSuccessfully; }
    bool Selected() const override { return _selected; }
    void SetSelected(bool value) override { _selected = value; }
    bool Expanded() const override { return _expanded; }
    void SetExpanded(bool value) override { _expanded = value; }
    bool Loading() const override { return _loading; }
    void SetLoading(bool value) override { _loading = value; }
    bool ShowQuickActionPanel() const override { return _showQuickActionPanel; }
    void SetShowQuickActionPanel(bool value) override { _showQuickActionPanel = value; }
    bool PendingChanges() const override { return _pendingChanges; }
    void SetPendingChanges(bool value) override { _pendingChanges = value; }
    core::Event<>& OnChildChanged() override { return _onChildChanged; }

    void AddAt(const ObjectPtr& object, int index) override;
    bool Contains(const std::string& itemName) const override;
    void CreateNewInstance(const ObjectPtr& parent) override;
    void ChildChanged() override;
    void ParentChanged() override {}
    void DefaultAction() override {}
    std::string GetTreeNodeName(const std::string& oldName, const std::string& newName) const override;
    std::string GetCustomizedTreeNodeName(const std::string& oldName,
                                          const std::string& newName) const override;
    std::function<void()> OnSelectInTree() override { return {}; }
    void OnEndRenaming(const std::string& oldName, const std::string& newName) override;
    bool IsIsolationPlanNode() const override;
    bool IsTavNode() const override;
    bool HasPendingChanges() const override;
    void MarkSaved() override;
    void Dispose() override {}
    ShownStatuses GetShownStatus(const IBaseQZRObject& object) const override;
    bool CanImportInTree() const override { return true; }
    bool CanExportFromTree() const override;
    // "Name: {0} Type: {1} Parent: {2} Children: {3}".
    std::string ToString() const override;

    // Shows or hides every currently showable object of `item`'s subtree other than this one, depth first.
    void ShowRecursive(IBaseQZRObject& item, bool shown);

    template <typename T, typename... Args>
    friend std::shared_ptr<T> Make(Args&&... args);

protected:
    BaseQZRObject() = default;

    // Appends the kind's quick actions; runs once, right after construction.
    virtual void SetQuickActionTypes() = 0;
    void AddQuickAction(ActionTypes action) { _quickActions.push_back(action); }
    void SetCreatedSuccessfully(bool value) { _createdSuccessfully = value; }
    // Stores the name as given, past any rule of the kind's SetName.
    void StoreName(const std::string& name) { _name = name; }

private:
    void Initialize() { SetQuickActionTypes(); }
    void DisconnectFromParent();
    void ConnectToParent(const ObjectPtr& parent);

    std::string _defaultName;
    bool _isPlaceholder = false;
    bool _isLocked = false;
    bool _createdSuccessfully = false;
    bool _selected = true;
    bool _expanded = true;
    bool _loading = false;
    bool _showQuickActionPanel = true;
    bool _pendingChanges = false;
    core::Event<> _onChildChanged;
    std::string _name;
    std::weak_ptr<IBaseQZRObject> _parent;
    std::vector<ObjectPtr> _children;
    bool _isReference = false;
    std::weak_ptr<IBaseQZRObject> _referencedObject;
    std::vector<ActionTypes> _quickActions;
    // Our subscription to the parent's ChildChanged, while attached.
    std::weak_ptr<IBaseQZRObject> _connectedParent;
    core::Event<>::Token _parentToken = 0;
};

// A new detached object of kind T with its quick actions filled.
template <typename T, typename... Args>
std::shared_ptr<T> Make(Args&&... args) {
    auto object = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    static_cast<BaseQZRObject&>(*object).Initialize();
    return object;
}

// A new object of kind T named `name`, appended to `parent`'s children.
template <typename T, typename... Args>
std::shared_ptr<T> MakeChild(const std::string& name, const ObjectPtr& parent, Args&&... args) {
    auto object = Make<T>(std::forward<Args>(args)...);
    object->SetName(name);
    object->SetParent(parent);
    return object;
}

// The position of `child` among `parent`'s children, or -1.
int IndexOfChild(const IBaseQZRObject& parent, const IBaseQZRObject* child);

}  // namespace qzr::trees
