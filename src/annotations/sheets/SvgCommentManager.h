#pragma once

// Comments on P&ID sheets: a text on the sheet with a leader line to the sheet element it points at, a
// sketch item of type Comment (`pid::annotate::SvgComment`) on every loaded view of its sheet. The manager
// keeps the comments of each sheet as two sketch configurations of their own (the comments and the
// isolation points), which the sheets restore when they open, write back when they close and which sketch
// and isolation-point files load into; while a sheet is not loaded its comments are only their saved
// forms there.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotations/AnnotationServices.h"
#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "core/messages/Event.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchDescriptors.h"

namespace qzr::attributes {
class CustomAttributeRepositoryManager;
}
namespace qzr::pid {
class SorviPidView;
namespace annotate {
class SvgComment;
}
}  // namespace qzr::pid

namespace qzr::annotations {

using SheetCommentDescriptor = std::shared_ptr<pid::sketch::CommentDescriptor>;

// The comment descriptor of a saved sheet comment. Files of the earlier form (the type as a text, the
// leader line's end at the element as StartPosition and the text's place as EndPosition, a colour of its
// own) are converted: the text's place becomes the position and the line's origin goes to the text's box.
SheetCommentDescriptor ReadSheetCommentDescriptor(const core::OrderedJson& item);

class SvgCommentManager {
public:
    // `services` gives the P&ID viewer whose sheets show the comments, the sketches that keep them, the
    // GUI state and the message bus.
    explicit SvgCommentManager(AnnotationServices services) : _services(std::move(services)) {}
    const AnnotationServices& Services() const { return _services; }
    ~SvgCommentManager();
    SvgCommentManager(const SvgCommentManager&) = delete;
    SvgCommentManager& operator=(const SvgCommentManager&) = delete;

    // The first selected element of the current view that is a comment, or ElementIdentifier::Empty.
    model::elements::ElementIdentifier SelectedCommentId() const;
    // That comment itself (its GUID, its text), or null.
    pid::annotate::SvgComment* SelectedComment() const;
    // The first selected element of the current view, or ElementIdentifier::Empty.
    model::elements::ElementIdentifier GetSelectedElementId() const;
    // Where a new comment of the element stands (a little right of and above its box on the sheet) and the
    // box's centre, where its leader line ends. None when the current view does not show the element.
    std::optional<std::pair<math::types::Vector2, math::types::Vector2>> GetDefaultPosition(
        const model::elements::ElementIdentifier& parentId) const;

    // While set, new comments are isolation points (the GUI state key CommentsIsolationPoint sets it).
    bool IsIsolationPointEnabled() const;
    // The source attribute of the sheets' custom attributes that isolation points carry.
    static constexpr const char* IsolationPointAttributeName = "IsolationPoint_ID";
    // Whether the sheets' custom attributes plan isolation points (one of them reads the source attribute
    // "IsolationPoint_ID") in `customAttributes`, the loaded model's; none while there is no model or the
    // sheets' custom attributes are not loaded.
    static std::optional<bool> IsIsolationPointSession(
        const attributes::CustomAttributeRepositoryManager* customAttributes);
    // A comment on the current view's sheet pointing at `related` (an isolation point while isolation-point
    // mode is on), kept with the sheet's comments; `descriptor` is its saved form. Null without a current
    // view.
    pid::annotate::SvgComment* CreateComment(const std::string& text, math::types::Vector2 position,
                                             math::types::Vector2 anchor, const core::Guid& related,
                                             SheetCommentDescriptor& descriptor);
    // Keeps a saved comment of the sheet `sheetPath` and shows it on the loaded views of that sheet.
    void AddLoadedComment(const SheetCommentDescriptor& descriptor, const std::string& sheetPath);
    // Takes the comment off its sheet: its items go from the loaded views and its saved form from the
    // sheet's comments. Gives the saved form as it stood, or null when the manager did not keep it.
    SheetCommentDescriptor RemoveComment(const core::Guid& objectId);

    // The comment's item on the current view, else on the first loaded view that shows it; or null.
    pid::annotate::SvgComment* Find(const core::Guid& objectId) const;
    // The comment's saved form as it stands now (taken from its item when a view shows it), or null.
    SheetCommentDescriptor Descriptor(const core::Guid& objectId) const;
    // The kept saved form itself, or null: for what only it carries (an isolation point's values).
    SheetCommentDescriptor KeptDescriptor(const core::Guid& objectId) const;
    // The sheet the comment is on, or the empty text.
    std::string SheetPathOf(const core::Guid& objectId) const;

    // The comment that `EditComment` changes (the panel's add sets it).
    core::Guid CurrentComment;
    void EditComment(const std::string& text);
    // A new text, colour or visibility of the comment, on its items and in its saved form.
    void SetText(const core::Guid& objectId, const std::string& text);
    void SetColor(const core::Guid& objectId, const math::types::Color& color);
    void SetVisible(const core::Guid& objectId, bool visible);
    void SetLineVisible(const core::Guid& objectId, bool visible);
    // Makes the comment the selected one: the only selected element of the current view, which is left
    // alone when it is that already. A comment's being selected is the view's selection itself, so there
    // is no flag on the comments to keep in step.
    void SelectedCommentChanged(const core::Guid& objectId);
    // With showMessage the user confirms first ("delete text: comment text?"); `done` hears whether the
    // comment was deleted.
    void DeleteComment(const core::Guid& objectId, bool showMessage, std::function<void(bool)> done);

    bool IsIsolationPoint(const core::Guid& objectId) const;
    // The comments of the current view, in the order they were made there.
    std::vector<pid::annotate::SvgComment*> GetCurrentComments() const;
    // The kept saved forms of every sheet's comments.
    std::vector<SheetCommentDescriptor> Comments() const;

    core::Event<>& OnCommentsChanged() { return _onCommentsChanged; }
    // Raised after every edit of a comment's text through the manager, for the items of every view at
    // once (the comment's identifier, the text); the comment's tree object listens here.
    core::Event<const core::Guid&, const std::string&>& EditCommentEvent() { return _editCommentEvent; }
    std::weak_ptr<bool> Alive() const { return _alive; }

    // The configuration that keeps the sheet's comments, or its isolation points; made on first use.
    pid::sketch::SketchConfigPtr Configuration(const std::string& sheetPath, bool isolationPoints);
    // The identifier of a sheet's isolation-point configuration, made from the sheet's path (ignoring
    // case), so that an isolation-point file written in one session loads into another.
    static core::Guid IsolationPointsIdentifier(const std::string& sheetPath);

private:
    std::pair<pid::annotate::SvgComment*, model::elements::ElementIdentifier> SelectedCommentAndId() const;

    AnnotationServices _services;
    struct Sheet {
        std::string Path;
        pid::sketch::SketchConfigPtr Comments;
        pid::sketch::SketchConfigPtr IsolationPoints;
    };
    // The configuration holding the comment, or null.
    pid::sketch::SketchConfigPtr Holder(const core::Guid& objectId, std::string* sheetPath = nullptr) const;
    void MakeItems(const SheetCommentDescriptor& descriptor, const std::string& sheetPath);
    // Changes the kept saved form and every item of the comment.
    void Change(const core::Guid& objectId, const std::function<void(pid::sketch::CommentDescriptor&)>& saved,
                const std::function<void(pid::annotate::SvgComment&)>& shown);
    void Changed();

    std::vector<Sheet> _sheets;
    core::Event<> _onCommentsChanged;
    core::Event<const core::Guid&, const std::string&> _editCommentEvent;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::annotations
