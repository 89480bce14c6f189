/*
 * Builds the marker meshes from tori, cones, cylinders and spheres. Each static mesher first
 * checks its numbers and returns an empty mesh if one fails, then lays out its parts in local
 * coordinates, and finally merges them, placing and recolouring the whole in one step. The handle
 * constructors read limits and the driven parameter from a body once; GetMesh only passes those
 * stored values on. Because the merge sets the colour, the item colour given to the parts does not
 * show in the result.
 */
#include "math/shapes/HandleMarkers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "math/algebra/Helper.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
// Markers are red whatever their item's colour.
const types::Color32 kMarkerRed(255, 0, 0, 255);
// The upper stop of a linear handle stays within reach of the view.
constexpr double kLargestStop = 100.0;

// Turns a missing cell into an ArgumentNullError, so the handle constructors can read the cell
// without a test of their own. The reference points into the body and must not outlive it.
const TreeCell& UsesParameterCell(const Body& body) {
    if (body.UsesParameter == nullptr) {
        throw base::ArgumentNullError("UsesParameter");
    }
    return *body.UsesParameter;
}

// The placement and scale of a marker, checked once for the whole marker.
bool PlacementIsFinite(const char* mesher, double scale, double value, double rx, double ry, double rz,
                       double tx, double ty, double tz) {
    DimensionCheck check(mesher);
    // `value` is the length or angle of a handle; the operator has none and passes 0.
    check.Finite("scale", scale).Finite("value", value).Finite("rx", rx).Finite("ry", ry).Finite("rz", rz);
    check.Finite("tx", tx).Finite("ty", ty).Finite("tz", tz);
    return check.Passed();
}

}  // namespace

PseudoMesh OperatorShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceDummyOperator(GlobalScale, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                              _translation.Y, _translation.Z, Color);
}

PseudoMesh OperatorShapeDefinition::PlaceDummyOperator(double scale, double rx, double ry, double rz,
                                                       double tx, double ty, double tz,
                                                       const types::Color32& color) {
    if (!PlacementIsFinite("PlaceDummyOperator", scale, 0.0, rx, ry, rz, tx, ty, tz)) {
        return {};
    }
    const double s = scale;
    // A torus starts at its placement point, one radius away from the ring's centre, so the shift
    // by -s * 0.5 centres the wheel on the stem. The cones have equal end sizes and are plain
    // rods. At scale 2 the wheel has radius 1 at x = 2, and the grip runs from x = 2 to x = 2.6.
    // The tests find the parts by this order.
    const std::array<PseudoMesh, 3> parts{
        TorusShapeDefinition::PlaceTorus(2.0 * kPi, s * 0.1, s * 0.5, 0, kPi / 2.0, 0, s, -s * 0.5, 0, 24,
                                         color, false),
        ConeShapeDefinition::PlaceCone(s * 0.1, s * 0.1, s, 0, 0, 0, 0, 0, 0, 24, true, color),
        ConeShapeDefinition::PlaceCone(s * 0.1, s * 0.1, s * 0.3, 0, 0, 0, s, s * 0.5, 0, 24, true, color),
    };
    // The parts are built unrotated around the local origin, so this one matrix moves them
    // together.
    return MergeMarkerParts(
        parts, Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)), kMarkerRed);
}

AngularHandleShapeDefinition::AngularHandleShapeDefinition(const Body& body)
    : ScaledMarkerShapeDefinition(body) {
    Angle1Maximum = body.Angle1Maximum();
    Angle1Minimum = body.Angle1Minimum();
    // Fetched before any use, so a body without the cell throws here.
    const TreeCell& uses = UsesParameterCell(body);
    UsesParameter = uses.Formula;
    // A snapshot: a later change of the cell reaches the marker only through a new definition.
    _angle = Helper::DoubleParseInvariant(uses.NumericValue());
}

PseudoMesh AngularHandleShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceDummyHandle(_angle, Angle1Minimum, Angle1Maximum, GlobalScale, _rotation.X, _rotation.Y,
                            _rotation.Z, _translation.X, _translation.Y, _translation.Z, Color);
}

PseudoMesh AngularHandleShapeDefinition::PlaceDummyHandle(double angle, double /*angle1Minimum*/,
                                                          double /*angle1Maximum*/, double scale, double rx,
                                                          double ry, double rz, double tx, double ty,
                                                          double tz, const types::Color32& color) {
    if (!PlacementIsFinite("PlaceDummyHandle", scale, angle, rx, ry, rz, tx, ty, tz)) {
        return {};
    }
    const double s = scale;
    // The radius of 1 is fixed. Scale changes only the thickness of the arc and the size of the
    // ball, so at scale 1 the arc is 0.01 thick and the ball 0.1 across. For an angle of pi / 2
    // the ball's centre is (0, 0, 1).
    const std::array<PseudoMesh, 2> parts{
        TorusShapeDefinition::PlaceTorus(angle, s * 0.01, 1.0, 0, -kPi / 2.0, 0, 0, -1.0, 0, 12, color,
                                         false),
        SphereShapeDefinition::PlaceSphere(s * 0.1, 0, 0, 0, 0, std::cos(angle), std::sin(angle), 12, color),
    };
    return MergedMesh(parts, Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)),
                      types::Color(1.0F, 0.0F, 0.0F, 1.0F));
}

PseudoMesh AngularHandleShapeDefinition::MergedMesh(std::span<const PseudoMesh> meshes, const Matrix4D& m,
                                                    const types::Color& color) {
    // The merge appends the parts in order and shifts their indices to match; an empty span gives
    // a mesh without triangles.
    return MergeMarkerParts(meshes, m, types::Color32(color));
}

LinearHandleShapeDefinition::LinearHandleShapeDefinition(const Body& body)
    : ScaledMarkerShapeDefinition(body) {
    Length1Maximum = body.Length1Maximum();
    Length1Minimum = body.Length1Minimum();
    const TreeCell& uses = UsesParameterCell(body);
    // The cell's formula is used as the parameter's name, while its numeric value gives the
    // length.
    UsesParameter = uses.Formula;
    _length = Helper::DoubleParseInvariant(uses.NumericValue());
}

PseudoMesh LinearHandleShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceDummyHandle(_length, Length1Minimum, Length1Maximum, GlobalScale, _rotation.X, _rotation.Y,
                            _rotation.Z, _translation.X, _translation.Y, _translation.Z, Color);
}

PseudoMesh LinearHandleShapeDefinition::PlaceDummyHandle(double length, double length1Minimum,
                                                         double length1Maximum, double scale, double rx,
                                                         double ry, double rz, double tx, double ty,
                                                         double tz, const types::Color32& color) {
    // Capping comes before the check, so an infinite maximum is drawn as a stop at 100 and does
    // not empty the marker. A NaN maximum survives std::min in this argument order and fails the
    // check.
    const double upper = std::min(length1Maximum, kLargestStop);
    if (!PlacementIsFinite("PlaceDummyHandle", scale, length, rx, ry, rz, tx, ty, tz) ||
        !DimensionCheck("PlaceDummyHandle")
             .Finite("length1Minimum", length1Minimum)
             .Finite("upper stop", upper)
             .Passed()) {
        return {};
    }
    const double s = scale;
    const double l = length;
    // Lower stop, shaft, upper stop and arrow head, in the order the tests count on. The stops
    // begin at their limits and are 0.001 thick at any scale. The cone starts s * 0.1 before the
    // end so that its tip lies exactly at the length: length 2 at scale 1 gives 1.9 to 2. The
    // length is not held between the stops, so the arrow can pass them.
    const std::array<PseudoMesh, 4> parts{
        CylinderShapeDefinition::PlaceCylinder(s * 0.1, 0.001, 0, 0, 0, length1Minimum, 0, 0, 12, true,
                                               color),
        CylinderShapeDefinition::PlaceCylinder(s * 0.01, l, 0, 0, 0, 0, 0, 0, 12, true, color),
        CylinderShapeDefinition::PlaceCylinder(s * 0.1, 0.001, 0, 0, 0, upper, 0, 0, 12, true, color),
        ConeShapeDefinition::PlaceCone(s * 0.1, 0.0, s * 0.1, 0, 0, 0, l - s * 0.1, 0, 0, 12, true, color),
    };
    return MergedMesh(parts, Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)),
                      types::Color(1.0F, 0.0F, 0.0F, 1.0F));
}

PseudoMesh LinearHandleShapeDefinition::MergedMesh(std::span<const PseudoMesh> meshes, const Matrix4D& m,
                                                   const types::Color& color) {
    // Same merge as for the angular handle, with the colour converted to its 32-bit form.
    return MergeMarkerParts(meshes, m, types::Color32(color));
}

}  // namespace qzr::math
