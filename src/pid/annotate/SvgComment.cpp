/*
 * Keeps a text note on a drawing sheet together with its leader line and, for an isolation point,
 * the circle around its text. The factory fills a comment from its descriptor, then sizes the
 * font, builds the text, creates the leader line and draws the circle, in that order, since each
 * step measures what came before. Afterwards _position is the shared anchor: the text, collider
 * and circle are placed again from it whenever the comment moves. Leader line vertices run from
 * the element's end at the front to the text side at the back, and saving, loading and refitting
 * all depend on that order. Serialize turns the live state back into a descriptor.
 */
#include "pid/annotate/SvgComment.h"

#include "pid/annotate/AutomaticLabeling.h"
#include "pid/annotate/TextItemParts.h"

#include <cmath>

#include "core/state/GuiStateHandler.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

using sketch::BaseDescriptor;
using sketch::BaseSketchItem;
using sketch::CommentDescriptor;
using sketch::SketchItemType;
using sketch::SvgElement;

// Collects the comments in the order in which the view holds its items. Items of another type fail
// the cast and are skipped, as are comments already destroyed. The pointers are not owned by the
// caller.
std::vector<SvgComment*> SheetComments(SorviPidView& view) {
    std::vector<SvgComment*> comments;
    for (BaseSketchItem* item : sketch::SorviPidSketchItems::Of(view).Items()) {
        if (auto* comment = dynamic_cast<SvgComment*>(item); comment != nullptr && !comment->isDestroyed()) {
            comments.push_back(comment);
        }
    }
    return comments;
}

std::shared_ptr<BaseDescriptor> SvgComment::Serialize() const {
    auto d = CreateDescriptor<CommentDescriptor>();
    d->Position = _position;
    d->Text = _content;
    // The live text's size wins over _fontSize, and the cast drops the fraction, so 12.8 is stored
    // as 12.
    d->FontSize = static_cast<std::int32_t>(_text != nullptr ? _text->fontSize() : _fontSize);
    d->RelatedObjectUid = RelatedObjectUid;
    d->Visible = Visible();
    d->LineVisible = LineVisible();
    const std::vector<Vector2> line = LeaderLineVertices();
    // The start is the end at the element and the end is the point beside the text. Without a line
    // both take _position, and FinishCreation reads an end equal to the position as no stored
    // origin.
    d->StartPosition = line.empty() ? _position : line.front();
    d->EndPosition = line.empty() ? _position : line.back();
    d->IsIsolationPoint = IsIsolationPoint;
    if (!Key.empty()) {
        d->Key = Key;
    }
    d->IsAutoLabeling = IsAutoLabeling;
    if (!AttributeName.empty()) {
        d->AttributeName = AttributeName;
    }
    return d;
}

// A copy of the present state, from which SvgCommentTextBox measures the text. Content, position
// and font size must be up to date before a caller measures with it.
SvgCommentShape SvgComment::Shape() const {
    SvgCommentShape shape;
    shape.Id = ObjectId().ToString();
    shape.Text = _content;
    shape.Position = _position;
    shape.LeaderLine = LeaderLineVertices();
    shape.FontSize = _fontSize;
    shape.Color = Color;
    shape.LineVisible = LineVisible();
    shape.IsIsolationPoint = IsIsolationPoint;
    return shape;
}

// Needs _position, _content, _fontSize and ScaleFactor already set. When there is no root or no
// element factory it returns early and _text stays null, which is why the other methods test it
// before use.
void SvgComment::Build() {
    SorviPidView* view = View();
    engine::RectTransform* root = ItemContainerRoot(view);
    if (root == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    _text = CreateItemText(*view, *root,
                           ItemText{SvgCommentFontFamily, _fontSize, Color, ObjectId().ToString("D"),
                                    RelatedObjectUid.ToString("D"), _content},
                           ElementId);
    // The comment's own object takes the pointer over its text: pressing there takes the comment, a click
    // selects it.
    engine::SceneObject& object = sceneObject();
    object.setLayer(SorviPidElementHighlighter::SorviPidLayer);
    // Each component is looked up first and added only when missing, so the object never gets a
    // second one from here.
    auto* ids = GetComponent<SorviPidIdContainer>();
    if (ids == nullptr) {
        ids = object.AddComponent<SorviPidIdContainer>();
    }
    ids->SetId(ElementId);
    if (GetComponent<SorviPidHighlighter>() == nullptr) {
        object.AddComponent<SorviPidHighlighter>();
    }
    if (GetComponent<engine::BoxCollider2D>() == nullptr) {
        object.AddComponent<engine::BoxCollider2D>();
    }
    transform().setLocalPosition({_position.x, _position.y, 0});
    FitCollider();
    PlaceText();
}

// Fits the pointer area to the circle or to the measured text, so it has to run again after each
// change of content or position.
void SvgComment::FitCollider() {
    if (auto* box = GetComponent<engine::BoxCollider2D>()) {
        if (IsIsolationPoint) {
            // The circle takes the pointer.
            box->size = {2.0F * _ipCircleRadius, 2.0F * _ipCircleRadius};
            box->offset = {0.0F, 0.0F};
            return;
        }
        const math::types::Rect r = SvgCommentTextBox(Shape());
        box->size = {r.width, r.height};
        // The collider's offset is relative to the comment's object, which stands at _position. A
        // text box centred on (130, 45) for a comment at (100, 40) gives an offset of (30, 5).
        box->offset = r.center() - _position;
    }
}

void SvgComment::MoveTo(Vector2 position) {
    // The offset has to be taken before DragWithParent runs, because that call overwrites
    // _position with the transform's new place.
    const Vector2 offset = position - _position;
    transform().setLocalPosition({position.x, position.y, 0});
    DragWithParent(offset);
}

void SvgComment::PlaceText() {
    if (_text != nullptr) {
        if (auto* rect = _text->GetComponent<engine::RectTransform>()) {
            // An isolation point's text stands in the middle of its circle.
            Vector2 at = _position;
            if (IsIsolationPoint) {
                const math::types::Rect box = SvgCommentTextBox(Shape());
                // Half the box is taken off each way, and a quarter of the font size lifts the
                // result. At (100, 50) with a 40 by 16 box and font size 12 the text goes to (80,
                // 45).
                at = {_position.x - box.width / 2.0F, _position.y + 0.25F * _fontSize - box.height / 2.0F};
            }
            rect->setAnchoredPosition(at);
        }
    }
}

// Gives the point where a line coming from end meets the circle. With the comment at (10, 0), end
// at (0, 0) and a radius of 2, the length is 10, the factor 0.8 and the result (8, 0).
Vector2 SvgComment::IsolationRim(Vector2 end) const {
    const Vector2 towards = _position - end;
    const float length = towards.magnitude();
    // An end on or inside the circle is returned unchanged, so the line shrinks to nothing instead
    // of running backwards. This also keeps a zero length out of the division below.
    if (!(length > _ipCircleRadius)) {
        return end;
    }
    return end + towards * ((length - _ipCircleRadius) / length);
}

std::vector<Vector2> SvgComment::IsolationCircleVertices() const {
    std::vector<Vector2> circle;
    if (!IsIsolationPoint) {
        return circle;
    }
    // From ten degrees past the direction towards the element, all the way round and closed.
    const std::vector<Vector2> line = LeaderLineVertices();
    // The front vertex is the end at the element. Without a line the direction falls back to the
    // right, an angle of zero.
    const Vector2 towards = line.size() >= 2 ? line.front() - _position : Vector2(1.0F, 0.0F);
    const double start = std::atan2(towards.y, towards.x);
    constexpr double degree = 3.14159265358979323846 / 180.0;
    circle.reserve(37);
    // Ten degrees a step: with a start of 0 the points run from 10 to 370 degrees, so the 37th
    // falls on the first.
    for (int i = 1; i <= 37; ++i) {
        const double a = start + 10.0 * i * degree;
        circle.emplace_back(_position.x + _ipCircleRadius * static_cast<float>(std::cos(a)),
                            _position.y + _ipCircleRadius * static_cast<float>(std::sin(a)));
    }
    // Sine and cosine of angles a full turn apart can differ by rounding, so the first point is
    // copied to close the ring exactly.
    circle.back() = circle.front();
    return circle;
}

// Creates the circle on the first call and reshapes the same path on later ones. It does nothing
// for an ordinary comment, so callers need not check first.
void SvgComment::RefitIsolationCircle(engine::RectTransform& root) {
    SorviPidView* view = View();
    if (!IsIsolationPoint || view == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    const std::vector<Vector2> circle = IsolationCircleVertices();
    const float thickness = view->UiElementFactory->LineThickness * 0.5F * ScaleFactor;
    if (_circle == nullptr) {
        _circle = view->UiElementFactory->CreateCommentLine(circle, root, Color, ScaleFactor, false);
        if (_circle != nullptr) {
            _circle->sceneObject().setName("isolationCircle");
        }
    } else {
        view->UiElementFactory->ResizeLinePath(*_circle, circle, root, Color, thickness, "isolationCircle",
                                               false);
    }
    if (_circle != nullptr) {
        // The visibility is applied again after each refit, so that a hidden comment does not show
        // its circle.
        _circle->sceneObject().SetActive(Visible());
    }
}

void SvgComment::RefitIsolation() {
    if (!IsIsolationPoint) {
        return;
    }
    if (LeaderLine != nullptr && LeaderLine->OriginalVertices().size() >= 2) {
        const Vector2 end = LeaderLine->OriginalVertices().front();
        // The end at the element stays where it is and only the text side is recomputed, so the
        // line keeps touching the rim after the comment or the line has moved.
        LeaderLine->ResizeLinePath({end, IsolationRim(end)});
    }
    if (engine::RectTransform* root = ItemContainerRoot(View())) {
        RefitIsolationCircle(*root);
    }
}

void SvgComment::SetCommentColor(const math::types::Color& color) {
    // Color is set before anything is redrawn, because the circle below is rebuilt with this
    // field.
    Color = color;
    if (_text != nullptr) {
        _text->setColor(color);
    }
    // The line takes the comment's colour as it is built again.
    if (LeaderLine != nullptr) {
        // The vertices are copied by value, so rebuilding the line cannot change the list it is
        // being given.
        const std::vector<Vector2> line = LeaderLine->OriginalVertices();
        LeaderLine->ResizeLinePath(line);
    }
    if (engine::RectTransform* root = ItemContainerRoot(View())) {
        RefitIsolationCircle(*root);
    }
}

Vector2 SvgComment::StartPosition() const {
    const std::vector<Vector2> line = LeaderLineVertices();
    return line.empty() ? _position : line.front();
}

bool SvgComment::LineVisible() const {
    return LeaderLine != nullptr && LeaderLine->Visible();
}

std::vector<Vector2> SvgComment::LeaderLineVertices() const {
    return LeaderLine != nullptr ? LeaderLine->OriginalVertices() : std::vector<Vector2>{};
}

std::vector<Vector2> SvgComment::GetSnapPoints() const {
    return AllowSnap && LeaderLine != nullptr ? LeaderLine->GetSnapPoints() : std::vector<Vector2>{};
}

// When no line can supply an origin the result is end itself, which makes a line of no length.
Vector2 SvgComment::CalculateLeaderLineWorldOrigin(Vector2 end) const {
    if (IsIsolationPoint) {
        return IsolationRim(end);
    }
    const std::optional<Vector2> origin =
        LeaderLine != nullptr ? LeaderLine->CalculateLeaderLineWorldOrigin(end) : std::nullopt;
    return origin.value_or(end);
}

// Works out both ends of a new leader line. The end is chosen by rising priority: the text's
// place, the element's centre, the last clicked point on it, then the descriptor's value. A zero
// vector means not given, so an end stored at exactly (0, 0) is computed anew.
std::vector<sketch::LeaderLineData> SvgComment::CreateLeaderLineDatas(
    Vector2 descriptorLeaderLineEnd, Vector2 descriptorLeaderLineOrign,
    bool useLastClickedLinePathCoordinateForLeaderLineEnd) const {
    SorviPidView* view = View();
    // Without an element the line points from where the text stands.
    Vector2 end = _position;
    const SorviPidLinePath* element =
        view != nullptr && view->ElementContainer != nullptr && RelatedObjectId != ElementIdentifier::Empty
            ? view->ElementContainer->GetPath(RelatedObjectId)
            : nullptr;
    if (element != nullptr) {
        end = sketch::SorviPidLeaderLine::CreateRelatedObjectCenter(*element);
        if (useLastClickedLinePathCoordinateForLeaderLineEnd) {
            end = sketch::SorviPidLeaderLine::LastClickedPointOn(*view, *element).value_or(end);
        }
    }
    if (descriptorLeaderLineEnd != Vector2()) {
        end = descriptorLeaderLineEnd;
    }
    Vector2 origin;
    if (IsIsolationPoint) {
        // An isolation point ignores a stored origin, since its line has to stop at the circle.
        origin = IsolationRim(end);
    } else if (descriptorLeaderLineOrign != Vector2()) {
        origin = descriptorLeaderLineOrign;
    } else {
        // Beside the text, on the side of the end: a twelfth of its width in from its start when the end
        // lies to the right, a twentieth of its height below or above the font's fifth.
        const math::types::Rect box = SvgCommentTextBox(Shape());
        // For a comment at (100, 50) with a 120 by 20 box, an end at (200, 80) gives x = 110 and
        // adds 1 to y; an end at (40, 10) gives x = 100 and takes 1 off y.
        origin.x = _position.x > end.x ? _position.x : _position.x + box.width / 12.0F;
        origin.y = _position.y + _fontSize / static_cast<float>(_fontSizeScale) +
                   box.height / (_position.y > end.y ? -20.0F : 20.0F);
    }
    // The end comes first and the origin second, which is the order that front() and back() are
    // read in elsewhere.
    return {sketch::LeaderLineData{end, AllowSnap}, sketch::LeaderLineData{origin, AllowSnap}};
}

// Expects the transform to have been moved already: the new _position is read from it, and offset
// serves only to shift the leader line. The isolation refit comes last because it needs both the
// new position and the shifted line.
void SvgComment::DragWithParent(Vector2 offset) {
    const math::types::Vector3 local = transform().localPosition();
    _position = {local.x, local.y};
    FitCollider();
    PlaceText();
    if (LeaderLine != nullptr) {
        LeaderLine->DragWithParent(offset);
    }
    RefitIsolation();
}

void SvgComment::EditComment(const std::string& textContent) {
    // The content is replaced first because FitCollider and PlaceText measure it through Shape.
    // The leader line keeps its old origin, and Renamed is called once text and collider agree.
    _content = textContent;
    if (_text != nullptr) {
        _text->setText(textContent);
    }
    FitCollider();
    PlaceText();
    if (Renamed) {
        Renamed(textContent);
    }
}

void SvgComment::SetLineVisible(bool visible) {
    if (LeaderLine != nullptr) {
        LeaderLine->SetVisible(visible);
    }
}

void SvgComment::SetActive(bool visible) {
    // The leader line hangs below the comment's object and goes with it.
    SetVisible(visible);
    // The text and the circle are created with the container's root rather than under the
    // comment's object, so each is switched separately.
    if (_text != nullptr) {
        _text->sceneObject().SetActive(visible);
    }
    if (_circle != nullptr) {
        _circle->sceneObject().SetActive(visible);
    }
}

void SvgComment::DestroyItem() {
    SorviPidView* view = View();
    SorviPidElementContainer* container = view != nullptr ? view->ElementContainer : nullptr;
    if (_text != nullptr) {
        if (container != nullptr) {
            // The container has to let go of the text before it is destroyed, or it would keep a
            // pointer to a dead object. Clearing _text afterwards makes a repeated call skip this
            // step.
            container->RemoveText(_text, RelatedObjectId);
        }
        engine::Destroy(&_text->sceneObject());
        _text = nullptr;
    }
    // The leader line goes with the comment's object.
    if (LeaderLine != nullptr && LeaderLine->LinePath() != nullptr && container != nullptr) {
        container->RemoveLinePath(LeaderLine->LinePath());
    }
    if (_circle != nullptr) {
        engine::Destroy(&_circle->sceneObject());
        _circle = nullptr;
    }
}

std::vector<SvgElement> SvgComment::ToSvgElement(float svgHeight) const {
    std::vector<SvgElement> out;
    if (!Visible()) {
        return out;
    }
    const std::vector<std::string> lines = SvgCommentLines(_content);
    AppendSvgTextLines(out, lines, SvgCommentFontFamily, _fontSize,
                       _text != nullptr ? _text->fontSize() : _fontSize, Color, _position, svgHeight,
                       ElementId);
    if (LineVisible()) {
        // LineVisible is true only when LeaderLine is set, so it can be used here without another
        // test.
        for (SvgElement& e : LeaderLine->ToSvgElement(svgHeight)) {
            out.push_back(std::move(e));
        }
    }
    return out;
}

// Factory.

void CommentFactory::Register() {
    sketch::SketchItemFactory::Register(SketchItemType::Comment, std::make_shared<CommentFactory>());
}

BaseSketchItem* CommentFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
    // Set before the callback runs, so that a caller can still switch the line off.
    descriptor->LineVisible = true;
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

// Adds the bare component only; the text, collider and line follow in FinishCreation.
BaseSketchItem* CommentFactory::CreateSceneObject(BaseDescriptor&) {
    return CreateItemObject("Comment").AddComponent<SvgComment>();
}

// Copies the stored values that FinishCreation later builds from. An item that is not an
// SvgComment makes the reference cast throw std::bad_cast, while a descriptor of another type
// passes on its position but none of the comment's own fields.
void CommentFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& comment = dynamic_cast<SvgComment&>(item);
    comment._position = descriptor.Position;
    if (const auto* d = dynamic_cast<const CommentDescriptor*>(&descriptor)) {
        comment.IsIsolationPoint = d->IsIsolationPoint;
        comment.Key = d->Key.value_or("");
        comment.RelatedObjectUid = d->RelatedObjectUid;
        comment.IsAutoLabeling = d->IsAutoLabeling;
        comment.AttributeName = d->AttributeName.value_or("");
        comment._content = d->Text.value_or("");
    }
    // The descriptor stores the uid, and the id used for lookups is resolved through the view. An
    // empty uid means the comment belongs to no element.
    comment.RelatedObjectId = comment.RelatedObjectUid.IsEmpty() ? ElementIdentifier::Empty
                                                                 : View().GetId(comment.RelatedObjectUid);
    // An isolation point's line ends at its circle: it has no snap points.
    comment.AllowSnap = !comment.IsIsolationPoint;
}

void CommentFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& comment = dynamic_cast<SvgComment&>(item);
    // A view factor of 2 with a comment factor of 4 scales by 0.5; a view factor of zero or less
    // leaves the scale at 1. The font size below and Build both depend on this value.
    comment.ScaleFactor = view.DrawingFactor > 0.0F ? view.DrawingFactor / comment.DrawingFactor : 1.0F;
    comment._fontSize =
        static_cast<float>(SvgCommentFontSize(0, 0) * SvgComment::_fontSizeScale) * comment.ScaleFactor;
    comment.AllowRotate = false;
    comment.Build();
    // The leader line: the stored end and origin; a new one ends where the element was clicked unless the
    // settings choose the element's centre. Files that stored the text's place as the origin (or a
    // descriptor without ends) meant the line to start beside the text.
    if (const auto* d = dynamic_cast<const CommentDescriptor*>(&descriptor)) {
        const core::GuiStateHandler* state = sketch::SketchItemFactory::Services().Program.GuiState;
        // Without a GUI state or a stored setting this is false, so the clicked point is used.
        const bool centre = state != nullptr &&
                            state->Get(core::ConfigKey::SorviPidUseReferenceObjectCenterForLeaderLinePosition)
                                .As<bool>()
                                .value_or(false);
        // The zero vector tells CreateLeaderLineDatas to work out the origin from the text box.
        const Vector2 origin = d->EndPosition == d->Position ? Vector2() : d->EndPosition;
        comment.LeaderLine = sketch::SorviPidLeaderLine::Create(
            comment, comment.CreateLeaderLineDatas(d->StartPosition, origin, !centre), d->LineVisible);
    }
    if (SorviPidLinePath* line = comment.LeaderLine != nullptr ? comment.LeaderLine->LinePath() : nullptr) {
        // The line stands for the comment in the sheet's element container: selecting the comment colours
        // it, and pressing the comment's text takes the comment through it (a sketch line).
        line->Routing = true;
        auto* ids = line->GetComponent<SorviPidIdContainer>();
        if (ids == nullptr) {
            ids = line->sceneObject().AddComponent<SorviPidIdContainer>();
        }
        ids->SetId(comment.ElementId);
        if (view.ElementContainer != nullptr) {
            view.ElementContainer->AddLinePath(line);
        }
    }
    // Runs once the line exists, as the circle starts from the line's direction, and before
    // SetActive, so that the new circle is shown or hidden with the rest.
    comment.RefitIsolation();
    // A saved automatic label stays hidden on a sheet whose labels are switched off.
    const auto& labelsOn = sketch::SketchItemFactory::Services().AutomaticLabelsOn;
    // With no AutomaticLabelsOn callback set, labels count as switched off. Comments that are not
    // automatic labels are unaffected.
    const bool labelsOff = comment.IsAutoLabeling && view.Drawing() != nullptr &&
                           !(labelsOn && labelsOn(view.Drawing()->Path()));
    comment.SetActive(descriptor.Visible && !labelsOff);
    AddDefaultAttributes(descriptor, comment);
}

}  // namespace qzr::pid::annotate
