/*
 * Turns the port values of a piping body into a mesh. The constructor parses the cells once into
 * plain numbers, Profile derives an outline of (axial position, radius) pairs from them, and
 * GetMesh spins that outline about the axis. An empty outline is the signal to draw the fixed
 * dummy connector instead, which is merged from a half ball and three rods.
 */
#include "math/shapes/PipingConnectorShapeDefinition.h"

#include <array>
#include <numbers>

#include "math/algebra/Helper.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"

namespace qzr::math {
namespace {

// Separates a cell that is absent, which fails here with ArgumentNullError, from one that exists
// without a value, which fails inside NumericValue with KeyNotFoundError.
double NumberOf(const TreeCell* cell) {
    if (cell == nullptr) {
        throw base::ArgumentNullError("cell");
    }
    return Helper::DoubleParseInvariant(cell->NumericValue());
}

}  // namespace

PipingConnectorShapeDefinition::PipingConnectorShapeDefinition(const Body& body) {
    if (body.TerminationClass == nullptr) {
        throw base::ArgumentNullError("TerminationClass");
    }
    TerminationClass = Helper::IntParseInvariant(body.TerminationClass->NumericValue());
    // With par0 at 0, the class 10 pipe stub runs from 0 to Length.
    par0 = 0.0;
    FlangeOrHubThickness = NumberOf(body.FlangeOrHubThickness);
    PipingInsideDiameter = NumberOf(body.PipingInsideDiameter);
    FlangeProjectionOrSocketOffset = NumberOf(body.FlangeProjectionOrSocketOffset);
    FlangeOrHubOutsideDiameter = NumberOf(body.FlangeOrHubOutsideDiameter);
    PipingOutsideDiameter = NumberOf(body.PipingOutsideDiameter);
    RaisedFaceOrSocketDiameter = NumberOf(body.RaisedFaceOrSocketDiameter);
    SeatingOrGrooveOrSocketDepth = NumberOf(body.SeatingOrGrooveOrSocketDepth);
    WallThicknessOrGrooveSetback = 0.0;
    FlangeOrMechanicalGrooveWidth = 0.0;
    Name = body.Name;
    Path = body.Path;
    Length = body.Length1();
    GlobalScale = body.GlobalScale;
    Aspect = body.Aspect;
    Color = body.Color;
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

// The diameters are halved because the pairs hold radii. With projection 0.01, thickness 0.03,
// depth 0 and length 0.2, the disc lies between a = 0.01 and f = 0.04, and the stub ends at 0.24.
std::vector<double> PipingConnectorShapeDefinition::Profile() const {
    const double a = (FlangeProjectionOrSocketOffset + 0.0) - SeatingOrGrooveOrSocketDepth;
    const double f = (FlangeOrHubThickness + FlangeProjectionOrSocketOffset) - SeatingOrGrooveOrSocketDepth;
    const double rf = FlangeOrHubOutsideDiameter / 2.0;
    const double rp = PipingOutsideDiameter / 2.0;
    const double ri = PipingInsideDiameter / 2.0;
    const double l = Length;
    switch (TerminationClass) {
        case 5:
        case 15:
            // Goes from the axis out to the flange radius, along the disc and back to the axis,
            // then does the same for the stub. Returning to radius 0 at f closes the disc before
            // the stub begins.
            return {a, 0.0, a, rf, f, rf, f, 0.0, f, rp, f + l, rp, f + l, 0.0};
        case 10:
            // Follows the outer wall to the far end, steps in to the inner radius and comes back
            // along the bore.
            return {0.0, rp, par0 + l, rp, par0 + l, ri, 0.0, ri};
        case 100:
            return {0.0,
                    rp,
                    par0,
                    rp,
                    par0,
                    WallThicknessOrGrooveSetback / 2.0,
                    par0 + FlangeOrMechanicalGrooveWidth,
                    rf,
                    par0 + FlangeOrMechanicalGrooveWidth,
                    ri,
                    0.0,
                    ri};
        default:
            return {};
    }
}

// Quality matters only on the path with a profile; the dummy connector takes its size from
// GlobalScale.
PseudoMesh PipingConnectorShapeDefinition::GetMesh(int quality) const {
    const Vector3D& r = _rotation;
    const Vector3D& t = _translation;
    const std::vector<double> profile = Profile();
    if (profile.empty()) {
        return PlaceDummyConnector(GlobalScale, r.X, r.Y, r.Z, t.X, t.Y, t.Z, Color);
    }
    return RotationalSolidShapeDefinition::PlaceRotationalSolid(2.0 * std::numbers::pi, 1, r.X, r.Y, r.Z, t.X,
                                                                t.Y, t.Z, profile, quality, Color);
}

PseudoMesh PipingConnectorShapeDefinition::PlaceDummyConnector(double scale, double rx, double ry, double rz,
                                                               double tx, double ty, double tz,
                                                               const types::Color32& color) {
    // The seven values are tested before geometry is built, and one that is not finite gives an
    // empty mesh.
    DimensionCheck check("PlaceDummyConnector");
    check.Finite("scale", scale).Finite("rx", rx).Finite("ry", ry).Finite("rz", rz);
    check.Finite("tx", tx).Finite("ty", ty).Finite("tz", tz);
    if (!check.Passed()) {
        return {};
    }
    constexpr double kPi = std::numbers::pi;
    const Matrix4D m = Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz));
    // Used as the diameter at both ends of a cone, which makes it a cylinder; at scale 1 the rods
    // have radius 0.05.
    const double rod = scale * 0.1;
    // The parts are built at the origin with no translation, since the merge takes their positions
    // as normals and applies `m` itself. The second rod is turned by π/2 about Z from X onto Y,
    // the third by -π/2 about Y from X onto Z.
    const std::array<PseudoMesh, 4> parts{
        SphericalSegmentShapeDefinition::PlaceSphericalSegment(0.0, kPi / 2.0, 2.0 * kPi, scale * 0.5,
                                                               scale * 0.25, 0, 0, 0, 0, 0, 0, 12, color),
        ConeShapeDefinition::PlaceCone(rod, rod, 2.0 * scale, 0, 0, 0, 0, 0, 0, 24, true, color),
        ConeShapeDefinition::PlaceCone(rod, rod, scale, 0, 0, kPi / 2.0, 0, 0, 0, 24, true, color),
        ConeShapeDefinition::PlaceCone(rod, rod, scale * 0.5, 0, -kPi / 2.0, 0, 0, 0, 0, 24, true, color),
    };
    return MergeMarkerParts(parts, m, color);
}

}  // namespace qzr::math
