/*
 * Describes an eight-sided prism by its length and side length, and turns that into a mesh by
 * handing a regular prism builder the circle through the octagon's corners. The shape can be
 * filled from explicit values or from a body, and both the mesh and the command line are derived
 * from the stored fields on request. Circles, edges and corner points are refused when their
 * sequences are enumerated.
 */
#include "math/shapes/OctagonalSolidShapeDefinition.h"

#include "base/Errors.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/RegularPrism.h"

namespace qzr::math {

// Leaves Color at its default, unlike a field passed in here; set it before GetMesh if it matters.
OctagonalSolidShapeDefinition::OctagonalSolidShapeDefinition(std::int32_t aspect, double length1,
                                                             double length4, const Vector3D& rotation,
                                                             const Vector3D& translation)
    : Length1(length1), Length4(length4) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

OctagonalSolidShapeDefinition::OctagonalSolidShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Length1 = body.Length1();
    Length4 = body.Length4();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::unique_ptr<ShapeDefinition> OctagonalSolidShapeDefinition::MemberwiseClone() const {
    return std::make_unique<OctagonalSolidShapeDefinition>(*this);
}

// Keeps the argument order of PlaceOctagonalSolid, but writes the angles in degrees: a stored
// rotation of π/2 appears as 90, while GetMesh passes it on unconverted.
std::string OctagonalSolidShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceOctagonalSolid",
        {Length1, Length4, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X,
         _translation.Y, _translation.Z});
}

Sequence<std::string> OctagonalSolidShapeDefinition::CommandString() const {
    // The text is built during enumeration from the fields as they are then, so the shape must
    // outlive the sequence.
    co_yield CommandLine();
}

Sequence<Circle3D> OctagonalSolidShapeDefinition::GetCircles() const {
    throw base::NotSupportedError("An octagonal solid has no circles");
    // Never reached, but it makes the function a coroutine; without it the exception would leave
    // the call itself instead of the enumeration.
    co_return;
}

Sequence<Polygon3D> OctagonalSolidShapeDefinition::GetEdges() const {
    throw base::NotSupportedError("An octagonal solid has no edges");
    co_return;
}

Sequence<Vector3D> OctagonalSolidShapeDefinition::GetCornerPoints() const {
    throw base::NotSupportedError("An octagonal solid has no corner points");
    co_return;
}

PseudoMesh OctagonalSolidShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceOctagonalSolid(Length1, Length4, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                               _translation.Y, _translation.Z, Color);
}

// A side of 1 becomes a diameter of about 2.613, while l1 is passed on unchanged as the prism's
// length. The result is empty if l4 fails its check.
PseudoMesh OctagonalSolidShapeDefinition::PlaceOctagonalSolid(double l1, double l4, double rx, double ry,
                                                              double rz, double tx, double ty, double tz,
                                                              const types::Color32& color) {
    // The side length names the fault, not the circle it becomes.
    if (!DimensionCheck("PlaceOctagonalSolid").NotNegative("l4", l4).Passed()) {
        return {};
    }
    // A side s spans the angle π/4 of a circle of diameter s / sin(π/8).
    return PlaceRegularPrism("PlaceOctagonalSolid", l4 / 0.3826834323650898, l1, 0.39269908169872414, rx, ry,
                             rz, tx, ty, tz, 8, color);
}

}  // namespace qzr::math
