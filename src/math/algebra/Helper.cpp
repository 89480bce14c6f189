#include "math/algebra/Helper.h"

#include <cmath>

#include "base/Ascii.h"
#include "math/algebra/BoundsD.h"
#include "math/text/NumberText.h"

namespace qzr::math {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kAngleDegenerateProduct = 1e-7;

// Workbooks write truth values as words; formulas count true as -1.
std::optional<int> TruthValue(std::string_view s) {
    if (base::Ascii::EqualsIgnoreCase(s, "true")) {
        return -1;
    }
    if (base::Ascii::EqualsIgnoreCase(s, "false")) {
        return 0;
    }
    return std::nullopt;
}

}  // namespace

double Helper::DoubleParseInvariant(std::string_view s) {
    if (auto truth = TruthValue(s)) {
        return *truth;
    }
    return TryParseDouble(s, NumberStyles::Any).value_or(0.0);
}

double Helper::DoubleParseInvariant(const char* s) {
    return s == nullptr ? 0.0 : DoubleParseInvariant(std::string_view(s));
}

float Helper::FloatParseInvariant(std::string_view s) {
    if (auto truth = TruthValue(s)) {
        return static_cast<float>(*truth);
    }
    return TryParseFloat(s, NumberStyles::Any).value_or(0.0f);
}

float Helper::FloatParseInvariant(const char* s) {
    return s == nullptr ? 0.0f : FloatParseInvariant(std::string_view(s));
}

std::int32_t Helper::IntParseInvariant(std::string_view s) {
    if (auto truth = TruthValue(s)) {
        return *truth;
    }
    return TryParseInt32(s, NumberStyles::Any).value_or(0);
}

std::int32_t Helper::IntParseInvariant(const char* s) {
    return s == nullptr ? 0 : IntParseInvariant(std::string_view(s));
}

bool Helper::IsNumeric(std::string_view expression) {
    return TryParseDouble(expression, NumberStyles::Any).has_value();
}

bool Helper::IsNumeric(const char* expression) {
    return expression != nullptr && IsNumeric(std::string_view(expression));
}

double Helper::ToRad(double value) {
    return value * kDegreesToRadians;
}

double Helper::ToDeg(double value) {
    return RoundHalfEven(value / kDegreesToRadians, 13);
}

double Helper::AngleTo(const Vector3D& a, const Vector3D& b) {
    const double m = a.Magnitude() * b.Magnitude();
    if (std::fabs(m) < kAngleDegenerateProduct) {
        return 0.0;
    }
    return std::acos(RoundHalfEven(Vector3D::Dot(a, b) / m, 9));
}

BoundsD Helper::SwapYWithZ(const BoundsD& bounds) {
    return BoundsD(SwapYWithZ(bounds.Center), SwapYWithZ(bounds.Size()));
}

}  // namespace qzr::math
