#pragma once

// Comments on P&ID sheets: a text box on the sheet with a leader line to the sheet element it points at.
// The manager keeps them by drawing; a comment's label is seen while a P&ID tab in front shows its
// drawing (in every view of that drawing), and is picked, selected and dragged like a 3D comment's label.
// `CommentDescriptor` is a sheet comment's saved form.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "annotations/comments/Comment.h"
#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/annotate/SvgCommentGraphics.h"
#include "pid/export/SheetPdfWriter.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::annotations {

class CommentBehaviour;

struct CommentDescriptor {
    core::Guid ObjectId;
    std::string Text;
    std::int32_t FontSize = 4;
    core::Guid RelatedObjectUid;
    // The leader line's start (at the element) and end (the box), on the sheet's canvas.
    math::types::Vector3 StartPosition;
    math::types::Vector3 EndPosition;
    bool LineVisible = true;
    bool IsIsolationPoint = false;
    std::string Key;
    bool IsAutoLabeling = false;
    std::optional<std::string> AttributeName;
    std::map<std::string, std::string> IsolationPointCustomAttributes;
    std::optional<std::string> AssociatedElement;
    // The colour an isolation point was given (by the table it was loaded with); none: black. Written only
    // when set.
    std::optional<math::types::Color> Color;

    nlohmann::ordered_json ToJson() const;
    static CommentDescriptor FromJson(const nlohmann::ordered_json& json);
};

class SvgCommentManager {
public:
    SvgCommentManager() = default;
    ~SvgCommentManager();
    SvgCommentManager(const SvgCommentManager&) = delete;
    SvgCommentManager& operator=(const SvgCommentManager&) = delete;

    // The manager while a P&ID view is current, else null.
    static SvgCommentManager* CurrentSvgCommentManager();

    // The selected sheet comment's label, or null.
    CommentBehaviour* SelectedComment() const;
    Comments::CommentPtr GetSelectedComment() const;
    // The first selected element of the current view, or ElementIdentifier::Empty.
    model::elements::ElementIdentifier GetSelectedElementId() const;
    // Where a new comment of the element stands: a little right of and above its box on the sheet; the
    // anchor is the box's centre. None when the current view does not show the element.
    std::optional<std::pair<math::types::Vector3, math::types::Vector3>> GetDefaultPosition(
        const model::elements::ElementIdentifier& parentId) const;

    // While set, new comments are isolation points (the GUI state key CommentsIsolationPoint sets it).
    bool IsIsolationPointEnabled() const;
    // A comment on the current view's sheet pointing at `related`, its descriptor filled (an isolation
    // point while isolation-point mode is on); null without a current view.
    Comments::CommentPtr CreateComment(const std::string& text, const math::types::Vector3& position,
                                       const math::types::Vector3& origin, const core::Guid& related,
                                       CommentDescriptor& descriptor);
    // A comment of a saved descriptor on the sheet `sheetPath`.
    Comments::CommentPtr AddLoadedComment(const CommentDescriptor& descriptor, const std::string& sheetPath);
    // Takes a comment back that was removed (the tree object came back through undo).
    void Restore(const Comments::CommentPtr& comment);

    Comments::CommentPtr CurrentComment;
    // Sets the current comment's text (its tree object follows through Renamed).
    void EditComment(const std::string& text);
    // Removes the comment from its sheet (every view of the drawing shows the one label).
    void DeleteComment(const Comments::CommentPtr& comment);
    // With showMessage the user confirms first ("delete text: comment text?"); `done` hears whether the
    // comment was deleted.
    void DeleteComment(const Comments::CommentPtr& comment, bool showMessage, std::function<void(bool)> done);

    // Whether the comment was made (or loaded) as an isolation point.
    bool IsIsolationPoint(const Comments::CommentPtr& comment) const;
    // The comments of the current view's sheet, and of every sheet.
    std::vector<Comments::CommentPtr> GetCurrentComments() const;
    const std::vector<Comments::CommentPtr>& Comments() const { return _comments; }

    core::Event<>& OnCommentsChanged() { return _onCommentsChanged; }

    // The shown comments of the view's sheet as the sheet's SVG and PDF carry them, in the order they
    // were made; their text is 5 sheet units high on a sheet of the reference drawing factor.
    std::vector<pid::annotate::SvgCommentShape> ExportShapes(const pid::SorviPidView& view) const;
    std::vector<pid::sketch::SvgElement> ToSvgElements(const pid::SorviPidView& view) const;

private:
    void Changed();

    std::vector<Comments::CommentPtr> _comments;
    // The identifiers of the comments that are isolation points (drawn with their circle).
    std::vector<core::Guid> _isolationPoints;
    core::Event<> _onCommentsChanged;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Paints the sheet comments of the manager in the service locator on every exported PDF page.
class SvgCommentPdfLayer final : public pid::ISheetPdfLayer {
public:
    void Paint(pid::SheetPdfPainter& painter, const pid::SorviPidView& view) override;
};

}  // namespace qzr::annotations
