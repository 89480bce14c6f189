#pragma once

#include <optional>
#include <vector>

#include "math/algebra/Circle2D.h"
#include "math/algebra/Vector2D.h"
#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A plane profile in the local Y–Z plane, optionally with circular holes and smoothed into a B-spline,
// pushed along local +X from x = 0 to x = Length. Too short a length draws the profile as one face at
// x = 0.
class ExtrudedSolidShapeDefinition
    : public PlacedShapeDefinition<ExtrudedSolidShapeDefinition,
                                   ShapeFeatures::Edges | ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "An extruded solid has no";

    // Below this length the profile is a face, not a solid.
    static constexpr double MinimumSolidLength = 0.0012;

    ExtrudedSolidShapeDefinition(std::int32_t aspect, std::int32_t bSplineDegree, double length,
                                 std::vector<Vector2D> vertices, const Vector3D& rotation,
                                 const Vector3D& translation);
    ExtrudedSolidShapeDefinition(std::int32_t aspect, std::int32_t bSplineDegree, double length,
                                 std::vector<Vector2D> vertices,
                                 std::optional<std::vector<Circle2D>> circularHoles, const Vector3D& rotation,
                                 const Vector3D& translation);
    explicit ExtrudedSolidShapeDefinition(const Body& body);

    // 0 or less: the profile is used as given.
    std::int32_t BSplineDegree = 0;
    double Length = 0.0;
    // Profile corners (X is local Y, Y is local Z); the closing edge back to the first is implied.
    std::vector<Vector2D> Vertices;
    std::optional<std::vector<Circle2D>> CircularHoles;

    bool IsVolumetric() const { return Length >= MinimumSolidLength; }

    math::ShapeType ShapeType() const override { return math::ShapeType::ExtrudedSolid; }

    // The smoothing degree and the holes are not written.
    Sequence<std::string> CommandString() const override;
    // Per stored corner: the profile edge on the start face, then (for a solid) the edge along the
    // extrusion and the profile edge on the end face. Smoothing and holes do not show in them.
    Sequence<Polygon3D> GetEdges() const override;
    // Per stored corner: the point on the start face, then (for a solid) the one on the end face.
    Sequence<Vector3D> GetCornerPoints() const override;
    // The quality is ignored: holes always have 72 corners.
    PseudoMesh GetMesh(int quality) const override;

    // `vertices` holds coordinate pairs (an odd last value is ignored). `edges` and `showCaps` change
    // nothing; callers pass them for the sake of a common signature.
    static PseudoMesh PlaceExtrudedSolid(int bs, double l1, double rx, double ry, double rz, double tx,
                                         double ty, double tz, const std::vector<double>& vertices, int edges,
                                         const std::optional<std::vector<Circle2D>>& circularHoles,
                                         bool showCaps, const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
