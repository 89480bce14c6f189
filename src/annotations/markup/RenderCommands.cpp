/*
 * Turns line and text commands into screen parameters, saved JSON and SVG elements, and builds
 * replacements when they are erased, moved or upgraded. Erasing a line maps its points to the
 * screen, cuts each segment with SplitLine, chains the leftover pieces and maps them back into new
 * lines; a text goes as a whole, judged by the rectangle the renderer reports. SVG export instead
 * reads the stored coordinates directly and flips y against the given height. Style sizes stay
 * small numbers in the commands and become widths or font sizes only on export.
 */
#include "annotations/markup/RenderCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "annotations/markup/VectorRenderer.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"
#include "math/text/NumberText.h"

namespace qzr::annotations {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using ordered_json = core::OrderedJson;

namespace {

// Indexed by style size minus 1. The table length and the upper bound checked in
// ConvertLineSizeToRenderSize must change together.
constexpr std::array<float, 9> kRenderSizes{1, 3, 5, 7, 11, 17, 25, 30, 40};

ordered_json VectorJson(const math::Vector3D& v) {
    return ordered_json{{"X", v.X}, {"Y", v.Y}, {"Z", v.Z}};
}

// Exact and in order, with no tolerance: the same shape listed backwards or from another starting
// point counts as different.
bool SamePoints(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) {
            return false;
        }
    }
    return true;
}

// Three decimals, ties to even, in the general format of a double.
std::string SvgNumber(double value) {
    return math::FormatDouble(math::RoundHalfEven(value, 3), "G");
}

// Leaves alpha out; SvgOpacity writes it as a separate style property.
std::string SvgColor(Color32 c) {
    return core::Format("#{0:X2}{1:X2}{2:X2}", c.r, c.g, c.b);
}

// Maps alpha 0..255 to 0..1, so 51 gives 0.2.
std::string SvgOpacity(Color32 c) {
    return math::FormatFloat(static_cast<float>(c.a) / 255.0F, "G");
}

// Per axis, at most one outer term is positive, and 0 wins between the edges, so a point inside
// has distance 0. For a rectangle from 10 to 20 on both axes, (23, 24) gives dx 3, dy 4 and
// distance 5.
float DistanceToRect(const Vector2& p, const math::types::Rect& rect) {
    const float dx = std::max({rect.xMin() - p.x, 0.0F, p.x - rect.xMax()});
    const float dy = std::max({rect.yMin() - p.y, 0.0F, p.y - rect.yMax()});
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Throws instead of clamping, so 0 and 10 both fail; size 5 reads index 4 and gives 11.
float ConvertLineSizeToRenderSize(std::int32_t size) {
    if (size < 1 || size > 9) {
        throw base::ArgumentOutOfRangeError("size");
    }
    return kRenderSizes[static_cast<std::size_t>(size - 1)];
}

// Shares the range check of the line sizes. Size 3 has render size 5 and so font size 14.
float ConvertSizeToFontSize(std::int32_t size) {
    return ConvertLineSizeToRenderSize(size) * 2.8F;
}

float ConvertSizeToEraserSize(std::int32_t size) {
    return static_cast<float>(size) * 10.0F;
}

// Alpha comes last: channels 255, 128, 0, 64 give "#FF800040".
std::string ColorToPersistence(Color32 c) {
    return core::Format("#{0:X2}{1:X2}{2:X2}{3:X2}", c.r, c.g, c.b, c.a);
}

Color32 ColorFromPersistence(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '#') {
        digits.remove_prefix(1);
    }
    if (digits.size() != 6 && digits.size() != 8) {
        return {0, 0, 0, 255};
    }
    // Alpha starts at 255 because six digits fill only the first three channels: "#FF8000" reads
    // as 255, 128, 0, 255.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 < digits.size(); ++i) {
        int value = 0;
        for (char ch : digits.substr(i * 2, 2)) {
            const int nibble = base::Ascii::HexValue(ch);
            if (nibble < 0) {
                // One bad digit discards the channels already read, so no half-parsed colour gets
                // out.
                return {0, 0, 0, 255};
            }
            value = value * 16 + nibble;
        }
        channels[i] = static_cast<std::uint8_t>(value);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// ---- Lines ------------------------------------------------------------------------------------------

LineRenderParameters LineRenderCommand::GenerateDrawLine(const ITarget& target) const {
    // The size goes out as the style number, not a width, and a closed line is marked by the flag
    // without repeating its first point.
    LineRenderParameters parameters{_lineColor, _size, _closedLoop, {}};
    parameters.Points.reserve(_points.size());
    for (const Vector3& point : _points) {
        parameters.Points.push_back(target.ConvertTargetToScreenCoordinate(point));
    }
    return parameters;
}

// Works by projecting the centre onto the segment's line and stepping half a chord to each side.
// For (0,0) to (100,0), centre (50,30) and radius 50, the foot is (50,0) at distance 30, half the
// chord is 40, and the cuts fall at (10,0) and (90,0). True with both pieces empty means the
// circle covers the whole segment.
bool LineRenderCommand::SplitLine(const LineSegment& segment, const Vector2& centre, float radius,
                                  std::optional<LineSegment>& before, std::optional<LineSegment>& after) {
    before.reset();
    after.reset();
    const Vector2 delta = segment.End - segment.Start;
    const float length = delta.magnitude();
    const bool startInside = Vector2::Distance(centre, segment.Start) < radius;
    const bool endInside = Vector2::Distance(centre, segment.End) < radius;
    // Two equal points have no direction, so this must return before the division by length; such
    // a segment goes only if its point is inside.
    if (length <= 0.0F) {
        return startInside;
    }
    const Vector2 d = delta / length;
    const float along = Vector2::Dot(centre - segment.Start, d);
    const Vector2 foot = segment.Start + d * along;
    // The foot may lie beyond either end, so the distance test uses the closest point that is
    // really on the segment.
    const Vector2 nearest = along <= 0.0F ? segment.Start : (along >= length ? segment.End : foot);
    if (Vector2::Distance(centre, nearest) >= radius) {
        return false;
    }
    // A circle is convex, so with both ends inside nothing between them can stick out.
    if (startInside && endInside) {
        return true;
    }
    const float footDistance = Vector2::Distance(centre, foot);
    // Rounding can push the difference just below zero; the clamp keeps the root from becoming
    // NaN.
    const float h = std::sqrt(std::max(0.0F, radius * radius - footDistance * footDistance));
    const Vector2 p1 = foot - d * h;
    const Vector2 p2 = foot + d * h;
    // The cuts already lie on the segment's line, so being nearer than length to both ends puts
    // them strictly between those ends. When the start is inside the circle, p1 falls behind it,
    // farther than length from the end, and leaves no piece before.
    const auto onLine = [&](const Vector2& p) {
        return Vector2::Distance(p, segment.Start) < length && Vector2::Distance(p, segment.End) < length;
    };
    if (onLine(p1)) {
        before = LineSegment{segment.Start, segment.StartIndex, p1, std::nullopt};
    }
    if (onLine(p2)) {
        after = LineSegment{p2, std::nullopt, segment.End, segment.EndIndex};
    }
    // With no cut strictly between the ends the segment counts as missed, and TryErase keeps it
    // whole.
    return before.has_value() || after.has_value();
}

bool LineRenderCommand::TryErase(const Vector2& eraseLocation, float eraseWidth, const ITarget& target,
                                 const VectorRenderer*, RenderCommandList& remaining) const {
    remaining.clear();
    const auto count = static_cast<std::int32_t>(_points.size());
    if (count < 2) {
        return false;
    }
    const float radius = eraseWidth / 2.0F;
    std::vector<Vector2> screen;
    screen.reserve(_points.size());
    for (const Vector3& point : _points) {
        screen.push_back(target.ConvertTargetToScreenCoordinate(point));
    }
    std::vector<std::optional<LineSegment>> list;
    bool touched = false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t j = i + 1;
        // A closed line has one more segment, from the last point back to point 0; an open line
        // ends here.
        if (j == count) {
            if (!_closedLoop) {
                break;
            }
            j = 0;
        }
        const LineSegment segment{screen[static_cast<std::size_t>(i)], i, screen[static_cast<std::size_t>(j)],
                                  j};
        std::optional<LineSegment> before;
        std::optional<LineSegment> after;
        if (!SplitLine(segment, eraseLocation, radius, before, after)) {
            list.emplace_back(segment);
            continue;
        }
        touched = true;
        if (before) {
            list.emplace_back(before);
        }
        if (after) {
            list.emplace_back(after);
        }
    }
    // `remaining` is still empty here; false tells the caller that the line stays as it is.
    if (!touched) {
        return false;
    }
    // Pieces that start at the first point go behind the last ones, so that a closed line's pieces on
    // both sides of its closing point become one line.
    const std::size_t m = list.size();
    std::size_t begin = 0;
    while (begin < m && list[begin] && list[begin]->StartIndex) {
        // Copied because push_back may reallocate the list and invalidate a reference into it.
        const LineSegment entry = *list[begin];
        list.push_back(entry);
        list[begin].reset();
        // Moves only the unbroken run from the front; the first gap or cut ends it.
        const bool continues = entry.EndIndex && begin + 1 < m && list[begin + 1] &&
                               list[begin + 1]->StartIndex == entry.EndIndex;
        ++begin;
        if (!continues) {
            break;
        }
    }
    std::vector<Vector3> points;
    for (std::size_t i = begin; i < list.size(); ++i) {
        if (!list[i]) {
            continue;
        }
        const LineSegment& entry = *list[i];
        points.push_back(target.ConvertScreenToTargetCoordinate(entry.Start));
        // Two pieces join only at a shared line point. A cut has no index, so it always ends a
        // line.
        const bool continues =
            entry.EndIndex && i + 1 < list.size() && list[i + 1] && list[i + 1]->StartIndex == entry.EndIndex;
        // The next piece adds the shared point as its own start; adding it here too would double
        // it.
        if (continues) {
            continue;
        }
        points.push_back(target.ConvertScreenToTargetCoordinate(entry.End));
        // What is left is always open, even from a closed line, since the cut has broken the loop.
        remaining.push_back(std::make_shared<LineRenderCommand>(std::move(points), false, _lineColor, _size));
        // A moved-from vector has unspecified contents, so it is reset before the next line
        // collects points.
        points = {};
    }
    return true;
}

ordered_json LineRenderCommand::CreatePersistenceRenderCommand(const ITarget& target) const {
    ordered_json points = ordered_json::array();
    for (const Vector3& point : _points) {
        points.push_back(VectorJson(target.ConvertTargetToPersistenceCoordinate(point)));
    }
    return ordered_json{{"Points", std::move(points)},
                        {"Size", _size},
                        {"LineColor", ColorToPersistence(_lineColor)},
                        {"ClosedLoop", _closedLoop},
                        {"Type", "Line"}};
}

bool LineRenderCommand::AreEqual(const IRenderCommand* other) const {
    // Makes a command equal to itself even if a coordinate is NaN, which the comparison by value
    // would deny.
    if (other == this) {
        return true;
    }
    // The cast yields null for a null argument as well as for another kind of command, so both
    // compare as unequal.
    const auto* line = dynamic_cast<const LineRenderCommand*>(other);
    return line != nullptr && SamePoints(_points, line->_points) && _closedLoop == line->_closedLoop &&
           _lineColor == line->_lineColor && _size == line->_size;
}

std::vector<SvgElement> LineRenderCommand::ToSvgElement(float svgHeight, std::int32_t& svgId,
                                                        float sizeScale) const {
    SvgElement path{"path", {}, {}};
    // Without points the path has no attributes and uses up no id.
    if (_points.empty()) {
        return {path};
    }
    std::string data = "M ";
    const auto add = [&](const Vector3& p) {
        // Flips the vertical axis, since SVG's y grows downwards: with height 100, y 30 is written
        // as 70.
        data += SvgNumber(p.x) + "," + SvgNumber(static_cast<double>(svgHeight) - p.y) + " ";
    };
    for (const Vector3& point : _points) {
        add(point);
    }
    if (_closedLoop) {
        // The path has no closing command, so the loop is closed by drawing back to the first
        // point.
        add(_points.front());
    }
    path.Attributes.emplace_back("id", "path" + std::to_string(svgId++));
    path.Attributes.emplace_back(
        "style", "fill:none;stroke:" + SvgColor(_lineColor) + ";stroke-width:" +
                     math::FormatFloat(ConvertLineSizeToRenderSize(_size) * sizeScale, "G") +
                     ";stroke-linecap:butt;stroke-linejoin:round;stroke-miterlimit:10;stroke-dasharray:none;"
                     "stroke-opacity:" +
                     SvgOpacity(_lineColor));
    path.Attributes.emplace_back("d", data);
    return {path};
}

RenderCommandPtr LineRenderCommand::Translate(const Vector2& screenOffset, const ITarget& target) const {
    std::vector<Vector3> moved;
    moved.reserve(_points.size());
    for (const Vector3& point : _points) {
        // The offset is in screen units, so it can only be added after mapping to the screen;
        // adding it to target coordinates would be wrong for a target that scales.
        moved.push_back(target.ConvertScreenToTargetCoordinate(target.ConvertTargetToScreenCoordinate(point) +
                                                               screenOffset));
    }
    return std::make_shared<LineRenderCommand>(std::move(moved), _closedLoop, _lineColor, _size);
}

RenderCommandPtr LineRenderCommand::UpgradeVersion(const ITarget& target) const {
    std::vector<Vector3> upgraded;
    upgraded.reserve(_points.size());
    for (const Vector3& point : _points) {
        upgraded.push_back(target.UpgradeTargetCoordinate(point));
    }
    return std::make_shared<LineRenderCommand>(std::move(upgraded), _closedLoop, _lineColor, _size);
}

// ---- Texts ------------------------------------------------------------------------------------------

TextRenderParameters TextRenderCommand::GenerateDrawText(const ITarget& target) const {
    return {_text, _textColor, target.ConvertTargetToScreenCoordinate(_origin), _size};
}

bool TextRenderCommand::TryErase(const Vector2& eraseLocation, float eraseWidth, const ITarget&,
                                 const VectorRenderer* renderer, RenderCommandList& remaining) const {
    remaining.clear();
    // Only the renderer knows how much room the text takes, so without a renderer or a rectangle
    // the text cannot be erased.
    const std::optional<math::types::Rect> rect =
        renderer != nullptr ? renderer->CalculateScreenRect(this) : std::nullopt;
    if (!rect) {
        return false;
    }
    // `remaining` stays empty, so a touched text vanishes whole. Exact contact counts here,
    // whereas SplitLine needs a distance below the radius.
    return DistanceToRect(eraseLocation, *rect) <= eraseWidth / 2.0F;
}

ordered_json TextRenderCommand::CreatePersistenceRenderCommand(const ITarget& target) const {
    return ordered_json{{"Text", _text},
                        {"Origin", VectorJson(target.ConvertTargetToPersistenceCoordinate(_origin))},
                        {"Size", _size},
                        {"TextColor", ColorToPersistence(_textColor)},
                        {"Type", "Text"}};
}

bool TextRenderCommand::AreEqual(const IRenderCommand* other) const {
    if (other == this) {
        return true;
    }
    const auto* text = dynamic_cast<const TextRenderCommand*>(other);
    return text != nullptr && _text == text->_text && _origin.x == text->_origin.x &&
           _origin.y == text->_origin.y && _origin.z == text->_origin.z && _size == text->_size &&
           _textColor == text->_textColor;
}

std::vector<SvgElement> TextRenderCommand::ToSvgElement(float svgHeight, std::int32_t& svgId,
                                                        float sizeScale) const {
    std::vector<SvgElement> elements;
    const float fontSize = ConvertSizeToFontSize(_size) * sizeScale;
    std::size_t start = 0;
    for (int line = 0;; ++line) {
        // SVG text does not break at newlines, so each line becomes its own element with its own
        // id. An empty text still gives one element.
        const std::size_t end = _text.find('\n', start);
        SvgElement text{
            "text", {}, _text.substr(start, end == std::string::npos ? std::string::npos : end - start)};
        text.Attributes.emplace_back("id", "text" + std::to_string(svgId++));
        text.Attributes.emplace_back(
            "style",
            "font-variant:normal;font-weight:normal;font-size:" +
                math::FormatFloat(fontSize * _fontScaleFactor, "G") +
                "px;font-family:NotoSans-Regular;-inkscape-font-specification:NotoSans-Regular;writing-"
                "mode:lr-tb;fill:" +
                SvgColor(_textColor) + ";fill-opacity:" + SvgOpacity(_textColor) +
                ";fill-rule:nonzero;stroke:none");
        // Each line sits one step lower, the first 0.8 of a step below the origin. At font size 14
        // a step is about 19.07, so the first two lines lie about 15.26 and 34.33 below it. The
        // font scale factor changes only the written font size, not this spacing.
        const double y = static_cast<double>(_origin.y) - static_cast<double>(fontSize) *
                                                              (line + _standardFirstLineOffset) *
                                                              _uiToSvgTextSizeFactor;
        text.Attributes.emplace_back("transform", "matrix(1, 0, 0, 1," + SvgNumber(_origin.x) + "," +
                                                      SvgNumber(static_cast<double>(svgHeight) - y) + ")");
        elements.push_back(std::move(text));
        if (end == std::string::npos) {
            break;
        }
        // After a trailing newline this equals the text length, which substr accepts, giving an
        // empty last line.
        start = end + 1;
    }
    return elements;
}

RenderCommandPtr TextRenderCommand::Translate(const Vector2& screenOffset, const ITarget& target) const {
    const Vector3 origin = target.ConvertScreenToTargetCoordinate(
        target.ConvertTargetToScreenCoordinate(_origin) + screenOffset);
    return std::make_shared<TextRenderCommand>(_text, _textColor, _size, origin);
}

// Only the origin is upgraded; text, colour and style size carry over.
RenderCommandPtr TextRenderCommand::UpgradeVersion(const ITarget& target) const {
    return std::make_shared<TextRenderCommand>(_text, _textColor, _size,
                                               target.UpgradeTargetCoordinate(_origin));
}

// Checks for null first, because AreEqual needs an object to be called on: two nulls are equal,
// one null is not.
bool RenderCommandEqualityComparer::Equals(const IRenderCommand* x, const IRenderCommand* y) const {
    if (x != nullptr && y != nullptr) {
        return x->AreEqual(y);
    }
    return x == nullptr && y == nullptr;
}

// Throws for every command, so this comparer cannot serve a hashed container.
std::size_t RenderCommandEqualityComparer::GetHashCode(const IRenderCommand&) const {
    throw base::NotSupportedError("GetHashCode");
}

}  // namespace qzr::annotations
