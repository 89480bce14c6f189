#include "math/types/Rect.h"

#include "math/text/NumberText.h"
#include "math/types/ExactEquality.h"

namespace qzr::math::types {

namespace {

Rect OrderRect(Rect rect) {
    if (rect.width < 0.0F) {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0.0F) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

}  // namespace

void Rect::SetPosition(const Vector2& value) {
    x = value.x;
    y = value.y;
}

void Rect::SetSize(const Vector2& value) {
    width = value.x;
    height = value.y;
}

void Rect::SetCenter(const Vector2& value) {
    x = value.x - width / 2.0F;
    y = value.y - height / 2.0F;
}

void Rect::SetMin(const Vector2& value) {
    SetXMin(value.x);
    SetYMin(value.y);
}

void Rect::SetMax(const Vector2& value) {
    SetXMax(value.x);
    SetYMax(value.y);
}

void Rect::SetXMin(float value) {
    const float oldXMax = xMax();
    x = value;
    width = oldXMax - x;
}

void Rect::SetYMin(float value) {
    const float oldYMax = yMax();
    y = value;
    height = oldYMax - y;
}

void Rect::Set(float newX, float newY, float newWidth, float newHeight) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

bool Rect::Contains(const Vector2& point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Contains(const Vector3& point, bool allowInverse) const {
    if (!allowInverse) {
        return Contains(point);
    }
    return OrderRect(*this).Contains(point);
}

bool Rect::Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    if (!allowInverse) {
        return Overlaps(other);
    }
    return OrderRect(*this).Overlaps(OrderRect(other));
}

bool Rect::Equals(const Rect& other) const {
    return ExactlyEqual(x, other.x) && ExactlyEqual(y, other.y) && ExactlyEqual(width, other.width) &&
           ExactlyEqual(height, other.height);
}

std::string Rect::ToString() const {
    return "(x:" + FormatFloat(x, "F2") + ", y:" + FormatFloat(y, "F2") +
           ", width:" + FormatFloat(width, "F2") + ", height:" + FormatFloat(height, "F2") + ")";
}

}  // namespace qzr::math::types
