/*
 * Builds the mesh of a straight prism over a regular polygon: a fan for each cap and two triangles
 * for each side. PlaceRegularPrismSolid turns a side length into the diameter of the circle
 * through the corners and leaves the rest to PlaceRegularPrism. Triangles refer to vertices by
 * computed index, so the order in which vertices are written must match the index formulas.
 */
#include "math/shapes/RegularPrism.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "math/algebra/Helper.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

PseudoMesh PlaceRegularPrism(std::string_view mesher, double circumDiameter, double length, double turn,
                             double rx, double ry, double rz, double tx, double ty, double tz, int sides,
                             const types::Color32& color) {
    DimensionCheck check(mesher);
    check.NotNegative("d1", circumDiameter).NotNegative("l1", length);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    // Fewer than three sides enclose no area.
    if (!check.Passed() || sides < 3) {
        return {};
    }

    const int e = sides;
    const double r = circumDiameter / 2.0;
    std::vector<Vector3D> ring(e);
    for (int i = 0; i < e; ++i) {
        const double theta = (std::numbers::pi / e) * 2 * i;
        // For six sides, corner 0 is (0, -r, 0) and corner 1, at 60 degrees, is about (0, -0.5r,
        // 0.87r).
        ring[i] = Vector3D(0.0, -r * std::cos(theta), r * std::sin(theta));
    }
    const Vector3D top(length, 0.0, 0.0);

    // The prism's axis is local X, so its own turn is simply added to the X rotation.
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx + turn, ry, rz), Vector3D(tx, ty, tz)),
                         6 * static_cast<std::size_t>(e) + 2, 4 * static_cast<std::size_t>(e), true);
    // For e = 6: base centre 0, base ring 1 to 6, top centre 7, top ring 8 to 13, then four
    // vertices per side from 14 to 37.
    mesh.Vertex(Vector3D::Zero, Vector3D::Left);
    for (int i = 0; i < e; ++i) {
        mesh.Vertex(ring[i], Vector3D::Left);
    }
    mesh.Vertex(top, Vector3D::Right);
    for (int i = 0; i < e; ++i) {
        mesh.Vertex(ring[i] + top, Vector3D::Right);
    }
    for (int i = 0; i < e; ++i) {
        // The last side wraps round to corner 0.
        const int next = (i + 1) % e;
        // The side's outward direction lies halfway between its two corners.
        const double middle = (std::numbers::pi / e) * (2 * i + 1);
        const Vector3D normal(0.0, -std::cos(middle), std::sin(middle));
        mesh.Vertex(ring[i], normal);
        mesh.Vertex(ring[next], normal);
        mesh.Vertex(ring[i] + top, normal);
        mesh.Vertex(ring[next] + top, normal);
    }

    for (int i = 1; i < e; ++i) {
        // The second flag belongs to the edge between the second and third corners, here the rim.
        mesh.Triangle(0, i, i + 1, false, true, false);
    }
    // Closes the fan from the last corner back to the first.
    mesh.Triangle(0, e, 1, false, true, false);
    for (int i = 1; i < e; ++i) {
        // Reversed against the base, since the top cap faces the other way.
        mesh.Triangle(e + 1, e + i + 2, e + i + 1, false, true, false);
    }
    mesh.Triangle(e + 1, e + 2, 2 * e + 1, false, true, false);
    // Eight sides give 2, which marks sides 0, 2, 4 and 6; six sides give 1.5, which marks 0 and
    // 3.
    const float quarter = static_cast<float>(e) * 0.25f;
    for (int i = 0; i < e; ++i) {
        const int b0 = 2 * e + 2 + 4 * i;
        const int b1 = b0 + 1, t0 = b0 + 2, t1 = b0 + 3;
        // The same segments as on a cylinder mark the edge along the prism.
        const bool atQuarter = i < e - 1 && std::fmod(static_cast<float>(i), quarter) < 0.01f;
        mesh.Triangle(b1, b0, t0, false, atQuarter, false);
        mesh.Triangle(b1, t0, t1, false, false, false);
    }
    return std::move(mesh).Finish(color);
}

PseudoMesh PlaceRegularPrismSolid(const RegularPrismLayout& layout, double l1, double l4, double rx,
                                  double ry, double rz, double tx, double ty, double tz,
                                  const types::Color32& color) {
    // The side length names the fault, not the circle it becomes.
    if (!DimensionCheck(layout.command).NotNegative("l4", l4).Passed()) {
        return {};
    }
    // A hexagon of side 2 sits on a circle of diameter 2 / 0.5 = 4. The length and the placement
    // are checked in the call, under the same command name.
    return PlaceRegularPrism(layout.command, l4 / layout.sideOverDiameter, l1, layout.turn, rx, ry, rz, tx,
                             ty, tz, layout.sides, color);
}

}  // namespace qzr::math
