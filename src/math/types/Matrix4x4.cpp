/*
 * Reads, writes, builds and inverts 4×4 float matrices through one flat view of the named fields,
 * in which element (row, column) sits at row + 4 · column. The public accessors check their
 * indices and then use the unchecked Get helpers, which the fixed-bound loops call directly.
 * determinant and inverse share one double-precision routine. The factories build on each other:
 * LookAt asks Quaternion for a rotation and hands it to TRS, which starts from Rotate and then
 * scales and places its columns. Nothing is cached, so the fields may be written in any order.
 */
#include "math/types/Matrix4x4.h"

#include <array>
#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/text/NumberText.h"
#include "math/types/ExactEquality.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

// The fields in storage order, so that an index can address them.
constexpr float Matrix4x4::*Fields[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

// Does no range check: the index must already be 0..15, by CheckIndex, CheckRowColumn or
// CheckColumnIndex or by the bounds of the calling loop. Reading past the table is undefined
// behaviour.
float Get(const Matrix4x4& m, int index) {
    return m.*Fields[index];
}
float& Get(Matrix4x4& m, int index) {
    return m.*Fields[index];
}

void CheckIndex(int index) {
    if (index < 0 || index > 15) {
        throw base::ArgumentOutOfRangeError("Invalid matrix index!");
    }
}

// Each axis is checked by itself because the flat index alone would hide a mistake: (4, 0) maps to
// 4, which is a valid slot but belongs to m01.
void CheckRowColumn(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) {
        throw base::ArgumentOutOfRangeError("Invalid matrix index!");
    }
}

// Serves rows as well as columns, since both run 0..3; the message tells the two apart.
void CheckColumnIndex(int index, const char* message) {
    if (index < 0 || index > 3) {
        throw base::ArgumentOutOfRangeError(message);
    }
}

}  // namespace

float Matrix4x4::operator[](int index) const {
    CheckIndex(index);
    return Get(*this, index);
}

float& Matrix4x4::operator[](int index) {
    CheckIndex(index);
    return Get(*this, index);
}

float Matrix4x4::operator()(int row, int column) const {
    CheckRowColumn(row, column);
    // For example (2, 3) gives 2 + 3 · 4 = 14, the slot of m23.
    return Get(*this, row + column * 4);
}

float& Matrix4x4::operator()(int row, int column) {
    CheckRowColumn(row, column);
    return Get(*this, row + column * 4);
}

Vector4 Matrix4x4::GetColumn(int index) const {
    CheckColumnIndex(index, "Invalid column index!");
    const int first = index * 4;
    return {Get(*this, first), Get(*this, first + 1), Get(*this, first + 2), Get(*this, first + 3)};
}

Vector4 Matrix4x4::GetRow(int index) const {
    CheckColumnIndex(index, "Invalid row index!");
    // Neighbours in a row lie four slots apart, so row 0 reads slots 0, 4, 8 and 12.
    return {Get(*this, index), Get(*this, index + 4), Get(*this, index + 8), Get(*this, index + 12)};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    CheckColumnIndex(index, "Invalid column index!");
    const int first = index * 4;
    Get(*this, first) = column.x;
    Get(*this, first + 1) = column.y;
    Get(*this, first + 2) = column.z;
    Get(*this, first + 3) = column.w;
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    CheckColumnIndex(index, "Invalid row index!");
    Get(*this, index) = row.x;
    Get(*this, index + 4) = row.y;
    Get(*this, index + 8) = row.z;
    Get(*this, index + 12) = row.w;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    const float x = m00 * point.x + m01 * point.y + m02 * point.z + m03;
    const float y = m10 * point.x + m11 * point.y + m12 * point.z + m13;
    const float z = m20 * point.x + m21 * point.y + m22 * point.z + m23;
    // For a matrix from TRS the bottom row is 0 0 0 1 and w is 1, so MultiplyPoint3x4 gives the
    // same point for less work. Under Perspective w is -point.z, and a point with z = 0 has no
    // finite image.
    const float w = 1.0F / (m30 * point.x + m31 * point.y + m32 * point.z + m33);
    return {x * w, y * w, z * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& point) const {
    return {m00 * point.x + m01 * point.y + m02 * point.z + m03,
            m10 * point.x + m11 * point.y + m12 * point.z + m13,
            m20 * point.x + m21 * point.y + m22 * point.z + m23};
}

// Leaves out the fourth column, so translation has no effect on the result. Scale still applies,
// and a unit vector may come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& vector) const {
    return {m00 * vector.x + m01 * vector.y + m02 * vector.z,
            m10 * vector.x + m11 * vector.y + m12 * vector.z,
            m20 * vector.x + m21 * vector.y + m22 * vector.z};
}

namespace {

// Cofactor inversion in double precision; `inverse` is left untouched when `m` is singular.
bool InvertFull(const Matrix4x4& m, Matrix4x4& inverse, double* determinantOut) {
    // Widened to double because the minors below subtract products that can be nearly equal, where
    // float would lose most of the digits.
    std::array<double, 16> a{};
    for (int i = 0; i < 16; ++i) {
        a[i] = Get(m, i);
    }
    // a[row + 4·column]
    auto at = [&a](int r, int c) { return a[r + 4 * c]; };
    // s0..s5 are the 2×2 minors of the top two rows, for the column pairs 01, 02, 03, 12, 13 and
    // 23.
    const double s0 = at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1);
    const double s1 = at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2);
    const double s2 = at(0, 0) * at(1, 3) - at(1, 0) * at(0, 3);
    const double s3 = at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2);
    const double s4 = at(0, 1) * at(1, 3) - at(1, 1) * at(0, 3);
    const double s5 = at(0, 2) * at(1, 3) - at(1, 2) * at(0, 3);
    // c0..c5 are the minors of the bottom two rows, numbered by the same column pairs, so s(i) and
    // c(5 - i) together cover all four columns.
    const double c5 = at(2, 2) * at(3, 3) - at(3, 2) * at(2, 3);
    const double c4 = at(2, 1) * at(3, 3) - at(3, 1) * at(2, 3);
    const double c3 = at(2, 1) * at(3, 2) - at(3, 1) * at(2, 2);
    const double c2 = at(2, 0) * at(3, 3) - at(3, 0) * at(2, 3);
    const double c1 = at(2, 0) * at(3, 2) - at(3, 0) * at(2, 2);
    const double c0 = at(2, 0) * at(3, 1) - at(3, 0) * at(2, 1);
    // Laplace expansion along the top two rows. For Scale({2, 0.5, 3}) only s0 = 1 and c5 = 3 are
    // non-zero, which gives 3.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the singular exit, because determinant() needs the value even when there is no
    // inverse.
    if (determinantOut != nullptr) {
        *determinantOut = det;
    }
    // Products of four finite floats cannot overflow a double, so a non-finite determinant comes
    // from an infinite or NaN element. The test for zero is exact: a tiny determinant still yields
    // an inverse, with large elements.
    if (det == 0.0 || !std::isfinite(det)) {
        return false;
    }
    const double inv = 1.0 / det;
    // The transposed cofactors over the determinant. Rows 0 and 1 of each cofactor's source pair
    // with the c minors, rows 2 and 3 with the s minors, so a changed sign or index here must be
    // matched against that pairing.
    double r[4][4];
    r[0][0] = (at(1, 1) * c5 - at(1, 2) * c4 + at(1, 3) * c3) * inv;
    r[0][1] = (-at(0, 1) * c5 + at(0, 2) * c4 - at(0, 3) * c3) * inv;
    r[0][2] = (at(3, 1) * s5 - at(3, 2) * s4 + at(3, 3) * s3) * inv;
    r[0][3] = (-at(2, 1) * s5 + at(2, 2) * s4 - at(2, 3) * s3) * inv;
    r[1][0] = (-at(1, 0) * c5 + at(1, 2) * c2 - at(1, 3) * c1) * inv;
    r[1][1] = (at(0, 0) * c5 - at(0, 2) * c2 + at(0, 3) * c1) * inv;
    r[1][2] = (-at(3, 0) * s5 + at(3, 2) * s2 - at(3, 3) * s1) * inv;
    r[1][3] = (at(2, 0) * s5 - at(2, 2) * s2 + at(2, 3) * s1) * inv;
    r[2][0] = (at(1, 0) * c4 - at(1, 1) * c2 + at(1, 3) * c0) * inv;
    r[2][1] = (-at(0, 0) * c4 + at(0, 1) * c2 - at(0, 3) * c0) * inv;
    r[2][2] = (at(3, 0) * s4 - at(3, 1) * s2 + at(3, 3) * s0) * inv;
    r[2][3] = (-at(2, 0) * s4 + at(2, 1) * s2 - at(2, 3) * s0) * inv;
    r[3][0] = (-at(1, 0) * c3 + at(1, 1) * c1 - at(1, 2) * c0) * inv;
    r[3][1] = (at(0, 0) * c3 - at(0, 1) * c1 + at(0, 2) * c0) * inv;
    r[3][2] = (-at(3, 0) * s3 + at(3, 1) * s1 - at(3, 2) * s0) * inv;
    r[3][3] = (at(2, 0) * s3 - at(2, 1) * s1 + at(2, 2) * s0) * inv;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            Get(inverse, row + 4 * column) = static_cast<float>(r[row][column]);
        }
    }
    return true;
}

}  // namespace

float Matrix4x4::determinant() const {
    Matrix4x4 unused;
    double det = 0.0;
    // The result flag can be ignored: the determinant has been stored by then, and the inverse is
    // thrown away.
    InvertFull(*this, unused, &det);
    return static_cast<float>(det);
}

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 result;
    // Singular input is reported by value, not by an exception, so a caller that must tell the
    // cases apart compares the result with zero.
    if (!InvertFull(*this, result, nullptr)) {
        return zero;
    }
    return result;
}

Matrix4x4 Matrix4x4::transpose() const {
    // Filled in a separate matrix, since swapping in place through this loop would overwrite
    // elements before they are read.
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result(column, row) = (*this)(row, column);
        }
    }
    return result;
}

bool Matrix4x4::isIdentity() const {
    // Uses the exact comparison, so a product that is the identity up to rounding can fail here
    // and still pass operator== against identity.
    return Equals(identity);
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 right = Vector3::Normalize({m00, m10, m20});
    const Vector3 up = Vector3::Normalize({m01, m11, m21});
    const Vector3 forward = Vector3::Normalize({m02, m12, m22});
    // Without a z axis there is no direction to look along, so the identity stands in.
    if (forward.sqrMagnitude() == 0.0F) {
        return Quaternion::identity;
    }
    // A collapsed y column is rebuilt from z × x. If x has collapsed too, the cross product is
    // zero and LookRotation falls back to the shortest turn. With a usable y column, x plays no
    // part, which is why mirroring does not disturb the rotation.
    return Quaternion::LookRotation(forward, up.sqrMagnitude() == 0.0F ? Vector3::Cross(forward, right) : up);
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 x{m00, m10, m20};
    const Vector3 y{m01, m11, m21};
    const Vector3 z{m02, m12, m22};
    float sx = x.magnitude();
    // A mirrored basis keeps its rotation and shows the mirroring on x.
    if (Vector3::Dot(Vector3::Cross(x, y), z) < 0.0F) {
        // The sign of the triple product tells that the basis is mirrored but not along which
        // axis: a scale of (1, -1, 1) reads back as (-1, 1, 1), and two negative axes cancel out
        // and read back as positive.
        sx = -sx;
    }
    return {sx, y.magnitude(), z.magnitude()};
}

bool Matrix4x4::Equals(const Matrix4x4& other) const {
    for (int i = 0; i < 16; ++i) {
        if (!ExactlyEqual(Get(*this, i), Get(other, i))) {
            return false;
        }
    }
    return true;
}

std::string Matrix4x4::ToString() const {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            text += FormatFloat((*this)(row, column), "F5");
            // Tabs separate the columns, and each row ends in a newline, the last one included.
            text += column < 3 ? "\t" : "\n";
        }
    }
    return text;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& q, const Vector3& scale) {
    // Multiplying column i of the rotation by scale component i equals rotation · scale, which
    // saves two full matrix products. The translation goes in afterwards, unscaled, and the bottom
    // row stays 0 0 0 1 from Rotate.
    Matrix4x4 m = Rotate(q);
    m.m00 *= scale.x;
    m.m10 *= scale.x;
    m.m20 *= scale.x;
    m.m01 *= scale.y;
    m.m11 *= scale.y;
    m.m21 *= scale.y;
    m.m02 *= scale.z;
    m.m12 *= scale.z;
    m.m22 *= scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& vector) {
    Matrix4x4 m = identity;
    m.m03 = vector.x;
    m.m13 = vector.y;
    m.m23 = vector.z;
    return m;
}

// Expects a unit quaternion; another length would mix scale and skew into the result. For 90°
// about y, y = w ≈ 0.7071, so yy = wy = 1: m00 and m22 become 0, m02 = 1 and m20 = -1, which sends
// +x to -z. Quaternion's product with a Vector3 expands the same terms, so the two must change
// together.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float x = q.x * 2.0F;
    const float y = q.y * 2.0F;
    const float z = q.z * 2.0F;
    const float xx = q.x * x;
    const float yy = q.y * y;
    const float zz = q.z * z;
    const float xy = q.x * y;
    const float xz = q.x * z;
    const float yz = q.y * z;
    const float wx = q.w * x;
    const float wy = q.w * y;
    const float wz = q.w * z;
    // Starts as all zeros, so m33 has to be set or points would lose their w.
    Matrix4x4 m;
    m.m00 = 1.0F - (yy + zz);
    m.m10 = xy + wz;
    m.m20 = xz - wy;
    m.m01 = xy - wz;
    m.m11 = 1.0F - (xx + zz);
    m.m21 = yz + wx;
    m.m02 = xz + wy;
    m.m12 = yz - wx;
    m.m22 = 1.0F - (xx + yy);
    m.m33 = 1.0F;
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& vector) {
    Matrix4x4 m;
    m.m00 = vector.x;
    m.m11 = vector.y;
    m.m22 = vector.z;
    m.m33 = 1.0F;
    return m;
}

// The camera looks along -z. Needs zNear different from zFar and a non-zero aspect, as both end up
// in divisors. With fov 90, aspect 1, near 1 and far 10: m22 = -11/9 and m23 = -20/9, so z = -1
// gives (11 - 20)/9 = -1 over w = 1, and z = -10 gives (110 - 20)/9 = 10 over w = 10, which is 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // Dividing by 360 instead of 180 halves the angle while turning degrees into radians.
    const double cotangent = 1.0 / std::tan(fov * std::numbers::pi / 360.0);
    const double depth = zNear - zFar;
    Matrix4x4 m;
    m.m00 = static_cast<float>(cotangent / aspect);
    m.m11 = static_cast<float>(cotangent);
    m.m22 = static_cast<float>((zFar + zNear) / depth);
    m.m23 = static_cast<float>(2.0 * zFar * zNear / depth);
    // Copies -z into w, which makes the later division shrink distant points; m33 stays 0 for the
    // same reason.
    m.m32 = -1.0F;
    return m;
}

// Maps each interval linearly to -1..1, so no pair of bounds may coincide. With near 0 and far 10,
// m22 = -0.2 and m23 = -1: z = 0 lands on -1 and z = -10 on 1. The bottom row is the identity's,
// so w stays 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m = identity;
    m.m00 = 2.0F / (right - left);
    m.m11 = 2.0F / (top - bottom);
    m.m22 = -2.0F / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// Takes local points out to where the object stands; a view matrix would be its inverse. When
// `from` equals `to` the direction is zero and the rotation is the identity.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

// The product applies `rhs` first and `lhs` second. The sums go into a fresh matrix, so assigning
// the result back to an operand works.
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) {
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0F;
            for (int k = 0; k < 4; ++k) {
                sum += lhs(row, k) * rhs(k, column);
            }
            result(row, column) = sum;
        }
    }
    return result;
}

// Keeps the resulting w instead of dividing by it, unlike MultiplyPoint, and takes w from the
// input: 1 applies the translation, 0 drops it.
Vector4 operator*(const Matrix4x4& lhs, const Vector4& vector) {
    return {lhs.m00 * vector.x + lhs.m01 * vector.y + lhs.m02 * vector.z + lhs.m03 * vector.w,
            lhs.m10 * vector.x + lhs.m11 * vector.y + lhs.m12 * vector.z + lhs.m13 * vector.w,
            lhs.m20 * vector.x + lhs.m21 * vector.y + lhs.m22 * vector.z + lhs.m23 * vector.w,
            lhs.m30 * vector.x + lhs.m31 * vector.y + lhs.m32 * vector.z + lhs.m33 * vector.w};
}

bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs) {
    for (int column = 0; column < 4; ++column) {
        if (lhs.GetColumn(column) != rhs.GetColumn(column)) {
            return false;
        }
    }
    return true;
}

bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
