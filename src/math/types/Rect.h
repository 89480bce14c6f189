#pragma once

// A 2D rectangle by its minimum corner and size (canvas and screen rectangles). The size may be
// negative; Contains and Overlaps treat the maximum edges as outside.

#include <string>

#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::math::types {

struct Rect {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static Rect zero() { return {}; }
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    Vector2 position() const { return {x, y}; }
    void SetPosition(const Vector2& value);
    Vector2 size() const { return {width, height}; }
    void SetSize(const Vector2& value);
    Vector2 center() const { return {x + width / 2.0F, y + height / 2.0F}; }
    // Moves the rectangle so that its centre is `value`, keeping the size.
    void SetCenter(const Vector2& value);
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }
    void SetMin(const Vector2& value);
    void SetMax(const Vector2& value);

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Moving one edge keeps the opposite one.
    void SetXMin(float value);
    void SetYMin(float value);
    void SetXMax(float value) { width = value - x; }
    void SetYMax(float value) { height = value - y; }

    void Set(float newX, float newY, float newWidth, float newHeight);
    // xMin <= p.x < xMax and yMin <= p.y < yMax.
    bool Contains(const Vector2& point) const;
    bool Contains(const Vector3& point) const { return Contains(Vector2(point.x, point.y)); }
    // With allowInverse, a negative width or height is first turned into a positive one.
    bool Contains(const Vector3& point, bool allowInverse) const;
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;
    bool Equals(const Rect& other) const;
    std::string ToString() const;
};

constexpr bool operator==(const Rect& lhs, const Rect& rhs) {
    return lhs.x == rhs.x && lhs.y == rhs.y && lhs.width == rhs.width && lhs.height == rhs.height;
}
constexpr bool operator!=(const Rect& lhs, const Rect& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
