/*
 * Keeps the comments of a document, grouped by the id of the object they are linked to, and makes,
 * places and removes their labels in the 3D view. Comments arrive from the user, from saved
 * records or ready made; each is stored first and gets its label at once or, when its object is
 * not in the scene yet, on the mesh controller's created signal. A comment therefore outlives its
 * label, and the code has to cope with comments that have none. Selection and GUI state feed each
 * other: selecting a comment shows its style in the GUI, while style changes with no comment
 * selected become the defaults for new comments. Questions to the user are answered through
 * callbacks, which check that the manager still exists.
 */
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/ConfirmDeletion.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/markup/Markup.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Targets.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "math/geometry/Math3D.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/colors/ColorHelper.h"
#include "shell/Texts.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using Comments::CommentPtr;
using math::types::Vector3;
using model::elements::ElementIdentifier;
using platform::MessageBoxResult;

namespace {

// One colour for the whole process, blue until the HighlightStyle setting changes it. It is
// returned by reference because OnGuiStateChanged assigns through it.
math::types::Color& HighlightColor() {
    static math::types::Color color{0.0F, 0.0F, 1.0F, 1.0F};
    return color;
}

// The surface point of the last selection that came with a hit.
std::optional<Vector3>& SelectedPosition() {
    static std::optional<Vector3> position;
    return position;
}

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// Without a message box service the error is dropped silently; callers still have to return on
// their own.
void ShowError(platform::IMessageBoxService* boxes, const std::string& term) {
    if (boxes != nullptr) {
        boxes->ShowError(shell::Localize(term));
    }
}

// A Yes/No warning with No preselected and No on cancel; without a message box service nothing is asked
// and nothing happens.
void AskYesNo(platform::IMessageBoxService* boxes, const std::string& term, std::function<void()> onYes) {
    if (boxes == nullptr) {
        return;
    }
    boxes->ShowYesNo(
        shell::Localize(term), shell::Localize("UIScripts/MessageBox/MessageBoxManager/TXT_Warning"),
        MessageBoxResult::No, MessageBoxResult::No, [onYes = std::move(onYes)](MessageBoxResult result) {
            if (result == MessageBoxResult::Yes) {
                onYes();
            }
        });
}

// The GUI state holds comment colours as hex without alpha, so the alpha of a label's colour does
// not reach it.
std::string HexWithoutAlpha(const math::types::Color& color) {
    return shared::ColorHelper::GetHexFromColor(math::types::Color32(color), false);
}

}  // namespace

// Subscribes to the scene, selection and GUI signals. The handlers capture this, so the destructor
// has to end these subscriptions. The selection may be null; the manager then works without
// selection events.
CommentManager::CommentManager(interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                               std::shared_ptr<const TargetEnvironment> markupTargets,
                               AnnotationServices services)
    : _services(std::move(services)),
      _camera(camera),
      _markupTargets(std::move(markupTargets)),
      _selected(selection) {
    _createdToken = model::render::MeshController::OnSceneObjectCreated().Subscribe(
        [this](ElementIdentifier id) { OnSceneObjectCreated(id); });
    _deletedToken = model::render::MeshController::OnSceneObjectDeleted().Subscribe(
        [this](ElementIdentifier id) { OnSceneObjectDeleted(id); });
    if (selection != nullptr) {
        _selection =
            selection->SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs& e) {
                // Set before OnSelectionChanged and cleared when the selection came without a hit,
                // so that a point picked on one object does not become the origin of a comment on
                // another.
                SelectedPosition() = e.HitInfo ? std::optional<Vector3>(e.HitInfo->Location) : std::nullopt;
                OnSelectionChanged();
            });
    }
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); });
    // Takes the storage that exists now, if there is one; the observer below supplies one that is
    // initialized later. Until then the pointer can be null, and comments are created as if linked
    // to no known element.
    _masterElementStorage = _services.ElementRegistry();
    core::InitializationObserver::Observe<model::elements::MasterElementStorage>(
        [this, alive = std::weak_ptr<bool>(_alive)](model::elements::MasterElementStorage* storage) {
            // The storage can be initialized after this manager is gone, so the weak token is
            // tested before this is touched.
            if (!alive.expired()) {
                _masterElementStorage = storage;
            }
        },
        _alive);
}

// Ends the subscriptions before destroying the labels, so no signal reaches a manager that is
// being torn down. The comments themselves are shared and may live on in other holders.
CommentManager::~CommentManager() {
    model::render::MeshController::OnSceneObjectCreated().Unsubscribe(_createdToken);
    model::render::MeshController::OnSceneObjectDeleted().Unsubscribe(_deletedToken);
    _selection.Reset();
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
    for (const CommentPtr& comment : Comments()) {
        if (CommentBehaviour* label = comment->Behaviour()) {
            label->Destroy();
        }
    }
}

// Returns a copy of the lists, so callers may remove comments while they loop over the result.
// Comments of the same object stay together, in the order they were added.
std::vector<CommentPtr> CommentManager::Comments() const {
    std::vector<CommentPtr> all;
    for (const auto& [id, list] : _commentsMapping) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

// With several comments selected, the first selected one in the order of CommentBehaviour::All()
// is returned.
CommentBehaviour* CommentManager::SelectedComment() const {
    // The selection may still hold objects that are gone: only pointers of live labels are compared.
    const interaction::Selection* selection = Selection();
    if (selection == nullptr) {
        return nullptr;
    }
    const auto& selected = selection->SelectedElements();
    for (CommentBehaviour* label : CommentBehaviour::All()) {
        if (selected.contains(static_cast<interaction::ISelectable*>(label))) {
            return label;
        }
    }
    return nullptr;
}

CommentPtr CommentManager::GetSelectedComment() const {
    CommentBehaviour* label = SelectedComment();
    return label != nullptr ? label->Comment() : nullptr;
}

math::types::Color CommentManager::CommentHighlightColor() {
    return HighlightColor();
}

std::optional<math::types::Bounds> CommentManager::GetBBoxFromId(const ElementIdentifier& id) const {
    if (_masterElementStorage == nullptr) {
        return std::nullopt;
    }
    return _masterElementStorage->GetBounds(id);
}

// Empty when there is no storage or the id belongs to no element in it. A value therefore proves
// that the storage exists, which the placement helpers below rely on: they use it without a check.
std::optional<ElementIdentifier> CommentManager::ElementOf(const core::Guid& id) const {
    if (_masterElementStorage == nullptr) {
        return std::nullopt;
    }
    ElementIdentifier element;
    if (_masterElementStorage->GetThreeDElementStorage().TryGetElementStorageIdentifier(id, element)) {
        return element;
    }
    return std::nullopt;
}

// Call only with an identifier obtained from ElementOf, since the storage is not checked for null
// here.
bool CommentManager::ElementInScene(const ElementIdentifier& id) const {
    return _masterElementStorage->GetThreeDElementStorage().GetElementProperties(id).IsInScene();
}

// The point the line of the comment leads to: the picked surface point, or the centre of the
// object's bounds when nothing was picked. Automatic comments ignore the pick, which has nothing
// to do with them.
Vector3 CommentManager::OriginFor(const ElementIdentifier& id, bool automatic) const {
    if (!automatic && SelectedPosition()) {
        return *SelectedPosition();
    }
    return _masterElementStorage->GetBounds(id).center;
}

// Chooses the place in one of three ways: above the object for automatic comments or without a
// camera, under the mouse for dropped ones, and otherwise on the vertical through the origin at a
// fixed height of the view.
Vector3 CommentManager::LabelPosition(const ElementIdentifier& id, bool isDropped, bool automatic) const {
    const math::types::Bounds bounds = _masterElementStorage->GetBounds(id);
    const engine::Camera* camera = CommentBehaviour::ViewCamera(_camera);
    const Vector3 origin = OriginFor(id, automatic);
    if (automatic || camera == nullptr) {
        // Measured from the top of the bounds in units of the object's height. For a box from y 0
        // to 2 (extents.y is 1) and a Distance of 0.5, the label stands at 2 + 2 × 1 × 0.5 = 3.
        return {bounds.center.x, bounds.max().y + 2.0F * bounds.extents.y * Distance, bounds.center.z};
    }
    const Vector3 cameraPosition = camera->transform().position();
    if (isDropped) {
        // The distance from the camera to the object's bounds becomes the depth of the dropped
        // label, which puts it about as far away as the object. A mouse position alone gives no
        // depth.
        const float d = std::sqrt(bounds.SqrDistance(cameraPosition));
        const Vector3 mouse = engine::Input::mousePosition();
        return camera->ScreenToWorldPoint(Vector3(mouse.x, mouse.y, d));
    }
    // Keeps the horizontal place of the origin in the view and takes three quarters of the view's
    // height: an origin seen at (0.3, 0.5) gives the ray through (0.3, 0.75).
    const Vector3 viewport = camera->WorldToViewportPoint(origin);
    const math::types::Ray ray = camera->ViewportPointToRay(Vector3(viewport.x, 0.75F, 0.0F));
    Vector3 onVertical;
    Vector3 onRay;
    // The ray and the vertical seldom meet exactly, so the point of the vertical nearest to the
    // ray is used; the label then stands straight above or below its origin. Parallel lines have
    // no single nearest point, as when looking straight down, and give zero.
    if (!math::Math3D::ClosestPointsOnTwoLines(onVertical, onRay, origin, Vector3(0.0F, 1.0F, 0.0F),
                                               ray.origin(), ray.direction())) {
        return Vector3::zero;
    }
    return onVertical;
}

// Builds the comment, stores it and makes its label. Failure is reported by a null result and a
// log entry, not by an exception: an empty text and any std::exception thrown on the way end in
// the catch below, so callers must test the result.
CommentPtr CommentManager::CreateComment(const core::Guid& id, const std::string& text,
                                         const CommentCreation& creation) {
    try {
        if (text.empty()) {
            throw base::ArgumentNullError("text");
        }
        const std::optional<ElementIdentifier> element = ElementOf(id);
        Vector3 position = Vector3::zero;
        // A position of exactly zero counts as not given, and the place is then worked out from
        // the element. With neither a position nor an element the comment stands at zero.
        if (creation.Position && *creation.Position != Vector3::zero) {
            position = *creation.Position;
        } else if (element) {
            position = LabelPosition(*element, creation.IsDropped, creation.CreatedAutomatically);
        }
        // Without a given origin or an element the origin equals the position, so the line has no
        // length.
        Vector3 origin = position;
        if (creation.Origin) {
            origin = *creation.Origin;
        } else if (element) {
            origin = OriginFor(*element, creation.CreatedAutomatically);
        }
        auto comment = std::make_shared<Comments::Comment>(id);
        comment->Text = text;
        // Style left open by the caller comes from the current defaults, which follow the GUI
        // state.
        comment->FontColor = creation.FontColor.value_or(_commentsFontColor);
        comment->FontSize = creation.FontSize.value_or(_commentsFontSize);
        comment->Position = position;
        comment->Origin = origin;
        comment->ViewPosition = creation.ViewPosition;
        comment->ViewRotation = creation.ViewRotation;
        comment->Save = creation.Save;
        comment->Visible = creation.Visible;
        comment->LineVisible = creation.LineVisible;
        comment->AllowOriginManipulation = creation.AllowOriginManipulation;
        comment->Markup = creation.Markup;
        SendCommentChanged();
        // Stored before the label is made: if the object is not in the scene, MakeLabel does
        // nothing and OnSceneObjectCreated must be able to find the comment through the maps.
        Store(comment, element);
        MakeLabel(comment, element, creation.AlignTextRight.value_or(false));
        return comment;
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Can't create comment! ") + error.what());
        return nullptr;
    }
}

// Fills the two maps that lead from a scene object to its comments: element to linked id, and
// linked id to a list. Two comments on one object share one entry in the first and stand in one
// list in the second. A comment without an element is entered only in the second, so scene signals
// do not reach it.
void CommentManager::Store(const CommentPtr& comment, const std::optional<ElementIdentifier>& element) {
    if (element) {
        _commentUidMapping[*element] = comment->LinkedId;
    }
    _commentsMapping[comment->LinkedId].push_back(comment);
    RequestScreenUpdate();
    SendCommentChanged();
}

void CommentManager::MakeLabel(const CommentPtr& comment, const std::optional<ElementIdentifier>& element,
                               bool alignTextRight) {
    // A comment linked to no known element gets its label right away, since no created signal
    // would come for it.
    if (element && !ElementInScene(*element)) {
        return;  // made when the object's scene object is created
    }
    CreateCommentBehaviour(comment, alignTextRight);
}

CommentBehaviour* CommentManager::CreateCommentBehaviour(const CommentPtr& comment, bool alignTextRight) {
    return CommentBehaviour::Create(
        comment,
        alignTextRight ? CommentBehaviour::TextAlignment::Right : CommentBehaviour::TextAlignment::Left,
        CommentBehaviour::Services{Selection(), _camera,
                                   [messages = _services.Messages] { return messages; }});
}

// Links a new comment to the selected object and then selects the comment in its place. Without a
// selected object or a storage the user sees an error and the result is null.
CommentPtr CommentManager::CreateCommentForSelectedObject(const std::string& text, bool isDropped,
                                                          bool save) {
    interaction::Selection* selection = Selection();
    const std::optional<ElementIdentifier> selected =
        selection != nullptr ? selection->SelectedObject() : std::nullopt;
    if (!selected || _masterElementStorage == nullptr) {
        ShowError(_services.Messagebox(), "Attributes/Comments/CommentManager/TXT_SelectObject");
        return nullptr;
    }
    const core::Guid uid = _masterElementStorage->GetUid(*selected);
    CommentCreation creation;
    creation.IsDropped = isDropped;
    creation.Save = save;
    // Records where the camera stands now. Without these two values the comment has no viewpoint
    // to return to and SetMarkupDrawMode refuses to draw on it.
    if (const engine::Camera* camera = CommentBehaviour::ViewCamera(_camera)) {
        creation.ViewPosition = camera->transform().position();
        creation.ViewRotation = camera->transform().rotation();
    }
    creation.AllowOriginManipulation = true;
    CommentPtr comment = CreateComment(uid, text, creation);
    // There is no label when creation failed or the object is not in the scene; the object then
    // stays selected.
    if (comment && comment->Behaviour() != nullptr) {
        selection->SetSelection(comment->Behaviour(), interaction::SelectOperation::Exclusive);
    }
    return comment;
}

// Takes a finished comment as it is, with no check of its text and no placing. It adds no tree
// object.
void CommentManager::AddLoadedComment(const CommentPtr& comment) {
    const std::optional<ElementIdentifier> element = ElementOf(comment->LinkedId);
    Store(comment, element);
    MakeLabel(comment, element, false);
}

// Passes the removal on as a callback that holds its own reference to the comment, so the comment
// stays valid until the question is answered.
void CommentManager::DeleteComment(const CommentPtr& comment, bool showWarning,
                                   std::function<void(bool)> done) {
    if (!comment) {
        return;
    }
    ConfirmDeletion(
        _services.Messagebox(), showWarning,
        shell::Localize("Attributes/Comments/CommentManager/TXT_DeleteComment"), _alive,
        [this, comment] { RemoveComment(comment); }, std::move(done));
}

// Does nothing for a comment that is not stored, so a second call for the same one is harmless. An
// emptied list and the element's entry stay in the maps; a later comment on the object uses them
// again.
void CommentManager::RemoveComment(const CommentPtr& comment) {
    const auto it = _commentsMapping.find(comment->LinkedId);
    if (it == _commentsMapping.end()) {
        return;
    }
    auto& list = it->second;
    const auto found = std::find(list.begin(), list.end(), comment);
    if (found == list.end()) {
        return;
    }
    // Taken out of the list before the label and the tree object go, so code called from their
    // removal finds the comment already gone.
    list.erase(found);
    if (CommentBehaviour* label = comment->Behaviour()) {
        label->Destroy();
        // The comment may still be held elsewhere, for instance by its tree object, and must not
        // keep pointing to a destroyed label.
        comment->SetBehaviour(nullptr);
    }
    if (CurrentComment == comment) {
        CurrentComment = nullptr;
    }
    SendCommentChanged();
    RequestScreenUpdate();
    // The tree object of the comment goes with it (its removal deletes nothing more).
    if (auto* tree = _services.Tree) {
        if (auto object = tree->FindObject<CommentObject>(
                [&](const CommentObject& o) { return o.Comment() == comment; })) {
            tree->RemoveObject(object);
        }
    }
}

// Asks once for each selected comment. The loop runs over the copy from Comments(), because a
// confirmed deletion changes the stored lists.
void CommentManager::DeleteSelectedComments() {
    for (const CommentPtr& comment : Comments()) {
        if (CommentBehaviour* label = comment->Behaviour(); label != nullptr && label->IsSelected()) {
            DeleteComment(comment, true);
        }
    }
}

namespace {

// Records hold doubles and the scene floats. A float turned into a double and back keeps its
// value, so these two conversions do not shift a comment between saving and loading.
math::types::Vector3 ToScene(const math::Vector3D& v) {
    return math::types::Vector3(static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z));
}

math::Vector3D ToDouble(const math::types::Vector3& v) {
    return math::Vector3D{v.x, v.y, v.z};
}

}  // namespace

// Turns a saved record into a comment, its tree object and, when it has drawings and a full
// viewpoint, a separate markup of the 3D view. Each stage needs the one before it: no comment
// means no tree object, and without a tree the work ends after the label.
void CommentManager::Load(const shell::settings::CommentModel& commentModel) {
    CommentCreation creation;
    const auto& c = commentModel.FontColor;
    creation.FontColor = math::types::Color(c[0], c[1], c[2], c[3]);
    creation.FontSize = commentModel.FontSize;
    creation.Position = ToScene(commentModel.Position);
    if (commentModel.Origin) {
        creation.Origin = ToScene(*commentModel.Origin);
    }
    // A loaded comment is marked for saving again; SavedComments leaves out those without the
    // mark.
    creation.Save = true;
    if (commentModel.ViewPosition) {
        creation.ViewPosition = ToScene(*commentModel.ViewPosition);
    }
    creation.ViewRotation = commentModel.ViewRotation;
    creation.Visible = commentModel.Visible;
    creation.LineVisible = commentModel.LineVisible;
    for (const auto& drawing : commentModel.Markup) {
        // A drawing that cannot be read is skipped and the remaining ones are kept.
        if (auto line = Comments::Markup::LineDrawCommand::FromDictionary(drawing)) {
            creation.Markup.push_back(std::move(line));
        }
    }
    creation.AllowOriginManipulation = true;
    const CommentPtr comment =
        CreateComment(commentModel.GameObjectId, commentModel.Text.value_or(std::string()), creation);
    if (!comment) {
        return;
    }
    auto* tree = _services.Tree;
    if (tree == nullptr) {
        return;
    }
    // weak_from_this gives a live pointer only while a shared_ptr owns this manager.
    tree->LoadAtRoot(CommentObject::FromComment(comment, weak_from_this(), _services));
    // The drawings seen from the comment's viewpoint become a markup of the 3D view as well.
    if (creation.Markup.empty() || !creation.ViewPosition || !creation.ViewRotation) {
        return;
    }
    RenderCommandList commands;
    for (const auto& drawing : creation.Markup) {
        if (const auto* line = dynamic_cast<const Comments::Markup::LineDrawCommand*>(drawing.get())) {
            // The outline is not carried over, and the width loses its fraction: 2.9 becomes 2.
            commands.push_back(std::make_shared<LineRenderCommand>(
                line->Points(), false, line->LineColor(), static_cast<std::int32_t>(line->LineWidth())));
        }
    }
    const std::string name = shell::Localize("App/Comments/TXT_MarkupFromComment");
    auto markup = std::make_shared<Markup>(
        name,
        std::make_shared<Targets::ThreeD>(*creation.ViewPosition, *creation.ViewRotation, _markupTargets),
        core::Guid::NewGuid(), core::Guid::NewGuid(), std::nullopt, std::nullopt, commands);
    tree->LoadAtRoot(MarkupObject::FromMarkup(std::move(markup)));
}

// The counterpart of Load: one record for each comment marked Save. The text alignment and
// AllowOriginManipulation are not recorded; Load uses left alignment and allows the manipulation.
std::vector<shell::settings::CommentModel> CommentManager::SavedComments() const {
    std::vector<shell::settings::CommentModel> records;
    for (const CommentPtr& comment : Comments()) {
        if (!comment->Save) {
            continue;
        }
        shell::settings::CommentModel record;
        record.GameObjectId = comment->LinkedId;
        record.Text = comment->Text;
        record.FontSize = comment->FontSize;
        record.FontColor = {comment->FontColor.r, comment->FontColor.g, comment->FontColor.b,
                            comment->FontColor.a};
        record.Position = ToDouble(comment->Position);
        record.Origin = ToDouble(comment->Origin);
        // A missing view position stays missing in the record, so Load can tell it from a position
        // at zero.
        if (comment->ViewPosition) {
            record.ViewPosition = ToDouble(*comment->ViewPosition);
        }
        record.ViewRotation = comment->ViewRotation;
        record.Visible = comment->Visible;
        record.LineVisible = comment->LineVisible;
        for (const auto& drawing : comment->Markup) {
            if (drawing) {
                record.AddMarkup(drawing->ToDictionary());
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

// With a warning this returns before the answer is known; the comments are still there until the
// callback runs on Yes.
void CommentManager::ResetComments(bool showWarning) {
    if (showWarning) {
        AskYesNo(_services.Messagebox(), "Attributes/Comments/CommentManager/TXT_DeleteAllComments",
                 [this, alive = std::weak_ptr<bool>(_alive)] {
                     if (!alive.expired()) {
                         Reset();
                     }
                 });
        return;
    }
    Reset();
}

void CommentManager::Reset() {
    if (auto* tree = _services.Tree) {
        // Works on a copy of the children, since RemoveObject changes the list of the root while
        // the loop runs.
        const std::vector<trees::ObjectPtr> children = tree->DocumentRoot()->Children();
        for (const trees::ObjectPtr& child : children) {
            if (child->Type() == trees::ObjectTypes::Comment) {
                tree->RemoveObject(child);
            }
        }
    }
    // Covers comments that are still stored after the tree objects have gone, such as those that
    // had no tree object. Their labels must go before the maps are cleared, because the maps are
    // how they are found.
    for (const CommentPtr& comment : Comments()) {
        if (CommentBehaviour* label = comment->Behaviour()) {
            label->Destroy();
            comment->SetBehaviour(nullptr);
        }
    }
    _commentsMapping.clear();
    _commentUidMapping.clear();
    CurrentComment = nullptr;
    SendCommentChanged();
    RequestScreenUpdate();
}

// Brings the camera to the comment's viewpoint and selects its label. Missing view values leave
// that part of the camera as it is.
void CommentManager::ActivateComment(const CommentPtr& comment) {
    if (!comment) {
        return;
    }
    if (interaction::IMainCameraInterface* camera = _camera; camera != nullptr) {
        if (comment->ViewPosition) {
            camera->SetPosition(*comment->ViewPosition);
        }
        if (comment->ViewRotation) {
            camera->SetRotation(*comment->ViewRotation);
        }
    }
    if (CommentBehaviour* label = comment->Behaviour(); label != nullptr && Selection() != nullptr) {
        Selection()->SetSelection(label, interaction::SelectOperation::Exclusive);
    }
    if (_markupController != nullptr) {
        // Comes last, because the controller accepts a comment as active only when it is selected
        // and the camera stands at its view. The direct call makes the result available at once to
        // SetMarkupDrawMode.
        _markupController->UpdateFromSelection();
    }
    RequestScreenUpdate();
}

// Requires a selected comment with a stored viewpoint and tells the user which of the two is
// missing. Without a markup controller the call has no effect.
void CommentManager::SetMarkupDrawMode(Comments::Markup::MarkupMode mode) {
    if (_markupController == nullptr) {
        return;
    }
    const CommentPtr selected = GetSelectedComment();
    if (!selected) {
        if (auto* boxes = _services.Messagebox()) {
            boxes->ShowError(shell::Localize("Attributes/Comments/CommentManager/TXT_MarkupSelectComment"));
        }
        return;
    }
    if (!selected->HasCameraSettings()) {
        if (auto* boxes = _services.Messagebox()) {
            boxes->ShowError(
                shell::Localize("Attributes/Comments/CommentManager/TXT_MarkupCommentMissesCameraSettings"));
        }
        return;
    }
    // Must come before the mode is set: the controller turns a mode into None while it has no
    // active comment, for example when the camera has moved away from the view.
    ActivateComment(selected);
    _markupController->SetMarkupDrawMode(mode);
}

void CommentManager::ClearMarkup(bool showWarning) {
    if (_markupController == nullptr) {
        return;
    }
    if (showWarning) {
        AskYesNo(_services.Messagebox(), "Attributes/Comments/CommentManager/TXT_DeleteMarkup",
                 [this, alive = std::weak_ptr<bool>(_alive)] {
                     // The answer can come much later, so both the manager and its controller are
                     // tested again, although the controller was there when the question was
                     // asked.
                     if (!alive.expired() && _markupController != nullptr) {
                         _markupController->ClearMarkup();
                     }
                 });
        return;
    }
    _markupController->ClearMarkup();
}

// Sets the style for drawings still to be made; finished ones hold their own colours and width.
void CommentManager::SetMarkupStyle(const math::types::Color32& lineColor,
                                    const std::optional<math::types::Color32>& outlineColor,
                                    float lineWidth) {
    if (_markupController != nullptr) {
        _markupController->LineColor = lineColor;
        _markupController->OutlineColor = outlineColor;
        _markupController->LineWidth = lineWidth;
    }
}

// Announces a change on two ways: the message manager, when there is one, and the manager's own
// signal, which fires in either case.
void CommentManager::SendCommentChanged() {
    if (auto* messages = _services.Messages) {
        messages->Send(core::MessageType::CommentChanged, true);
    }
    _onCommentsChanged.Invoke();
}

// Makes the labels that were put off because the object was not in the scene, or that went when it
// left. Signals for objects without comments end at the first lookup.
void CommentManager::OnSceneObjectCreated(const ElementIdentifier& id) {
    const auto uid = _commentUidMapping.find(id);
    if (uid == _commentUidMapping.end()) {
        return;
    }
    const auto list = _commentsMapping.find(uid->second);
    if (list == _commentsMapping.end()) {
        return;
    }
    for (const CommentPtr& comment : list->second) {
        // A comment that already has a label is passed over, so a repeated signal does not make a
        // second one.
        if (comment->Behaviour() == nullptr) {
            CreateCommentBehaviour(comment, false);
        }
    }
}

// Only the labels go with the scene object. The comments stay in the maps, and
// OnSceneObjectCreated gives them labels again when the object returns.
void CommentManager::OnSceneObjectDeleted(const ElementIdentifier& id) {
    const auto uid = _commentUidMapping.find(id);
    if (uid == _commentUidMapping.end()) {
        return;
    }
    const auto list = _commentsMapping.find(uid->second);
    if (list == _commentsMapping.end()) {
        return;
    }
    for (const CommentPtr& comment : list->second) {
        if (CommentBehaviour* label = comment->Behaviour()) {
            label->Destroy();
            comment->SetBehaviour(nullptr);
        }
    }
}

// Shows the style and text of the selected comment in the GUI state, or the defaults for new
// comments when none is selected. In the second case the text entry is left as it is.
void CommentManager::OnSelectionChanged() {
    core::GuiStateHandler* state = _services.GuiState;
    if (state == nullptr) {
        return;
    }
    // Held until the function returns, so the settings below are made within one transaction.
    auto transaction = state->GetTransaction();
    if (CommentBehaviour* label = SelectedComment()) {
        state->Set(core::ConfigKey::CommentColor, core::Value(HexWithoutAlpha(label->FontColor())));
        state->Set(core::ConfigKey::CommentFontSize, core::Value(label->FontSize()));
        state->Set(core::ConfigKey::CommentText, core::Value(label->Text()));
    } else {
        state->Set(core::ConfigKey::CommentColor, core::Value(HexWithoutAlpha(_commentsFontColor)));
        state->Set(core::ConfigKey::CommentFontSize, core::Value(_commentsFontSize));
    }
}

// Reacts to four settings. An event may carry no new value, and each case tests for that before
// reading it.
void CommentManager::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    switch (e.Key) {
        case core::ConfigKey::CommentsVisible: {
            if (!e.HasNewValue()) {
                return;
            }
            const bool visible = e.GetNewValue<bool>();
            for (const CommentPtr& comment : Comments()) {
                // Stored on the comment as well as on the label, so that comments without a label
                // take part and the setting ends up in the saved records.
                comment->Visible = visible;
                if (CommentBehaviour* label = comment->Behaviour()) {
                    label->SetVisible(visible);
                }
            }
            SendCommentChanged();
            RequestScreenUpdate();
            break;
        }
        case core::ConfigKey::CommentColor:
            // The colour and font size that OnSelectionChanged writes for a selected comment come
            // back through this signal. The test keeps them from replacing the defaults for new
            // comments.
            if (e.HasNewValue() && SelectedComment() == nullptr) {
                _commentsFontColor = shared::ColorHelper::GetColorFromHex(e.GetNewValue<std::string>());
            }
            break;
        case core::ConfigKey::CommentFontSize:
            if (e.HasNewValue() && SelectedComment() == nullptr) {
                _commentsFontSize = e.GetNewValue<std::int32_t>();
            }
            break;
        case core::ConfigKey::HighlightStyle:
            // When the setting is removed, the colour goes back to the default highlight colour of
            // the selection.
            HighlightColor() = e.HasNewValue()
                                   ? shared::ColorHelper::GetColorFromHex(e.GetNewValue<std::string>())
                                   : interaction::SelectionController::DefaultHighlightColor;
            if (CommentBehaviour* label = SelectedComment()) {
                // Runs the selection step again, so the change also reaches a label that was
                // selected before it.
                label->OnSelect();
            }
            break;
        default:
            break;
    }
}

}  // namespace qzr::annotations
