#include "pid/annotate/SvgComment.h"

#include "pid/annotate/AutomaticLabeling.h"

#include <cmath>
#include <limits>

#include "base/Errors.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/sketch/PlacementPreview.h"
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

namespace {

engine::RectTransform* ContainerRoot(SorviPidView* view) {
    return view != nullptr && view->ElementContainer != nullptr
               ? view->ElementContainer->GetComponentInChildren<engine::RectTransform>(true)
               : nullptr;
}

}  // namespace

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
    d->FontSize = static_cast<std::int32_t>(_text != nullptr ? _text->fontSize() : _fontSize);
    d->RelatedObjectUid = RelatedObjectUid;
    d->Visible = Visible();
    d->LineVisible = _lineVisible;
    d->StartPosition = _start;
    const std::vector<Vector2> line = LeaderLineVertices();
    d->EndPosition = line.size() >= 2 ? line.back() : _start;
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

SvgCommentShape SvgComment::Shape() const {
    SvgCommentShape shape;
    shape.Id = ObjectId().ToString();
    shape.Text = _content;
    shape.Position = _position;
    shape.Anchor = _start;
    if (!IsIsolationPoint) {
        shape.Origin = _origin;
    }
    shape.FontSize = _fontSize;
    shape.Color = Color;
    shape.LineVisible = _lineVisible;
    shape.IsIsolationPoint = IsIsolationPoint;
    return shape;
}

void SvgComment::Build() {
    SorviPidView* view = View();
    engine::RectTransform* root = ContainerRoot(view);
    if (root == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    Lintava::Text text;
    text.Font.Name = SvgCommentFontFamily;
    text.Font.Size = _fontSize;
    text.Frame = Lintava::Rect(0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    text.Alignment = Lintava::TextAlignment::Left;
    text.SetPen(nullptr);
    const Lintava::Color colour(Color.r, Color.g, Color.b, Color.a);
    text.SetBrush(std::make_shared<Lintava::SolidBrush>(colour));
    text.Color = colour;
    text.Uid = ObjectId().ToString("D");
    text.ParentUid = RelatedObjectUid.ToString("D");
    text.Spans.push_back(Lintava::TextSpan{std::nullopt, std::nullopt, _content});
    _text = view->UiElementFactory->CreateText(text, *root, nullptr, 1.0F);
    if (_text != nullptr) {
        _text->setColor(Color);
        if (auto* ids = _text->GetComponent<SorviPidIdContainer>()) {
            ids->SetId(ElementId);
        }
    }
    // The comment's own object takes the pointer over its text: pressing there takes the comment, a click
    // selects it.
    engine::SceneObject& object = sceneObject();
    object.setLayer(SorviPidElementHighlighter::SorviPidLayer);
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
    PlaceText();
    RefitLeaderLine();
}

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
        box->offset = r.center() - _position;
    }
}

void SvgComment::MoveTo(Vector2 position) {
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
                at = {_position.x - box.width / 2.0F, _position.y + 0.25F * _fontSize - box.height / 2.0F};
            }
            rect->setAnchoredPosition(at);
        }
    }
}

std::vector<Vector2> SvgComment::IsolationCircleVertices() const {
    std::vector<Vector2> circle;
    if (!IsIsolationPoint) {
        return circle;
    }
    // From ten degrees past the direction towards the element, all the way round and closed.
    const std::vector<Vector2> line = LeaderLineVertices();
    const Vector2 towards = line.size() >= 2 ? line.front() - _position : Vector2(1.0F, 0.0F);
    const double start = std::atan2(towards.y, towards.x);
    constexpr double degree = 3.14159265358979323846 / 180.0;
    circle.reserve(37);
    for (int i = 1; i <= 37; ++i) {
        const double a = start + 10.0 * i * degree;
        circle.emplace_back(_position.x + _ipCircleRadius * static_cast<float>(std::cos(a)),
                            _position.y + _ipCircleRadius * static_cast<float>(std::sin(a)));
    }
    circle.back() = circle.front();
    return circle;
}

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
        _circle->sceneObject().SetActive(Visible());
    }
}

void SvgComment::SetCommentColor(const math::types::Color& color) {
    Color = color;
    if (_text != nullptr) {
        _text->setColor(color);
    }
    RefitLeaderLine();
}

std::vector<Vector2> SvgComment::LeaderLineVertices() const {
    return SvgCommentLeaderLine(Shape());
}

std::vector<Vector2> SvgComment::GetSnapPoints() const {
    return AllowSnap ? VerticesWorld() : std::vector<Vector2>{};
}

void SvgComment::GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) {
    if (!AllowSnap || handleIndex < 0 || handleIndex > 1) {
        RefitLeaderLine();
        return;
    }
    // The item's own coordinates are the container's, shifted by where the text stands.
    const Vector2 point = _position + ToLocal(mousePointWorld);
    if (handleIndex == 0) {
        // The origin stays where it is shown.
        const std::vector<Vector2> line = LeaderLineVertices();
        if (!_origin && line.size() >= 2) {
            _origin = line.back();
        }
        _start = point;
    } else {
        _origin = point;
    }
    RefitLeaderLine();
}

Vector2 SvgComment::CalculateLeaderLineWorldOrigin(Vector2 end) const {
    SvgCommentShape shape = Shape();
    shape.Anchor = end;
    shape.Origin.reset();
    shape.IsIsolationPoint = false;
    const std::vector<Vector2> line = SvgCommentLeaderLine(shape);
    return line.size() >= 2 ? line.back() : end;
}

void SvgComment::DragWithParent(Vector2 offset) {
    const math::types::Vector3 local = transform().localPosition();
    _position = {local.x, local.y};
    PlaceText();
    if (RelatedObjectUid.IsEmpty() && sketch::PreviewController::PreviewItem() == this) {
        _start += offset;
    }
    _origin.reset();
    RefitLeaderLine();
}

void SvgComment::RefitLeaderLine() {
    SorviPidView* view = View();
    engine::RectTransform* root = ContainerRoot(view);
    if (root == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    FitCollider();
    PlaceText();
    RefitIsolationCircle(*root);
    const std::vector<Vector2> points = SvgCommentLeaderLine(Shape());
    // The snap points are the line's vertices, in the item's own coordinates.
    Vertices.clear();
    for (const Vector2& p : points) {
        Vertices.push_back(p - _position);
    }
    if (points.size() < 2) {
        if (_leaderLine != nullptr) {
            _leaderLine->sceneObject().SetActive(false);
        }
        return;
    }
    const float thickness = view->UiElementFactory->LineThickness * 0.5F * ScaleFactor;
    if (_leaderLine == nullptr) {
        _leaderLine = view->UiElementFactory->CreateCommentLine(points, *root, Color, ScaleFactor, false);
        if (_leaderLine != nullptr) {
            _leaderLine->sceneObject().setName("leaderLine");
            // A sketch line: pressing it takes the comment.
            _leaderLine->Routing = true;
            // The line stands for the comment in the sheet's element container: selecting the comment
            // finds it, and pressing it takes the comment.
            auto* ids = _leaderLine->GetComponent<SorviPidIdContainer>();
            if (ids == nullptr) {
                ids = _leaderLine->sceneObject().AddComponent<SorviPidIdContainer>();
            }
            ids->SetId(ElementId);
        }
    } else {
        view->UiElementFactory->ResizeLinePath(*_leaderLine, points, *root, Color, thickness, "leaderLine",
                                               true);
    }
    if (_leaderLine != nullptr) {
        _leaderLine->sceneObject().SetActive(_lineVisible && Visible());
    }
}

void SvgComment::EditComment(const std::string& textContent) {
    _content = textContent;
    if (_text != nullptr) {
        _text->setText(textContent);
    }
    RefitLeaderLine();
    if (Renamed) {
        Renamed(textContent);
    }
}

void SvgComment::SetLineVisible(bool visible) {
    _lineVisible = visible;
    if (_leaderLine != nullptr) {
        _leaderLine->sceneObject().SetActive(visible && Visible());
    }
}

void SvgComment::SetActive(bool visible) {
    SetVisible(visible);
    if (_text != nullptr) {
        _text->sceneObject().SetActive(visible);
    }
    if (_leaderLine != nullptr) {
        _leaderLine->sceneObject().SetActive(visible && _lineVisible);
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
            container->RemoveText(_text, RelatedObjectId);
        }
        engine::Destroy(&_text->sceneObject());
        _text = nullptr;
    }
    if (_leaderLine != nullptr) {
        if (container != nullptr) {
            container->RemoveLinePath(_leaderLine);
        }
        engine::Destroy(&_leaderLine->sceneObject());
        _leaderLine = nullptr;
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
    const std::string style =
        "font-variant:normal;font-weight:normal;font-size:" + DoubleToString(_fontSize) +
        "px;font-family:" + SvgCommentFontFamily +
        ";writing-mode:lr-tb;fill:" + sketch::ColorToHex(Color, false) +
        ";fill-opacity:1;fill-rule:nonzero;stroke:none";
    const float shownSize = _text != nullptr ? _text->fontSize() : _fontSize;
    const float c = static_cast<float>(static_cast<int>(shownSize)) * 0.05F * 0.5F;
    float height = _position.y + c;
    for (std::size_t i = lines.size(); i-- > 0;) {
        SvgElement e;
        e.Name = "text";
        e.Attributes.emplace_back("style", style);
        e.Attributes.emplace_back("id",
                                  i + 1 == lines.size() ? "text" + ElementId.ToString() : std::string());
        e.Attributes.emplace_back("transform", "matrix(1, 0, 0, 1," + DoubleToString(_position.x) + "," +
                                                   DoubleToString(svgHeight - height) + ")");
        e.Text = lines[i];
        out.push_back(std::move(e));
        height += _fontSize;
    }
    if (!_lineVisible) {
        return out;
    }
    const std::vector<Vector2> points = SvgCommentLeaderLine(Shape());
    if (points.size() < 2) {
        return out;
    }
    SvgElement line;
    line.Name = "path";
    line.Attributes.emplace_back("id", std::string());
    // The drawn line's width: the sheet's line thickness, halved and scaled.
    const double width =
        _leaderLine != nullptr && _leaderLine->Thickness > 0.0F ? _leaderLine->Thickness : 0.5 * ScaleFactor;
    line.Attributes.emplace_back("style",
                                 "fill:none;stroke:" + sketch::ColorToHex(Color, false) +
                                     ";stroke-width:" + DoubleToString(width) +
                                     ";stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;"
                                     "stroke-dasharray:none;stroke-opacity:1");
    line.Attributes.emplace_back("d", CreateSvgPathMove(points, svgHeight, true));
    out.push_back(std::move(line));
    return out;
}

// Factory.

void CommentFactory::Register() {
    sketch::SketchItemFactory::Register(SketchItemType::Comment, std::make_shared<CommentFactory>());
}

BaseSketchItem* CommentFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
    descriptor->LineVisible = true;
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

BaseSketchItem* CommentFactory::CreateSceneObject(BaseDescriptor&) {
    engine::RectTransform* root = ContainerRoot(&View());
    if (root == nullptr) {
        throw base::InvalidOperationError("The sheet has no element container to draw its comments in");
    }
    engine::RectTransform* object = engine::Canvas::CreateObject("Comment", root->sceneObject());
    return object->sceneObject().AddComponent<SvgComment>();
}

void CommentFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& comment = dynamic_cast<SvgComment&>(item);
    comment._position = descriptor.Position;
    comment._start = descriptor.Position;
    if (const auto* d = dynamic_cast<const CommentDescriptor*>(&descriptor)) {
        comment.IsIsolationPoint = d->IsIsolationPoint;
        comment.Key = d->Key.value_or("");
        comment.RelatedObjectUid = d->RelatedObjectUid;
        comment.IsAutoLabeling = d->IsAutoLabeling;
        comment.AttributeName = d->AttributeName.value_or("");
        comment._content = d->Text.value_or("");
        comment._lineVisible = d->LineVisible;
        // A descriptor without leader ends points from where the text stands.
        if (d->StartPosition != Vector2() || d->EndPosition != Vector2()) {
            comment._start = d->StartPosition;
        }
        // A stored origin is kept; files that stored the text's place there meant the box's nearest point.
        if (d->EndPosition != Vector2() && d->EndPosition != d->Position && !d->IsIsolationPoint) {
            comment._origin = d->EndPosition;
        }
    }
    comment.RelatedObjectId = comment.RelatedObjectUid.IsEmpty() ? ElementIdentifier::Empty
                                                                 : View().GetId(comment.RelatedObjectUid);
    // An isolation point's line ends at its circle: it has no snap points.
    comment.AllowSnap = !comment.IsIsolationPoint;
}

void CommentFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& comment = dynamic_cast<SvgComment&>(item);
    comment.ScaleFactor = view.DrawingFactor > 0.0F ? view.DrawingFactor / comment.DrawingFactor : 1.0F;
    comment._fontSize =
        static_cast<float>(SvgCommentFontSize(0, 0) * SvgComment::_fontSizeScale) * comment.ScaleFactor;
    comment.AllowRotate = false;
    comment.Build();
    // A saved automatic label stays hidden on a sheet whose labels are switched off.
    const bool labelsOff =
        comment.IsAutoLabeling && view.Drawing() != nullptr &&
        !SorviPidAutomaticLabelingController::Instance().ToggleStatus(view.Drawing()->Path());
    comment.SetActive(descriptor.Visible && !labelsOff);
    if (comment._leaderLine != nullptr && view.ElementContainer != nullptr) {
        view.ElementContainer->AddLinePath(comment._leaderLine);
    }
}

}  // namespace qzr::pid::annotate
