#pragma once

// Double-precision 4×4 matrix, stored column by column. Points are column vectors multiplied from the
// right (p' = M·p); the translation sits in M03, M13, M23.

#include <cstdint>

#include "math/algebra/Vector3D.h"
#include "math/algebra/Vector4D.h"

namespace qzr::math {

struct Matrix4D {
    // Mrc: row r, column c, in storage order.
    double M00 = 0.0, M10 = 0.0, M20 = 0.0, M30 = 0.0;
    double M01 = 0.0, M11 = 0.0, M21 = 0.0, M31 = 0.0;
    double M02 = 0.0, M12 = 0.0, M22 = 0.0, M32 = 0.0;
    double M03 = 0.0, M13 = 0.0, M23 = 0.0, M33 = 0.0;

    constexpr Matrix4D() = default;
    // The rotation R = Rz·Ry·Rx of the angles (radians, X applied first) and the translation; an affine
    // matrix.
    Matrix4D(double rotationX, double rotationY, double rotationZ, double translationX, double translationY,
             double translationZ);

    static const Matrix4D Zero;
    static const Matrix4D Identity;

    // Index 0..15 in storage order (row + 4·column); anything else throws
    // base::ArgumentOutOfRangeError "Invalid matrix index!".
    double operator[](int index) const;
    double& operator[](int index);
    // Row and column must each be 0..3.
    double operator()(int row, int column) const;
    double& operator()(int row, int column);

    Vector4D GetColumn(int index) const;
    void SetColumn(int index, const Vector4D& column);

    // Full projective product, divided by the resulting w.
    Vector3D MultiplyPoint(const Vector3D& v) const;
    // The upper-left 3×3 part times v (directions, normals).
    Vector3D Rotate(const Vector3D& v) const;
    Vector3D Translation() const { return {M03, M13, M23}; }
    // Rotate(v) + Translation(), without any division.
    Vector3D Transform(const Vector3D& v) const { return Rotate(v) + Translation(); }
    // By cofactors; every entry is NaN when the determinant is exactly zero.
    Matrix4D Inverse() const;
    // The Euler angles (radians, X applied first) of the rotation part; the gimbal cases start at
    // |M20| > 0.999.
    Vector3D Angles() const;

    // Exact equality of all sixteen fields; NaN equals NaN.
    bool Equals(const Matrix4D& other) const;
    std::int32_t GetHashCode() const;
};

// The product lhs·rhs: rhs is applied to a point first.
Matrix4D operator*(const Matrix4D& lhs, const Matrix4D& rhs);

inline constexpr Matrix4D Matrix4D::Zero{};
inline constexpr Matrix4D Matrix4D::Identity = [] {
    Matrix4D m;
    m.M00 = 1.0;
    m.M11 = 1.0;
    m.M22 = 1.0;
    m.M33 = 1.0;
    return m;
}();

}  // namespace qzr::math
