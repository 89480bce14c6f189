/*
 * Implements the elements of a vector drawing and two canvases for them. Element::Draw sets up the
 * transform and leaves the shape to the virtual DrawElement, which calls an ICanvas; groups pass
 * the call on to their children, so transforms combine down the tree. Cloning follows the same
 * scheme, with a base step that the subclasses extend. GraphicCanvas turns draw calls back into
 * elements, and FilterCanvas hands them to another canvas after passing pen and brush through a
 * filter.
 */
#include "pid/vector/Elements.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "base/Errors.h"

namespace qzr::pid::Lintava {

namespace {

// An empty text counts as blank. The cast is needed because isspace is undefined for negative char
// values, which bytes of non-ASCII text can be.
bool IsBlank(const std::string& text) {
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::vector<Point> OperationPoints(const std::vector<PathOp>& operations) {
    std::vector<Point> points;
    for (const PathOp& op : operations) {
        if (const auto* c = std::get_if<CurveTo>(&op)) {
            points.push_back(c->Control1);
            points.push_back(c->Control2);
        }
        if (!std::holds_alternative<ClosePath>(op)) {
            points.push_back(EndPoint(op));
        }
    }
    return points;
}

std::shared_ptr<Brush> Solid(const Color& color) {
    return std::make_shared<SolidBrush>(color);
}
std::shared_ptr<Pen> PenOf(const Color& color) {
    auto pen = std::make_shared<Pen>();
    pen->Color = color;
    return pen;
}

}  // namespace

// Built on the first call and then shared: callers get the same object, so a colour changed
// through one pointer changes for everyone who holds it. The other brushes and the pens below work
// the same way.
std::shared_ptr<Brush> Brushes::Black() {
    static const auto brush = Solid(Colors::Black);
    return brush;
}
std::shared_ptr<Brush> Brushes::DarkGray() {
    static const auto brush = Solid(Colors::DarkGray);
    return brush;
}
std::shared_ptr<Brush> Brushes::Gray() {
    static const auto brush = Solid(Colors::Gray);
    return brush;
}
std::shared_ptr<Brush> Brushes::LightGray() {
    static const auto brush = Solid(Colors::LightGray);
    return brush;
}
std::shared_ptr<Brush> Brushes::White() {
    static const auto brush = Solid(Colors::White);
    return brush;
}
std::shared_ptr<Brush> Brushes::Red() {
    static const auto brush = Solid(Colors::Red);
    return brush;
}
std::shared_ptr<Brush> Brushes::Yellow() {
    static const auto brush = Solid(Colors::Yellow);
    return brush;
}
std::shared_ptr<Brush> Brushes::Green() {
    static const auto brush = Solid(Colors::Green);
    return brush;
}
std::shared_ptr<Brush> Brushes::Blue() {
    static const auto brush = Solid(Colors::Blue);
    return brush;
}
std::shared_ptr<Pen> Pens::Black() {
    static const auto pen = PenOf(Colors::Black);
    return pen;
}
std::shared_ptr<Pen> Pens::Red() {
    static const auto pen = PenOf(Colors::Red);
    return pen;
}
std::shared_ptr<Pen> Pens::Blue() {
    static const auto pen = PenOf(Colors::Blue);
    return pen;
}

// Saving and restoring confines the element's transform to its own drawing, children included; the
// next sibling starts from the parent's state again.
void Element::Draw(ICanvas& canvas) {
    canvas.SaveState();
    canvas.Transform(Transform);
    DrawElement(canvas);
    canvas.RestoreState();
}

// CreateUninitializedClone picks the concrete type and SetCloneData fills it. The overrides of
// SetCloneData below call the base first and then cast the clone to their own type without a
// check, so the two virtual methods of a class must agree on that type.
std::shared_ptr<Element> Element::Clone() const {
    std::shared_ptr<Element> clone = CreateUninitializedClone();
    SetCloneData(*clone);
    return clone;
}

void Element::SetCloneData(Element& clone) const {
    clone.Id = Id;
    clone.Uid = Uid;
    clone.ParentUid = ParentUid;
    clone.ReferenceUids = ReferenceUids;
    clone.Color = Color;
    clone.Transform = Transform;
    // Pen and brush are shared with the clone, not copied, so a colour changed in place shows in
    // both.
    clone._pen = _pen;
    clone._brush = _brush;
}

namespace {

// Lets go of a list of elements in order, asking for the memory of the next while one goes: a sheet's
// elements lie apart in memory, and a long list of them goes at the speed of the memory rather than at
// its latency. (An element made by make_shared lies after its counts, in one block.)
void ReleaseInOrder(std::vector<std::shared_ptr<Element>>& elements) {
    constexpr std::uintptr_t kCounts = 16;
    constexpr std::uintptr_t kAhead = 512;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i + 1 < elements.size() && elements[i + 1]) {
            const auto at = reinterpret_cast<std::uintptr_t>(elements[i + 1].get()) - kCounts;
            // 512 / 64 gives eight requests. A prefetch is a hint and does not fault, so it may
            // reach past the end of a small element.
            for (std::uintptr_t offset = 0; offset < kAhead; offset += 64) {
                __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
            }
        }
        elements[i].reset();
    }
}

}  // namespace

// Runs before the members are destroyed, so the vector's own clean-up finds only null pointers. An
// element that is also held elsewhere lives on.
Group::~Group() {
    ReleaseInOrder(Children);
}

Graphic::~Graphic() {
    ReleaseInOrder(Children);
}

void Group::SetOpacity(double value) {
    if (value == _opacity) {
        return;
    }
    // Old over new, taken before _opacity is overwritten: going from 0.5 to 0.25 gives 2, and 0.25
    // times 2 leads back to 0.5. Setting the same value again keeps the earlier multiplier.
    _resetOpacityMultiplier = _opacity / value;
    _opacity = value;
}

void Group::TransformGeometry(const NTransform& transform) {
    for (auto& child : Children) {
        child->TransformGeometry(transform);
    }
}

bool Group::Contains(const Point& localPoint) const {
    for (const auto& child : Children) {
        if (child->Contains(localPoint)) {
            return true;
        }
    }
    return false;
}

// A child reports points in its own space, and its Transform brings them into the group's. With
// nested groups this happens once per level: a point of a path in an inner group passes through
// the path's Transform and then the inner group's. The Transform of the group that was asked is
// left to the caller.
std::vector<EdgeSamples> Group::GetEdgeSamples(double tolerance, int minSamples, int maxSamples) const {
    std::vector<EdgeSamples> all;
    for (const auto& child : Children) {
        for (EdgeSamples& samples : child->GetEdgeSamples(tolerance, minSamples, maxSamples)) {
            for (Point& p : samples.Points) {
                p = child->Transform.TransformPoint(p);
            }
            all.push_back(std::move(samples));
        }
    }
    return all;
}

// The optional lets the first child's box start the union, so that a default Rect takes no part in
// it. A group without children gives that default Rect.
Rect Group::SampleableBox() const {
    std::optional<Rect> box;
    for (const auto& child : Children) {
        const Rect childBox = child->Transform.TransformRect(child->SampleableBox());
        box = box ? box->Union(childBox) : childBox;
    }
    return box.value_or(Rect());
}

// The children are not walked here: EndVisit follows directly on Visit, so a visitor that wants
// the children has to descend by itself.
void Group::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void Group::DrawElement(ICanvas& canvas) {
    for (auto& child : Children) {
        child->Draw(canvas);
    }
}

void Group::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    auto& group = static_cast<Group&>(clone);
    // Children are cloned in depth, unlike pen and brush, and appended, so the clone has to start
    // with none.
    for (const auto& child : Children) {
        group.Children.push_back(child->Clone());
    }
    // Written directly, as SetOpacity would work out a new multiplier instead of keeping this
    // group's.
    group._opacity = _opacity;
    group._resetOpacityMultiplier = _resetOpacityMultiplier;
}

void Path::TransformGeometry(const NTransform& transform) {
    Point start;
    Point prev;
    for (PathOp& op : Operations) {
        // The end point is read before the operation is changed, because start and prev have to
        // stay in the old coordinates. With a move to (0,0), a line to (10,0) and a shift by 5 to
        // the right, the line is handed (0,0) as its previous point, not (5,0).
        const Point end = GetEndPoint(op, start);
        Lintava::TransformGeometry(op, prev, transform);
        if (std::holds_alternative<MoveTo>(op)) {
            start = end;
        }
        prev = end;
    }
}

bool Path::Contains(const Point& localPoint) const {
    // Even-odd crossing test over the sampled outline.
    bool inside = false;
    for (const EdgeSamples& samples : GetEdgeSamples(1.0, 2, 64)) {
        const auto& pts = samples.Points;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const Point& a = pts[i - 1];
            const Point& b = pts[i];
            // An edge counts when its ends lie on different sides of the point's height and the
            // crossing lies to the right of the point. In a square from 0 to 10 with the point
            // (5,5), the side at X = 10 flips the result and the side at X = 0 does not: inside.
            // The first condition also leaves out horizontal edges, so b.Y - a.Y is not zero in
            // the division.
            if ((a.Y > localPoint.Y) != (b.Y > localPoint.Y) &&
                localPoint.X < (b.X - a.X) * (localPoint.Y - a.Y) / (b.Y - a.Y) + a.X) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// start follows the latest move, the point a close returns to; prev is the end of the operation
// before. An operation stores neither, so both are carried along the loop.
std::vector<EdgeSamples> Path::GetEdgeSamples(double tolerance, int minSamples, int maxSamples) const {
    std::vector<EdgeSamples> all;
    Point start;
    Point prev;
    for (const PathOp& op : Operations) {
        for (EdgeSamples& samples :
             Lintava::GetEdgeSamples(op, start, prev, tolerance, minSamples, maxSamples)) {
            all.push_back(std::move(samples));
        }
        const Point end = GetEndPoint(op, start);
        if (std::holds_alternative<MoveTo>(op)) {
            start = end;
        }
        prev = end;
    }
    return all;
}

// Control points count too. A curve from (0,0) to (10,0) with both controls at Y = 8 rises to 6,
// yet the box reaches 8: it holds the curve but can be larger than it.
Rect Path::SampleableBox() const {
    BoundingBoxBuilder builder;
    builder.Add(OperationPoints(Operations));
    return builder.BoundingBox();
}

void Path::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void Path::DrawElement(ICanvas& canvas) {
    canvas.DrawPath(Operations, Pen(), Brush());
}

void Path::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    auto& path = static_cast<Path&>(clone);
    path.StrokeWidth = StrokeWidth;
    path.HasStroke = HasStroke;
    path.HasFill = HasFill;
    path.FillColor = FillColor;
    path.FillRule = FillRule;
    path.Operations = Operations;
}

std::string Text::String() const {
    std::string joined;
    for (const TextSpan& span : Spans) {
        joined += span.Text;
    }
    return joined;
}

void Text::Trim() {
    // Blank spans at the front go in one erase: a text of many single-character spans stays linear.
    const auto firstText =
        std::find_if(Spans.begin(), Spans.end(), [](const TextSpan& span) { return !IsBlank(span.Text); });
    Spans.erase(Spans.begin(), firstText);
    while (!Spans.empty() && IsBlank(Spans.back().Text)) {
        Spans.pop_back();
    }
    if (Spans.empty()) {
        return;
    }
    // The first and last spans now hold some visible text, and may be one and the same span. The
    // spans " ", " Ab", "c ", " " become "Ab" and "c"; blanks inside the text stay.
    std::string& first = Spans.front().Text;
    std::size_t lead = 0;
    while (lead < first.size() && std::isspace(static_cast<unsigned char>(first[lead]))) {
        ++lead;
    }
    first.erase(0, lead);
    std::string& last = Spans.back().Text;
    while (!last.empty() && std::isspace(static_cast<unsigned char>(last.back()))) {
        last.pop_back();
    }
}

void Text::TransformGeometry(const NTransform& transform) {
    Frame.X = transform.TransformPoint(Frame.TopLeft()).X;
    Frame.Y = transform.TransformPoint(Frame.TopLeft()).Y;
    for (TextSpan& span : Spans) {
        if (span.Position) {
            span.Position = transform.TransformPoint(*span.Position);
        }
    }
}

bool Text::Contains(const Point& localPoint) const {
    return Frame.Contains(localPoint);
}

// An empty list instead of an exception, so a group with texts can still be sampled.
std::vector<EdgeSamples> Text::GetEdgeSamples(double, int, int) const {
    return {};
}

// A text adds just the corner of its frame to a box, not the area it covers.
Rect Text::SampleableBox() const {
    return Rect(Frame.X, Frame.Y, 0, 0);
}

void Text::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void Text::DrawElement(ICanvas& canvas) {
    canvas.DrawText(String(), Frame, Font, Alignment, Pen(), Brush());
}

void Text::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    auto& text = static_cast<Text&>(clone);
    text.Frame = Frame;
    text.Alignment = Alignment;
    text.Font = Font;
    text.Spans = Spans;
    text.Attribute = Attribute;
    text.RotateTransform = RotateTransform;
    text.ParentTransform = ParentTransform;
}

void EmbeddedImage::TransformGeometry(const NTransform&) {
    throw base::NotSupportedError("An embedded image cannot be transformed");
}

bool EmbeddedImage::Contains(const Point&) const {
    throw base::NotSupportedError("An embedded image cannot be hit-tested");
}

void EmbeddedImage::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void EmbeddedImage::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    auto& image = static_cast<EmbeddedImage&>(clone);
    image.Frame = Frame;
    image.Image = Image;
}

void ForeignObject::TransformGeometry(const NTransform& transform) {
    // The result is stored as an upright box of position and size again, so a rotation is not
    // kept.
    const Rect box = transform.TransformRect(Rect(Position, Size));
    Position = box.TopLeft();
    Size = box.Size();
}

bool ForeignObject::Contains(const Point& localPoint) const {
    return Rect(Position, Size).Contains(localPoint);
}

std::vector<EdgeSamples> ForeignObject::GetEdgeSamples(double, int, int) const {
    // Sampling a group that contains a foreign object fails as a whole with this exception.
    throw base::NotSupportedError("A foreign object cannot be sampled");
}

void ForeignObject::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void ForeignObject::DrawElement(ICanvas&) {
    throw base::NotSupportedError("A foreign object cannot be drawn");
}

void ForeignObject::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    auto& object = static_cast<ForeignObject&>(clone);
    object.Position = Position;
    object.Size = Size;
}

void RectangleElement::TransformGeometry(const NTransform& transform) {
    Frame = transform.TransformRect(Frame);
}

std::vector<EdgeSamples> RectangleElement::GetEdgeSamples(double tolerance, int minSamples,
                                                          int maxSamples) const {
    // Goes round the frame from the top left; the % 4 joins the last corner back to the first.
    // Each side becomes a list of its own, and a rounded Corner is not taken into account.
    const Point corners[] = {{Frame.X, Frame.Y},
                             {Frame.Right(), Frame.Y},
                             {Frame.Right(), Frame.Bottom()},
                             {Frame.X, Frame.Bottom()}};
    std::vector<EdgeSamples> all;
    for (int i = 0; i < 4; ++i) {
        all.push_back(
            {SampleLine(corners[i], corners[(i + 1) % 4], true, tolerance, minSamples, maxSamples)});
    }
    return all;
}

void RectangleElement::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void RectangleElement::DrawElement(ICanvas& canvas) {
    canvas.DrawRectangle(Frame, Corner, Pen(), Brush());
}

void RectangleElement::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    auto& rect = static_cast<RectangleElement&>(clone);
    rect.Frame = Frame;
    rect.Corner = Corner;
}

void EllipseElement::TransformGeometry(const NTransform& transform) {
    Frame = transform.TransformRect(Frame);
}

// Scales the point so that the ellipse becomes a circle of radius 1. In a frame of 20 by 10 at the
// origin, (16,8) gives 0.6 and 0.6, a sum of squares of 0.72: inside; (19,9) gives 0.9 and 0.8, a
// sum of 1.45: outside. The outline itself counts as inside. An ellipse without width or height
// contains nothing, which also keeps the divisions from zero.
bool EllipseElement::Contains(const Point& p) const {
    const double rx = Frame.Width / 2;
    const double ry = Frame.Height / 2;
    if (rx <= 0 || ry <= 0) {
        return false;
    }
    const double dx = (p.X - (Frame.X + rx)) / rx;
    const double dy = (p.Y - (Frame.Y + ry)) / ry;
    return dx * dx + dy * dy <= 1.0;
}

std::vector<EdgeSamples> EllipseElement::GetEdgeSamples(double tolerance, int minSamples,
                                                        int maxSamples) const {
    const double rx = Frame.Width / 2;
    const double ry = Frame.Height / 2;
    // An approximation, exact for a circle. With both radii 10 it is about 62.8, so a tolerance of
    // 1 gives 62 steps. The tolerance has to be above zero and maxSamples no lower than 3 or
    // minSamples, since std::clamp requires ordered bounds.
    const double circumference = 2 * 3.141592653589793 * std::sqrt((rx * rx + ry * ry) / 2);
    const int n =
        std::clamp(static_cast<int>(circumference / tolerance), std::max(minSamples, 3), maxSamples);
    EdgeSamples samples;
    // i runs up to n inclusive, so the first point comes again at the end and closes the outline.
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        samples.Points.push_back({Frame.X + rx + rx * std::cos(a), Frame.Y + ry + ry * std::sin(a)});
    }
    return {samples};
}

void EllipseElement::AcceptVisitor(IElementVisitor& visitor) {
    visitor.Visit(*this);
    visitor.EndVisit(*this);
}

void EllipseElement::DrawElement(ICanvas& canvas) {
    canvas.DrawEllipse(Frame, Pen(), Brush());
}

void EllipseElement::SetCloneData(Element& clone) const {
    Element::SetCloneData(clone);
    static_cast<EllipseElement&>(clone).Frame = Frame;
}

void OpacityVisitor::VisitElement(Element& element) {
    // Multiplies the present alpha instead of replacing it: with an Opacity of 0.5, an A of 255
    // gives 0.5, and a second visit about 0.25.
    const auto scale = [this](Color& color) { color.SetAlpha(Opacity * (color.A / 255.0)); };
    if (auto brush = element.Brush()) {
        if (auto* solid = dynamic_cast<SolidBrush*>(brush.get())) {
            scale(solid->Color);
        } else if (auto* gradient = dynamic_cast<GradientBrush*>(brush.get())) {
            for (GradientStop& stop : gradient->Stops) {
                scale(stop.Color);
            }
        }
    }
    if (auto pen = element.Pen()) {
        scale(pen->Color);
    }
}

void BoundingBoxBuilder::Add(const Point& point) {
    // The first point makes a box without size, so the origin is not drawn in: (5,5) and then
    // (8,9) give a box at (5,5) of 3 by 4.
    bb = nbb == 0 ? Rect(point, Size::Zero()) : bb.Union(point);
    ++nbb;
}

void BoundingBoxBuilder::Add(const std::vector<Point>& points) {
    for (const Point& p : points) {
        Add(p);
    }
}

GraphicCanvas::GraphicCanvas(const Size& size, ITextPlatform* textPlatform)
    : _graphic(size, Rect(Point::Zero(), size)), _textPlatform(textPlatform) {}

void GraphicCanvas::SaveState() {
    _states.push_back(_states.back());
}

void GraphicCanvas::Transform(const NTransform& transform) {
    // Changes the top entry alone, so the matching RestoreState undoes it. The operand order
    // matters, as transforms do not commute in general.
    _states.back() = _states.back() * transform;
}

void GraphicCanvas::RestoreState() {
    // The bottom entry stays, because SaveState, Transform and Append read back(), which needs
    // one. A RestoreState too many is ignored.
    if (_states.size() > 1) {
        _states.pop_back();
    }
}

TextMetrics GraphicCanvas::MeasureText(const std::string& text, const Font& font) {
    if (_textPlatform == nullptr) {
        throw base::InvalidOperationError("No text platform to measure with");
    }
    return _textPlatform->MeasureText(text, font);
}

void GraphicCanvas::Append(std::shared_ptr<Element> element, std::shared_ptr<Pen> pen,
                           std::shared_ptr<Brush> brush) {
    element->SetPen(std::move(pen));
    element->SetBrush(std::move(brush));
    // The transform in force is stored with the element. Drawing a group onto this canvas
    // therefore records its leaves in one flat list, each with its own transform combined with
    // those of the groups above it.
    element->Transform = _states.back();
    _graphic.Children.push_back(std::move(element));
}

void GraphicCanvas::DrawText(const std::string& text, const Rect& frame, const Font& font,
                             TextAlignment alignment, std::shared_ptr<Pen> pen,
                             std::shared_ptr<Brush> brush) {
    auto element = std::make_shared<Lintava::Text>();
    element->Frame = frame;
    element->Font = font;
    element->Alignment = alignment;
    element->Spans.push_back(TextSpan{std::nullopt, std::nullopt, text});
    Append(std::move(element), std::move(pen), std::move(brush));
}

void GraphicCanvas::DrawPath(const std::vector<PathOp>& operations, std::shared_ptr<Pen> pen,
                             std::shared_ptr<Brush> brush) {
    auto element = std::make_shared<Path>();
    element->Operations = operations;
    Append(std::move(element), std::move(pen), std::move(brush));
}

void GraphicCanvas::DrawRectangle(const Rect& frame, const Size& corner, std::shared_ptr<Pen> pen,
                                  std::shared_ptr<Brush> brush) {
    auto element = std::make_shared<RectangleElement>();
    element->Frame = frame;
    element->Corner = corner;
    Append(std::move(element), std::move(pen), std::move(brush));
}

void GraphicCanvas::DrawEllipse(const Rect& frame, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) {
    auto element = std::make_shared<EllipseElement>();
    element->Frame = frame;
    Append(std::move(element), std::move(pen), std::move(brush));
}

void GraphicCanvas::DrawImage(const std::vector<std::uint8_t>&, const Rect&, double) {
    throw base::NotSupportedError("Recording images is not supported");
}

FilterCanvas::FilterCanvas(std::shared_ptr<ICanvas> nextCanvas) : _next(std::move(nextCanvas)) {
    // Tests the member, since the parameter has been moved from.
    if (!_next) {
        throw base::ArgumentNullError("nextCanvas");
    }
}

// Text and geometry go on unchanged; pen and brush are replaced by what GetPen and GetBrush return
// for them, here and in the three calls below.
void FilterCanvas::DrawText(const std::string& text, const Rect& frame, const Font& font,
                            TextAlignment alignment, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) {
    _next->DrawText(text, frame, font, alignment, GetPen(std::move(pen)), GetBrush(std::move(brush)));
}

void FilterCanvas::DrawPath(const std::vector<PathOp>& operations, std::shared_ptr<Pen> pen,
                            std::shared_ptr<Brush> brush) {
    _next->DrawPath(operations, GetPen(std::move(pen)), GetBrush(std::move(brush)));
}

void FilterCanvas::DrawRectangle(const Rect& frame, const Size& corner, std::shared_ptr<Pen> pen,
                                 std::shared_ptr<Brush> brush) {
    _next->DrawRectangle(frame, corner, GetPen(std::move(pen)), GetBrush(std::move(brush)));
}

void FilterCanvas::DrawEllipse(const Rect& frame, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) {
    _next->DrawEllipse(frame, GetPen(std::move(pen)), GetBrush(std::move(brush)));
}

}  // namespace qzr::pid::Lintava
