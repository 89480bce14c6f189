/*
 * Carries out changes to the object tree as steps looked up in an action table, and keeps records
 * of the reversible ones for undo and redo. The public methods pack their arguments into a
 * parameter object and hand it to PerformAction, which runs the step and then files the record.
 * Undo and Redo pass a record between the two queues and run its reverse or forward step. Removed
 * objects are detached rather than disposed, since a record may bring them back; they are disposed
 * when records are dropped and no remaining one reaches them. Loading uses the same add step with
 * recording turned off.
 */
#include "trees/TreeManager.h"

#include <algorithm>
#include <unordered_set>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/BaseQZRObject.h"
#include "trees/DrawingObject.h"
#include "trees/FolderObject.h"
#include "trees/IsolationPlanObject.h"
#include "trees/ModelObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/PictureObject.h"
#include "trees/ViewObject.h"

namespace qzr::trees {

namespace {

// A parameter of the wrong kind throws std::bad_cast here, before the step has touched the tree.
template <typename T>
T& As(BaseActionParameter& p) {
    return dynamic_cast<T&>(p);
}

// Lists a parent before its children. DisposeSubtree relies on this order when it walks the list
// backwards.
void Collect(const ObjectPtr& obj, std::vector<ObjectPtr>& out) {
    out.push_back(obj);
    for (const auto& child : obj->Children()) {
        Collect(child, out);
    }
}

// Gathers the objects a record can bring back: its item and, for a copy or a reference, the object
// that step made. Null is accepted because many records have no reverse parameter.
void AddObjectsOf(const BaseActionParameter* p, std::vector<ObjectPtr>& out) {
    if (p == nullptr) {
        return;
    }
    if (p->Item) {
        out.push_back(p->Item);
    }
    if (const auto* move = dynamic_cast<const MoveActionParameter*>(p); move && move->Made) {
        out.push_back(move->Made);
    }
}

}  // namespace

TreeManager::TreeManager(const std::string& modelName, const ObjectTypeRegistry& types) : _types(types) {
    // The table must be filled first: AddNewObject below goes through PerformAction, which finds
    // no Add step in an empty table and adds nothing.
    FillActions();
    // With recording on, the two roots would become undo steps and Undo could take them away.
    _undoRedoActive = false;
    _root = AddNewObject(nullptr, ObjectTypes::Model, modelName);
    if (!_root) {
        // The model root is this library's own kind: without a registration it is made directly.
        _root = Make<ModelObject>();
        _root->SetName(modelName);
    }
    _tavRoot = AddNewObject(nullptr, ObjectTypes::TavRoot, std::string("TAV"));
    if (!_tavRoot) {
        _tavRoot = Make<TavRootObject>();
        _tavRoot->SetName("TAV");
    }
    // The roots are the tree itself, not unsaved work.
    _root->SetPendingChanges(false);
    // AddNewObject marks what it makes as pending, hence the reset on both roots.
    _tavRoot->SetPendingChanges(false);
    _undoRedoActive = true;
}

TreeManager::~TreeManager() {
    // The records are copied out and the queues emptied first, because DisposeUnreachable spares
    // whatever a queued record still names.
    std::vector<Invocation> dropped(_undoQueue.begin(), _undoQueue.end());
    dropped.insert(dropped.end(), _redoQueue.begin(), _redoQueue.end());
    _undoQueue.clear();
    _redoQueue.clear();
    DisposeUnreachable(dropped);
}

void TreeManager::FillActions() {
    auto entry = [this](ActionTypes type, auto forward, auto reverse, bool reversible) {
        ReversibleAction action;
        action.Action = [this, forward](BaseActionParameter& p) { (this->*forward)(p); };
        if (reverse != nullptr) {
            action.ReverseAction = [this, reverse](BaseActionParameter& p) { (this->*reverse)(p); };
        }
        action._isReversible = reversible;
        _actions.emplace(type, std::move(action));
    };
    using Step = void (TreeManager::*)(BaseActionParameter&);
    entry(ActionTypes::Add, &TreeManager::StepAdd, static_cast<Step>(&TreeManager::StepRemove), true);
    entry(ActionTypes::Remove, &TreeManager::StepRemove, static_cast<Step>(&TreeManager::StepAdd), true);
    // Rename and Move are their own reverse, as the direction lies in the parameters: for a rename
    // from "A" to "B" the forward one holds "B" and the reverse one "A".
    entry(ActionTypes::Rename, &TreeManager::StepRename, static_cast<Step>(&TreeManager::StepRename), true);
    entry(ActionTypes::Move, &TreeManager::StepMove, static_cast<Step>(&TreeManager::StepMove), true);
    // Copy and Reference are undone through the object stored in Made, so forward and reverse
    // share one parameter.
    entry(ActionTypes::Copy, &TreeManager::StepCopy, static_cast<Step>(&TreeManager::StepRemoveMade), true);
    entry(ActionTypes::Reference, &TreeManager::StepReference,
          static_cast<Step>(&TreeManager::StepRemoveMade), true);

    auto command = [this](ActionTypes type, std::function<void(BaseActionParameter&)> step) {
        ReversibleAction action;
        action.Action = std::move(step);
        _actions.emplace(type, std::move(action));
    };
    command(ActionTypes::Edit, [](BaseActionParameter& p) {
        // The editor opens on the referenced object, while the flags below are set on the item
        // itself, the node that FinishEditing meets when it walks the tree.
        if (auto* editable = dynamic_cast<IEditable*>(Target(p).get())) {
            editable->Edit();
        }
        if (auto* editable = dynamic_cast<IEditable*>(p.Item.get())) {
            editable->SetCurrentlyEdited(true);
            editable->SetHasChanges(true);
        }
    });
    command(ActionTypes::View, [](BaseActionParameter& p) {
        if (auto* viewable = dynamic_cast<IViewable*>(Target(p).get())) {
            viewable->View();
        }
    });
    command(ActionTypes::Select, [](BaseActionParameter& p) {
        if (auto* selectable = dynamic_cast<ISelectable*>(Target(p).get())) {
            selectable->Select();
        }
    });
    command(ActionTypes::Save, [](BaseActionParameter& p) {
        if (auto* saveable = dynamic_cast<ISaveable*>(Target(p).get())) {
            saveable->Save();
        }
    });
    command(ActionTypes::Show, [](BaseActionParameter& p) {
        if (auto* showable = dynamic_cast<IShowable*>(Target(p).get())) {
            showable->Show(As<ShowActionParameter>(p).Shown, false);
        }
    });
    command(ActionTypes::CommentSpecificShow, [](BaseActionParameter& p) {
        if (auto* showable = dynamic_cast<ICommentSpecificShowable*>(Target(p).get())) {
            showable->ShowComment(As<ShowActionParameter>(p).Shown, false);
        }
    });
}

// Resolves one level of reference, so that a command on a reference acts on the real object. If
// the referenced object is gone, the reference itself is used.
ObjectPtr TreeManager::Target(const BaseActionParameter& p) {
    if (p.Item && p.Item->IsReference()) {
        if (auto referenced = p.Item->ReferencedObject()) {
            return referenced;
        }
    }
    return p.Item;
}

void TreeManager::StepAdd(BaseActionParameter& base) {
    auto& p = As<AddRemoveActionParameter>(base);
    if (p.Parent) {
        p.Item->SetParent(p.Parent);
        // The item may already be in the parent's list, as it is when LoadRecursive adds a loaded
        // child. Without this test it would be listed twice.
        if (IndexOfChild(*p.Parent, p.Item.get()) < 0) {
            p.Parent->AddAt(p.Item, -1);
        }
    }
    if (dynamic_cast<IShowable*>(p.Item.get()) != nullptr) {
        p.Item->OnChildChanged().Invoke();
    }
    OnObjectAdded.Invoke(p.Parent, p.Item);
}

// Serves as the forward step of Remove and the reverse of Add, and reads nothing but the item, so
// StepRemoveMade can call it too.
void TreeManager::StepRemove(BaseActionParameter& p) {
    // Only detached: the undo record may bring it back whole. It is disposed once nothing can.
    if (auto parent = p.Item->Parent()) {
        // The parent was fetched beforehand, since after this call the item no longer leads to it,
        // and it still has to be told of the change.
        p.Item->SetParent(nullptr);
        parent->ChildChanged();
    }
    OnObjectRemoved.Invoke(p.Item);
}

void TreeManager::StepRename(BaseActionParameter& base) {
    auto& p = As<RenameActionParameter>(base);
    // An unchanged name raises no event and does not reach IRenameable.
    if (p.Item->Name() == p.Name) {
        return;
    }
    p.Item->SetName(p.Name);
    if (auto* renameable = dynamic_cast<IRenameable*>(p.Item.get())) {
        renameable->Rename(p.Name);
    }
    OnObjectRenamed.Invoke(p.Item, p.Name);
}

void TreeManager::StepMove(BaseActionParameter& base) {
    auto& p = As<MoveActionParameter>(base);
    // Read before the item is moved; afterwards the old parent could not be found to be notified.
    auto oldParent = p.Item->Parent();
    if (p.Index < 0) {
        p.Item->SetParent(p.Parent);
    } else {
        // Detaching first means the index counts places among the remaining siblings. With A, B, C
        // under one parent, moving A to 2 leaves B, C and then gives B, C, A. The reverse index 0
        // takes A out again and restores A, B, C.
        p.Item->SetParent(nullptr);
        p.Parent->AddAt(p.Item, p.Index);
    }
    if (dynamic_cast<IShowable*>(p.Item.get()) != nullptr) {
        p.Item->OnChildChanged().Invoke();
    }
    if (oldParent) {
        oldParent->ChildChanged();
    }
    OnObjectMoved.Invoke(p.Item, p.Parent, p.Index);
}

void TreeManager::Place(MoveActionParameter& p, const ObjectPtr& made) {
    // Storing the object in the parameter is what lets undo, redo and the disposal check find it
    // later.
    p.Made = made;
    p.Parent->AddAt(made, p.Index);
    OnObjectAdded.Invoke(p.Parent, made);
}

// Returns false on the first run, when nothing has been made, and also when the made object is
// still in the tree. The caller then makes a new one.
bool TreeManager::PlaceAgain(MoveActionParameter& p) {
    // A redo puts back the very object the first step made: the later records (a rename, a move of the
    // copy) name that one.
    if (!p.Made || IsInTree(*p.Made)) {
        return false;
    }
    Place(p, p.Made);
    return true;
}

void TreeManager::StepCopy(BaseActionParameter& base) {
    auto& p = As<MoveActionParameter>(base);
    if (PlaceAgain(p)) {
        OnObjectMoved.Invoke(p.Made, p.Parent, p.Index);
        return;
    }
    auto copy = p.Item->CreateCopy();
    if (!copy) {
        // The kind cannot be copied. With Made empty, a later undo of this record does nothing.
        p.Made = nullptr;
        return;
    }
    // A copy of "Bolt" becomes "Copy of Bolt". The name is set before placing, so handlers of
    // OnObjectAdded already see it.
    copy->SetName("Copy of " + p.Item->Name());
    Place(p, copy);
    OnObjectMoved.Invoke(copy, p.Parent, p.Index);
}

void TreeManager::StepReference(BaseActionParameter& base) {
    auto& p = As<MoveActionParameter>(base);
    if (PlaceAgain(p)) {
        return;
    }
    // A reference is a fresh object of the same type as its target, so the type needs a registered
    // factory.
    const auto* factory = _types.FindFactory(p.Item->Type());
    if (factory == nullptr) {
        core::Logger().LogError(core::Format("Missing object type mapping for object type: {0}",
                                             trees::ToString(p.Item->Type())));
        p.Made = nullptr;
        return;
    }
    auto reference = (*factory)();
    if (!reference) {
        p.Made = nullptr;
        return;
    }
    reference->SetName("Ref of " + p.Item->Name());
    reference->SetIsReference(true);
    // The link is complete before Place raises OnObjectAdded; a handler that asks for the
    // referenced object gets it.
    reference->SetReferencedObject(p.Item);
    Place(p, reference);
}

void TreeManager::StepRemoveMade(BaseActionParameter& base) {
    auto& p = As<MoveActionParameter>(base);
    if (!p.Made) {
        return;
    }
    // Made itself stays set, because PlaceAgain needs it to redo the step with the same object.
    AddRemoveActionParameter remove;
    remove.Item = p.Made;
    remove.Parent = p.Made->Parent();
    StepRemove(remove);
}

// Returns null, leaving the tree unchanged, if the type has no factory, the factory yields nothing
// or the object reports that its creation failed. Otherwise the addition is a single undo step
// while recording is on.
ObjectPtr TreeManager::AddNewObject(const ObjectPtr& parentObj, ObjectTypes type,
                                    const std::optional<std::string>& name) {
    const auto* factory = _types.FindFactory(type);
    if (factory == nullptr) {
        core::Logger().LogError(
            core::Format("Missing object type mapping for object type: {0}", trees::ToString(type)));
        return nullptr;
    }
    auto object = (*factory)();
    if (!object) {
        return nullptr;
    }
    object->CreateNewInstance(parentObj);
    if (!object->CreatedSuccessfully()) {
        return nullptr;
    }
    object->SetPendingChanges(true);
    if (name) {
        // Set directly rather than through RenameObject, so that naming does not become a step of
        // its own.
        object->SetName(*name);
    }
    auto p = std::make_shared<AddRemoveActionParameter>();
    p->Item = object;
    p->Parent = parentObj;
    PerformAction(ActionTypes::Add, p);
    return object;
}

void TreeManager::RemoveObject(const ObjectPtr& obj) {
    // The two roots hold up the whole tree and are not removable.
    if (!obj || obj == _root || obj == _tavRoot) {
        return;
    }
    auto p = std::make_shared<AddRemoveActionParameter>();
    p->Item = obj;
    // Undo attaches the item to this stored parent, since the detached item can no longer supply
    // it.
    p->Parent = obj->Parent();
    PerformAction(ActionTypes::Remove, p);
}

void TreeManager::RenameObject(const ObjectPtr& obj, const std::string& newName) {
    if (!obj) {
        return;
    }
    auto forward = std::make_shared<RenameActionParameter>();
    forward->Item = obj;
    forward->Name = newName;
    if (!obj->Name().empty()) {
        auto reverse = std::make_shared<RenameActionParameter>();
        reverse->Item = obj;
        // The old name must be taken now, before PerformAction overwrites it.
        reverse->Name = obj->Name();
        PerformAction(ActionTypes::Rename, forward, reverse);
        return;
    }
    // The first naming is not recorded.
    const bool active = _undoRedoActive;
    // The previous value is put back afterwards, on failure as well, instead of a plain true: the
    // call may come while recording is already off.
    _undoRedoActive = false;
    try {
        PerformAction(ActionTypes::Rename, forward);
    } catch (...) {
        _undoRedoActive = active;
        throw;
    }
    _undoRedoActive = active;
}

// Ignores a null object or parent, but throws for an object without a parent, before anything has
// moved. The reverse parameter holds the present place: for the second child of P that is P and
// index 1.
void TreeManager::MoveObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index) {
    if (!obj || !newParent) {
        return;
    }
    auto forward = std::make_shared<MoveActionParameter>();
    forward->Item = obj;
    forward->Parent = newParent;
    forward->Index = index;
    auto reverse = std::make_shared<MoveActionParameter>();
    reverse->Item = obj;
    reverse->Parent = obj->Parent();
    reverse->Index = reverse->Parent ? IndexOfChild(*reverse->Parent, obj.get()) : -1;
    if (!reverse->Parent) {
        throw base::InvalidOperationError("Only an object with a parent can be moved.");
    }
    PerformAction(ActionTypes::Move, forward, reverse);
}

// The parent must be set, because Place calls through it. PerformAction ignores a null object.
void TreeManager::CopyObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index) {
    auto p = std::make_shared<MoveActionParameter>();
    p->Item = obj;
    p->Parent = newParent;
    p->Index = index;
    PerformAction(ActionTypes::Copy, p);
}

void TreeManager::ReferenceObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index) {
    auto p = std::make_shared<MoveActionParameter>();
    p->Item = obj;
    p->Parent = newParent;
    p->Index = index;
    PerformAction(ActionTypes::Reference, p);
}

void TreeManager::EditObject(const ObjectPtr& obj) {
    // Closes the open editors below the model root first, except those that allow parallel
    // editing.
    FinishEditing(_root, true, false);
    auto p = std::make_shared<BaseActionParameter>();
    p->Item = obj;
    PerformAction(ActionTypes::Edit, p);
    OnEditNode.Invoke(obj);
}

void TreeManager::FinishEditing(const ObjectPtr& obj, bool recursive, bool forceFinish) {
    if (!obj) {
        return;
    }
    if (auto* editable = dynamic_cast<IEditable*>(obj.get());
        editable && editable->CurrentlyEdited() && (forceFinish || !editable->ParallelEditingAllowed())) {
        // Cleared before the call, so code run by FinishEditing already sees the object as no
        // longer edited.
        editable->SetCurrentlyEdited(false);
        editable->FinishEditing();
    }
    if (recursive) {
        // A copy of the list, so an editor that changes the tree while closing does not disturb
        // the loop.
        const auto children = obj->Children();
        for (const auto& child : children) {
            FinishEditing(child, true, forceFinish);
        }
    }
}

namespace {
ParameterPtr ItemParameter(const ObjectPtr& obj) {
    auto p = std::make_shared<BaseActionParameter>();
    p->Item = obj;
    return p;
}
ParameterPtr ShowParameter(const ObjectPtr& obj, bool shown) {
    auto p = std::make_shared<ShowActionParameter>();
    p->Item = obj;
    p->Shown = shown;
    return p;
}
}  // namespace

void TreeManager::ViewObject(const ObjectPtr& obj) {
    PerformAction(ActionTypes::View, ItemParameter(obj));
}
void TreeManager::SelectObject(const ObjectPtr& obj) {
    PerformAction(ActionTypes::Select, ItemParameter(obj));
}
void TreeManager::SaveObject(const ObjectPtr& obj) {
    PerformAction(ActionTypes::Save, ItemParameter(obj));
}
void TreeManager::ShowObject(const ObjectPtr& obj, bool shown) {
    PerformAction(ActionTypes::Show, ShowParameter(obj, shown));
}
void TreeManager::ShowComment(const ObjectPtr& obj, bool shown) {
    PerformAction(ActionTypes::CommentSpecificShow, ShowParameter(obj, shown));
}

// Runs the step first and records it afterwards. An unknown action is logged, and a missing
// parameter or item is ignored without a message.
void TreeManager::PerformAction(ActionTypes actionType, const ParameterPtr& parameters,
                                const ParameterPtr& reverseParameters) {
    const auto found = _actions.find(actionType);
    if (found == _actions.end()) {
        core::Logger().LogError(core::Format("Action '${0}' not defined, please add to actions dictionary",
                                             trees::ToString(actionType)));
        return;
    }
    if (!parameters || !parameters->Item) {
        return;
    }
    // Holds a pointer into the action table, so entries must stay in place once FillActions has
    // run.
    Invocation invocation{actionType, &found->second, parameters, reverseParameters};
    // The skip request covers this one call. It is cleared before the step runs, so it neither
    // reaches calls made from within the step nor survives an exception.
    const bool skip = _skipNextOperation;
    _skipNextOperation = false;
    // A step that fails leaves no record behind.
    found->second.Action(*parameters);
    if (!skip && _undoRedoActive && found->second.IsReversible()) {
        // The new record goes in before the redo records are dropped: an object named by both is
        // then still reachable and escapes disposal.
        PushUndo(std::move(invocation));
        ClearRedo();
        ReportUndoRedoStatus();
        _skipNextOperation = false;
    }
}

void TreeManager::PushUndo(Invocation invocation) {
    _undoQueue.push_back(std::move(invocation));
    if (_undoQueue.size() > MaxUndoSteps) {
        // The oldest record leaves the queue before the check, or its own entry would keep its
        // objects alive.
        std::vector<Invocation> dropped{std::move(_undoQueue.front())};
        _undoQueue.pop_front();
        DisposeUnreachable(dropped);
    }
}

void TreeManager::ClearRedo() {
    auto dropped = std::move(_redoQueue);
    // A moved-from container has no guaranteed content, so it is emptied explicitly before the
    // queues are searched.
    _redoQueue.clear();
    DisposeUnreachable(dropped);
}

void TreeManager::ClearUndo() {
    std::vector<Invocation> dropped(_undoQueue.begin(), _undoQueue.end());
    _undoQueue.clear();
    DisposeUnreachable(dropped);
}

// Expects the dropped records to be out of both queues already. Say A was added, the addition
// undone and B then added: A's redo record is dropped, nothing else names A, and it is disposed.
// Had A been added and then removed, dropping the add record would spare it, as the remove record
// can still restore it.
void TreeManager::DisposeUnreachable(const std::vector<Invocation>& dropped) {
    std::vector<ObjectPtr> candidates;
    for (const auto& invocation : dropped) {
        AddObjectsOf(invocation.ForwardParameter.get(), candidates);
        AddObjectsOf(invocation.ReverseParameter.get(), candidates);
    }
    // Objects attached to a root are in use, whatever happened to their records.
    std::erase_if(candidates, [this](const ObjectPtr& o) { return IsInTree(*o); });
    if (candidates.empty()) {
        return;
    }
    // What a remaining record can bring back, with everything below it.
    std::unordered_set<const IBaseQZRObject*> kept;
    auto keep = [&kept](const Invocation& invocation) {
        std::vector<ObjectPtr> objects;
        AddObjectsOf(invocation.ForwardParameter.get(), objects);
        AddObjectsOf(invocation.ReverseParameter.get(), objects);
        std::vector<ObjectPtr> subtree;
        for (const auto& o : objects) {
            // Already covered as part of an earlier object's subtree.
            if (kept.contains(o.get())) {
                continue;
            }
            subtree.clear();
            Collect(o, subtree);
            for (const auto& s : subtree) {
                kept.insert(s.get());
            }
        }
    };
    std::for_each(_undoQueue.begin(), _undoQueue.end(), keep);
    std::for_each(_redoQueue.begin(), _redoQueue.end(), keep);
    // A rename or move names the same object in its forward and reverse parameters; this set keeps
    // that candidate from being handled twice.
    std::unordered_set<const IBaseQZRObject*> done;
    for (const auto& candidate : candidates) {
        if (kept.contains(candidate.get()) || done.contains(candidate.get())) {
            continue;
        }
        done.insert(candidate.get());
        // The kept set goes along because an object below this candidate may still be named by a
        // remaining record.
        DisposeSubtree(candidate, kept);
    }
}

void TreeManager::DisposeSubtree(const ObjectPtr& obj) {
    DisposeSubtree(obj, {});
}

void TreeManager::DisposeSubtree(const ObjectPtr& obj,
                                 const std::unordered_set<const IBaseQZRObject*>& kept) {
    std::vector<ObjectPtr> all;
    Collect(obj, all);
    // Children before their parents.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (kept.contains(it->get())) {
            continue;
        }
        // One failing object is logged and the rest are still disposed.
        try {
            (*it)->Dispose();
        } catch (const std::exception& e) {
            core::Logger().LogError("Error disposing " + (*it)->Name() + ": " + e.what());
        }
    }
}

// Calls the reverse step directly, not through PerformAction, so undoing adds no undo record and
// leaves the other redo records alone. From steps 1, 2, 3 it leaves 1, 2 to undo and 3 to redo.
void TreeManager::Undo() {
    if (_undoQueue.empty()) {
        return;
    }
    Invocation invocation = std::move(_undoQueue.back());
    _undoQueue.pop_back();
    try {
        // Add, Remove, Copy and Reference are recorded without a reverse parameter and use the
        // forward one both ways.
        invocation.Action->ReverseAction(invocation.ReverseParameter ? *invocation.ReverseParameter
                                                                     : *invocation.ForwardParameter);
    } catch (...) {
        // A failed undo returns its record, so the step can be tried again.
        _undoQueue.push_back(std::move(invocation));
        throw;
    }
    _redoQueue.push_back(std::move(invocation));
    ReportUndoRedoStatus();
}

void TreeManager::Redo() {
    if (_redoQueue.empty()) {
        return;
    }
    Invocation invocation = std::move(_redoQueue.back());
    _redoQueue.pop_back();
    try {
        invocation.Action->Action(*invocation.ForwardParameter);
    } catch (...) {
        _redoQueue.push_back(std::move(invocation));
        throw;
    }
    // PushUndo applies the length limit, but the redo queue is not cleared here: the steps undone
    // before this one can still be redone.
    PushUndo(std::move(invocation));
    ReportUndoRedoStatus();
}

void TreeManager::ReportUndoRedoStatus() {
    OnUndo.Invoke(!_undoQueue.empty());
    OnRedo.Invoke(!_redoQueue.empty());
}

// Loaded objects are not undo steps, and the undo history from before the load is given up.
// Recording is switched on again even if loading throws; otherwise later edits would go
// unrecorded.
void TreeManager::LoadIntoTree(const ObjectPtr& loadedObj, bool callDefaultAction, bool ignoreFirstLevel) {
    _undoRedoActive = false;
    ClearUndo();
    try {
        LoadRecursive(loadedObj, callDefaultAction, ignoreFirstLevel);
    } catch (...) {
        _undoRedoActive = true;
        ReportUndoRedoStatus();
        throw;
    }
    _undoRedoActive = true;
    ReportUndoRedoStatus();
}

void TreeManager::LoadRecursive(const ObjectPtr& o, bool callDefaultAction, bool ignoreFirstLevel) {
    // A base-level object is a mere wrapper here: it is detached and its children are hung below
    // the model root.
    if (!ignoreFirstLevel && o->IsBaseLevel()) {
        // Copied because SetParent below takes the children away from the wrapper while the loop
        // runs.
        const auto children = o->Children();
        o->SetParent(nullptr);
        // The default action is for a wrapper with exactly one child, and runs before that child
        // is attached to the root. With two children it is not called.
        if (callDefaultAction && children.size() == 1) {
            children.front()->DefaultAction();
        }
        for (const auto& child : children) {
            child->SetParent(_root);
            LoadRecursive(child, false, false);
        }
        return;
    }
    auto p = std::make_shared<AddRemoveActionParameter>();
    p->Item = o;
    p->Parent = o->Parent();
    // The object already has its parent, so this mainly announces it. Parents are announced before
    // their children.
    PerformAction(ActionTypes::Add, p);
    const auto children = o->Children();
    for (const auto& child : children) {
        LoadRecursive(child, false, false);
    }
}

void TreeManager::LoadAtRoot(const ObjectPtr& obj) {
    // LoadRecursive takes the parent from the object, so it has to be set first.
    obj->SetParent(_root);
    LoadIntoTree(obj, false, false);
}

// Looks through the direct children of the root for a folder with exactly this name. If it has to
// make one, that counts as a load and clears the undo history.
ObjectPtr TreeManager::AddOrGetDefaultFolder() {
    for (const auto& child : _root->Children()) {
        if (child->Name() == "Default" && child->Type() == ObjectTypes::Folder) {
            return child;
        }
    }
    auto folder = Make<FolderObject>();
    folder->SetName("Default");
    folder->SetExpanded(false);
    LoadAtRoot(folder);
    return folder;
}

void TreeManager::RemoveAllObjectsOfType(ObjectTypes target, bool cleanEmptyFolders) {
    if (target == ObjectTypes::Model) {
        throw base::ArgumentError("Target can't be model.");
    }
    // Collected up front, because removing objects changes the tree that is being searched.
    std::vector<ObjectPtr> targets;
    for (const auto& o : GetObjectList()) {
        if (o->Type() == target) {
            targets.push_back(o);
        }
    }
    for (const auto& o : targets) {
        // Removal cuts this link, and the folder test below needs it. With two targets in a
        // folder, the folder goes after the second. The check stops at the direct parent, and each
        // removal is an undo step of its own.
        auto parent = o->Parent();
        RemoveObject(o);
        if (cleanEmptyFolders && parent && parent->Type() == ObjectTypes::Folder &&
            parent->Children().empty()) {
            RemoveObject(parent);
        }
    }
}

// Lists the model root and what is below it, parents first. Objects below _tavRoot are left out,
// and therefore also from FindInTree, HasPendingChanges and RemoveAllObjectsOfType.
std::vector<ObjectPtr> TreeManager::GetObjectList() const {
    std::vector<ObjectPtr> all;
    Collect(_root, all);
    return all;
}

// With several matches, the first in depth-first order wins; null means no match.
ObjectPtr TreeManager::FindInTree(const std::string& name, ObjectTypes type, bool ignoreCase) const {
    for (const auto& o : GetObjectList()) {
        if (o->Type() == type &&
            (ignoreCase ? base::Ascii::EqualsIgnoreCase(o->Name(), name) : o->Name() == name)) {
            return o;
        }
    }
    return nullptr;
}

// Climbs to either root. At each level the parent must also list the object, since a parent link
// alone does not prove that it is attached.
bool TreeManager::IsInTree(const IBaseQZRObject& obj) const {
    const IBaseQZRObject* at = &obj;
    while (true) {
        if (at == _root.get() || at == _tavRoot.get()) {
            return true;
        }
        auto parent = at->Parent();
        if (!parent || IndexOfChild(*parent, at) < 0) {
            return false;
        }
        at = parent.get();
    }
}

bool TreeManager::HasPendingChanges() const {
    for (const auto& o : GetObjectList()) {
        // The root's own flag does not count as unsaved work; what matters is the objects below
        // it.
        if (o != _root && o->HasPendingChanges()) {
            return true;
        }
    }
    return false;
}

}  // namespace qzr::trees
