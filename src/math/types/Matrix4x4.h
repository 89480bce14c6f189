#pragma once

// The scene's single-precision 4×4 matrix, stored column by column. Points are column vectors
// multiplied from the right; projections follow the OpenGL clip-space convention.

#include <string>

#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "math/types/Vector4.h"

namespace qzr::math::types {

struct Matrix4x4 {
    // mRC: row R, column C, in storage order.
    float m00 = 0.0F, m10 = 0.0F, m20 = 0.0F, m30 = 0.0F;
    float m01 = 0.0F, m11 = 0.0F, m21 = 0.0F, m31 = 0.0F;
    float m02 = 0.0F, m12 = 0.0F, m22 = 0.0F, m32 = 0.0F;
    float m03 = 0.0F, m13 = 0.0F, m23 = 0.0F, m33 = 0.0F;

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                        const Vector4& column3)
        : m00(column0.x),
          m10(column0.y),
          m20(column0.z),
          m30(column0.w),
          m01(column1.x),
          m11(column1.y),
          m21(column1.z),
          m31(column1.w),
          m02(column2.x),
          m12(column2.y),
          m22(column2.z),
          m32(column2.w),
          m03(column3.x),
          m13(column3.y),
          m23(column3.z),
          m33(column3.w) {}

    static const Matrix4x4 zero;
    static const Matrix4x4 identity;

    // Index 0..15 in storage order (row + 4·column); anything else throws
    // base::ArgumentOutOfRangeError "Invalid matrix index!".
    float operator[](int index) const;
    float& operator[](int index);
    // Row and column 0..3 each.
    float operator()(int row, int column) const;
    float& operator()(int row, int column);

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    Vector3 GetPosition() const { return {m03, m13, m23}; }

    // Full projective transform: divides by the resulting w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform, ignoring the bottom row.
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // The upper-left 3×3 part only (directions).
    Vector3 MultiplyVector(const Vector3& vector) const;

    float determinant() const;
    // The zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    bool isIdentity() const;
    // The rotation of the upper-left 3×3 part (scale divided out).
    Quaternion rotation() const;
    // The length of each basis column, negative on x for a mirrored matrix.
    Vector3 lossyScale() const;
    void SetTRS(const Vector3& position, const Quaternion& q, const Vector3& scale) {
        *this = TRS(position, q, scale);
    }
    bool Equals(const Matrix4x4& other) const;
    std::string ToString() const;

    // Translation · rotation · scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& q, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& vector);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& vector);
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
    // Perspective projection; `fov` is the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // A placement at `from` whose z axis points at `to`.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
Vector4 operator*(const Matrix4x4& lhs, const Vector4& vector);
// Column by column under Vector4's tolerant equality.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs);
bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs);

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{
    {1.0F, 0.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 0.0F, 1.0F}};

}  // namespace qzr::math::types
