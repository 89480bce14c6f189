// Helper's rotation convention lives beside the matrix type it builds.

#include <cmath>

#include "math/algebra/EulerAnglesOfRotation.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"

namespace qzr::math {

Matrix4D Helper::GetTransformationMatrix(const Vector3D& rotation, const Vector3D& translation) {
    const double sx = std::sin(rotation.X), cx = std::cos(rotation.X);
    const double sy = std::sin(rotation.Y), cy = std::cos(rotation.Y);
    const double sz = std::sin(rotation.Z), cz = std::cos(rotation.Z);
    Matrix4D m;
    m.M00 = cy * cz;
    m.M01 = sx * sy * cz - cx * sz;
    m.M02 = sx * sz + cx * sy * cz;
    m.M03 = translation.X;
    m.M10 = cy * sz;
    m.M11 = sx * sy * sz + cx * cz;
    m.M12 = cx * sy * sz - sx * cz;
    m.M13 = translation.Y;
    m.M20 = -sy;
    m.M21 = sx * cy;
    m.M22 = cx * cy;
    m.M23 = translation.Z;
    m.M33 = 1.0;
    return m;
}

// The gimbal cases apply only within 1e-7 of M20 = ±1 (Matrix4D::Angles uses 0.999).
Vector3D Helper::GetRotation(const Matrix4D& m) {
    return EulerAnglesOfRotation(m, std::fabs(m.M20 + 1.0) < 1e-7, std::fabs(m.M20 - 1.0) < 1e-7);
}

}  // namespace qzr::math
