#pragma once

// The user-tree object of one 3D comment. Adding one makes a comment for the selected object; editing
// opens the comments panel on it; the object shows and hides the label and its leader line separately,
// activates the comment when selected, carries renames both ways between the tree and the label, and is
// saved in project files as the comment's own container. Removing it from the tree takes the label away
// (undo brings it back); disposing it deletes the comment.

#include <optional>
#include <string>

#include "annotations/AnnotationServices.h"
#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentTreeObject.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/input/UiIds.h"

namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::annotations {

class CommentManager;

enum class CommentType : std::int32_t { Comment3D = 0, CommentSVG = 1, Layer = 2 };

class CommentObject : public CommentTreeObject {
public:
    // The object's comment lives in `manager`; `services` gives the tree, the sheets' tab bar and the GUI
    // state it acts on.
    CommentObject(std::weak_ptr<CommentManager> manager, AnnotationServices services);
    ~CommentObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Comment; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void ParentChanged() override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;
    std::function<void()> OnSelectInTree() override;

    void Edit() override;
    void FinishEditing() override;
    void Show(bool shown, bool isRecursiveCalled) override;
    void Rename(const std::string& newName) override;
    void ShowComment(bool active, bool isRecursive) override;
    void Select() override;

    const Comments::CommentPtr& Comment() const { return _comment; }
    CommentType GetCommentType() const { return _commentType; }
    void RegisterRenamedEvent();

    // A detached object of the comment the container holds; the comment joins the manager at once.
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          std::weak_ptr<CommentManager> manager, AnnotationServices services);
    // A detached object of a comment the manager already holds.
    static trees::ObjectPtr FromComment(const Comments::CommentPtr& comment,
                                        std::weak_ptr<CommentManager> manager, AnnotationServices services);
    // Offered for adding under the root in the 3D view (and under a sketch while a sketch tab is in front).
    static bool IsAvailable(trees::ObjectTypes parentType);

    // Registers the kind's factory and its container reader in `registry`, the tree's kinds; their objects
    // are given `manager` and `services`.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, std::weak_ptr<CommentManager> manager,
                                   AnnotationServices services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override;

private:
    CommentManager* Manager() const;
    void OpenParentObject(const trees::ObjectPtr& parent);
    void OnOnGuiStateChanged(const core::GuiStateChangedEventArgs& e);
    void Unsubscribe();

    std::weak_ptr<CommentManager> _manager;
    AnnotationServices _services;
    Comments::CommentPtr _comment;
    CommentType _commentType = CommentType::Comment3D;
    // The comment is among the manager's comments (not while the object is detached for undo).
    bool _inManager = false;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _guiToken;
    std::optional<Comments::RenamedEvent::Token> _renamedToken;
};

}  // namespace qzr::annotations
