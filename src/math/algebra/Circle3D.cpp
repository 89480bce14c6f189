#include "math/algebra/Circle3D.h"

#include <cmath>

#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"
#include "math/text/NumberText.h"

namespace qzr::math {

Circle3D::Circle3D(double radius, const Vector3D& rotation, const Vector3D& translation)
    : Translation(translation), Rotation(rotation), Radius(radius) {}

Circle3D::Circle3D(const Vector3D& translation, const Vector3D& normal, double radius)
    : Translation(translation), Radius(radius) {
    const double gamma = normal.X == 0.0 && normal.Y == 0.0 ? 0.0 : std::atan2(normal.Y, normal.X);
    const double beta = RoundHalfEven(-std::asin(normal.Normalized().Z), 4);
    Rotation = Vector3D(0.0, beta, gamma);
}

Vector3D Circle3D::Normal() const {
    const Vector4D column = Helper::GetTransformationMatrix(Rotation, Vector3D::Zero).GetColumn(0);
    return {column.X, column.Y, column.Z};
}

}  // namespace qzr::math
