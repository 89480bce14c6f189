#pragma once

// The user-tree object of one comment on a P&ID sheet. Adding one while a sheet is in front makes a
// comment for the sheet element selected there (or, when a sheet comment is selected, opens that one);
// the object shows and hides the box and its leader line, selects it, carries renames both ways, and is
// saved in project files as a container of feature type CommentSvg holding the sheet's drawing with the
// comment's descriptor as its one item. Removing it takes the comment off its sheet (undo brings it back).

#include <optional>
#include <string>

#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentTreeObject.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::annotations {

class CommentSVGObject : public CommentTreeObject {
public:
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    CommentSVGObject();
    ~CommentSVGObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::CommentSVG; }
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

    const Comments::CommentPtr& SvgComment() const { return _svgComment; }
    const CommentDescriptor& SvgCommentDescriptor() const { return _descriptor; }
    const std::string& SheetPath() const { return _sheetPath; }
    const core::Guid& Identifier() const { return _identifier; }
    const core::Guid& Version() const { return _version; }
    void UpdateVersion() { _version = core::Guid::NewGuid(); }
    bool IsIsolationPoint() const { return _descriptor.IsIsolationPoint; }
    // The isolation point's key, one of its attribute values, and its colour (the box's text on the sheet
    // takes it); each a new version of the comment.
    void SetIsolationPointKey(const std::string& key);
    void SetIsolationPointValue(const std::string& name, const std::string& value);
    void SetColor(const math::types::Color& color);

    // The descriptor and sheet of a CommentSvg container; "Wrong feature type: {0}" and "Unsupported
    // version: {0}.{1}" (base::ArgumentError) for what it cannot read.
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container);
    std::shared_ptr<shared::SerializationContainer> MakeContainer() const;
    // While a P&ID tab is in front.
    static bool IsAvailable(trees::ObjectTypes parentType);

    static void RegisterObjectType();
    static void UnregisterObjectType();

    // The last leader-line choice of any sheet comment; new ones take it.
    static bool& LastCommentLineToggleActive();

protected:
    void SetQuickActionTypes() override;

private:
    static SvgCommentManager* Manager();
    void Attach(const Comments::CommentPtr& comment);
    void Unsubscribe();

    Comments::CommentPtr _svgComment;
    CommentDescriptor _descriptor;
    std::string _sheetPath;
    core::Guid _identifier = core::Guid::NewGuid();
    core::Guid _version = core::Guid::NewGuid();
    bool _onSheet = false;
    std::optional<Comments::RenamedEvent::Token> _renamedToken;
};

}  // namespace qzr::annotations
