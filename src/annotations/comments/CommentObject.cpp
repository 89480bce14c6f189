/*
 * Represents a 3D comment in the object tree and keeps the tree's state and the comment manager's
 * in step. An object gets its comment by creating one for the selection, reading a stored one or
 * wrapping one the manager already holds. From then on `_inManager` records whether the manager
 * holds that comment, and the code that adds or deletes it checks or sets this flag. Renames
 * travel both ways, and visibility is written to the comment, to its label if there is one, and to
 * the object's own flags.
 */
#include "annotations/comments/CommentObject.h"

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "pid/controller/SorviPidSeams.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using trees::ObjectPtr;

CommentObject::CommentObject(std::weak_ptr<CommentManager> manager, AnnotationServices services)
    : _manager(std::move(manager)), _services(std::move(services)) {}

// The subscribed handlers capture `this`, so they must be gone before the object is.
CommentObject::~CommentObject() {
    Unsubscribe();
}

// The returned pointer does not keep the manager alive. It is null once the manager is gone, so
// callers fetch it anew and check it instead of storing it.
CommentManager* CommentObject::Manager() const {
    return _manager.lock().get();
}

std::string CommentObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Comment");
}

void CommentObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::Edit);
    AddQuickAction(trees::ActionTypes::Show);
    AddQuickAction(trees::ActionTypes::CommentSpecificShow);
    AddQuickAction(trees::ActionTypes::Select);
}

bool CommentObject::IsAvailable(trees::ObjectTypes parentType) {
    return parentType != trees::ObjectTypes::Sketch;
}

// The success flag is set as the last step, so both early returns leave the object marked as not
// created.
void CommentObject::CreateNewInstance(const ObjectPtr&) {
    _commentType = CommentType::Comment3D;
    CommentManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    // The text is a space because the manager refuses an empty one.
    _comment = manager->CreateCommentForSelectedObject(" ", false, true);
    if (!_comment) {
        return;  // nothing selected: the manager told the user, and the tree drops the object
    }
    // The manager stored the comment while creating it; with the flag set, attaching the object to
    // its parent does not add it a second time.
    _inManager = true;
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnOnGuiStateChanged(e); });
    RegisterRenamedEvent();
    SetCreatedSuccessfully(true);
}

// The token check keeps a second call from subscribing twice. The handler renames through the tree
// instead of setting the name directly, so the rename passes through the tree's own handling, such
// as undo.
void CommentObject::RegisterRenamedEvent() {
    if (!_comment || _renamedToken) {
        return;
    }
    _renamedToken = _comment->Renamed.Subscribe([this](const std::string& newName) {
        if (auto* tree = _services.Tree) {
            tree->RenameObject(shared_from_this(), newName);
        }
    });
}

// Acts when the parent and `_inManager` disagree; moving from one parent to another changes
// nothing in the manager.
void CommentObject::ParentChanged() {
    CommentManager* manager = Manager();
    if (!_comment || manager == nullptr) {
        return;
    }
    // Detached for undo: the label goes; attached again: it comes back.
    if (!Parent() && _inManager) {
        // Cleared before the call, because deleting a comment also removes its tree object: a
        // nested ParentChanged or Dispose then finds nothing left to delete.
        _inManager = false;
        manager->DeleteComment(_comment, false);
    } else if (Parent() && !_inManager) {
        _inManager = true;
        manager->AddLoadedComment(_comment);
        // The label is newly made, so the object's visibility flags are applied to it again. There
        // is none while the linked object is not in the scene.
        if (CommentBehaviour* label = _comment->Behaviour()) {
            label->SetVisible(_shown);
            label->SetLineVisible(_commentShown);
        }
    }
}

// Closing the comments panel ends the edit. HasNewValue is tested first, so the value is read just
// when the event carries one.
void CommentObject::OnOnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    if (_currentlyEdited && e.Key == core::ConfigKey::ShowCommentsPanel && e.HasNewValue() &&
        !e.GetNewValue<bool>()) {
        if (auto* tree = _services.Tree) {
            tree->FinishEditing(shared_from_this(), false, false);
        }
    }
}

// Toggles through the tree when there is one, and directly otherwise.
void CommentObject::DefaultAction() {
    if (auto* tree = _services.Tree) {
        tree->ShowObject(shared_from_this(), !_shown);
    } else {
        Show(!_shown, false);
    }
}

void CommentObject::OpenParentObject(const ObjectPtr& parent) {
    if (!parent) {
        return;
    }
    // Comments of a sketch open their sketch once sketches are part of the program; all others live in
    // the 3D view.
    if (auto* tabs = _services.TabBar()) {
        tabs->SwitchTo3DTab();
    }
}

// Selects the linked model object, not the label. CurrentComment is set before the panel is
// switched on, so whatever reacts to the panel opening already finds the comment to edit.
void CommentObject::Edit() {
    OpenParentObject(Parent());
    CommentManager* manager = Manager();
    if (manager != nullptr) {
        manager->CurrentComment = _comment;
    }
    if (interaction::Selection* selection = manager != nullptr ? manager->Selection() : nullptr) {
        selection->ClearSelection();
        if (_comment) {
            selection->SetSelection(_comment->LinkedId, interaction::SelectOperation::Exclusive);
        }
    }
    shell::UIMapping::SetValue(interaction::UIID::ShowCommentsPanel, core::Value(true));
    if (core::GuiStateHandler* state = _services.GuiState) {
        state->Set(core::ConfigKey::CommentText, core::Value(Name()));
    }
    shell::UIMapping::SetValue(interaction::UIID::ShowTreePanel, core::Value(false));
}

// The comment gets a new version at the end of each edit, whether or not the text changed.
void CommentObject::FinishEditing() {
    if (_comment) {
        _comment->UpdateVersion();
    }
    _currentlyEdited = false;
}

// The state goes to the comment as well as the label, so it is kept when no label exists. Showing
// switches to the 3D view; hiding leaves the current tab alone.
void CommentObject::Show(bool shown, bool) {
    if (shown) {
        OpenParentObject(Parent());
    }
    if (_comment) {
        _comment->Visible = shown;
        if (CommentBehaviour* label = _comment->Behaviour()) {
            label->SetVisible(shown);
        }
    }
    _shown = shown;
    ChildChanged();
}

void CommentObject::ShowComment(bool active, bool) {
    if (_comment) {
        _comment->LineVisible = active;
        if (CommentBehaviour* label = _comment->Behaviour()) {
            label->SetLineVisible(active);
        }
    }
    _commentShown = active;
    ChildChanged();
}

// Hidden parts are shown before the comment is activated, so a label hidden by DefaultAction is
// visible again when it gets selected.
void CommentObject::Select() {
    if (!_shown) {
        Show(true, false);
    }
    if (!_commentShown) {
        ShowComment(true, false);
    }
    if (CommentManager* manager = Manager()) {
        manager->ActivateComment(_comment);
    }
}

// The function holds the object weakly, so keeping it does not keep the object alive; once the
// object is gone, calling it does nothing.
std::function<void()> CommentObject::OnSelectInTree() {
    return [weak = std::weak_ptr<IBaseQZRObject>(shared_from_this())] {
        if (auto self = std::dynamic_pointer_cast<CommentObject>(weak.lock())) {
            self->Select();
        }
    };
}

void CommentObject::Rename(const std::string& newName) {
    if (_commentType != CommentType::Comment3D || !_comment) {
        return;
    }
    if (CommentBehaviour* label = _comment->Behaviour()) {
        // This comparison ends the circle of renames: a new text raises Renamed, which renames the
        // tree object, which comes back here with the text the label already has.
        if (label->Text() != newName) {
            label->SetText(newName);
        }
    } else {
        // Without a label (the object is not in the scene) the comment keeps the name all the same.
        _comment->Text = newName;
    }
}

// Can be called repeatedly, as Dispose and the destructor both do: the tokens are reset, so a
// second call finds nothing to remove.
void CommentObject::Unsubscribe() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        _guiToken.reset();
    }
    if (_renamedToken && _comment) {
        _comment->Renamed.Unsubscribe(*_renamedToken);
    }
    _renamedToken.reset();
}

// Unsubscribes first, so the deletion cannot call back into this object's handlers. A comment
// already withdrawn by ParentChanged is left alone.
void CommentObject::Dispose() {
    Unsubscribe();
    if (CommentManager* manager = Manager(); manager != nullptr && _comment && _inManager) {
        _inManager = false;
        manager->DeleteComment(_comment, false);
    }
}

// Without a comment the callback is not called, so the object adds nothing to the file.
core::Routine CommentObject::ToContainer(trees::ContainerCallback callback) {
    if (_comment) {
        callback(_comment->ToPersistenceComment().ToContainer());
    }
    co_return;
}

// The comment goes to the manager here, before the object has a parent, and the flag then keeps
// ParentChanged from adding it again on attachment. If the manager is gone, the flag stays false.
ObjectPtr CommentObject::FromContainer(const shared::SerializationContainer& container,
                                       std::weak_ptr<CommentManager> manager, AnnotationServices services) {
    auto object = trees::Make<CommentObject>(std::move(manager), std::move(services));
    object->_commentType = CommentType::Comment3D;
    object->_comment = std::make_shared<Comments::Comment>(Persistence::Comment::Parse(&container));
    object->_shown = object->_comment->Visible;
    object->_commentShown = object->_comment->LineVisible;
    object->RegisterRenamedEvent();
    if (CommentManager* comments = object->Manager()) {
        comments->AddLoadedComment(object->_comment);
        object->_inManager = true;
    }
    object->SetName(object->_comment->Text);
    return object;
}

// `comment` must not be null and must already be in the manager: it is marked as held there
// without being added.
ObjectPtr CommentObject::FromComment(const Comments::CommentPtr& comment,
                                     std::weak_ptr<CommentManager> manager, AnnotationServices services) {
    auto object = trees::Make<CommentObject>(std::move(manager), std::move(services));
    object->_commentType = CommentType::Comment3D;
    object->_comment = comment;
    object->_shown = comment->Visible;
    object->_commentShown = comment->LineVisible;
    object->RegisterRenamedEvent();
    object->_inManager = true;
    object->SetName(comment->Text);
    return object;
}

// Copies by way of the stored form, so the copy shares no data with the original, and its comment
// is in the manager before the copy is attached to a parent.
ObjectPtr CommentObject::CreateCopy() {
    if (!_comment) {
        return nullptr;
    }
    auto persisted = _comment->ToPersistenceComment();
    // A copy is a second comment: its identity and version are its own.
    persisted.Identifier = core::Guid::NewGuid();
    persisted.Version = core::Guid::NewGuid();
    return FromContainer(*persisted.ToContainer(), _manager, _services);
}

// The factory makes an empty object, which CreateNewInstance fills later, while the reader returns
// a complete one. Both capture the manager weakly, so the registry does not prolong its life.
void CommentObject::RegisterObjectType(trees::ObjectTypeRegistry& registry,
                                       std::weak_ptr<CommentManager> manager, AnnotationServices services) {
    registry.RegisterFactory(trees::ObjectTypes::Comment,
                             [manager, services] { return trees::Make<CommentObject>(manager, services); });
    registry.RegisterReader(
        shared::FeatureTypes::Comment,
        [manager, services](const shared::SerializationContainer& container, const ObjectPtr&) {
            return FromContainer(container, manager, services);
        });
}

void CommentObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::Comment);
    registry.UnregisterReader(shared::FeatureTypes::Comment);
}

}  // namespace qzr::annotations
