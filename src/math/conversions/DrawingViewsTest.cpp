#include "math/conversions/DrawingViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace qzr::math {
namespace {

// The tilt about Y after the yaw about Z, written out.
Matrix4D Expected(double tiltDegrees, double yawDegrees) {
    const double t = tiltDegrees * std::numbers::pi / 180.0;
    const double y = yawDegrees * std::numbers::pi / 180.0;
    const double ry[3][3] = {{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}};
    const double rz[3][3] = {{std::cos(y), -std::sin(y), 0}, {std::sin(y), std::cos(y), 0}, {0, 0, 1}};
    Matrix4D m = Matrix4D::Identity;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m(r, c) = ry[r][0] * rz[0][c] + ry[r][1] * rz[1][c] + ry[r][2] * rz[2][c];
        }
    }
    return m;
}

TEST(CameraInfoTest, EachViewDirectionTurnsByItsTiltAndYawAndGivesItsSceneAngles) {
    struct Case {
        ViewDirection direction;
        Vector3D sceneEuler;
        double tilt;
        double yaw;
    };
    constexpr double e = 35.264;
    const std::vector<Case> cases = {
        {ViewDirection::FromNorth, {0, 180, 0}, 0, 270},
        {ViewDirection::FromEast, {0, 270, 0}, 0, 0},
        {ViewDirection::FromSouth, {0, 0, 0}, 0, 90},
        {ViewDirection::FromWest, {0, 90, 0}, 0, 180},
        {ViewDirection::FromTop, {90, 0, 0}, 90, 90},
        {ViewDirection::FromBottom, {270, 0, 0}, -90, -90},
        {ViewDirection::FromTopSouthWest, {e, 45, 0}, e, 135},
        {ViewDirection::FromTopSouthEast, {e, 315, 0}, e, 45},
        {ViewDirection::FromTopNorthWest, {e, 135, 0}, e, 225},
        {ViewDirection::FromTopNorthEast, {e, 225, 0}, e, 315},
        {ViewDirection::FromBottomSouthWest, {-e, 45, 0}, -e, 135},
        {ViewDirection::FromBottomSouthEast, {-e, 315, 0}, -e, 45},
        {ViewDirection::FromBottomNorthWest, {-e, 135, 0}, -e, 225},
        {ViewDirection::FromBottomNorthEast, {-e, 225, 0}, -e, 315},
        // Not one of the fourteen.
        {static_cast<ViewDirection>(14), {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        const CameraInfo info(c.direction);
        EXPECT_EQ(info.SceneEuler.X, c.sceneEuler.X);
        EXPECT_EQ(info.SceneEuler.Y, c.sceneEuler.Y);
        EXPECT_EQ(info.SceneEuler.Z, c.sceneEuler.Z);
        EXPECT_FALSE(info.UseMatrix);
        const Matrix4D expected = Expected(c.tilt, c.yaw);
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) {
                EXPECT_NEAR(info.Matrix(r, col), expected(r, col), 1e-12) << r << "," << col;
            }
        }
    }
}

TEST(VhlLineBlockTest, VisibleRunsBecomeLinesAndABlockWithoutAnyHidesItself) {
    struct Case {
        const char* name;
        Vector2D segment;
        std::vector<bool> hidden;
        std::vector<std::pair<double, double>> lines;  // start and end X; Y stays 0
    };
    const std::vector<Case> cases = {
        {"visible, visible, hidden, visible", {1, 0}, {false, false, true, false}, {{0, 2}, {3, 4}}},
        {"all hidden", {1, 0}, {true, true}, {}},
        {"hidden first and last", {1, 0}, {true, false, true}, {{1, 2}}},
        {"a run too short", {0.003, 0}, {false, true, false, false}, {{0.006, 0.012}}},
        {"no segments", {1, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VhlLineBlock block({0, 0}, c.segment, c.hidden, 3, "edge");
        const std::vector<VhlLine> lines = block.Lines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i].StartPoint.X, c.lines[i].first, 1e-12);
            EXPECT_NEAR(lines[i].EndPoint.X, c.lines[i].second, 1e-12);
            EXPECT_EQ(lines[i].StartPoint.Y, 0.0);
            EXPECT_EQ(lines[i].LineThickness, 3);
        }
        EXPECT_EQ(block.Hidden, c.lines.empty());
        if (block.Hidden) {
            EXPECT_TRUE(block.Lines().empty());
        }
    }
}

}  // namespace
}  // namespace qzr::math
