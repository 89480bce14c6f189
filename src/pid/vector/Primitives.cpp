/*
 * Implements the points, rectangles, transforms and colours that drawing code computes with.
 * Colours are kept as bytes: fractions come in through one rounding and clamping step, while hex
 * texts and keywords supply their bytes directly. Parsing trims the text, tries the
 * seven-character hex form and then looks the lower-cased name up in a keyword table. Transforms
 * are 2×3 matrices whose product applies the right factor first. Apart from that constant table
 * and the named colours, nothing here is shared between calls.
 */
#include "pid/vector/Primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::pid::Lintava {

// The distance from the origin, which is also the length when the point is used as a vector.
double Point::Distance() const {
    return std::sqrt(X * X + Y * Y);
}

// Projects the point onto the line through a and b; t is where the foot falls, 0 at a and 1 at b.
// For (5, 3) against (0, 0) to (10, 0), t is 50 / 100 = 0.5, the foot is (5, 0) and the distance
// 3.
double Point::DistanceToLineSegment(const Point& a, const Point& b) const {
    const Point d = b - a;
    const double lengthSquared = d.X * d.X + d.Y * d.Y;
    // With a equal to b there is no direction to project on, and the division below would be 0 /
    // 0.
    if (lengthSquared == 0.0) {
        return DistanceTo(a);
    }
    const double t = ((X - a.X) * d.X + (Y - a.Y) * d.Y) / lengthSquared;
    // Outside 0 to 1 the foot lies off the segment, so the nearer end counts instead.
    if (t <= 0.0) {
        return DistanceTo(a);
    }
    if (t >= 1.0) {
        return DistanceTo(b);
    }
    return DistanceTo(a + d * t);
}

double Size::Diagonal() const {
    return std::sqrt(Width * Width + Height * Height);
}

// Both far edges are taken before the size is worked out, since the origin may move. A rectangle
// from (0, 0) to (2, 2) joined with (−1, 1) starts at x −1 and is 2 − (−1) = 3 wide.
Rect Rect::Union(const Point& point) const {
    const double x0 = std::min(X, point.X);
    const double y0 = std::min(Y, point.Y);
    const double x1 = std::max(Right(), point.X);
    const double y1 = std::max(Bottom(), point.Y);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A rectangle of zero size is not treated as empty: its corner still counts and can stretch the
// result.
Rect Rect::Union(const Rect& other) const {
    const double x0 = std::min(X, other.X);
    const double y0 = std::min(Y, other.Y);
    const double x1 = std::max(Right(), other.Right());
    const double y1 = std::max(Bottom(), other.Bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

// All four edges belong to the rectangle, so a point on a border shared by two rectangles is in
// both.
bool Rect::Contains(const Point& point) const {
    return point.X >= X && point.X <= Right() && point.Y >= Y && point.Y <= Bottom();
}

// Maps 0 to 1 onto 0 to 255, rounding halves up: 0.5 becomes 128.0 and so 128, and 1.2 becomes
// 306.5 and is held at 255.
std::uint8_t Color::ToByte(double value) {
    const double scaled = value * 255.0 + 0.5;
    // Written as a negated comparison so that NaN ends here too; converting NaN or a large
    // negative number to a byte is undefined.
    if (!(scaled > 0.0)) {
        return 0;
    }
    // The limit must be applied before the cast, which is undefined for values a byte cannot hold.
    return static_cast<std::uint8_t>(std::min(255.0, std::trunc(scaled)));
}

// Each channel is clamped on its own, and the colour channels are not multiplied by alpha.
Color::Color(double red, double green, double blue, double alpha)
    : B(ToByte(blue)), G(ToByte(green)), R(ToByte(red)), A(ToByte(alpha)) {}

// Sets the bytes directly. The constructor above takes fractions, so passing it bytes would turn
// any value from 1 up into 255.
Color Color::FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Color c;
    c.R = r;
    c.G = g;
    c.B = b;
    c.A = a;
    return c;
}

void Color::SetAlpha(double alpha) {
    A = ToByte(alpha);
}

Color Color::WithAlpha(double alpha) const {
    Color c = *this;
    c.SetAlpha(alpha);
    return c;
}

// The first two entries are the image of (1, 0), so 90 degrees takes it to (0, 1). Positive angles
// turn the X axis towards the Y axis, which looks clockwise where y grows downwards.
NTransform NTransform::Rotate(double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

// Applies q first and then p, as if both had a third row 0 0 1. The order matters for the offsets:
// p's matrix acts on q's offset before p's own is added, so Scale(2, 2) * Translate(10, 20) moves
// by (20, 40), while the reverse moves by (10, 20).
NTransform operator*(const NTransform& p, const NTransform& q) {
    return {p.A * q.A + p.C * q.B, p.B * q.A + p.D * q.B,       p.A * q.C + p.C * q.D,
            p.B * q.C + p.D * q.D, p.A * q.E + p.C * q.F + p.E, p.B * q.E + p.D * q.F + p.F};
}

// Returns the upright box around the four transformed corners, since after a rotation any of them
// may be the outermost. The box can be larger than the turned shape, so transforming back need not
// restore the rectangle: a unit square turned by 45 degrees gives a side of √2.
Rect NTransform::TransformRect(const Rect& rect) const {
    const Point corners[] = {TransformPoint({rect.X, rect.Y}), TransformPoint({rect.Right(), rect.Y}),
                             TransformPoint({rect.X, rect.Bottom()}),
                             TransformPoint({rect.Right(), rect.Bottom()})};
    // Starts from a real corner; a box starting at the origin would always include the origin.
    Rect box(corners[0], Size::Zero());
    for (const Point& c : corners) {
        box = box.Union(c);
    }
    return box;
}

const Color Colors::Clear = Color(0, 0, 0, 0);
const Color Colors::Black = Color(0, 0, 0, 1);
// These greys differ from the keywords of the same name: this one is 64 per channel, whereas
// "darkgray" in the table is 0xA9, or 169.
const Color Colors::DarkGray = Color(0.25, 0.25, 0.25, 1);
const Color Colors::Gray = Color(0.5, 0.5, 0.5, 1);
const Color Colors::LightGray = Color(0.75, 0.75, 0.75, 1);
const Color Colors::White = Color(1, 1, 1, 1);
const Color Colors::Red = Color(1, 0, 0, 1);
const Color Colors::Orange = Color(1, 165.0 / 255.0, 0, 1);
const Color Colors::Yellow = Color(1, 1, 0, 1);
// Full green, which the table calls "lime". The keyword "green" is the darker 0x008000, so parsing
// that word does not give this constant.
const Color Colors::Green = Color(0, 1, 0, 1);
const Color Colors::Blue = Color(0, 0, 1, 1);

namespace {

// The colour keywords of SVG 1.1 as 0xRRGGBB.
const std::unordered_map<std::string_view, std::uint32_t>& NameTable() {
    // Built on the first call and kept for the rest of the program. The keys are views of string
    // literals, which live as long, and must be lower case because the lookup is exact.
    static const std::unordered_map<std::string_view, std::uint32_t> table = {
        {"aliceblue", 0xF0F8FF},
        {"antiquewhite", 0xFAEBD7},
        {"aqua", 0x00FFFF},
        {"aquamarine", 0x7FFFD4},
        {"azure", 0xF0FFFF},
        {"beige", 0xF5F5DC},
        {"bisque", 0xFFE4C4},
        {"black", 0x000000},
        {"blanchedalmond", 0xFFEBCD},
        {"blue", 0x0000FF},
        {"blueviolet", 0x8A2BE2},
        {"brown", 0xA52A2A},
        {"burlywood", 0xDEB887},
        {"cadetblue", 0x5F9EA0},
        {"chartreuse", 0x7FFF00},
        {"chocolate", 0xD2691E},
        {"coral", 0xFF7F50},
        {"cornflowerblue", 0x6495ED},
        {"cornsilk", 0xFFF8DC},
        {"crimson", 0xDC143C},
        {"cyan", 0x00FFFF},
        {"darkblue", 0x00008B},
        {"darkcyan", 0x008B8B},
        {"darkgoldenrod", 0xB8860B},
        {"darkgray", 0xA9A9A9},
        {"darkgreen", 0x006400},
        {"darkgrey", 0xA9A9A9},
        {"darkkhaki", 0xBDB76B},
        {"darkmagenta", 0x8B008B},
        {"darkolivegreen", 0x556B2F},
        {"darkorange", 0xFF8C00},
        {"darkorchid", 0x9932CC},
        {"darkred", 0x8B0000},
        {"darksalmon", 0xE9967A},
        {"darkseagreen", 0x8FBC8F},
        {"darkslateblue", 0x483D8B},
        {"darkslategray", 0x2F4F4F},
        {"darkslategrey", 0x2F4F4F},
        {"darkturquoise", 0x00CED1},
        {"darkviolet", 0x9400D3},
        {"deeppink", 0xFF1493},
        {"deepskyblue", 0x00BFFF},
        {"dimgray", 0x696969},
        {"dimgrey", 0x696969},
        {"dodgerblue", 0x1E90FF},
        {"firebrick", 0xB22222},
        {"floralwhite", 0xFFFAF0},
        {"forestgreen", 0x228B22},
        {"fuchsia", 0xFF00FF},
        {"gainsboro", 0xDCDCDC},
        {"ghostwhite", 0xF8F8FF},
        {"gold", 0xFFD700},
        {"goldenrod", 0xDAA520},
        {"gray", 0x808080},
        {"grey", 0x808080},
        {"green", 0x008000},
        {"greenyellow", 0xADFF2F},
        {"honeydew", 0xF0FFF0},
        {"hotpink", 0xFF69B4},
        {"indianred", 0xCD5C5C},
        {"indigo", 0x4B0082},
        {"ivory", 0xFFFFF0},
        {"khaki", 0xF0E68C},
        {"lavender", 0xE6E6FA},
        {"lavenderblush", 0xFFF0F5},
        {"lawngreen", 0x7CFC00},
        {"lemonchiffon", 0xFFFACD},
        {"lightblue", 0xADD8E6},
        {"lightcoral", 0xF08080},
        {"lightcyan", 0xE0FFFF},
        {"lightgoldenrodyellow", 0xFAFAD2},
        {"lightgray", 0xD3D3D3},
        {"lightgreen", 0x90EE90},
        {"lightgrey", 0xD3D3D3},
        {"lightpink", 0xFFB6C1},
        {"lightsalmon", 0xFFA07A},
        {"lightseagreen", 0x20B2AA},
        {"lightskyblue", 0x87CEFA},
        {"lightslategray", 0x778899},
        {"lightslategrey", 0x778899},
        {"lightsteelblue", 0xB0C4DE},
        {"lightyellow", 0xFFFFE0},
        {"lime", 0x00FF00},
        {"limegreen", 0x32CD32},
        {"linen", 0xFAF0E6},
        {"magenta", 0xFF00FF},
        {"maroon", 0x800000},
        {"mediumaquamarine", 0x66CDAA},
        {"mediumblue", 0x0000CD},
        {"mediumorchid", 0xBA55D3},
        {"mediumpurple", 0x9370DB},
        {"mediumseagreen", 0x3CB371},
        {"mediumslateblue", 0x7B68EE},
        {"mediumspringgreen", 0x00FA9A},
        {"mediumturquoise", 0x48D1CC},
        {"mediumvioletred", 0xC71585},
        {"midnightblue", 0x191970},
        {"mintcream", 0xF5FFFA},
        {"mistyrose", 0xFFE4E1},
        {"moccasin", 0xFFE4B5},
        {"navajowhite", 0xFFDEAD},
        {"navy", 0x000080},
        {"oldlace", 0xFDF5E6},
        {"olive", 0x808000},
        {"olivedrab", 0x6B8E23},
        {"orange", 0xFFA500},
        {"orangered", 0xFF4500},
        {"orchid", 0xDA70D6},
        {"palegoldenrod", 0xEEE8AA},
        {"palegreen", 0x98FB98},
        {"paleturquoise", 0xAFEEEE},
        {"palevioletred", 0xDB7093},
        {"papayawhip", 0xFFEFD5},
        {"peachpuff", 0xFFDAB9},
        {"peru", 0xCD853F},
        {"pink", 0xFFC0CB},
        {"plum", 0xDDA0DD},
        {"powderblue", 0xB0E0E6},
        {"purple", 0x800080},
        {"red", 0xFF0000},
        {"rosybrown", 0xBC8F8F},
        {"royalblue", 0x4169E1},
        {"saddlebrown", 0x8B4513},
        {"salmon", 0xFA8072},
        {"sandybrown", 0xF4A460},
        {"seagreen", 0x2E8B57},
        {"seashell", 0xFFF5EE},
        {"sienna", 0xA0522D},
        {"silver", 0xC0C0C0},
        {"skyblue", 0x87CEEB},
        {"slateblue", 0x6A5ACD},
        {"slategray", 0x708090},
        {"slategrey", 0x708090},
        {"snow", 0xFFFAFA},
        {"springgreen", 0x00FF7F},
        {"steelblue", 0x4682B4},
        {"tan", 0xD2B48C},
        {"teal", 0x008080},
        {"thistle", 0xD8BFD8},
        {"tomato", 0xFF6347},
        {"turquoise", 0x40E0D0},
        {"violet", 0xEE82EE},
        {"wheat", 0xF5DEB3},
        {"white", 0xFFFFFF},
        {"whitesmoke", 0xF5F5F5},
        {"yellow", 0xFFFF00},
        {"yellowgreen", 0x9ACD32},
    };
    return table;
}

// Only narrows the view, so the result still points into the caller's text; a text of blanks
// becomes empty. Comparing the characters directly keeps it independent of the locale.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// Takes exactly two hex digits: "1F" gives 1 · 16 + 15 = 31. A wrong length is turned into the
// same −1 as a bad digit, so both end in one error.
std::uint8_t ParseHexByte(std::string_view text) {
    const int hi = text.size() == 2 ? base::Ascii::HexValue(text[0]) : -1;
    const int lo = text.size() == 2 ? base::Ascii::HexValue(text[1]) : -1;
    if (hi < 0 || lo < 0) {
        throw base::FormatError("Could not find any recognizable digits.");
    }
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

std::optional<Color> Colors::Named(std::string_view lowerCaseName) {
    // These two names carry an alpha of zero, which the table's 0xRRGGBB values cannot express.
    if (lowerCaseName == "transparent" || lowerCaseName == "clear") {
        return Clear;
    }
    const auto& table = NameTable();
    const auto found = table.find(lowerCaseName);
    if (found == table.end()) {
        return std::nullopt;
    }
    const std::uint32_t rgb = found->second;
    // The casts keep the low eight bits. For 0xFFA500, shifting by 16 leaves 0xFF, shifting by 8
    // leaves 0xFFA5 and so 0xA5, and the last byte is 0x00.
    return Color::FromBytes(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                            static_cast<std::uint8_t>(rgb));
}

bool Colors::TryParse(std::string_view text, Color& color) {
    // Set before anything can fail, so the caller finds Clear after a false answer and also after
    // an exception.
    color = Clear;
    text = Trim(text);
    if (text.empty()) {
        return false;
    }
    // Only the form with six digits is read as hex, and a bad digit in it throws. A short "#F00"
    // falls through to the name lookup and answers false.
    if (text.size() == 7 && text[0] == '#') {
        color = Color::FromBytes(ParseHexByte(text.substr(1, 2)), ParseHexByte(text.substr(3, 2)),
                                 ParseHexByte(text.substr(5, 2)));
        return true;
    }
    if (const auto named = Named(base::Ascii::Lower(text))) {
        color = *named;
        return true;
    }
    return false;
}

}  // namespace qzr::pid::Lintava
