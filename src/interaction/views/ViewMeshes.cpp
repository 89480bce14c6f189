/*
 * Builds the square and the sphere the same way: positions, normals and one colour per vertex,
 * then triangle indices, and last the bounds, which are computed from the vertices already set.
 */
#include "interaction/views/ViewMeshes.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/Mesh.h"
#include "math/types/Vector3.h"

namespace qzr::interaction::views {

using math::types::Vector3;

std::shared_ptr<engine::Mesh> QuadMesh(float size, const math::types::Color32& color) {
    const float h = size * 0.5F;
    auto mesh = std::make_shared<engine::Mesh>("Quad");
    mesh->SetVertices({{-h, -h, 0.0F}, {h, -h, 0.0F}, {h, h, 0.0F}, {-h, h, 0.0F}});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->SetColors32({color, color, color, color});
    // Both triangles wind so that the cross product of their edges points to -z, in line with the
    // normals; swapping two indices would turn a triangle's face away.
    static constexpr std::int32_t kTriangles[] = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(kTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Mesh> SphereMesh(std::int32_t segments, std::int32_t rings,
                                         const math::types::Color32& color) {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    // Both loops include their end value, so the seam column and the poles hold repeated vertices.
    // Both counts must be above zero, as they are divisors.
    for (std::int32_t ring = 0; ring <= rings; ++ring) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
        for (std::int32_t segment = 0; segment <= segments; ++segment) {
            const float phi =
                2.0F * std::numbers::pi_v<float> * static_cast<float>(segment) / static_cast<float>(segments);
            const Vector3 p(std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi));
            positions.push_back(p);
            normals.push_back(p);
        }
    }
    std::vector<std::int32_t> triangles;
    const std::int32_t row = segments + 1;
    for (std::int32_t ring = 0; ring < rings; ++ring) {
        for (std::int32_t segment = 0; segment < segments; ++segment) {
            // With 4 segments a row has 5 vertices; ring 1, segment 2 gives a = 7 and b = 12,
            // hence the triangles 7, 12, 8 and 8, 12, 13.
            const std::int32_t a = ring * row + segment;
            const std::int32_t b = a + row;
            triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>("Sphere");
    // Taken before the move below, after which the vector's size can no longer be relied on.
    const std::size_t count = positions.size();
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors32(std::vector<math::types::Color32>(count, color));
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qzr::interaction::views
