#pragma once

// The service that owns every 3D comment of the loaded model: it creates comments for model objects
// (computing where the label stands and where its leader line is anchored), keeps them by linked object,
// creates and destroys their labels as the objects' scene objects come and go, keeps the default font
// size and colour in step with the GUI state, deletes and resets comments after a confirmation, and
// activates a comment (the camera goes back to where it was written, the label is selected).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "annotations/AnnotationServices.h"
#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentBehaviour.h"
#include "core/collections/OrderedMap.h"
#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/selection/Selection.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"
#include "shell/settings/IConfigComments.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::annotations {

struct TargetEnvironment;

namespace Comments::Markup {
class MarkupController;
enum class MarkupMode : std::int32_t;
}  // namespace Comments::Markup

// What CreateComment is given beside the object and the text; absent values are computed.
struct CommentCreation {
    std::optional<math::types::Color> FontColor;
    std::optional<std::int32_t> FontSize;
    bool IsDropped = false;
    std::optional<math::types::Vector3> Position;
    std::optional<math::types::Vector3> Origin;
    bool Save = false;
    std::optional<bool> AlignTextRight;
    std::optional<math::types::Vector3> ViewPosition;
    std::optional<math::types::Quaternion> ViewRotation;
    bool Visible = true;
    bool LineVisible = true;
    std::vector<std::shared_ptr<Comments::Markup::IDrawCommand>> Markup;
    bool AllowOriginManipulation = false;
    bool CreatedAutomatically = false;
};

class CommentManager final : public shell::settings::IConfigComments,
                             public std::enable_shared_from_this<CommentManager> {
public:
    static constexpr std::int32_t MinFontSize = 3;
    static constexpr std::int32_t MaxFontSize = 12;
    static constexpr std::int32_t DefaultFontSize = 4;
    static constexpr float Distance = 0.333F;

    // A comment brought up moves `camera` to the comment's view (none: the view stays); the comments'
    // labels are selected in `selection` and follow it (none: nothing is selected). The 3D markups made from
    // stored comments' drawings are given `markupTargets`, the markup targets' environment.
    // `services` gives the boxes it asks through, the tree its comments' objects go in and the message bus
    // and GUI state it tells.
    CommentManager(interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                   std::shared_ptr<const TargetEnvironment> markupTargets, AnnotationServices services);
    const AnnotationServices& Services() const { return _services; }
    // The main camera the comments were given (none without one); their labels are drawn in its picture.
    interaction::IMainCameraInterface* MainCamera() const { return _camera; }
    // The selection the comments were given, while it is there.
    interaction::Selection* Selection() const { return _selected.Get(); }
    ~CommentManager() override;
    CommentManager(const CommentManager&) = delete;
    CommentManager& operator=(const CommentManager&) = delete;

    // Every comment: objects in the order their first comment was stored, each object's in creation order.
    std::vector<Comments::CommentPtr> Comments() const;
    // The selected label, or null; GetSelectedComment its comment.
    CommentBehaviour* SelectedComment() const;
    Comments::CommentPtr GetSelectedComment() const;
    static bool HasCommentCameraSettings(const Comments::Comment& comment) {
        return comment.HasCameraSettings();
    }
    static math::types::Color CommentHighlightColor();
    std::optional<math::types::Bounds> GetBBoxFromId(const model::elements::ElementIdentifier& id) const;

    std::int32_t DefaultCommentFontSize() const { return _commentsFontSize; }
    const math::types::Color& DefaultCommentFontColor() const { return _commentsFontColor; }

    // A new comment of the object `id`, or null when it could not be made (logged "Can't create
    // comment! " with the cause).
    Comments::CommentPtr CreateComment(const core::Guid& id, const std::string& text,
                                       const CommentCreation& creation = {});
    // A comment for the selected object; without one the user is told to select one and the result is null.
    Comments::CommentPtr CreateCommentForSelectedObject(const std::string& text, bool isDropped, bool save);
    // Takes over a comment read from a project file and makes its label.
    void AddLoadedComment(const Comments::CommentPtr& comment);
    CommentBehaviour* CreateCommentBehaviour(const Comments::CommentPtr& comment, bool alignTextRight);

    // With showWarning the user confirms first; `done` hears whether the comment went.
    void DeleteComment(const Comments::CommentPtr& comment, bool showWarning,
                       std::function<void(bool)> done = {});
    void DeleteSelectedComments();
    void ResetComments(bool showWarning);

    // A comment of a configuration file: made for its object (kept when the configuration is saved)
    // and put at the root of the user object tree.
    void Load(const shell::settings::CommentModel& commentModel) override;
    void ResetConfigComments() override { ResetComments(false); }
    std::vector<shell::settings::CommentModel> SavedComments() const override;

    void ActivateComment(const Comments::CommentPtr& comment);

    // The comment drawing controller registers itself here when it starts.
    void SetMarkupController(Comments::Markup::MarkupController* controller) {
        _markupController = controller;
    }
    Comments::Markup::MarkupController* MarkupController() const { return _markupController; }
    void SetMarkupDrawMode(Comments::Markup::MarkupMode mode);
    void ClearMarkup(bool showWarning);
    void SetMarkupStyle(const math::types::Color32& lineColor,
                        const std::optional<math::types::Color32>& outlineColor, float lineWidth);

    // The comment edited in the comments panel (set by the comment's tree object when editing starts).
    Comments::CommentPtr CurrentComment;

    // Raised whenever the set of comments or one of them changed (the comment list follows it).
    core::Event<>& OnCommentsChanged() { return _onCommentsChanged; }

    // The element registry the manager looks objects up in; null until one is registered.
    void SetMasterElementStorage(model::elements::MasterElementStorage* storage) {
        _masterElementStorage = storage;
    }

private:
    std::optional<model::elements::ElementIdentifier> ElementOf(const core::Guid& id) const;
    bool ElementInScene(const model::elements::ElementIdentifier& id) const;
    math::types::Vector3 LabelPosition(const model::elements::ElementIdentifier& id, bool isDropped,
                                       bool automatic) const;
    math::types::Vector3 OriginFor(const model::elements::ElementIdentifier& id, bool automatic) const;
    void Store(const Comments::CommentPtr& comment,
               const std::optional<model::elements::ElementIdentifier>& element);
    void MakeLabel(const Comments::CommentPtr& comment,
                   const std::optional<model::elements::ElementIdentifier>& element, bool alignTextRight);
    void RemoveComment(const Comments::CommentPtr& comment);
    void Reset();
    void SendCommentChanged();
    void OnSceneObjectCreated(const model::elements::ElementIdentifier& id);
    void OnSceneObjectDeleted(const model::elements::ElementIdentifier& id);
    void OnSelectionChanged();
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

    std::int32_t _commentsFontSize = DefaultFontSize;
    math::types::Color _commentsFontColor = math::types::Color::black;
    core::OrderedMap<core::Guid, std::vector<Comments::CommentPtr>> _commentsMapping;
    std::unordered_map<model::elements::ElementIdentifier, core::Guid> _commentUidMapping;
    Comments::Markup::MarkupController* _markupController = nullptr;
    model::elements::MasterElementStorage* _masterElementStorage = nullptr;
    core::Event<> _onCommentsChanged;
    std::uint64_t _createdToken = 0;
    std::uint64_t _deletedToken = 0;
    AnnotationServices _services;
    interaction::IMainCameraInterface* _camera;
    std::shared_ptr<const TargetEnvironment> _markupTargets;
    interaction::SelectionHandle _selected;
    interaction::SelectionSubscription _selection;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _guiToken;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::annotations
