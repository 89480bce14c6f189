/*
 * Checks line path geometry from point lists to meshes and colliders, and the interaction colour
 * table. For strokes, ValidateAndTrim turns centre points into pairs of edge points and shortens
 * the move flags in place, and InitStroke then takes both, so the two must come from the same
 * call. Fills start from an outline and may gain further contours before the mesh is read.
 * Collider methods are routines, which the tests run to the end before looking for the component.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidLinePath.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::pid {
namespace {

using math::types::Color;

// Compares each coordinate within 1e-5, as the edge points come from rounded float arithmetic.
void ExpectNear(const Vector2& a, const Vector2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5F);
    EXPECT_NEAR(a.y, b.y, 1e-5F);
}

TEST(LinePathTest, StrokeLayoutKeepsPointsFurtherThanAHundredthAndAMinimumThickness) {
    // A true flag marks a point reached by a move, without a line drawn to it. The flags are also
    // output: the entry of a dropped point goes with it.
    std::vector<bool> flags{true, false, false};
    const auto layout = SorviPidLinePath::ValidateAndTrim("p", {{0, 0}, {0.005F, 0}, {10, 0}}, flags, 0.1F);
    // Two edge points for each of the two points kept; (0.005, 0) is too close to the first. The
    // edges lie 0.1 to either side, so the requested thickness of 0.1 is raised to 0.2.
    ASSERT_EQ(layout.size(), 4U);
    ExpectNear(layout[0], {0, 0.1F});
    ExpectNear(layout[1], {0, -0.1F});
    ExpectNear(layout[2], {10, 0.1F});
    ExpectNear(layout[3], {10, -0.1F});
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));

    // Two equal first points still give a direction (no NaN vertices).
    std::vector<bool> same{true, false, false};
    for (const Vector2& p : SorviPidLinePath::ValidateAndTrim("p", {{1, 1}, {1, 1}, {1, 5}}, same, 1)) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    testing::ScopedLogCapture log;
    std::vector<bool> none;
    // No points is not fatal: the layout is empty and the log names the path's id.
    EXPECT_TRUE(SorviPidLinePath::ValidateAndTrim("empty", {}, none, 1).empty());
    EXPECT_TRUE(log->Contains("Line must contain at least 1 point. Id: empty"));
}

// Supplies the scene that the line objects live in; each Make call gives a separate object, so one
// test can compare several lines.
class LinePathScene : public ::testing::Test {
protected:
    SorviPidLinePath* Make() { return engine::SceneObject::Create("line")->AddComponent<SorviPidLinePath>(); }
    engine::Scene _scene;
};

TEST_F(LinePathScene, StrokeQuadsSkipJumpsAndWidthFactorScalesAroundTheCentre) {
    auto* line = Make();
    // The third point, (10, 5), is a move, so the segment from (10, 0) to it is the jump.
    std::vector<bool> flags{true, false, true, false};
    const auto layout =
        SorviPidLinePath::ValidateAndTrim("p", {{0, 0}, {10, 0}, {10, 5}, {10, 10}}, flags, 1);
    line->InitStroke(layout, flags);
    const auto& mesh = line->GetMesh();
    // Three segments; the second ends at a move and draws nothing.
    EXPECT_EQ(mesh.GetIndices(0).size(), 12U);
    // The jump keeps its four vertices and loses only its triangles: 3 * 4 vertices, but 2 * 6
    // indices.
    EXPECT_EQ(mesh.vertexCount(), 12);

    line->SetLineWidthFactor(2);
    const auto& scaled = line->SubMeshes().front().MeshPoints;
    // Entries 0 and 1 are the two edges of the first point, so their distance is the stroke width
    // there.
    EXPECT_NEAR((scaled[1] - scaled[0]).magnitude(), 2.0F, 1e-5F);
    ExpectNear((scaled[0] + scaled[1]) * 0.5F, {0, 0});
    // A negative factor is not applied; the factor is 1 again and so is the width.
    line->SetLineWidthFactor(-1);
    EXPECT_EQ(line->LineWidthFactor(), 1.0F);
    EXPECT_NEAR(
        (line->SubMeshes().front().MeshPoints[1] - line->SubMeshes().front().MeshPoints[0]).magnitude(), 1.0F,
        1e-5F);
}

TEST_F(LinePathScene, AStrokeLeavesOutPointsFromTheirScaleAndJoinsTheSegmentsAround) {
    auto* line = Make();
    const float inf = std::numeric_limits<float>::infinity();
    // A jump after the third point; the second and fourth may go from scales 2 and 8.
    std::vector<bool> flags{true, false, false, true, false, false};
    // One threshold for each point; infinity means the point stays at every scale. Both ends and
    // both sides of the jump are kept that way.
    std::vector<float> omitFrom{inf, 2, inf, inf, 8, inf};
    const auto layout = SorviPidLinePath::ValidateAndTrim(
        "p", {{0, 0}, {10, 5}, {20, 0}, {30, 0}, {40, 5}, {50, 0}}, flags, 1, &omitFrom);
    // The thresholds are trimmed along with the flags and must stay parallel to them; here no
    // point is close enough to another to be dropped.
    ASSERT_EQ(omitFrom.size(), flags.size());
    line->InitStroke(layout, flags, omitFrom);
    // {scale, vertices, triangle indices}: the jump draws nothing at any scale.
    const struct {
        float unitsPerPixel;
        int vertices;
        std::size_t indices;
    } steps[] = {{0, 20, 24}, {1, 20, 24}, {2, 16, 18}, {8, 12, 12}, {100, 12, 12}, {0.5F, 20, 24}};
    // Five segments give 20 vertices, and the four drawn ones 24 indices. Each point left out
    // takes away one quad, 4 vertices and 6 indices. The thresholds are inclusive, as 2 and 8
    // show, and the final 0.5 checks that zooming back in restores the points.
    for (const auto& step : steps) {
        line->SetUnitsPerPixel(step.unitsPerPixel);
        EXPECT_EQ(line->UnitsPerPixel(), step.unitsPerPixel);
        const auto& mesh = line->GetMesh();
        EXPECT_EQ(mesh.vertexCount(), step.vertices) << step.unitsPerPixel;
        EXPECT_EQ(mesh.GetIndices(0).size(), step.indices) << step.unitsPerPixel;
    }
    // The joined segment runs from centre to centre as wide as the stroke; the others keep their quads.
    line->SetUnitsPerPixel(8);
    const auto& mesh = line->GetMesh();
    std::vector<Vector2> points;
    for (const auto& v : mesh.vertices()) {
        points.emplace_back(v.x, v.y);
    }
    // Three segments remain: vertices 0 to 3 join (0, 0) to (20, 0), 4 to 7 belong to the jump,
    // and 8 to 11 join (30, 0) to (50, 0).
    ASSERT_EQ(points.size(), 12U);
    ExpectNear((points[0] + points[1]) * 0.5F, {0, 0});
    ExpectNear((points[2] + points[3]) * 0.5F, {20, 0});
    EXPECT_NEAR((points[0] - points[1]).magnitude(), 1.0F, 1e-5F);
    // An edge still square to the old segment towards (10, 5) would start at about 0.447 instead.
    EXPECT_NEAR(std::fabs(points[0].y), 0.5F, 1e-5F) << "the joined segment lies along its chord";
    ExpectNear((points[10] + points[11]) * 0.5F, {50, 0});
    // Left out points stay in the stroke's data, for its colliders and for a closer view.
    EXPECT_EQ(line->SubMeshes().front().MeshPoints.size(), layout.size());
}

TEST_F(LinePathScene, ANewStrokeHasTheBoundsOfItsQuadsBeforeItWasEverDrawn) {
    // Culling reads the bounds before anything draws the line; empty bounds at the origin would hide a
    // line from every view that does not show the origin.
    auto* line = Make();
    std::vector<bool> flags{true, false};
    // Thickness 2 puts the edges 1 above and below y 50, hence the bounds 49 and 51. GetMesh is
    // deliberately not called before the bounds are read.
    line->InitStroke(SorviPidLinePath::ValidateAndTrim("p", {{100, 50}, {300, 50}}, flags, 2), flags);
    const auto bounds = line->bounds();
    EXPECT_NEAR(bounds.min().x, 100.0F, 1e-3F);
    EXPECT_NEAR(bounds.max().x, 300.0F, 1e-3F);
    EXPECT_NEAR(bounds.min().y, 49.0F, 1e-3F);
    EXPECT_NEAR(bounds.max().y, 51.0F, 1e-3F);
}

TEST_F(LinePathScene, FillsFollowTheirRule) {
    // A square with a square hole of the same winding: non-zero fills the hole, even-odd leaves it open.
    const std::vector<Vector2> outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vector2> inner{{3, 3}, {7, 3}, {7, 7}, {3, 7}};
    for (const bool nonZero : {true, false}) {
        auto* fill = Make();
        fill->FillColor = Color::red;
        fill->InitFill(outer, nonZero);
        // Added before GetMesh, so both contours take part in one fill.
        fill->AddSubMesh(inner, std::nullopt);
        const auto& mesh = fill->GetMesh();
        const auto vertices = mesh.vertices();
        const auto indices = mesh.GetIndices(0);
        double area = 0;
        // Adds up the triangles by half their cross product; the absolute value makes winding
        // irrelevant, and overlapping triangles would count twice and show up as too much area.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const auto& a = vertices[indices[t]];
            const auto& b = vertices[indices[t + 1]];
            const auto& c = vertices[indices[t + 2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        // The whole square is 10 * 10 = 100; an open hole takes away 4 * 4 = 16.
        EXPECT_NEAR(area, nonZero ? 100.0 : 84.0, 1e-3) << nonZero;
    }
}

TEST_F(LinePathScene, ColliderPathsAndColliders) {
    // Breaks only at move points more than one unit away.
    const auto paths =
        SorviPidLinePath::CalculateCollider2DPaths({1, 0}, {{1, 0}, {2, 0}, {2.5F, 0}, {9, 0}, {10, 0}},
                                                   std::vector<bool>{true, false, true, true, false});
    // (2.5, 0) is a move of only 0.5 and stays in the first path; (9, 0) is 6.5 away and starts
    // the second.
    ASSERT_EQ(paths.size(), 2U);
    EXPECT_EQ(paths[0].size(), 3U);
    // The first argument is subtracted from the points, which moves (1, 0) to the origin.
    ExpectNear(paths[0][0], {0, 0});

    auto* line = Make();
    line->OriginalVertices = {{0, 0}, {10, 0}};
    line->OriginalMoveOp = {true, false};
    // A copy, because trimming may shorten the flags while OriginalMoveOp has to keep matching
    // OriginalVertices.
    std::vector<bool> flags = line->OriginalMoveOp;
    line->InitStroke(SorviPidLinePath::ValidateAndTrim("p", line->OriginalVertices, flags, 1), flags);
    core::RunToCompletion(line->AddEdgeCollider2D());
    auto* edge = line->GetComponent<engine::EdgeCollider2D>();
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->enabled());
    // The line is 1 wide, so a point on its centre line hits, while one a full unit away misses.
    EXPECT_EQ(engine::Physics2D::OverlapPoint({5, 0}), edge);
    EXPECT_EQ(engine::Physics2D::OverlapPoint({5, 1}), nullptr);

    // 501 points in a small box get a box collider; in a box of 5 % of the view or more, none.
    std::vector<Vector2> ring;
    // A circle of radius 1 about (5, 5): its box is 2 by 2 with its centre at (5, 5), small
    // against a view of 100 by 100 but a third of the side of one of 6 by 6.
    for (int i = 0; i < 501; ++i) {
        const float a = 6.2831853F * i / 501;
        ring.emplace_back(5 + std::cos(a), 5 + std::sin(a));
    }
    auto* detailed = Make();
    detailed->FillColor = Color::red;
    detailed->InitFill(ring, true);
    core::RunToCompletion(detailed->AddPolygonCollider({100, 100}));
    auto* box = detailed->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    ExpectNear(box->offset, {5, 5});
    testing::ScopedLogCapture log;
    auto* big = Make();
    big->FillColor = Color::red;
    big->InitFill(ring, true);
    core::RunToCompletion(big->AddPolygonCollider({6, 6}));
    // Asking for the base type shows that no collider of another kind was added in its place.
    EXPECT_EQ(big->GetComponent<engine::Collider2D>(), nullptr);
    EXPECT_TRUE(log->Contains("too big for a box collider"));

    auto* small = Make();
    small->FillColor = Color::red;
    // With just three points the outline itself becomes the collider.
    small->InitFill({{0, 0}, {1, 0}, {1, 1}}, true);
    core::RunToCompletion(small->AddPolygonCollider({100, 100}));
    EXPECT_NE(small->GetComponent<engine::PolygonCollider2D>(), nullptr);
}

TEST_F(LinePathScene, EdgePointsAndIntersections) {
    auto* a = Make();
    // Points 0.00001 apart count as one place, so the path is empty and has no edge points.
    a->OriginalVertices = {{1, 1}, {1.00001F, 1}};
    EXPECT_TRUE(a->IsEmptyPath());
    EXPECT_TRUE(a->GetEdgePoints().empty());
    auto* b = Make();
    b->OriginalVertices = {{0, 0}, {1, 1}, {4, 4}};
    EXPECT_EQ(b->GetEdgePoints().size(), 2U);
    // An empty path can still intersect: it sits at (1, 1), which the other line passes through.
    EXPECT_TRUE(a->PointIntersects(*b));
    testing::ScopedLogCapture log;
    auto* c = Make();
    // A single point makes no segment, and the object is switched off.
    c->InitStroke({{0, 0}}, {true});
    EXPECT_FALSE(c->sceneObject().activeSelf());
}

TEST(ColorDefinitionsTest, CombinationsAndSettableColours) {
    EXPECT_EQ(ColorDefinitions::ColorFor(ColorModifiers::Selected | ColorModifiers::MouseOver),
              Color(0, 1, 0.7F, 1));
    EXPECT_EQ(ColorDefinitions::ColorFor(ColorModifiers::GreyedOut | ColorModifiers::MouseOver),
              ColorDefinitions::MouseOverColor());
    EXPECT_EQ(ColorDefinitions::ColorFor(ColorModifiers::GreyedOut | ColorModifiers::Selected),
              ColorDefinitions::SelectionColor());
    EXPECT_EQ(ColorDefinitions::ColorFor(ColorModifiers::GreyedOut), Color(0.75F, 0.75F, 0.75F, 1));
    // The colours are shared by the whole process, so the old one is put back below; otherwise
    // later tests would see blue.
    const Color before = ColorDefinitions::SelectionColor();
    ColorDefinitions::SetSelectionColor(Color::blue, nullptr);
    // Only the selection colour was set, yet the greyed-out combination follows, because the
    // setter refills both entries.
    EXPECT_EQ(ColorDefinitions::ColorFor(ColorModifiers::Selected | ColorModifiers::GreyedOut), Color::blue);
    ColorDefinitions::SetSelectionColor(before, nullptr);
    testing::ScopedLogCapture log;
    // 1 is no named modifier and has no entry, so the lookup falls back to magenta.
    EXPECT_EQ(ColorDefinitions::ColorFor(static_cast<ColorModifiers>(1)), Color(1, 0, 1, 1));
    EXPECT_TRUE(log->Contains("no color definition entry for: "));
}

}  // namespace
}  // namespace qzr::pid
