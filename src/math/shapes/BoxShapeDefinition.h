#pragma once

#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The rectangular solid: x from 0 to Length1, z centred over Length2, y centred over Length3. Its local
// origin is the centre of the face at x = 0.
class BoxShapeDefinition
    : public PlacedShapeDefinition<BoxShapeDefinition,
                                   ShapeFeatures::Edges | ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A box has no";

    BoxShapeDefinition(std::int32_t aspect, double length1, double length2, double length3,
                       const Vector3D& rotation, const Vector3D& translation);
    explicit BoxShapeDefinition(const Body& body);

    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Box; }

    // "PlaceBox" with the lengths, the rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    // The twelve edges a–b, a–c, a–e, b–d, b–f, c–d, c–g, d–h, e–f, e–g, f–h, g–h.
    Sequence<Polygon3D> GetEdges() const override;
    // The corners a..h: x = 0 before x = Length1, then -y before +y, then -z before +z.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change a box.
    PseudoMesh GetMesh(int quality) const override;

    // 24 vertices (four of its own per face, so edges stay sharp) and 12 triangles.
    static PseudoMesh PlaceBox(double l1, double l2, double l3, double rx, double ry, double rz, double tx,
                               double ty, double tz, const types::Color32& color);

private:
    std::string CommandLine() const;
    // Placed corners a..h (a list: g++ 12 cannot keep a C array in a coroutine frame).
    std::vector<Vector3D> Corners() const;
};

}  // namespace qzr::math
