#pragma once

// The owner of the user object tree: its model root (all user work hangs below it) and its workflow
// root. Every change the user makes in the tree (add, remove, rename, move, copy, reference) and every
// command on an object (edit, view, show, select, save, comment-specific show) is an action of the
// action table; the changes are recorded for undo and redo, and each raises its event.
//
// Records are taken only once their step succeeded. A removed object is detached, not disposed: it is
// disposed, with its whole subtree, only when no undo or redo record can bring it back any more (the
// record fell off the capped undo stack, the redo stack was emptied, a load emptied the undo stack or the
// manager went).

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/messages/Event.h"
#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

class ObjectTypeRegistry;

struct BaseActionParameter {
    virtual ~BaseActionParameter() = default;
    ObjectPtr Item;
};

struct AddRemoveActionParameter : BaseActionParameter {
    ObjectPtr Parent;
};

struct RenameActionParameter : BaseActionParameter {
    std::string Name;
};

struct MoveActionParameter : BaseActionParameter {
    ObjectPtr Parent;
    // The position among the new parent's children; negative appends.
    int Index = -1;
    // The copy or reference the first forward step made (none when it made none); a redo puts it back.
    ObjectPtr Made;
};

struct ShowActionParameter : BaseActionParameter {
    bool Shown = false;
};

using ParameterPtr = std::shared_ptr<BaseActionParameter>;

struct ReversibleAction {
    std::function<void(BaseActionParameter&)> Action;
    std::function<void(BaseActionParameter&)> ReverseAction;
    bool HasEffects = true;
    bool _isReversible = false;

    bool IsReversible() const { return ReverseAction && _isReversible; }
};

struct Invocation {
    ActionTypes Type = ActionTypes::Add;
    const ReversibleAction* Action = nullptr;
    ParameterPtr ForwardParameter;
    // Null when the reverse step takes the forward parameter.
    ParameterPtr ReverseParameter;
};

class TreeManager {
public:
    // Undo keeps at most this many records; the oldest go first.
    static constexpr std::size_t MaxUndoSteps = 1000;

    // Makes the model root (named `modelName`) and the workflow root, not recorded. New objects and
    // references are made by the kinds registered in `types`, which outlives the manager.
    TreeManager(const std::string& modelName, const ObjectTypeRegistry& types);
    ~TreeManager();
    TreeManager(const TreeManager&) = delete;
    TreeManager& operator=(const TreeManager&) = delete;

    const ObjectPtr& DocumentRoot() const { return _root; }
    // The kinds this tree makes and reads its objects by.
    const ObjectTypeRegistry& Types() const { return _types; }
    const ObjectPtr& TavRoot() const { return _tavRoot; }
    bool UndoRedoSkipNextOperation() const { return _skipNextOperation; }
    void SetUndoRedoSkipNextOperation(bool value) { _skipNextOperation = value; }

    // A new object of `type` created, named and added under `parentObj` through the Add action; null when
    // the kind has no factory or its creation did not succeed.
    ObjectPtr AddNewObject(const ObjectPtr& parentObj, ObjectTypes type,
                           const std::optional<std::string>& name = {});
    void RemoveObject(const ObjectPtr& obj);
    void RenameObject(const ObjectPtr& obj, const std::string& newName);
    void MoveObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index);
    void CopyObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index);
    void ReferenceObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index);
    void EditObject(const ObjectPtr& obj);
    void FinishEditing(const ObjectPtr& obj, bool recursive, bool forceFinish);
    void ViewObject(const ObjectPtr& obj);
    void SelectObject(const ObjectPtr& obj);
    void SaveObject(const ObjectPtr& obj);
    void ShowObject(const ObjectPtr& obj, bool shown);
    void ShowComment(const ObjectPtr& obj, bool shown);

    // Runs one action of the table and, when it is reversible and recording is on, records it once its
    // step has succeeded. An error of the step passes to the caller and records nothing.
    void PerformAction(ActionTypes actionType, const ParameterPtr& parameters,
                       const ParameterPtr& reverseParameters = nullptr);
    void Undo();
    void Redo();
    void ReportUndoRedoStatus();
    bool CanUndo() const { return !_undoQueue.empty(); }
    bool CanRedo() const { return !_redoQueue.empty(); }
    std::size_t UndoCount() const { return _undoQueue.size(); }
    std::size_t RedoCount() const { return _redoQueue.size(); }

    // Puts loaded objects into the tree without recording (the undo stack is emptied): a base-level
    // object (the root of a project file) is dissolved and its children join the model root.
    void LoadIntoTree(const ObjectPtr& loadedObj, bool callDefaultAction, bool ignoreFirstLevel);
    void LoadAtRoot(const ObjectPtr& obj);
    ObjectPtr AddOrGetDefaultFolder();
    void RemoveAllObjectsOfType(ObjectTypes target, bool cleanEmptyFolders);

    // Every object under the model root, the root included, parent before children.
    std::vector<ObjectPtr> GetObjectList() const;
    ObjectPtr FindInTree(const std::string& name, ObjectTypes type, bool ignoreCase = false) const;
    template <typename T>
    std::shared_ptr<T> FindObject(const std::function<bool(const T&)>& predicate) const {
        for (const auto& o : GetObjectList()) {
            if (auto t = std::dynamic_pointer_cast<T>(o); t && predicate(*t)) {
                return t;
            }
        }
        return nullptr;
    }
    // True when `obj` hangs below one of the two roots (or is one).
    bool IsInTree(const IBaseQZRObject& obj) const;
    // True when something of the tree has unsaved changes.
    bool HasPendingChanges() const;

    // (parent, item); (item); (item, new name); (item, new parent, index); whether undo or redo can act.
    using ObjectAddedEvent = core::Event<ObjectPtr, ObjectPtr>;
    using ObjectRemovedEvent = core::Event<ObjectPtr>;
    using ObjectRenamedEvent = core::Event<ObjectPtr, std::string>;
    using ObjectMovedEvent = core::Event<ObjectPtr, ObjectPtr, int>;
    using EnabledEvent = core::Event<bool>;

    ObjectAddedEvent OnObjectAdded;
    ObjectRemovedEvent OnObjectRemoved;
    ObjectRenamedEvent OnObjectRenamed;
    ObjectMovedEvent OnObjectMoved;
    EnabledEvent OnUndo;
    EnabledEvent OnRedo;
    core::Event<> OnReset;
    // Raised with the object after every edit request (the bound tree panel refreshes its row).
    core::Event<ObjectPtr> OnEditNode;

private:
    const ObjectTypeRegistry& _types;
    void FillActions();
    static ObjectPtr Target(const BaseActionParameter& p);
    void StepAdd(BaseActionParameter& p);
    void StepRemove(BaseActionParameter& p);
    void StepRename(BaseActionParameter& p);
    void StepMove(BaseActionParameter& p);
    void StepCopy(BaseActionParameter& p);
    void StepReference(BaseActionParameter& p);
    void StepRemoveMade(BaseActionParameter& p);
    void Place(MoveActionParameter& p, const ObjectPtr& made);
    // Puts the object an earlier forward step made back in place; false when there is none to put back.
    bool PlaceAgain(MoveActionParameter& p);
    void LoadRecursive(const ObjectPtr& o, bool callDefaultAction, bool ignoreFirstLevel);

    void PushUndo(Invocation invocation);
    void ClearRedo();
    void ClearUndo();
    // Disposes the objects of dropped records that nothing can bring back into the tree.
    void DisposeUnreachable(const std::vector<Invocation>& dropped);
    void DisposeSubtree(const ObjectPtr& obj);
    void DisposeSubtree(const ObjectPtr& obj, const std::unordered_set<const IBaseQZRObject*>& kept);

    ObjectPtr _root;
    ObjectPtr _tavRoot;
    std::deque<Invocation> _undoQueue;
    std::vector<Invocation> _redoQueue;
    std::map<ActionTypes, ReversibleAction> _actions;
    bool _undoRedoActive = true;
    bool _skipNextOperation = false;
};

// Registers the kinds this library holds in `registry`, their objects working with the registered services
// (the tree library's installer defines it; TreesInstaller.h has the form that takes the services).
void RegisterBaseObjectTypes(ObjectTypeRegistry& registry);

}  // namespace qzr::trees
