/*
 * Builds, combines, interpolates and converts rotations stored as quaternions. The formulas for
 * turning vectors, inverting and measuring angles rely on unit length, which the factories produce
 * and the interpolations restore through Normalize. LookRotation falls back on FromToRotation,
 * which in turn uses AngleAxis for opposite directions, and degenerate directions end in the
 * identity. Lerp and Slerp clamp t and pass it to their unclamped forms, and RotateTowards derives
 * t from Angle.
 */
#include "math/types/Quaternion.h"

#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/text/NumberText.h"
#include "math/types/Components.h"
#include "math/types/ExactEquality.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

// For unit quaternions the dot is the cosine of half the angle between them, so close to 1 means
// nearly the same rotation. Longer inputs inflate the dot and would pass too easily.
bool IsEqualUsingDot(float dot) {
    return dot > 1.0F - Quaternion::kEpsilon;
}

// Angles within this many degrees below 0 are left negative rather than wrapped to just under 360.
constexpr float NegativeFlip = -0.0001F * Mathf::Rad2Deg;
// About 359.9943. An angle just above it becomes a small negative one, so rounding noise around a
// full turn reads as nearly 0 instead of nearly 360.
constexpr float PositiveFlip = 360.0F + NegativeFlip;

// Corrects by a single turn, which is enough for the -180..180 that atan2 yields: -90 becomes 270,
// while -0.001 stays as it is.
float MakePositive(float degrees) {
    if (degrees < NegativeFlip) {
        return degrees + 360.0F;
    }
    if (degrees > PositiveFlip) {
        return degrees - 360.0F;
    }
    return degrees;
}

// The quaternion of an orthonormal basis given as matrix columns.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    // Named as in the matrix, row then column, so each vector fills one column.
    const double m00 = right.x, m10 = right.y, m20 = right.z;
    const double m01 = up.x, m11 = up.y, m21 = up.z;
    const double m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // Each branch takes the root of a component known to be large and divides by s, four times
    // that component. Using one formula throughout would divide by nearly zero for some rotations.
    // For 90° about y the trace is 1, s = 2 · √2 ≈ 2.828, and qw = qy ≈ 0.7071.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    // Removes the small length error left by rounding and by narrowing to float.
    return Quaternion::Normalize(
        {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)});
}

// The order fixes what an index means: 0 is x and 3 is w.
constexpr float Quaternion::*const kQuaternionComponents[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z,
                                                              &Quaternion::w};

}  // namespace

float Quaternion::operator[](int index) const {
    return ComponentAt(*this, index, kQuaternionComponents, "Invalid Quaternion index!");
}

float& Quaternion::operator[](int index) {
    return ComponentAt(*this, index, kQuaternionComponents, "Invalid Quaternion index!");
}

void Quaternion::Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

Vector3 Quaternion::eulerAngles() const {
    // Rows of the rotation matrix R = Ry·Rx·Rz that the decomposition needs.
    const double qx = x, qy = y, qz = z, qw = w;
    // Equals -sin(ex), so its size shows how close the x turn is to ±90°.
    const double m12 = 2.0 * (qy * qz - qw * qx);
    double ex, ey, ez;
    // Within about 0.08° of ±90°, the terms that separate y from z shrink towards zero and atan2
    // would return noise, so those cases are split off.
    if (m12 < 0.999999) {
        if (m12 > -0.999999) {
            const double m02 = 2.0 * (qx * qz + qw * qy);
            const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
            const double m10 = 2.0 * (qx * qy + qw * qz);
            const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
            ex = std::asin(-m12);
            ey = std::atan2(m02, m22);
            ez = std::atan2(m10, m11);
        } else {
            // Looking straight down: only the sum of the y and z turns is defined; put it all in y.
            const double m01 = 2.0 * (qx * qy - qw * qz);
            const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
            ex = std::numbers::pi / 2.0;
            ey = std::atan2(m01, m00);
            ez = 0.0;
        }
    } else {
        const double m01 = 2.0 * (qx * qy - qw * qz);
        const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        ex = -std::numbers::pi / 2.0;
        // With x at -90° and z set to 0, m01 is -sin(ey), hence the sign that the opposite pole
        // does not need.
        ey = std::atan2(-m01, m00);
        ez = 0.0;
    }
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    return {MakePositive(static_cast<float>(ex * toDegrees)),
            MakePositive(static_cast<float>(ey * toDegrees)),
            MakePositive(static_cast<float>(ez * toDegrees))};
}

bool Quaternion::Equals(const Quaternion& other) const {
    return ExactlyEqual(x, other.x) && ExactlyEqual(y, other.y) && ExactlyEqual(z, other.z) &&
           ExactlyEqual(w, other.w);
}

std::string Quaternion::ToString() const {
    return ToString("F5");
}

std::string Quaternion::ToString(const char* format) const {
    return "(" + FormatFloat(x, format) + ", " + FormatFloat(y, format) + ", " + FormatFloat(z, format) +
           ", " + FormatFloat(w, format) + ")";
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    const double halfToRadians = std::numbers::pi / 360.0;
    const double hx = ex * halfToRadians, hy = ey * halfToRadians, hz = ez * halfToRadians;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // qy · qx · qz: z is applied first, then x, then y.
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const double length =
        std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                  static_cast<double>(axis.z) * axis.z);
    // An axis this short has no dependable direction, and dividing by its length would blow up.
    if (length < 1e-6) {
        return identity;
    }
    const double half = angle * std::numbers::pi / 360.0;
    // Dividing by the length here lets callers pass an axis of any longer length: 90° about (0, 2,
    // 0) gives s ≈ 0.3536 and y ≈ 0.7071.
    const double s = std::sin(half) / length;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
            static_cast<float>(std::cos(half))};
}

// The result turns the z axis onto `forward`; `upwards` merely settles the roll and need not be
// perpendicular to it.
Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const Vector3 f = Vector3::Normalize(forward);
    if (f.sqrMagnitude() == 0.0F) {
        return identity;
    }
    Vector3 right = Vector3::Cross(upwards, f);
    // `upwards` is not normalized, so a zero or extremely short one ends here too, not just a
    // parallel one.
    if (right.sqrMagnitude() < 1e-12F) {
        // Up is parallel to the view direction: take the shortest turn from the forward axis.
        return FromToRotation(Vector3::forward, f);
    }
    right.Normalize();
    // Both factors are unit length and perpendicular, so this needs no normalizing. It replaces
    // `upwards` to keep the basis orthonormal, as FromBasis requires.
    const Vector3 up = Vector3::Cross(f, right);
    return FromBasis(right, up, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& fromDirection, const Vector3& toDirection) {
    const Vector3 from = Vector3::Normalize(fromDirection);
    const Vector3 to = Vector3::Normalize(toDirection);
    if (from.sqrMagnitude() == 0.0F || to.sqrMagnitude() == 0.0F) {
        return identity;
    }
    const float dot = Vector3::Dot(from, to);
    if (dot < -0.999999F) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right, from);
        // `from` lies along the x axis itself, where the first cross product vanishes; the y axis
        // is then certain to be perpendicular.
        if (axis.sqrMagnitude() < 1e-6F) {
            axis = Vector3::Cross(Vector3::up, from);
        }
        return AngleAxis(180.0F, axis);
    }
    const Vector3 cross = Vector3::Cross(from, to);
    // The cross product has length sin θ and w is 1 + cos θ, whose ratio is tan(θ/2), so
    // normalizing gives the half-angle form without trigonometry. At 90° both are 1 and become
    // 0.7071. Near 180° both go to zero, hence the branch above.
    return Normalize({cross.x, cross.y, cross.z, 1.0F + dot});
}

Quaternion Quaternion::Inverse(const Quaternion& rotation) {
    // The conjugate, which undoes a rotation only when the quaternion has unit length.
    return {-rotation.x, -rotation.y, -rotation.z, rotation.w};
}

float Quaternion::Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes q and -q, which are the same rotation, measure as 0° apart. The cap
    // keeps a dot rounded above 1 out of Acos, which has no real result there.
    const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0F);
    // The dot is the cosine of half the angle, hence the doubling: 0.7071 gives 45° and so 90°.
    return IsEqualUsingDot(dot) ? 0.0F : Mathf::Acos(dot) * 2.0F * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float mag = Mathf::Sqrt(Dot(q, q));
    // Too short to divide by, so a zero quaternion turns into no rotation.
    if (mag < Mathf::Epsilon) {
        return identity;
    }
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Values of t outside 0..1 carry on along the same arc past either end.
Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    double dot = Dot(a, b);
    double bx = b.x, by = b.y, bz = b.z, bw = b.w;
    if (dot < 0.0) {
        // Take the shorter way round.
        dot = -dot;
        // Negating all four components leaves the rotation unchanged but puts b on the same side
        // as a.
        bx = -bx;
        by = -by;
        bz = -bz;
        bw = -bw;
    }
    double wa;
    double wb;
    // For nearly equal rotations sinTheta approaches zero and the division would lose precision.
    // Straight-line weights are almost identical there, and Normalize makes up the lost length.
    if (dot > 0.9995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        const double theta = std::acos(dot);
        const double sinTheta = std::sin(theta);
        // At dot 0 theta is 90°, so t = 0.5 weights both ends by sin 45° ≈ 0.7071.
        wa = std::sin((1.0 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({static_cast<float>(wa * a.x + wb * bx), static_cast<float>(wa * a.y + wb * by),
                      static_cast<float>(wa * a.z + wb * bz), static_cast<float>(wa * a.w + wb * bw)});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flips b when it lies on the far side, as the slerp does. The blend follows the chord and is
    // then normalized, so the turning speed is not constant in t, but no sine is needed.
    const float sign = Dot(a, b) < 0.0F ? -1.0F : 1.0F;
    const float s = 1.0F - t;
    return Normalize({s * a.x + sign * t * b.x, s * a.y + sign * t * b.y, s * a.z + sign * t * b.z,
                      s * a.w + sign * t * b.w});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (angle == 0.0F) {
        return to;
    }
    // With 90° to go and a limit of 30°, t is 1/3; a limit beyond the angle stops at `to`. A
    // negative limit makes t negative and turns away from it.
    return SlerpUnclamped(from, to, Mathf::Min(1.0F, maxDegreesDelta / angle));
}

// The Hamilton product: `rhs` acts first and `lhs` second, the same order as for matrices. It is
// not commutative, and the result is not normalized again, so long chains of products slowly drift
// from unit length.
Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

// Expands the rotation matrix and applies it directly. 90° about y sends (1, 0, 0) to (0, 0, -1).
Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
    const float x = rotation.x * 2.0F;
    const float y = rotation.y * 2.0F;
    const float z = rotation.z * 2.0F;
    const float xx = rotation.x * x;
    const float yy = rotation.y * y;
    const float zz = rotation.z * z;
    const float xy = rotation.x * y;
    const float xz = rotation.x * z;
    const float yz = rotation.y * z;
    const float wx = rotation.w * x;
    const float wy = rotation.w * y;
    const float wz = rotation.w * z;
    return {(1.0F - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0F - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0F - (xx + yy)) * point.z};
}

// Keeps the sign of the dot, so q and -q compare unequal although they turn alike; Angle returns 0
// for that pair. Equals compares the components exactly instead.
bool operator==(const Quaternion& lhs, const Quaternion& rhs) {
    return IsEqualUsingDot(Quaternion::Dot(lhs, rhs));
}
bool operator!=(const Quaternion& lhs, const Quaternion& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
