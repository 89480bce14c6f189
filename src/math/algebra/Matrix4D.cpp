#include "math/algebra/Matrix4D.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/DoubleHash.h"
#include "math/algebra/EulerAnglesOfRotation.h"
#include "math/types/ExactEquality.h"

namespace qzr::math {

namespace {

// The fields in storage order, so that an index can address them.
constexpr double Matrix4D::*Fields[16] = {
    &Matrix4D::M00, &Matrix4D::M10, &Matrix4D::M20, &Matrix4D::M30, &Matrix4D::M01, &Matrix4D::M11,
    &Matrix4D::M21, &Matrix4D::M31, &Matrix4D::M02, &Matrix4D::M12, &Matrix4D::M22, &Matrix4D::M32,
    &Matrix4D::M03, &Matrix4D::M13, &Matrix4D::M23, &Matrix4D::M33,
};

double Get(const Matrix4D& m, int index) {
    return m.*Fields[index];
}
double& Get(Matrix4D& m, int index) {
    return m.*Fields[index];
}

void CheckIndex(int index) {
    if (index < 0 || index > 15) {
        throw base::ArgumentOutOfRangeError("Invalid matrix index!");
    }
}

// Pairs like (4, 0) would land on another element; they are refused rather than aliased.
void CheckRowColumn(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) {
        throw base::ArgumentOutOfRangeError("Invalid matrix index!");
    }
}

}  // namespace

Matrix4D::Matrix4D(double rotationX, double rotationY, double rotationZ, double translationX,
                   double translationY, double translationZ) {
    const double sx = std::sin(rotationX / 2.0), cx = std::cos(rotationX / 2.0);
    const double sy = std::sin(rotationY / 2.0), cy = std::cos(rotationY / 2.0);
    const double sz = std::sin(rotationZ / 2.0), cz = std::cos(rotationZ / 2.0);
    const double qx = sx * cy * cz - cx * sy * sz;
    const double qy = cx * sy * cz + sx * cy * sz;
    const double qz = cx * cy * sz - sx * sy * cz;
    const double qw = cx * cy * cz + sx * sy * sz;
    M00 = qx * qx + qw * qw - qy * qy - qz * qz;
    M01 = 2.0 * (qx * qy - qz * qw);
    M02 = 2.0 * (qx * qz + qy * qw);
    M10 = 2.0 * (qx * qy + qz * qw);
    M11 = qy * qy + qw * qw - qx * qx - qz * qz;
    M12 = 2.0 * (qy * qz - qx * qw);
    M20 = 2.0 * (qx * qz - qy * qw);
    M21 = 2.0 * (qy * qz + qx * qw);
    M22 = qz * qz + qw * qw - qx * qx - qy * qy;
    M03 = translationX;
    M13 = translationY;
    M23 = translationZ;
    M33 = 1.0;
}

double Matrix4D::operator[](int index) const {
    CheckIndex(index);
    return Get(*this, index);
}

double& Matrix4D::operator[](int index) {
    CheckIndex(index);
    return Get(*this, index);
}

double Matrix4D::operator()(int row, int column) const {
    CheckRowColumn(row, column);
    return Get(*this, row + 4 * column);
}

double& Matrix4D::operator()(int row, int column) {
    CheckRowColumn(row, column);
    return Get(*this, row + 4 * column);
}

Vector4D Matrix4D::GetColumn(int index) const {
    return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}

void Matrix4D::SetColumn(int index, const Vector4D& column) {
    (*this)(0, index) = column.X;
    (*this)(1, index) = column.Y;
    (*this)(2, index) = column.Z;
    (*this)(3, index) = column.W;
}

Vector3D Matrix4D::MultiplyPoint(const Vector3D& v) const {
    const double w = M30 * v.X + M31 * v.Y + M32 * v.Z + M33;
    return {(M00 * v.X + M01 * v.Y + M02 * v.Z + M03) / w, (M10 * v.X + M11 * v.Y + M12 * v.Z + M13) / w,
            (M20 * v.X + M21 * v.Y + M22 * v.Z + M23) / w};
}

Vector3D Matrix4D::Rotate(const Vector3D& v) const {
    return {M00 * v.X + M01 * v.Y + M02 * v.Z, M10 * v.X + M11 * v.Y + M12 * v.Z,
            M20 * v.X + M21 * v.Y + M22 * v.Z};
}

Matrix4D Matrix4D::Inverse() const {
    // 2×2 minors of rows 0 and 1 (s) and of rows 2 and 3 (c).
    const double s0 = M00 * M11 - M10 * M01;
    const double s1 = M00 * M12 - M10 * M02;
    const double s2 = M00 * M13 - M10 * M03;
    const double s3 = M01 * M12 - M11 * M02;
    const double s4 = M01 * M13 - M11 * M03;
    const double s5 = M02 * M13 - M12 * M03;
    const double c5 = M22 * M33 - M32 * M23;
    const double c4 = M21 * M33 - M31 * M23;
    const double c3 = M21 * M32 - M31 * M22;
    const double c2 = M20 * M33 - M30 * M23;
    const double c1 = M20 * M32 - M30 * M22;
    const double c0 = M20 * M31 - M30 * M21;
    const double determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    Matrix4D r;
    if (std::fabs(determinant) < 4.9406564584124654e-324) {
        for (int i = 0; i < 16; ++i) {
            Get(r, i) = std::numeric_limits<double>::quiet_NaN();
        }
        return r;
    }
    const double inv = 1.0 / determinant;
    r.M00 = (M11 * c5 - M12 * c4 + M13 * c3) * inv;
    r.M01 = (-M01 * c5 + M02 * c4 - M03 * c3) * inv;
    r.M02 = (M31 * s5 - M32 * s4 + M33 * s3) * inv;
    r.M03 = (-M21 * s5 + M22 * s4 - M23 * s3) * inv;
    r.M10 = (-M10 * c5 + M12 * c2 - M13 * c1) * inv;
    r.M11 = (M00 * c5 - M02 * c2 + M03 * c1) * inv;
    r.M12 = (-M30 * s5 + M32 * s2 - M33 * s1) * inv;
    r.M13 = (M20 * s5 - M22 * s2 + M23 * s1) * inv;
    r.M20 = (M10 * c4 - M11 * c2 + M13 * c0) * inv;
    r.M21 = (-M00 * c4 + M01 * c2 - M03 * c0) * inv;
    r.M22 = (M30 * s4 - M31 * s2 + M33 * s0) * inv;
    r.M23 = (-M20 * s4 + M21 * s2 - M23 * s0) * inv;
    r.M30 = (-M10 * c3 + M11 * c1 - M12 * c0) * inv;
    r.M31 = (M00 * c3 - M01 * c1 + M02 * c0) * inv;
    r.M32 = (-M30 * s3 + M31 * s1 - M32 * s0) * inv;
    r.M33 = (M20 * s3 - M21 * s1 + M22 * s0) * inv;
    return r;
}

Vector3D Matrix4D::Angles() const {
    return EulerAnglesOfRotation(*this, M20<-0.999, M20> 0.999);
}

bool Matrix4D::Equals(const Matrix4D& other) const {
    for (int i = 0; i < 16; ++i) {
        if (!types::ExactlyEqual(Get(*this, i), Get(other, i))) {
            return false;
        }
    }
    return true;
}

std::int32_t Matrix4D::GetHashCode() const {
    std::int32_t hash = HashDouble(Get(*this, 0));
    for (int i = 1; i < 16; ++i) {
        hash = CombineHash(hash, HashDouble(Get(*this, i)));
    }
    return hash;
}

Matrix4D operator*(const Matrix4D& lhs, const Matrix4D& rhs) {
    Matrix4D result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += Get(lhs, row + 4 * k) * Get(rhs, k + 4 * column);
            }
            Get(result, row + 4 * column) = sum;
        }
    }
    return result;
}

}  // namespace qzr::math
