#pragma once

// The value types of the sheet graphics model: points, sizes, rectangles, colours, affine transforms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::pid::Lintava {

struct Point {
    double X = 0.0;
    double Y = 0.0;

    static constexpr Point Zero() { return {}; }

    friend Point operator+(const Point& a, const Point& b) { return {a.X + b.X, a.Y + b.Y}; }
    friend Point operator-(const Point& a, const Point& b) { return {a.X - b.X, a.Y - b.Y}; }
    friend Point operator*(const Point& a, double f) { return {a.X * f, a.Y * f}; }
    friend bool operator==(const Point&, const Point&) = default;

    // The length of the point taken as a vector.
    double Distance() const;
    double DistanceTo(const Point& other) const { return (*this - other).Distance(); }
    Point ReflectedAround(const Point& point) const { return point * 2.0 - *this; }
    double DistanceToLineSegment(const Point& a, const Point& b) const;
};

struct Size {
    double Width = 0.0;
    double Height = 0.0;

    static constexpr Size Zero() { return {}; }
    double Diagonal() const;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double X = 0.0;
    double Y = 0.0;
    double Width = 0.0;
    double Height = 0.0;

    Rect() = default;
    Rect(double x, double y, double width, double height) : X(x), Y(y), Width(width), Height(height) {}
    Rect(const Point& position, const Size& size) : Rect(position.X, position.Y, size.Width, size.Height) {}

    double Bottom() const { return Y + Height; }
    double Right() const { return X + Width; }
    Point TopLeft() const { return {X, Y}; }
    Lintava::Size Size() const { return {Width, Height}; }
    // The smallest rectangle holding both.
    Rect Union(const Point& point) const;
    Rect Union(const Rect& other) const;
    bool Contains(const Point& point) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Bytes in the order blue, green, red, alpha.
struct Color {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
    std::uint8_t A = 0;

    Color() = default;
    // Channels 0 to 1; each byte is value × 255 + 0.5, truncated and clamped.
    Color(double red, double green, double blue, double alpha);
    static Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

    double Alpha() const { return A / 255.0; }
    void SetAlpha(double alpha);
    Color WithAlpha(double alpha) const;
    friend bool operator==(const Color&, const Color&) = default;

    // A channel value 0 to 1 as a byte, the way the whole model rounds.
    static std::uint8_t ToByte(double value);
};

// The affine map (x, y) -> (A·x + C·y + E, B·x + D·y + F).
struct NTransform {
    double A = 1.0;
    double B = 0.0;
    double C = 0.0;
    double D = 1.0;
    double E = 0.0;
    double F = 0.0;

    static constexpr NTransform Identity() { return {}; }
    static NTransform Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static NTransform Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    static NTransform Rotate(double degrees);

    // p × q applies q first, then p.
    friend NTransform operator*(const NTransform& p, const NTransform& q);
    friend bool operator==(const NTransform&, const NTransform&) = default;

    Point TransformPoint(const Point& p) const { return {A * p.X + C * p.Y + E, B * p.X + D * p.Y + F}; }
    Rect TransformRect(const Rect& rect) const;
};

struct TextMetrics {
    double Width = 0.0;
    double Ascent = 0.0;
    double Descent = 0.0;
    Lintava::Size Size() const { return {Width, Ascent + Descent}; }
};

// The named colours: the SVG keywords and a few shorthands.
struct Colors {
    static const Color Clear;
    static const Color Black;
    static const Color DarkGray;
    static const Color Gray;
    static const Color LightGray;
    static const Color White;
    static const Color Red;
    static const Color Orange;
    static const Color Yellow;
    static const Color Green;
    static const Color Blue;

    // "#rrggbb" (a non-hexadecimal digit is a FormatError) or a colour name in any case; false with Clear
    // for blank or unknown texts.
    static bool TryParse(std::string_view text, Color& color);
    // The colour of a name, lower case.
    static std::optional<Color> Named(std::string_view lowerCaseName);
};

// Reads a two-digit hexadecimal byte; anything else is a FormatError.
std::uint8_t ParseHexByte(std::string_view text);

}  // namespace qzr::pid::Lintava
