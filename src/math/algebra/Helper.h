#pragma once

// Small conversions the whole program shares: invariant number parsing with the workbook convention
// for truth values, angle units, the angle between two vectors, Julian days, and the exchange of the
// engineering (Z up) and scene (Y up) axes.

#include <concepts>
#include <cstdint>
#include <string_view>

#include "math/algebra/Vector3D.h"

namespace qzr::math {

struct BoundsD;
struct Matrix4D;

// Any date type that can give its OLE Automation date (days since midnight, 30 December 1899).
template <class T>
concept HasOADate = requires(const T& date) {
    { date.ToOADate() } -> std::convertible_to<double>;
};

class Helper {
public:
    // "true" gives -1 and "false" 0 (ignoring case); otherwise the text parsed with every permissive
    // rule (white space, signs, parentheses, group separators, exponent, currency symbol). Text that
    // does not parse, and a null text, give 0.
    static double DoubleParseInvariant(std::string_view s);
    static double DoubleParseInvariant(const char* s);
    static float FloatParseInvariant(std::string_view s);
    static float FloatParseInvariant(const char* s);
    // As above; the value must be an integral 32-bit value ("2.0" and "1e3" parse, "2.5" gives 0).
    static std::int32_t IntParseInvariant(std::string_view s);
    static std::int32_t IntParseInvariant(const char* s);
    // Whether the text parses as a number with the permissive rules ("true" does not).
    static bool IsNumeric(std::string_view expression);
    static bool IsNumeric(const char* expression);

    static double ToRad(double value);
    // Degrees rounded to 13 decimal places, halves to even, so that ToDeg(pi) is exactly 180.
    static double ToDeg(double value);

    // Radians in [0, pi]; 0 when the product of the magnitudes is below 1e-7. The cosine is rounded to
    // 9 decimal places so that nearly parallel vectors give exactly 0 or pi.
    static double AngleTo(const Vector3D& a, const Vector3D& b);

    // The Julian day of a date: its OLE Automation date plus 2415018.5. The date's kind is not
    // converted.
    template <HasOADate Date>
    static double ToJulianDay(const Date& value) {
        return static_cast<double>(value.ToOADate()) + 2415018.5;
    }

    // (X, Z, Y): between engineering (Z up) and scene (Y up) axes.
    static Vector3D SwapYWithZ(const Vector3D& vector) { return Vector3D(vector.X, vector.Z, vector.Y); }
    // The same box with the centre's and the size's Y and Z exchanged.
    static BoundsD SwapYWithZ(const BoundsD& bounds);

    // The rotation convention of the whole program, beside the matrix type (HelperTransform.cpp):
    // R = Rz(Z) * Ry(Y) * Rx(X) with the translation in the last column, and the angles back from a
    // matrix.
    static Matrix4D GetTransformationMatrix(const Vector3D& rotation, const Vector3D& translation);
    static Vector3D GetRotation(const Matrix4D& m);
};

}  // namespace qzr::math
