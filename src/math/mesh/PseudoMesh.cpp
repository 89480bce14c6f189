/*
 * Builds and measures a triangle mesh held as parallel lists. Both constructors take one path that
 * checks the list lengths and then takes the lists over; geometry can also be appended piece by
 * piece. Views of positions and normals call the static exchange functions here for each element
 * they read. Triangle indices are not checked against the vertex count, so callers must supply
 * valid ones.
 */
#include "math/mesh/PseudoMesh.h"

#include <algorithm>
#include <limits>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"

namespace qzr::math {

namespace {

// Extents are half sizes, so a flat axis ends up 0.002 thick.
constexpr double kMinimumExtent = 0.001;

}  // namespace

PseudoMesh::PseudoMesh(std::vector<Vector3D> vertices, std::vector<std::int32_t> triangles,
                       std::vector<Vector3D> normals, std::vector<types::Color32> colors,
                       std::vector<Vector2D> uv) {
    Adopt(std::move(vertices), std::move(triangles), std::move(normals), std::move(colors), std::move(uv));
}

PseudoMesh::PseudoMesh(std::vector<Vector3D> vertices, std::vector<std::int32_t> triangles,
                       std::vector<Vector3D> normals, types::Color32 color) {
    // Counts the vertices before the next statement moves them away. With no vertices the list is
    // empty and Color() returns none.
    std::vector<types::Color32> colors(vertices.size(), color);
    Adopt(std::move(vertices), std::move(triangles), std::move(normals), std::move(colors), {});
}

void PseudoMesh::Adopt(std::vector<Vector3D> vertices, std::vector<std::int32_t> triangles,
                       std::vector<Vector3D> normals, std::vector<types::Color32> colors,
                       std::vector<Vector2D> uv) {
    // Must come before the moves: a throw then leaves the members as they were, and the checks
    // still see the full lists.
    ValidateInput(vertices, normals, colors, uv);
    _vertices = std::move(vertices);
    Triangles = std::move(triangles);
    _normals = std::move(normals);
    _colors = std::move(colors);
    _uvs = std::move(uv);
}

void PseudoMesh::ValidateInput(const std::vector<Vector3D>& vertices, const std::vector<Vector3D>& normals,
                               const std::vector<types::Color32>& colors,
                               const std::vector<Vector2D>& uv) const {
    if (!normals.empty() && normals.size() != vertices.size()) {
        throw base::ArgumentError("vertices count doesn't match normals count");
    }
    if (!colors.empty() && colors.size() != vertices.size()) {
        throw base::ArgumentError("vertices count doesn't match colors count");
    }
    if (!uv.empty() && uv.size() != vertices.size()) {
        throw base::ArgumentError("vertices count doesn't match uv count");
    }
}

// Texture coordinates are not extended here. The lists stay parallel only if the mesh started
// empty, or already has a normal and a colour for each vertex and no texture coordinates.
void PseudoMesh::VerticesAdd(const Vector3D& vertex, const Vector3D& normal, const types::Color32& color,
                             const Matrix4D& m) {
    _vertices.push_back(m.Transform(vertex));
    _normals.push_back(m.Rotate(normal));
    _colors.push_back(color);
}

void PseudoMesh::TrianglesAdd(std::int32_t a, std::int32_t b, std::int32_t c) {
    Triangles.push_back(a);
    Triangles.push_back(b);
    Triangles.push_back(c);
}

// The unflagged overload leaves Flags alone, so Flags[i] belongs to Triangles[i] only when each
// triangle was added through this overload.
void PseudoMesh::TrianglesAdd(std::int32_t a, std::int32_t b, std::int32_t c, bool ea, bool eb, bool ec) {
    TrianglesAdd(a, b, c);
    Flags.push_back(ea);
    Flags.push_back(eb);
    Flags.push_back(ec);
}

std::optional<types::Color32> PseudoMesh::Color() const {
    if (_colors.empty()) {
        return std::nullopt;
    }
    return _colors.front();
}

std::optional<BoundsD> PseudoMesh::GetBounds(bool swapYWithZ) const {
    if (_vertices.empty()) {
        return std::nullopt;
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Infinities let the first vertex set both corners. Starting at zero would pull the origin
    // into the box: X values 2 and 5 would give centre 2.5 instead of 3.5.
    Vector3D min(inf, inf, inf);
    Vector3D max(-inf, -inf, -inf);
    for (const auto& v : _vertices) {
        min = Vector3D(std::min(min.X, v.X), std::min(min.Y, v.Y), std::min(min.Z, v.Z));
        max = Vector3D(std::max(max.X, v.X), std::max(max.Y, v.Y), std::max(max.Z, v.Z));
    }
    BoundsD bounds;
    bounds.SetMinMax(min, max);
    if (swapYWithZ) {
        bounds = Helper::SwapYWithZ(bounds);
    }
    bounds.Extents =
        Vector3D(std::max(bounds.Extents.X, kMinimumExtent), std::max(bounds.Extents.Y, kMinimumExtent),
                 std::max(bounds.Extents.Z, kMinimumExtent));
    return bounds;
}

// Exchanging two axes is a reflection, and the order in Triangles does not change with it. Code
// that reads exchanged coordinates has to allow for the reversed winding.
Vector3D PseudoMesh::Swap(const Vector3D& vector, bool swapYWithZ) {
    return swapYWithZ ? Vector3D(vector.X, vector.Z, vector.Y) : vector;
}

types::Vector3 PseudoMesh::ConvertAndSwap(const Vector3D& vector, bool swapYWithZ) {
    return Swap(vector, swapYWithZ).ToVector3();
}

}  // namespace qzr::math
