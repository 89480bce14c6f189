#include "math/types/Color.h"

#include "base/Errors.h"
#include "math/text/NumberText.h"
#include "math/types/Color32.h"
#include "math/types/Components.h"
#include "math/types/ExactEquality.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

constexpr float Color::*const kColorChannels[] = {&Color::r, &Color::g, &Color::b, &Color::a};

std::string IndexMessage(int index) {
    return "Invalid Color index(" + std::to_string(index) + ")!";
}

}  // namespace

Color::Color(const Color32& c) : r(c.r / 255.0F), g(c.g / 255.0F), b(c.b / 255.0F), a(c.a / 255.0F) {}

float Color::operator[](int index) const {
    return ComponentAt(*this, index, kColorChannels, IndexMessage);
}

float& Color::operator[](int index) {
    return ComponentAt(*this, index, kColorChannels, IndexMessage);
}

float Color::maxColorComponent() const {
    return Mathf::Max(Mathf::Max(r, g), b);
}

bool Color::Equals(const Color& other) const {
    return ExactlyEqual(r, other.r) && ExactlyEqual(g, other.g) && ExactlyEqual(b, other.b) &&
           ExactlyEqual(a, other.a);
}

std::string Color::ToString() const {
    return "RGBA(" + FormatFloat(r, "F3") + ", " + FormatFloat(g, "F3") + ", " + FormatFloat(b, "F3") + ", " +
           FormatFloat(a, "F3") + ")";
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool operator==(const Color& lhs, const Color& rhs) {
    return Vector4(lhs) == Vector4(rhs);
}
bool operator!=(const Color& lhs, const Color& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
