#pragma once

// The maps of a rendered scene, drawn by hand for the tests of the edge test and what follows it, and
// meshes to render.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/Mesh.h"

#include "math/types/Vector3.h"
#include "output/drawings/EdgeDetector.h"
#include "output/drawings/Grid.h"

namespace qzr::output::drawings::testing {

using math::types::Vector3;

constexpr float kFar = 100.0F;

// The three maps of a rendered scene, filled by rectangles of objects drawn front to back.
struct DrawingScene {
    Grid<std::uint32_t> ids;
    Grid<float> depths;
    Grid<Vector3> normals;

    DrawingScene(int width, int height)
        : ids(width, height, BackgroundColor),
          depths(width, height, kFar),
          normals(width, height, Vector3(0, 0, 1)) {}

    // Object `id` over the columns [x0, x1) and rows [y0, y1), on the plane through depth at x0 with
    // that normal (a plane the depth test expects: depth grows by n.x / n.z per pixel to the right).
    void Fill(std::uint32_t id, int x0, int y0, int x1, int y1, float depth, Vector3 normal = {0, 0, 1},
              float metresPerPixel = 0.001F) {
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) {
                const float here = depth + normal.x / normal.z * metresPerPixel * static_cast<float>(x - x0);
                if (here < depths(x, y)) {
                    ids(x, y) = id;
                    depths(x, y) = here;
                    normals(x, y) = normal;
                }
            }
        }
    }

    Grid<std::uint32_t> Edges(float metresPerPixel = 0.001F) const {
        return EdgeDetector(ids, depths, normals, kFar, metresPerPixel).Detect();
    }
};

// A box from -half to +half with a normal per face.
inline std::shared_ptr<engine::Mesh> Box(const Vector3& half) {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<std::int32_t> triangles;
    const auto face = [&](const Vector3& normal, const Vector3& u, const Vector3& v) {
        const auto base = static_cast<std::int32_t>(vertices.size());
        const Vector3 centre(normal.x * half.x, normal.y * half.y, normal.z * half.z);
        const Vector3 du(u.x * half.x, u.y * half.y, u.z * half.z);
        const Vector3 dv(v.x * half.x, v.y * half.y, v.z * half.z);
        for (const auto& [a, b] :
             std::array<std::pair<float, float>, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) {
            vertices.push_back(centre + du * a + dv * b);
            normals.push_back(normal);
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    face({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    face({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    face({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    face({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    face({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    face({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    auto mesh = std::make_shared<engine::Mesh>("Box");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(triangles);
    return mesh;
}

}  // namespace qzr::output::drawings::testing
