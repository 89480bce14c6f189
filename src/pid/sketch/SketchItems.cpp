/*
 * Turns sketch items into descriptors and gives rectangles and circles the outlines that are drawn
 * and dragged. BuildVertices makes an outline from the item's sizes only while it has none; after
 * that the vertices lead, and a drag changes them first and derives the sizes from them. Both
 * outlines are closed, their last point repeating the first, and the drag code relies on the fixed
 * order of the points. A text keeps the styled text from CreateText, and ToSvgElement reads the
 * font from it, so CreateText has to run before the export.
 */
#include "pid/sketch/SketchItems.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/sketch/SorviPidLayerItem.h"

namespace qzr::pid::sketch {

std::shared_ptr<BaseDescriptor> SorviPidLayerItem::Serialize() const {
    auto d = CreateDescriptor<SorviPidLayerDescriptor>();
    d->IsActive = IsActive;
    return d;
}

// Rectangle.

void RectangleItem::BuildVertices(float viewDrawingFactor) {
    // Existing vertices are left alone, so an outline that was dragged is not reset to the stored
    // sizes.
    if (!Vertices.empty()) {
        return;
    }
    const float w = Width;
    const float h = Height;
    UserVertices = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}, {-w / 2, h / 2}};
    // Fits the outline to a view whose drawing factor differs from the item's: with 2 for the view
    // and 1 for the item, a side of 20 becomes 40. A factor that is zero or negative leaves the
    // size unchanged, which also avoids a division by zero.
    const float scale =
        viewDrawingFactor > 0.0F && DrawingFactor > 0.0F ? viewDrawingFactor / DrawingFactor : 1.0F;
    for (const Vector2& u : UserVertices) {
        Vertices.push_back((u - SymbolOrigin) * scale);
    }
}

Vector2 RectangleItem::CalculateCenterPosition() const {
    Vector2 sum;
    // The fifth point repeats the first and would pull the mean towards that corner. For (0, 2),
    // (4, 2), (4, 0), (0, 0) the mean is (2, 1); with the repeated point it would be (1.6, 1.2).
    const std::size_t n = std::min<std::size_t>(4, Vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        sum = sum + Vertices[i];
    }
    return n == 0 ? sum : sum / static_cast<float>(n);
}

std::shared_ptr<BaseDescriptor> RectangleItem::Serialize() const {
    auto d = CreateDescriptor<RectangleDescriptor>();
    d->Width = Width;
    d->Height = Height;
    // Dragging one corner moves the middle of the vertices away from the item's own origin, so
    // that offset is added to store the position of the centre.
    d->Position = Position() + CalculateCenterPosition();
    return d;
}

// Moves corner k to the mouse and keeps the sides parallel to the axes by passing the new x and y
// on to the neighbouring corners. Indices 0 and 4 are the same corner. Nothing happens for other
// indices outside 0 to 4 or without a full outline.
void RectangleItem::GetMoveSnapOverVertices(Vector2 mousePointWorld, int k) {
    if (Vertices.size() < 5 || k < 0 || k > 4) {
        return;
    }
    auto& V = Vertices;
    const Vector2 p = ToLocal(mousePointWorld);
    const float x = p.x;
    const float y = p.y;
    const float a = V[static_cast<std::size_t>(k)].x;
    const float b = V[static_cast<std::size_t>(k)].y;
    // A mouse that strays from the corner by no more than _offset in one direction leaves that
    // coordinate as it was. With an _offset of 1, dragging the corner (10, 5) to (14, 5.4) gives
    // (14, 5), so the height does not change by accident.
    const bool level = std::abs(y - b) <= _offset;
    const bool plumb = std::abs(x - a) <= _offset;
    enum class Kind { Level, Plumb, Free } kind = Kind::Free;
    if (level && plumb) {
        // The mouse is still close in both directions, so one has to be chosen: index 0 follows it
        // sideways, the others up and down.
        kind = k == 0 ? Kind::Level : Kind::Plumb;
    } else if (level) {
        kind = Kind::Level;
    } else if (plumb) {
        kind = Kind::Plumb;
    }
    const Vector2 moved = kind == Kind::Level   ? Vector2(x, b)
                          : kind == Kind::Plumb ? Vector2(a, y)
                                                : Vector2(x, y);
    // A coordinate that is held must not be passed on to the neighbours either, or they would no
    // longer line up with the moved corner.
    const bool moveX = kind != Kind::Plumb;
    const bool moveY = kind != Kind::Level;
    // Corners 0 and 1 share their y, as do 2 and 3; corners 1 and 2 share their x, as do 0 and 3.
    // In a rectangle reaching from (-10, -5) to (10, 5), moving corner 1 to (14, 8) sets the y of
    // corners 0 and 4 to 8 and the x of corner 2 to 14. The width becomes 24 and the height 13.
    switch (k) {
        case 0:
        case 4:
            V[0] = V[4] = moved;
            if (moveY) {
                V[1].y = y;
            }
            if (moveX) {
                V[3].x = x;
            }
            break;
        case 1:
            V[1] = moved;
            if (moveY) {
                V[0].y = V[4].y = y;
            }
            if (moveX) {
                V[2].x = x;
            }
            break;
        case 2:
            V[2] = moved;
            if (moveY) {
                V[3].y = y;
            }
            if (moveX) {
                V[1].x = x;
            }
            break;
        case 3:
            V[3] = moved;
            if (moveY) {
                V[2].y = y;
            }
            if (moveX) {
                V[0].x = V[4].x = x;
            }
            break;
        default:
            break;
    }
    // Lengths are never negative, so the sizes stay valid when a corner is dragged past the
    // opposite one.
    Width = (V[1] - V[0]).magnitude();
    Height = (V[3] - V[0]).magnitude();
    Resize(false);
}

// Circle.

namespace {
// Places a point every 10 degrees, starting straight above the centre and going clockwise with y
// upwards: 0 is the top, 9 the right, 18 the bottom and 27 the left. Point 36 closes the rim on
// point 0.
std::vector<Vector2> CirclePoints(Vector2 centre, float r) {
    std::vector<Vector2> out;
    out.reserve(37);
    for (int k = 0; k <= 36; ++k) {
        const float angle = static_cast<float>(k * 10) * 0.017453292F;
        out.push_back({centre.x + r * std::sin(angle), centre.y + r * std::cos(angle)});
    }
    return out;
}
}  // namespace

void CircleItem::BuildVertices(float viewDrawingFactor) {
    if (!Vertices.empty()) {
        return;
    }
    Type = SketchItemType::Circle;
    const float r =
        Radius *
        (viewDrawingFactor > 0.0F && DrawingFactor > 0.0F ? viewDrawingFactor / DrawingFactor : 1.0F);
    UserVertices = CirclePoints({}, r);
    for (const Vector2& u : UserVertices) {
        Vertices.push_back(u - SymbolOrigin);
    }
}

std::shared_ptr<BaseDescriptor> CircleItem::Serialize() const {
    auto d = CreateDescriptor<CircleDescriptor>();
    d->Radius = Radius;
    return d;
}

void CircleItem::GetMoveSnapOverVertices(Vector2 mousePointWorld, int i) {
    if (Vertices.size() < 37 || i < 0 || i > 36) {
        return;
    }
    // Half a turn is 18 points, so 9 pairs with 27, and the closing point 36 pairs with 18 just as
    // 0 does.
    const int opposite = i < 18 ? i + 18 : i - 18;
    const Vector2 centre =
        (Vertices[static_cast<std::size_t>(i)] + Vertices[static_cast<std::size_t>(opposite)]) / 2.0F;
    // The centre stays where it is, and the distance from it to the mouse becomes the new radius,
    // whatever the direction. The whole rim is then redrawn, so the dragged point keeps its angle
    // and need not end up under the mouse.
    const float r = (ToLocal(mousePointWorld) - centre).magnitude();
    Vertices = CirclePoints(centre, r);
    Radius = r;
    Resize(false);
}

// Text.

std::shared_ptr<BaseDescriptor> TextItem::Serialize() const {
    auto d = CreateDescriptor<TextDescriptor>();
    d->FontName = FontName;
    d->FontSize = FontSize;
    d->TextContent = TextContent;
    d->ParentUid = ParentUid;
    return d;
}

// Rebuilds the stored text from the item's current fields and returns a reference to it, so the
// next call overwrites what an earlier caller still refers to.
const Lintava::Text& TextItem::CreateText(float textQualityFactor) {
    Lintava::Text text;
    text.Font.Name = FontName.value_or(std::string());
    // The quality factor must not be zero. A font size of 9 gives 10 at a factor of 1 and 5 at a
    // factor of 2.
    text.Font.Size = FontSize / (static_cast<double>(textQualityFactor) * 0.9);
    text.Frame = Lintava::Rect(0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    text.Alignment = Lintava::TextAlignment::Left;
    text.SetPen(nullptr);
    text.SetBrush(std::make_shared<Lintava::SolidBrush>(Lintava::Color(0, 0, 0, 1)));
    text.Color = Lintava::Color(0, 0, 0, 1);
    text.Spans.push_back(Lintava::TextSpan{std::nullopt, std::nullopt, TextContent.value_or(std::string())});
    _text = std::move(text);
    return _text;
}

engine::TextGraphic* TextItem::Text() const {
    return GetComponent<engine::TextGraphic>();
}

std::vector<SvgElement> TextItem::ToSvgElement(float svgHeight) const {
    SvgElement e;
    e.Name = "text";
    e.Attributes.emplace_back("id", "text" + ElementId.ToString());
    e.Attributes.emplace_back(
        "style", "font-variant:normal;font-weight:normal;font-size:" + DoubleToString(_text.Font.Size) +
                     "px;font-family:" + _text.Font.Name +
                     ";writing-mode:lr-tb;fill:" +
                     ColorToHex(Color, false) + ";fill-opacity:1;fill-rule:nonzero;stroke:none");
    const auto* rect = GetComponent<engine::RectTransform>();
    // The scene gives the angle in degrees, while the sine and cosine need radians.
    const double theta = static_cast<double>(transform().eulerAngles().z) * std::numbers::pi / 180.0;
    const float height = rect != nullptr ? rect->rect().height : 0.0F;
    const Vector2 pos = Position();
    const double X = pos.x;
    // SVG counts y downwards from the top, so the position is subtracted from the page height.
    // With a page of 100, a y of 30 and a text height of 20, the result is 100 - 30.5 = 69.5.
    // Without a rectangle component the height counts as 0 and the small shift drops out.
    const double Y = svgHeight - (pos.y + 0.025F * height);
    // The signs of the sines suit the downward y axis: at 90 degrees the matrix begins 0, -1, 1,
    // 0, which makes the text run up the page, as a counter-clockwise turn does in the scene.
    e.Attributes.emplace_back(
        "transform", "matrix(" + DoubleToString(std::cos(theta)) + ", " + DoubleToString(-std::sin(theta)) +
                         "," + DoubleToString(std::sin(theta)) + "," + DoubleToString(std::cos(theta)) + "," +
                         DoubleToString(X) + "," + DoubleToString(Y) + ")");
    e.Text = TextContent.value_or(std::string());
    return {std::move(e)};
}

}  // namespace qzr::pid::sketch
