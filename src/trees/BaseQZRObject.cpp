/*
 * Keeps a tree in which a parent owns its children through shared pointers and a child refers back
 * weakly, so neither keeps the other alive in a cycle. SetParent is where both sides of that link
 * and the change subscription are brought into step, and AddAt and MakeChild go through it. Change
 * notices climb from child to parent through those subscriptions, while saving, showing and status
 * queries recurse downwards. Node kind checks walk up the parent chain instead.
 */
#include "trees/BaseQZRObject.h"

#include <algorithm>

#include "core/text/Format.h"
#include "trees/TreeManager.h"

namespace qzr::trees {

namespace {

// How a status found below a child counts towards the aggregate; true ends with Partial.
bool Take(ShownStatuses status, bool& someShown, bool& someHidden) {
    switch (status) {
        case ShownStatuses::Shown:
            someShown = true;
            return false;
        case ShownStatuses::NotShown:
            someHidden = true;
            return false;
        case ShownStatuses::Partial:
            return true;
        case ShownStatuses::None:
            return false;
    }
    return false;
}

}  // namespace

int IndexOfChild(const IBaseQZRObject& parent, const IBaseQZRObject* child) {
    const auto& children = parent.Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Compares identity, not names, so two children with equal names stay distinct.
        if (children[i].get() == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

BaseQZRObject::~BaseQZRObject() = default;

bool BaseQZRObject::IsBaseLevel() const {
    return Type() == ObjectTypes::Model || Type() == ObjectTypes::TavRoot;
}

void BaseQZRObject::DisconnectFromParent() {
    // Token 0 means that no subscription is held, so a repeated call does nothing.
    if (_parentToken != 0) {
        _onChildChanged.Unsubscribe(_parentToken);
        _parentToken = 0;
    }
    _connectedParent.reset();
}

void BaseQZRObject::ConnectToParent(const ObjectPtr& parent) {
    if (_parentToken != 0 && _connectedParent.lock() == parent) {
        return;
    }
    DisconnectFromParent();
    std::weak_ptr<IBaseQZRObject> weak = parent;
    // The subscription sits on this object's own event and forwards to the parent's ChildChanged,
    // which raises the parent's event in turn, so one notice travels up to the root. Capturing a
    // weak pointer keeps the handler from extending the parent's life.
    _parentToken = _onChildChanged.Subscribe([weak] {
        if (auto p = weak.lock()) {
            p->ChildChanged();
        }
    });
    _connectedParent = parent;
}

// Moves the object between parents, or detaches it when `parent` is null. The object must already
// be owned by a shared pointer, and both parents must derive from BaseQZRObject because of the
// static casts. Setting the current parent again returns early, without calling ParentChanged.
void BaseQZRObject::SetParent(const ObjectPtr& parent) {
    auto old = _parent.lock();
    if (parent && old == parent) {
        return;
    }
    if (old) {
        auto& siblings = static_cast<BaseQZRObject&>(*old)._children;
        const auto at = std::find_if(siblings.begin(), siblings.end(),
                                     [this](const ObjectPtr& c) { return c.get() == this; });
        if (at != siblings.end()) {
            siblings.erase(at);
        }
    }
    DisconnectFromParent();
    _parent = parent;
    if (parent) {
        auto& children = static_cast<BaseQZRObject&>(*parent)._children;
        // AddAt may already have inserted the object at its chosen position; appending again would
        // list it twice.
        if (IndexOfChild(*parent, this) < 0) {
            children.push_back(shared_from_this());
        }
        ConnectToParent(parent);
    }
    // Runs last, so an override sees the parent, the child list and the subscription already
    // updated.
    ParentChanged();
}

void BaseQZRObject::AddAt(const ObjectPtr& object, int index) {
    if (!object) {
        return;
    }
    // Inserting before SetParent fixes the position. With three children, index 1 inserts before
    // the second, while index 3 or -1 skips this and SetParent appends. An object that is already
    // a child here keeps its place.
    if (index >= 0 && index < static_cast<int>(_children.size()) && IndexOfChild(*this, object.get()) < 0) {
        _children.insert(_children.begin() + index, object);
    }
    object->SetParent(shared_from_this());
}

bool BaseQZRObject::Contains(const std::string& itemName) const {
    return std::any_of(_children.begin(), _children.end(),
                       [&](const ObjectPtr& c) { return c->Name() == itemName; });
}

void BaseQZRObject::CreateNewInstance(const ObjectPtr&) {
    _createdSuccessfully = true;
}

void BaseQZRObject::ChildChanged() {
    _onChildChanged.Invoke();
}

std::string BaseQZRObject::GetCustomizedTreeNodeName(const std::string&, const std::string&) const {
    return Name();
}

std::string BaseQZRObject::GetTreeNodeName(const std::string& oldName, const std::string& newName) const {
    return GetCustomizedTreeNodeName(oldName, newName) + (HasPendingChanges() ? "*" : "");
}

void BaseQZRObject::OnEndRenaming(const std::string& oldName, const std::string& newName) {
    if (oldName != newName) {
        // Only flags the change; the name itself is not stored here.
        _pendingChanges = true;
    }
}

bool BaseQZRObject::IsIsolationPlanNode() const {
    // Starts at the object itself, so the plan node counts as well as everything beneath it.
    for (const IBaseQZRObject* o = this; o != nullptr;) {
        if (o->Type() == ObjectTypes::ZidIraduIsolationPlan) {
            return true;
        }
        auto parent = o->Parent();
        o = parent.get();
    }
    return false;
}

bool BaseQZRObject::IsTavNode() const {
    // The workflow's root stands beside the document root, at the top of a tree of its own.
    ObjectPtr top;
    for (auto parent = Parent(); parent != nullptr; parent = parent->Parent()) {
        top = parent;
    }
    // An object without a parent is its own top, so its own type decides.
    return (top != nullptr ? top->Type() : Type()) == ObjectTypes::TavRoot;
}

// Covers this object only; changes in children do not show here.
bool BaseQZRObject::HasPendingChanges() const {
    if (const auto* editable = dynamic_cast<const IEditable*>(this); editable && editable->HasChanges()) {
        return true;
    }
    return _pendingChanges;
}

void BaseQZRObject::MarkSaved() {
    // Children are handled first, each clearing its own subtree, then both sources that
    // HasPendingChanges reads are reset for this object.
    for (const auto& child : _children) {
        child->MarkSaved();
    }
    _pendingChanges = false;
    if (auto* editable = dynamic_cast<IEditable*>(this)) {
        editable->SetHasChanges(false);
    }
}

// Summarises what lies below `object`; its own shown state is not counted. For example, a shown
// child with one hidden showable leaf sets both flags and gives Partial, and a subtree with
// nothing showable gives None.
ShownStatuses BaseQZRObject::GetShownStatus(const IBaseQZRObject& object) const {
    bool someShown = false;
    bool someHidden = false;
    for (const auto& child : object.Children()) {
        if (const auto* proxy = dynamic_cast<const IShowProxy*>(child.get())) {
            if (Take(proxy->ShownStatus(), someShown, someHidden)) {
                return ShownStatuses::Partial;
            }
            // A proxy answers for its whole branch, so neither its children nor its own Shown
            // value is examined.
            continue;
        }
        if (Take(GetShownStatus(*child), someShown, someHidden)) {
            return ShownStatuses::Partial;
        }
        if (const auto* showable = dynamic_cast<const IShowable*>(child.get())) {
            (showable->Shown() ? someShown : someHidden) = true;
        }
    }
    if (someShown && someHidden) {
        return ShownStatuses::Partial;
    }
    if (someShown) {
        return ShownStatuses::Shown;
    }
    return someHidden ? ShownStatuses::NotShown : ShownStatuses::None;
}

void BaseQZRObject::ShowRecursive(IBaseQZRObject& item, bool shown) {
    // Failing this test skips only the object itself; its children are still visited below.
    if (auto* showable = dynamic_cast<IShowable*>(&item);
        showable && &item != this && showable->CurrentlyShowable()) {
        showable->Show(shown, true);
    }
    // A copy: a show may change the tree.
    const auto children = item.Children();
    for (const auto& child : children) {
        ShowRecursive(*child, shown);
    }
}

bool BaseQZRObject::CanExportFromTree() const {
    return !IsTavNode() && !IsIsolationPlanNode();
}

std::string BaseQZRObject::ToString() const {
    const auto parent = Parent();
    return core::Format("Name: {0} Type: {1} Parent: {2} Children: {3}", Name(), trees::ToString(Type()),
                        parent ? parent->Name() : std::string(), std::to_string(_children.size()));
}

}  // namespace qzr::trees
