#include "math/polygons/StrokeTessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qzr::math {
namespace {

using types::Vector2;

float DistanceToPolyline(const std::vector<Vector2>& points, bool closed, const Vector2& p) {
    float best = Vector2::Distance(points.front(), p);
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[(i + 1) % points.size()];
        const Vector2 d = b - a;
        const float t = std::clamp(Vector2::Dot(p - a, d) / std::max(d.sqrMagnitude(), 1e-12F), 0.0F, 1.0F);
        best = std::min(best, Vector2::Distance(a + d * t, p));
    }
    return best;
}

bool Covers(const StrokeMesh& mesh, const Vector2& p) {
    for (std::size_t i = 0; i + 2 < mesh.Triangles.size(); i += 3) {
        if (TriangleContains(mesh.Points[static_cast<std::size_t>(mesh.Triangles[i])],
                             mesh.Points[static_cast<std::size_t>(mesh.Triangles[i + 1])],
                             mesh.Points[static_cast<std::size_t>(mesh.Triangles[i + 2])], p)) {
            return true;
        }
    }
    return false;
}

// Both ways of stroking cover exactly the points nearer to the line than half the width (give or take
// the chords of the round parts), with sharp and gentle bends, a cusp and a repeated point.
TEST(StrokeTessellatorTest, AStrokeCoversThePenWidthAroundItsLineAndNothingElse) {
    const std::vector<Vector2> zigzag{{0, 0}, {40, 0}, {40, 0}, {60, 30}, {20, 31}, {80, 40}, {80, 0}};
    const float half = 5.0F;
    for (const bool closed : {false, true}) {
        for (const bool overlapFree : {false, true}) {
            const StrokeMesh mesh = TessellateStroke(zigzag, half, closed, overlapFree);
            ASSERT_FALSE(mesh.Triangles.empty());
            int checked = 0;
            for (float y = -10.0F; y <= 50.0F; y += 0.7F) {
                for (float x = -10.0F; x <= 90.0F; x += 0.7F) {
                    const float distance = DistanceToPolyline(zigzag, closed, {x, y});
                    if (distance < half - 0.3F) {
                        EXPECT_TRUE(Covers(mesh, {x, y})) << x << "," << y << " closed " << closed;
                        ++checked;
                    } else if (distance > half + 0.3F) {
                        EXPECT_FALSE(Covers(mesh, {x, y})) << x << "," << y << " closed " << closed;
                    }
                }
            }
            EXPECT_GT(checked, 500);
        }
    }
    // One point is a dot; no points or no width, nothing.
    EXPECT_TRUE(Covers(TessellateStroke({{5, 5}}, 2.0F, false, false), {6, 6}));
    EXPECT_TRUE(TessellateStroke({}, 2.0F, false, false).Triangles.empty());
    EXPECT_TRUE(TessellateStroke({{0, 0}, {1, 1}}, 0.0F, false, false).Triangles.empty());
    EXPECT_FALSE(TriangleContains({0, 0}, {1, 1}, {2, 2}, {1, 1})) << "a degenerate triangle holds nothing";
    EXPECT_TRUE(TriangleContains({0, 0}, {0, 2}, {2, 0}, {1, 0})) << "edges included";
}

}  // namespace
}  // namespace qzr::math
