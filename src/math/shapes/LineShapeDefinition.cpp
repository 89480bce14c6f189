#include "math/shapes/LineShapeDefinition.h"

#include <cmath>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

LineShapeDefinition::LineShapeDefinition(std::int32_t aspect, std::vector<Vector3D> vertices,
                                         const Vector3D& rotation, const Vector3D& translation)
    : Vertices(std::move(vertices)) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

LineShapeDefinition::LineShapeDefinition(const Body& body) {
    Name = body.Name;
    Path = body.Path;
    Color = body.Color;
    Aspect = body.Aspect;
    const std::size_t points = body.Vertices.size() / 3;
    Vertices.reserve(points);
    for (std::size_t k = 0; k < points; ++k) {
        Vertices.emplace_back(Helper::DoubleParseInvariant(body.Vertices[3 * k]->NumericValue()),
                              Helper::DoubleParseInvariant(body.Vertices[3 * k + 1]->NumericValue()),
                              Helper::DoubleParseInvariant(body.Vertices[3 * k + 2]->NumericValue()));
    }
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string LineShapeDefinition::CommandLine() const {
    std::vector<double> parameters = {Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z),
                                      _translation.X,       _translation.Y,       _translation.Z};
    parameters.reserve(6 + 3 * Vertices.size());
    for (const Vector3D& p : Vertices) {
        parameters.push_back(p.X);
        parameters.push_back(p.Y);
        parameters.push_back(p.Z);
    }
    return ShapeDefinition::CommandString(Aspect, "PlaceLine", parameters);
}

Sequence<std::string> LineShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Polygon3D> LineShapeDefinition::GetEdges() const {
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    for (std::size_t i = 0; i + 1 < Vertices.size(); ++i) {
        co_yield Segment(m.Transform(Vertices[i]), m.Transform(Vertices[i + 1]), DetectionEdgeType::Default);
    }
}

Sequence<Vector3D> LineShapeDefinition::GetCornerPoints() const {
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        co_yield m.Transform(Vertices[i]);
    }
}

PseudoMesh LineShapeDefinition::GetMesh(int /*quality*/) const {
    std::vector<double> flat;
    flat.reserve(3 * Vertices.size());
    for (const Vector3D& p : Vertices) {
        flat.push_back(p.X);
        flat.push_back(p.Y);
        flat.push_back(p.Z);
    }
    return PlaceLine(_rotation.X, _rotation.Y, _rotation.Z, _translation.X, _translation.Y, _translation.Z,
                     flat, Color);
}

PseudoMesh LineShapeDefinition::PlaceLine(double rx, double ry, double rz, double tx, double ty, double tz,
                                          const std::vector<double>& vertices, const types::Color32& color) {
    if (vertices.size() < 6) {
        return PseudoMesh();
    }
    DimensionCheck check("PlaceLine");
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    for (std::size_t i = 0; i < vertices.size() / 3 * 3 && check.Passed(); ++i) {
        check.Finite("vertices", vertices[i]);
    }
    if (!check.Passed()) {
        return PseudoMesh();
    }
    const Matrix4D m = Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz));
    const std::size_t n = vertices.size() / 3;
    const double r = 0.01 * 0.5;
    constexpr double kPi = 3.14159265358979323846;
    Vector3D offsets[3];
    Vector3D normals[3];
    for (int k = 0; k < 3; ++k) {
        const double phi = k * 2.0 * kPi / 3.0;
        normals[k] = Vector3D(0.0, -std::cos(phi), std::sin(phi));
        offsets[k] = Vector3D(0.0, -r * std::cos(phi), r * std::sin(phi));
    }
    std::vector<Vector3D> positions;
    std::vector<Vector3D> turned;
    std::vector<std::int32_t> triangles;
    positions.reserve(6 * (n - 1));
    turned.reserve(6 * (n - 1));
    triangles.reserve(18 * (n - 1));
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vector3D p(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
        const Vector3D q(vertices[3 * i + 3], vertices[3 * i + 4], vertices[3 * i + 5]);
        const Vector3D d = q - p;
        const double len = d.Magnitude();
        const Vector3D u = len > 0.0 ? d / len : Vector3D::Zero;
        const Matrix4D s =
            Helper::GetTransformationMatrix(Vector3D(0.0, -std::asin(u.Z), std::atan2(u.Y, u.X)), p);
        const Matrix4D f = m * s;
        const auto o = static_cast<std::int32_t>(positions.size());
        for (const double x : {0.0, len}) {
            for (int k = 0; k < 3; ++k) {
                positions.push_back(f.Transform(Vector3D(x, offsets[k].Y, offsets[k].Z)));
                turned.push_back(f.Rotate(normals[k]));
            }
        }
        for (const std::int32_t index : {o + 1, o, o + 3, o + 2, o + 1, o + 4, o, o + 2, o + 5, o + 1, o + 3,
                                         o + 4, o + 2, o + 4, o + 5, o + 5, o + 3, o}) {
            triangles.push_back(index);
        }
    }
    return PseudoMesh(std::move(positions), std::move(triangles), std::move(turned), color);
}

}  // namespace qzr::math
