/*
 * Builds design file elements from lines, circles, boxes, cones and other bodies given in model
 * units. Local points first go through a placement matrix, then through ToUor, which scales them
 * and subtracts the offset. Circles, arcs and cones also store their orientation as a quaternion,
 * and their range box is set here after construction. Solids are assembled from these simpler
 * elements, which they own; lines and arcs that only outline a curved or side face are marked with
 * the rule class.
 */
#include "output/dgn/PrimitivesFactory.h"

#include <cmath>
#include <numbers>

namespace qzr::output::dgn {

namespace {

using math::Matrix4D;
using math::QuaternionD;
using math::Vector3D;

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2;

// With a zero translation the matrix only rotates, which is what a direction such as a normal
// needs.
Matrix4D Placement(const Vector3D& rotation, const Vector3D& translation) {
    return {rotation.X, rotation.Y, rotation.Z, translation.X, translation.Y, translation.Z};
}

// The dot product is the cosine only for vectors of length 1, so both arguments must be
// normalised. Rounding can push it slightly past 1 or -1, where acos would return NaN; the two
// early returns prevent that.
double Angle(const Vector3D& a, const Vector3D& b) {
    const double dot = Vector3D::Dot(a, b);
    if (dot <= -1) {
        return kPi;
    }
    if (dot >= 1) {
        return 0;
    }
    return std::acos(dot);
}

// The centre, normal and stored orientation of a circle placed by the list.
struct Placed {
    Vector3D Center;
    Vector3D Normal{0, 0, 1};
    QuaternionD Rotation = DGNMath::AnglesToQuaternion({0, 0, 0});
};

// Starts with a circle at the origin facing +Z and applies the entries in list order, so the first
// is the innermost placement and the last the outermost. An empty list leaves the circle as it
// started.
Placed Place(const TransformList& transforms) {
    Placed placed;
    for (const ElementTransform& t : transforms) {
        placed.Center = Placement(t.Rotation, t.Translation).MultiplyPoint(placed.Center);
        // The translation is left out because a normal that moved with the centre would no longer
        // be a direction of length 1.
        placed.Normal = Placement(t.Rotation, {0, 0, 0}).MultiplyPoint(placed.Normal);
        // Quaternion products depend on their order, so the new turn must stay on the right to
        // match the order of the list.
        placed.Rotation = placed.Rotation * DGNMath::AnglesToQuaternion(t.Rotation);
    }
    return placed;
}

TransformList Transforms(std::initializer_list<ElementTransform> entries) {
    TransformList list;
    for (const ElementTransform& entry : entries) {
        list.push_back(entry);
    }
    return list;
}

// The assignment replaces the flags that the constructor left. CreateTorus does not use this
// helper because it adds to those flags instead.
std::unique_ptr<ElementSolidOrSurface> Solid(SolidOrSurface type,
                                             std::vector<std::unique_ptr<DispElementBase>> children,
                                             std::uint8_t surfaceType, const Linkage& linkage) {
    auto solid = std::make_unique<ElementSolidOrSurface>(type, std::move(children), surfaceType, 1, linkage);
    solid->DispHeader.Flags = PrimitivesFactory::SolidFlags;
    return solid;
}

// Takes the element over and returns the same one with its own type, so the result can be returned
// as a line or stored as a child.
template <class E>
std::unique_ptr<E> AsRule(std::unique_ptr<E> element) {
    element->DispHeader.Class = PrimitivesFactory::RuleClass;
    return element;
}

}  // namespace

// Converts radians to degrees and then to 360000 units per degree, truncating the rest: a quarter
// turn is 90 degrees or 32400000 units. The result must fit 32 bits, which holds up to about 5965
// degrees.
std::int32_t DGNMath::RadToDGNAngle(double radAngle) {
    return static_cast<std::int32_t>(radAngle * 57.29577951308232 * 360000);
}

// The axis must have length 1, or the result is not a unit quaternion.
QuaternionD DGNMath::AngleAxis(double angle, const Vector3D& axis) {
    const double s = std::sin(angle / 2);
    return {axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle / 2)};
}

// The angles are negated, so the result describes the inverse turn of the given angles. Zero
// angles give the identity, with W = 1 and the rest 0.
QuaternionD DGNMath::AnglesToQuaternion(const Vector3D& rotation) {
    return AngleAxis(-rotation.X, {1, 0, 0}) * AngleAxis(-rotation.Y, {0, 1, 0}) *
           AngleAxis(-rotation.Z, {0, 0, 1});
}

// W comes first in the stored order. Components must lie between -1 and 1; the factor is the
// largest 32-bit integer, so W = 1 still fits, and 0.70710678 becomes about 1518500249.
std::array<std::int32_t, 4> DGNMath::ToDGNQuaternion(const QuaternionD& qt) {
    const auto scaled = [](double v) { return static_cast<std::int32_t>(v * 2147483647.0); };
    return {scaled(qt.W), scaled(qt.X), scaled(qt.Y), scaled(qt.Z)};
}

// Along an axis a circle reaches radius times the sine of the angle between its normal and that
// axis. With radius 2 and normal +Z the half sizes are 2, 2 and 0: full width in X and Y, flat in
// Z. The normal must have length 1.
std::pair<Vector3D, Vector3D> DGNMath::GetBoundingBoxForCircle(const Vector3D& center, double radius,
                                                               const Vector3D& norm) {
    const Vector3D e = radius * Vector3D(std::sin(Angle(norm, {1, 0, 0})), std::sin(Angle(norm, {0, 1, 0})),
                                         std::sin(Angle(norm, {0, 0, 1})));
    return {center - e, center + e};
}

std::vector<Vector3D> DGNMath::TransformPoints(std::span<const Vector3D> points,
                                               const Matrix4D& transformation) {
    std::vector<Vector3D> result;
    result.reserve(points.size());
    for (const Vector3D& point : points) {
        result.push_back(transformation.MultiplyPoint(point));
    }
    return result;
}

// The offset is subtracted after scaling, so it is given in units of resolution, as in the
// IntVector3 constructor that CircleRange uses.
Vector3D PrimitivesFactory::ToUor(const Vector3D& input) const {
    return input * _scale - _offset;
}

IntBoundingBox3D PrimitivesFactory::CircleRange(const Vector3D& center, double radius,
                                                const Vector3D& norm) const {
    const auto [low, high] = DGNMath::GetBoundingBoxForCircle(center, radius, norm);
    IntBoundingBox3D box(IntVector3(low, _scale, _offset), IntVector3(high, _scale, _offset));
    // A negative radius would swap the corners, so they are put in order after the conversion.
    box.FixBox();
    return box;
}

std::unique_ptr<ElementLine> PrimitivesFactory::CreateLine(const Vector3D& start, const Vector3D& end,
                                                           const Linkage& linkage) const {
    const Vector3D a = ToUor(start);
    const Vector3D b = ToUor(end);
    // The doubles select the checking constructor, so a coordinate beyond 32 bits throws
    // base::OverflowError.
    return std::make_unique<ElementLine>(IntVector3(a.X, a.Y, a.Z), IntVector3(b.X, b.Y, b.Z), linkage);
}

std::unique_ptr<ElementMultiPoint> PrimitivesFactory::CreateShape(std::span<const Vector3D> points,
                                                                  const Linkage& linkage) const {
    if (points.empty()) {
        throw base::InvalidOperationError("Sequence contains no elements");
    }
    std::vector<IntVector3> vertices;
    vertices.reserve(points.size() + 1);
    for (const Vector3D& point : points) {
        const Vector3D uor = ToUor(point);
        vertices.emplace_back(uor.X, uor.Y, uor.Z);
    }
    // Repeats the first vertex to close the polygon: four corners give five vertices. Callers
    // therefore pass the points without a closing one. The check for an empty list above also
    // protects this call to front().
    vertices.push_back(vertices.front());
    return std::make_unique<ElementMultiPoint>(MultiPointType::Shape, std::move(vertices), linkage);
}

std::unique_ptr<ElementEllipse> PrimitivesFactory::CreateCircle(double radius,
                                                                const TransformList& transforms,
                                                                const Linkage& linkage) const {
    const Placed placed = Place(transforms);
    // The centre is handed over as doubles; only the range box is cut to integers.
    auto circle = std::make_unique<ElementEllipse>(ToUor(placed.Center), _scale * radius, _scale * radius,
                                                   DGNMath::ToDGNQuaternion(placed.Rotation), linkage);
    circle->Header.boundingBox = CircleRange(placed.Center, radius, placed.Normal);
    return circle;
}

// Angles are in radians and measured in the arc's own plane, before the list turns it.
std::unique_ptr<ElementArc> PrimitivesFactory::CreateArc(double radius, double startAngle, double sweepAngle,
                                                         const TransformList& transforms,
                                                         const Linkage& linkage) const {
    const Placed placed = Place(transforms);
    auto arc = std::make_unique<ElementArc>(
        ToUor(placed.Center), DGNMath::RadToDGNAngle(startAngle), DGNMath::RadToDGNAngle(sweepAngle),
        _scale * radius, _scale * radius, DGNMath::ToDGNQuaternion(placed.Rotation), linkage);
    // The box of the whole circle, whatever the sweep.
    arc->Header.boundingBox = CircleRange(placed.Center, radius, placed.Normal);
    return arc;
}

std::unique_ptr<ElementCone> PrimitivesFactory::CreateCylinder(double length, double radius,
                                                               const Vector3D& orientation,
                                                               const Vector3D& translation,
                                                               const Linkage& linkage) const {
    // A cylinder is a cone with equal radii, so both share one calculation of axis, orientation
    // and range.
    return CreateCone(length, radius, radius, orientation, translation, linkage);
}

// The axis runs along the local X axis from the translation point, with radius1 at its start and
// radius2 at distance `lenght`.
std::unique_ptr<ElementCone> PrimitivesFactory::CreateCone(double lenght, double radius1, double radius2,
                                                           const Vector3D& orientation,
                                                           const Vector3D& translation,
                                                           const Linkage& linkage) const {
    const Matrix4D m = Placement(orientation, translation);
    const Vector3D p1 = m.MultiplyPoint({0, 0, 0});
    const Vector3D p2 = m.MultiplyPoint({lenght, 0, 0});
    // The element's own Z axis turned onto the local X axis, then oriented.
    const QuaternionD q =
        DGNMath::AnglesToQuaternion({0, kHalfPi, 0}) * DGNMath::AnglesToQuaternion(orientation);
    auto cone = std::make_unique<ElementCone>(ToUor(p1), _scale * radius1, ToUor(p2), _scale * radius2,
                                              DGNMath::ToDGNQuaternion(q), linkage);
    // The direction is turned without the translation so that it keeps length 1 for the angle
    // calculation.
    const Vector3D axis = Placement(orientation, {0, 0, 0}).MultiplyPoint({1, 0, 0});
    IntBoundingBox3D range = CircleRange(p1, radius1, axis);
    // The cone lies between its two end circles, so the box around both of them holds the whole
    // body.
    range.Expand(CircleRange(p2, radius2, axis));
    cone->Header.boundingBox = range;
    return cone;
}

std::unique_ptr<ElementLine> PrimitivesFactory::CreateRuleLine(double x1, double y1, double z1, double x2,
                                                               double y2, double z2,
                                                               const Matrix4D& transform,
                                                               const Linkage& linkage) const {
    // The ends are given in local coordinates and placed before CreateLine converts them to units.
    return AsRule(
        CreateLine(transform.MultiplyPoint({x1, y1, z1}), transform.MultiplyPoint({x2, y2, z2}), linkage));
}

// The body runs along local X from a Y1 by Z1 face centred on the axis to a Y2 by Z2 face at
// `length`, moved by the offsets. Note that offsetZ comes before offsetY in the parameters. With
// Y1 = 2 and Z1 = 4 the first corner is (0, 1, 2).
std::unique_ptr<ElementSolidOrSurface> PrimitivesFactory::CreateBox(double Y1, double Z1, double Y2,
                                                                    double Z2, double length, double offsetZ,
                                                                    double offsetY, const Vector3D& rotation,
                                                                    const Vector3D& translation,
                                                                    const Linkage& linkage) const {
    const Matrix4D m = Placement(rotation, translation);
    const Vector3D faceA[] = {
        {0, Y1 / 2, Z1 / 2}, {0, -Y1 / 2, Z1 / 2}, {0, -Y1 / 2, -Z1 / 2}, {0, Y1 / 2, -Z1 / 2}};
    const Vector3D faceB[] = {{length, offsetY + Y2 / 2, offsetZ + Z2 / 2},
                              {length, offsetY - Y2 / 2, offsetZ + Z2 / 2},
                              {length, offsetY - Y2 / 2, offsetZ - Z2 / 2},
                              {length, offsetY + Y2 / 2, offsetZ - Z2 / 2}};
    const std::vector<Vector3D> a = DGNMath::TransformPoints(faceA, m);
    const std::vector<Vector3D> b = DGNMath::TransformPoints(faceB, m);
    std::vector<std::unique_ptr<DispElementBase>> children;
    children.push_back(CreateShape(a, linkage));
    children.push_back(CreateShape(b, linkage));
    for (std::size_t k = 0; k < 4; ++k) {
        // Both faces list their corners in the same order, so corner k of one belongs to corner k
        // of the other. Changing the order in one face alone would cross the edges.
        children.push_back(AsRule(CreateLine(a[k], b[k], linkage)));
    }
    return Solid(SolidOrSurface::Solid, std::move(children), 0, linkage);
}

std::unique_ptr<ElementSolidOrSurface> PrimitivesFactory::CreateExtrudedSolid(
    std::span<const Vector3D> points, double length, const Vector3D& rotation, const Vector3D& translation,
    const Linkage& linkage) const {
    if (points.empty()) {
        throw base::InvalidOperationError("Sequence contains no elements");
    }
    const Matrix4D m = Placement(rotation, translation);
    std::vector<Vector3D> bottoms;
    std::vector<Vector3D> tops;
    // The first two places are kept for the end faces, which need all points and can be built only
    // after the loop. They stay null until then and must be filled before the solid takes the
    // list.
    std::vector<std::unique_ptr<DispElementBase>> children(2);
    for (const Vector3D& p : points) {
        bottoms.push_back(m.MultiplyPoint(p));
        // X is replaced by the length, not increased by it, so the two ends are parallel copies
        // only when the points share one X, as with a profile in the plane X = 0.
        tops.push_back(m.MultiplyPoint({length, p.Y, p.Z}));
        children.push_back(AsRule(CreateLine(bottoms.back(), tops.back(), linkage)));
    }
    children[0] = CreateShape(bottoms, linkage);
    children[1] = CreateShape(tops, linkage);
    return Solid(SolidOrSurface::Solid, std::move(children), 0, linkage);
}

std::unique_ptr<ElementSolidOrSurface> PrimitivesFactory::CreateRegularExtrudedPolygon(
    double edgeLenght, double length, int edges, const Vector3D& rotation, const Vector3D& translation,
    const Linkage& linkage) const {
    if (edges < 1) {
        throw base::InvalidOperationError("Sequence contains no elements");
    }
    const double phi = kPi / edges;
    // This is the diameter of the circle through the corners. A square with edge 2 has phi = 45
    // degrees and a diameter of about 2.828, so its first corner lies at Y = -1.414, Z = 0.
    const double diameter = edgeLenght / std::sin(phi);
    std::vector<Vector3D> points;
    for (int i = 0; i < edges; ++i) {
        points.emplace_back(0, -0.5 * diameter * std::cos(2 * i * phi),
                            0.5 * diameter * std::sin(2 * i * phi));
    }
    // The extra turn by phi moves the profile from standing on a corner to lying on an edge: the
    // corners of that square come to Y and Z of 1 or -1.
    return CreateExtrudedSolid(points, length, {rotation.X + phi, rotation.Y, rotation.Z}, translation,
                               linkage);
}

std::unique_ptr<ElementSolidOrSurface> PrimitivesFactory::CreateEccentricCone(double d1, double d2,
                                                                              double length, double offsetZ,
                                                                              const Vector3D& rotation,
                                                                              const Vector3D& translation,
                                                                              const Linkage& linkage) const {
    const Matrix4D m = Placement(rotation, translation);
    const ElementTransform placement{rotation, translation};
    std::vector<std::unique_ptr<DispElementBase>> children;
    // The first entry turns the circle's normal from Z to the local X axis and sets its place
    // within the cone; the second places the whole body. Swapping them would apply the local shift
    // after the placement.
    children.push_back(CreateCircle(d1 / 2, Transforms({{{0, kHalfPi, 0}, {0, 0, 0}}, placement}), linkage));
    children.push_back(
        CreateCircle(d2 / 2, Transforms({{{0, kHalfPi, 0}, {length, 0, offsetZ}}, placement}), linkage));
    // The four rules join the quarter points of the circles, at plus and minus Y and plus and
    // minus Z. With d1 = 2, d2 = 1, length 3 and offsetZ 0.5 this one runs from (0, 1, 0) to (3,
    // 0.5, 0.5).
    children.push_back(CreateRuleLine(0, d1 / 2, 0, length, d2 / 2, offsetZ, m, linkage));
    children.push_back(CreateRuleLine(0, 0, d1 / 2, length, 0, offsetZ + d2 / 2, m, linkage));
    children.push_back(CreateRuleLine(0, -d1 / 2, 0, length, -d2 / 2, offsetZ, m, linkage));
    children.push_back(CreateRuleLine(0, 0, -d1 / 2, length, 0, offsetZ - d2 / 2, m, linkage));
    return Solid(SolidOrSurface::Solid, std::move(children), 0, linkage);
}

// `radius` is the radius of the bend and `torRad` that of the tube. The tube starts at the local
// origin and bends about a line parallel to Z through (0, R, 0); `angle` is the sweep in radians.
std::unique_ptr<ElementSolidOrSurface> PrimitivesFactory::CreateTorus(double radius, double angle,
                                                                      double torRad, const Vector3D& rotation,
                                                                      const Vector3D& translation,
                                                                      const Linkage& linkage) const {
    const double r = torRad;
    const double R = radius;
    const ElementTransform placement{rotation, translation};
    std::vector<std::unique_ptr<DispElementBase>> children;
    children.push_back(CreateCircle(r, Transforms({{{0, kHalfPi, 0}, {0, 0, 0}}, placement}), linkage));
    // The end circle is first placed at -R from the bend's centre, then turned about Z and moved
    // by R. The turn thus happens about the bend's centre, and with an angle of 0 the circle falls
    // onto the first one.
    children.push_back(CreateCircle(
        r, Transforms({{{0, kHalfPi, 0}, {0, -R, 0}}, {{0, 0, angle}, {0, R, 0}}, placement}), linkage));
    // Arcs begin on their own X axis; this quarter turn back moves the beginning to the side of
    // the first circle. For R = 5 and r = 1 the outer arc then starts at Y = 5 - 6 = -1, on that
    // circle's edge.
    const Vector3D turn{0, 0, -kHalfPi};
    children.push_back(
        AsRule(CreateArc(R + r, 0, angle, Transforms({{turn, {0, R, 0}}, placement}), linkage)));
    // The rules at R lie r above and r below the plane of the bend, while those at R + r and R - r
    // follow its outer and inner side.
    children.push_back(AsRule(CreateArc(R, 0, angle, Transforms({{turn, {0, R, r}}, placement}), linkage)));
    children.push_back(
        AsRule(CreateArc(R - r, 0, angle, Transforms({{turn, {0, R, 0}}, placement}), linkage)));
    children.push_back(AsRule(CreateArc(R, 0, angle, Transforms({{turn, {0, R, -r}}, placement}), linkage)));
    auto torus =
        std::make_unique<ElementSolidOrSurface>(SolidOrSurface::Solid, std::move(children), 8, 1, linkage);
    // The bits the solid set for itself (its attributes among them) stay.
    torus->DispHeader.Flags |= SolidFlags;
    return torus;
}

// Builds nine arcs: five half circles and, from the second pass on, four quarter arcs between
// them. It is written as a surface, unlike the other bodies here.
std::unique_ptr<ElementSolidOrSurface> PrimitivesFactory::CreateSphere(double radius, const Vector3D& center,
                                                                       const Linkage& linkage) const {
    std::vector<std::unique_ptr<DispElementBase>> children;
    for (int i = 0; i < 5; ++i) {
        // A half circle starts and ends on the X axis, so turning it about X keeps both ends in
        // place and the half circles share two poles. The last one, at four quarter turns, lies
        // where the first does.
        children.push_back(CreateArc(radius, 0, kPi, Transforms({{{i * kHalfPi, 0, 0}, center}}), linkage));
        if (i > 0) {
            // The first entry sets the quarter arc upright about the origin, and the second turns
            // it about X and only then moves it to the centre. With the centre in the first entry,
            // the second turn would swing the arc away from the sphere.
            children.push_back(AsRule(CreateArc(
                radius, 0, kHalfPi,
                Transforms({{{kHalfPi, 0, kHalfPi}, {0, 0, 0}}, {{(i - 1) * kHalfPi, 0, 0}, center}}),
                linkage)));
        }
    }
    return Solid(SolidOrSurface::Surface, std::move(children), 8, linkage);
}

}  // namespace qzr::output::dgn
