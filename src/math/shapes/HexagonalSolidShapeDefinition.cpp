#include "math/shapes/HexagonalSolidShapeDefinition.h"

#include "base/Errors.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/RegularPrism.h"

namespace qzr::math {

HexagonalSolidShapeDefinition::HexagonalSolidShapeDefinition(std::int32_t aspect, double length1,
                                                             double length4, const Vector3D& rotation,
                                                             const Vector3D& translation)
    : Length1(length1), Length4(length4) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

HexagonalSolidShapeDefinition::HexagonalSolidShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Length1 = body.Length1();
    Length4 = body.Length4();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::unique_ptr<ShapeDefinition> HexagonalSolidShapeDefinition::MemberwiseClone() const {
    return std::make_unique<HexagonalSolidShapeDefinition>(*this);
}

std::string HexagonalSolidShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceHexagonalSolid",
        {Length1, Length4, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X,
         _translation.Y, _translation.Z});
}

Sequence<std::string> HexagonalSolidShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Circle3D> HexagonalSolidShapeDefinition::GetCircles() const {
    throw base::NotSupportedError("A hexagonal solid has no circles");
    co_return;
}

Sequence<Polygon3D> HexagonalSolidShapeDefinition::GetEdges() const {
    throw base::NotSupportedError("A hexagonal solid has no edges");
    co_return;
}

Sequence<Vector3D> HexagonalSolidShapeDefinition::GetCornerPoints() const {
    throw base::NotSupportedError("A hexagonal solid has no corner points");
    co_return;
}

PseudoMesh HexagonalSolidShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceHexagonalSolid(Length1, Length4, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                               _translation.Y, _translation.Z, Color);
}

PseudoMesh HexagonalSolidShapeDefinition::PlaceHexagonalSolid(double l1, double l4, double rx, double ry,
                                                              double rz, double tx, double ty, double tz,
                                                              const types::Color32& color) {
    // The side length names the fault, not the circle it becomes.
    if (!DimensionCheck("PlaceHexagonalSolid").NotNegative("l4", l4).Passed()) {
        return {};
    }
    return PlaceRegularPrism("PlaceHexagonalSolid", l4 + l4, l1, 0.5235987755982988, rx, ry, rz, tx, ty, tz,
                             6, color);
}

}  // namespace qzr::math
