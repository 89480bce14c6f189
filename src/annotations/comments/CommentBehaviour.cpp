/*
 * Keeps a list of the live 3D comment labels and one revision number for them, and works out where
 * and how each label appears on the screen. Setters write straight into the comment object, and
 * those that alter what is drawn go through Changed, which raises the revision and asks for a
 * screen update. The projection is refreshed in LateUpdate and after moves, and raises the
 * revision only when its result differs. Labels are made by Create, because the other methods rely
 * on the comment that Initialize stores. A drag has two steps: the begin call records depth and
 * offset, and the move calls reuse them.
 */
#include "annotations/comments/CommentBehaviour.h"

#include <algorithm>

#include "annotations/comments/CommentManager.h"
#include "core/messages/MessageManager.h"
#include "core/text/Utf8.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/render/RenderController.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::annotations {

using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// A function-local static is built on first use, so the list does not depend on the initialisation
// order of other source files. The pointers do not own the labels: Initialize adds them, Destroy
// and OnDestroy take them out.
std::vector<CommentBehaviour*>& Labels() {
    static std::vector<CommentBehaviour*> labels;
    return labels;
}

// One counter serves all labels: a reader that remembers the last value learns that something
// changed, but not which label.
std::uint64_t& RevisionCounter() {
    static std::uint64_t revision = 0;
    return revision;
}

// Empty until SetTextMeasurer is called; MeasureText tests for that and then falls back to its
// estimate.
CommentBehaviour::TextMeasurer& Measurer() {
    static CommentBehaviour::TextMeasurer measurer;
    return measurer;
}

// Grows with every new measurer, so that sizes measured by the previous one are measured again.
std::uint64_t& MeasurerGeneration() {
    // Starts at 1 while a label's _measuredWith starts at 0, so a fresh label never takes its
    // cache for a current one.
    static std::uint64_t generation = 1;
    return generation;
}

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// The root object the labels hang below, made on first use.
engine::SceneObject* LabelRoot() {
    // Looked up by name on each call instead of being kept in a static, so no pointer to a root
    // that has since gone is held here.
    if (engine::SceneObject* root = engine::SceneObject::Find("CommentLabels")) {
        return root;
    }
    return engine::SceneObject::Create("CommentLabels");
}

}  // namespace

CommentBehaviour* CommentBehaviour::Create(const Comments::CommentPtr& comment, TextAlignment textAlignment,
                                           const Services& services) {
    engine::SceneObject* object = engine::SceneObject::Create("Comment", LabelRoot());
    auto* label = object->AddComponent<CommentBehaviour>();
    // The services are stored before Initialize runs, because Initialize already projects the
    // position and needs _mainCamera for that.
    label->_selection = interaction::SelectionHandle(services.Selection);
    label->_mainCamera = services.MainCamera;
    label->_messages = services.Messages;
    label->Initialize(comment, textAlignment);
    return label;
}

const std::vector<CommentBehaviour*>& CommentBehaviour::All() {
    return Labels();
}

std::uint64_t CommentBehaviour::Revision() {
    return RevisionCounter();
}

// Falls back both when there is no interface and when the interface has no camera at the moment.
// Callers still test the result for null.
engine::Camera* CommentBehaviour::ViewCamera(const interaction::IMainCameraInterface* mainCamera) {
    if (mainCamera != nullptr) {
        if (engine::Camera* camera = mainCamera->CameraComponent()) {
            return camera;
        }
    }
    return engine::Camera::main();
}

// On other tabs the null result makes the callers skip projecting and dragging.
engine::Camera* CommentBehaviour::Camera() const {
    const auto tab = model::render::RenderController::CurrentTab();
    return tab == model::render::RenderController::RootTab ||
                   tab == model::render::RenderController::SketchTab
               ? ViewCamera(_mainCamera)
               : nullptr;
}

void CommentBehaviour::SetTextMeasurer(TextMeasurer measurer) {
    Measurer() = std::move(measurer);
    // Raising the generation outdates the cached size of all labels without visiting them; each
    // one measures again at its next PreferredSize call.
    ++MeasurerGeneration();
}

Vector2 CommentBehaviour::MeasureText(const std::string& text, std::int32_t fontSize) {
    if (Measurer()) {
        return Measurer()(text, fontSize);
    }
    // Without a window: about six tenths of an em per character, one line of 1.3 em per line.
    const float em = PixelFontSize(fontSize);
    // Example for the estimate: "Hello\nHi" at font size 10 has an em of 30, a longest line of 5
    // and 2 lines, which gives 5 * 30 * 0.6 + 4 = 94 by 2 * 30 * 1.3 + 2 = 80 pixels. An empty
    // text still counts as one line.
    std::size_t longest = 0;
    std::size_t lines = 1;
    std::size_t current = 0;
    // Counting code points instead of bytes keeps a multi-byte UTF-8 character at one column.
    for (char32_t c : core::Utf8::ToCodePoints(text)) {
        if (c == U'\n') {
            ++lines;
            current = 0;
            continue;
        }
        longest = std::max(longest, ++current);
    }
    return {static_cast<float>(longest) * em * 0.6F + 4.0F, static_cast<float>(lines) * em * 1.3F + 2.0F};
}

// Meant to run once per label: a second call would enter the label in the list twice. The comment
// is stored first because all later steps read it.
void CommentBehaviour::Initialize(const Comments::CommentPtr& comment, TextAlignment textAlignment) {
    _comment = comment;
    _alignment = textAlignment;
    Labels().push_back(this);
    _comment->SetBehaviour(this);
    UpdateScreenPosition();
    UpdateLabelVisibility();
    // The handler captures this, so the subscription is bound to the label's lifetime token;
    // OnDestroy also ends it explicitly.
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); },
        lifetimeToken());
    Changed();
}

std::string CommentBehaviour::Text() const {
    return _comment->Text;
}

// The cached size needs no reset here, since PreferredSize compares the text itself.
void CommentBehaviour::SetText(const std::string& value) {
    _comment->Text = value;
    Changed();
    SendCommentChanged();
}

Vector3 CommentBehaviour::Position() const {
    return _comment->Position;
}

// Projects at once, so that a drag shows the new place without waiting for LateUpdate. Unlike
// SetText, this sends no CommentChanged message.
void CommentBehaviour::SetPosition(const Vector3& value) {
    _comment->Position = value;
    UpdateScreenPosition();
    Changed();
}

Vector3 CommentBehaviour::Origin() const {
    return _comment->Origin;
}

void CommentBehaviour::SetOrigin(const Vector3& value) {
    _comment->Origin = value;
    UpdateScreenPosition();
    Changed();
}

std::int32_t CommentBehaviour::FontSize() const {
    return _comment->FontSize;
}

void CommentBehaviour::SetFontSize(std::int32_t value) {
    _comment->FontSize = value;
    Changed();
    SendCommentChanged();
}

math::types::Color CommentBehaviour::FontColor() const {
    return _comment->FontColor;
}

void CommentBehaviour::SetFontColor(const math::types::Color& value) {
    _comment->FontColor = value;
    Changed();
    SendCommentChanged();
}

bool CommentBehaviour::Visible() const {
    return _comment->Visible;
}

void CommentBehaviour::SetVisible(bool value) {
    _comment->Visible = value;
    // The scene object's active state has to follow the flag, because OriginHandleVisible also
    // asks isActiveAndEnabled.
    UpdateLabelVisibility();
    Changed();
    SendCommentChanged();
}

bool CommentBehaviour::LineVisible() const {
    return _comment->LineVisible;
}

void CommentBehaviour::SetLineVisible(bool value) {
    _comment->LineVisible = value;
    Changed();
    SendCommentChanged();
}

bool CommentBehaviour::Save() const {
    return _comment->Save;
}

void CommentBehaviour::SetSave(bool value) {
    _comment->Save = value;
}

// Chosen anew on each call, so the highlight never overwrites the colour stored in the comment.
math::types::Color CommentBehaviour::TextColor() const {
    return _isSelected || _isPointerOver ? CommentManager::CommentHighlightColor() : _comment->FontColor;
}

Vector2 CommentBehaviour::PreferredSize() const {
    // The cache is checked against its inputs instead of being cleared by the setters, so a text
    // or font size written directly to the comment is noticed as well.
    if (!_preferredSize || _measuredWith != MeasurerGeneration() || _measuredText != _comment->Text ||
        _measuredFontSize != _comment->FontSize) {
        _preferredSize = MeasureText(_comment->Text, _comment->FontSize);
        _measuredText = _comment->Text;
        _measuredFontSize = _comment->FontSize;
        _measuredWith = MeasurerGeneration();
    }
    return *_preferredSize;
}

Rect CommentBehaviour::ScreenBounds() const {
    const engine::Camera* camera = Camera();
    if (camera == nullptr) {
        return Rect(-1.0F, -1.0F, 0.0F, 0.0F);
    }
    return ScreenBounds(*camera);
}

// The rectangle is centred on the projected position: a point at (400, 300) and a size of 94 by 80
// give x from 353 to 447 and y from 260 to 340. The depth is not looked at here; TextEnabled tells
// whether the position lies in front of the camera.
Rect CommentBehaviour::ScreenBounds(const engine::Camera& camera) const {
    const Vector3 p = camera.WorldToScreenPoint(_comment->Position);
    const Vector2 half = PreferredSize() * 0.5F;
    return Rect::MinMaxRect(p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y);
}

void CommentBehaviour::GetLineEndPoints(Vector3& start, Vector3& end) const {
    start = _comment->Origin;
    end = _comment->Position;
}

void CommentBehaviour::Destroy() {
    if (_isSelected) {
        // A label that goes leaves no selection behind that points at it.
        _isSelected = false;
        if (interaction::Selection* selection = _selection.Get()) {
            selection->ClearSelection();
        }
    }
    // The members are still used after this call, as the object itself goes at the end of the
    // frame. OnDestroy repeats the removal from the list, which then finds nothing to erase.
    engine::Destroy(&sceneObject());
    // The label stops drawing at once, not only at the end of the frame.
    Labels().erase(std::remove(Labels().begin(), Labels().end(), this), Labels().end());
    ++RevisionCounter();
}

void CommentBehaviour::OnSelect() {
    _isSelected = true;
    Changed();
}

void CommentBehaviour::OnDeselect() {
    _isSelected = false;
    Changed();
}

void CommentBehaviour::OnPointerEnter() {
    _isPointerOver = true;
    Changed();
}

void CommentBehaviour::OnPointerExit() {
    _isPointerOver = false;
    Changed();
}

// Keeps the label's depth and its distance from the pressed point, so the label does not jump to
// the pointer. If the label is at x = 10 and the press maps to x = 9.5, the offset is 0.5, and a
// later pointer at x = 12 puts the label at 12.5.
void CommentBehaviour::OnBeginDrag(const Vector2& pressPosition) {
    const engine::Camera* camera = Camera();
    if (camera == nullptr) {
        return;
    }
    _mouseScreenPosition = camera->WorldToScreenPoint(_comment->Position);
    _offset = _comment->Position -
              camera->ScreenToWorldPoint(Vector3(pressPosition.x, pressPosition.y, _mouseScreenPosition.z));
}

void CommentBehaviour::OnDrag(const Vector2& pointerPosition) {
    const engine::Camera* camera = Camera();
    if (camera == nullptr) {
        return;
    }
    SetPosition(
        camera->ScreenToWorldPoint(Vector3(pointerPosition.x, pointerPosition.y, _mouseScreenPosition.z)) +
        _offset);
}

// The depth comes from the last projection. UpdateScreenPosition sets it to -1 while there is no
// camera, which hides the handle too.
bool CommentBehaviour::OriginHandleVisible() const {
    return _isSelected && _comment->LineVisible && _comment->AllowOriginManipulation && _comment->Visible &&
           isActiveAndEnabled() && _originScreenPoint.z > 0.0F;
}

void CommentBehaviour::OnBeginOriginDrag(const Vector2& pressPosition) {
    const engine::Camera* camera = Camera();
    if (camera == nullptr) {
        return;
    }
    // The origin gets a depth of its own, as it may be nearer to the camera or farther away than
    // the label.
    _originDepth = camera->WorldToScreenPoint(_comment->Origin).z;
    _originOffset = _comment->Origin -
                    camera->ScreenToWorldPoint(Vector3(pressPosition.x, pressPosition.y, _originDepth));
}

void CommentBehaviour::OnOriginDrag(const Vector2& pointerPosition) {
    const engine::Camera* camera = Camera();
    // Visibility is tested on each move, so a drag under way stops moving the origin once the
    // label is deselected or its line is hidden.
    if (camera == nullptr || !OriginHandleVisible()) {
        return;
    }
    SetOrigin(camera->ScreenToWorldPoint(Vector3(pointerPosition.x, pointerPosition.y, _originDepth)) +
              _originOffset);
}

void CommentBehaviour::UpdateScreenPosition() {
    const engine::Camera* camera = Camera();
    if (camera == nullptr) {
        // Not seen now (another tab is in front): nothing of the label is drawn.
        if (_textEnabled || _screenPoint.z >= 0.0F) {
            _textEnabled = false;
            _screenPoint.z = -1.0F;
            _originScreenPoint.z = -1.0F;
            ++RevisionCounter();
        }
        return;
    }
    const Vector3 p = camera->WorldToScreenPoint(_comment->Position);
    const Vector3 o = camera->WorldToScreenPoint(_comment->Origin);
    const bool inFront = p.z > 0.0F;
    // Called every frame, so the comparison keeps the revision steady while neither the camera nor
    // the comment moves.
    if (p != _screenPoint || o != _originScreenPoint || inFront != _textEnabled) {
        _screenPoint = p;
        _originScreenPoint = o;
        _textEnabled = inFront;
        ++RevisionCounter();
    }
}

void CommentBehaviour::LateUpdate() {
    UpdateScreenPosition();
}

void CommentBehaviour::OnDestroy() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        _guiToken.reset();
    }
    // The comment may point at another label by now; clearing it without this test would detach
    // that one.
    if (_comment && _comment->Behaviour() == this) {
        _comment->SetBehaviour(nullptr);
    }
    Labels().erase(std::remove(Labels().begin(), Labels().end(), this), Labels().end());
    ++RevisionCounter();
}

void CommentBehaviour::UpdateLabelVisibility() {
    if (sceneObject().activeSelf() != _comment->Visible) {
        sceneObject().SetActive(_comment->Visible);
    }
}

void CommentBehaviour::Changed() {
    ++RevisionCounter();
    RequestScreenUpdate();
}

void CommentBehaviour::SendCommentChanged() const {
    // The manager is asked for at the moment of sending. With an empty function or a null result
    // the message is dropped.
    if (core::MessageManager* messages = _messages ? _messages() : nullptr) {
        messages->Send(core::MessageType::CommentChanged, true);
    }
}

void CommentBehaviour::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    // Only the selected label listens, so a new font size or colour in the GUI changes that
    // comment alone. HasNewValue is tested before GetNewValue is used below.
    if (!_isSelected || !e.HasNewValue()) {
        return;
    }
    if (e.Key == core::ConfigKey::CommentFontSize) {
        SetFontSize(e.GetNewValue<std::int32_t>());
    } else if (e.Key == core::ConfigKey::CommentColor) {
        SetFontColor(shared::ColorHelper::GetColorFromHex(e.GetNewValue<std::string>()));
    }
}

}  // namespace qzr::annotations
