/*
 * Keeps two point lists and writes them, flattened to numbers, into a single command line, while
 * the mesh stays empty. The outlines feed the command line alone, so changing them changes what is
 * written and never what is drawn.
 */
#include "math/shapes/PolygonObjectShapeDefinition.h"

#include "base/Errors.h"
#include "math/shapes/Body.h"

namespace qzr::math {

PolygonObjectShapeDefinition::PolygonObjectShapeDefinition(std::int32_t aspect,
                                                           std::vector<Vector3D> vertices1,
                                                           std::vector<Vector3D> vertices2)
    : Vertices1(std::move(vertices1)), Vertices2(std::move(vertices2)) {
    Aspect = aspect;
}

PolygonObjectShapeDefinition::PolygonObjectShapeDefinition(const Body& body) {
    ReadCommonFields(body);
}

namespace {

// Both outlines in full, one after the other, whatever their lengths: an outline is never cut short
// nor padded with invented points.
std::string OutlinesLine(std::int32_t aspect, const std::vector<Vector3D>& first,
                         const std::vector<Vector3D>& second) {
    std::vector<double> parameters;
    // Three numbers per point: outlines of one and two points give 3 * (1 + 2) = 9.
    parameters.reserve(3 * (first.size() + second.size()));
    // Looping over pointers avoids copying the vectors. The first outline must stay first, as the
    // line has no mark between the two.
    for (const auto* outline : {&first, &second}) {
        for (const Vector3D& p : *outline) {
            parameters.push_back(p.X);
            parameters.push_back(p.Y);
            parameters.push_back(p.Z);
        }
    }
    return ShapeDefinition::CommandString(aspect, "PlacePolygonObject", parameters);
}

}  // namespace

Sequence<std::string> PolygonObjectShapeDefinition::CommandString() const {
    co_yield OutlinesLine(Aspect, Vertices1, Vertices2);
}

PseudoMesh PolygonObjectShapeDefinition::GetMesh(int /*quality*/) const {
    // Neither argument affects the result, so passing one outline and zero edges loses nothing.
    return PlacePolygonObject(Vertices1, 0);
}

PseudoMesh PolygonObjectShapeDefinition::PlacePolygonObject(const std::vector<Vector3D>& /*vertices*/,
                                                            int /*edges*/) {
    return PseudoMesh();
}

}  // namespace qzr::math
