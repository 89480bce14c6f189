#include "math/algebra/Line2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "math/algebra/DiagnosticTrace.h"

namespace qzr::math {
namespace {

class Line2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        DiagnosticTrace::SetSink([this](std::string_view message, std::string_view stack) {
            messages.emplace_back(message);
            stacks.emplace_back(stack);
        });
    }
    void TearDown() override { DiagnosticTrace::SetSink({}); }

    std::vector<std::string> messages;
    std::vector<std::string> stacks;
};

TEST_F(Line2DTest, CoefficientsFromTwoPoints) {
    struct Case {
        Vector2D a, b;
        double A, B, C;
    };
    const Case cases[] = {
        {{0, 0}, {0, 5}, 1, 0, 0},    // vertical: x = 0
        {{3, 1}, {3, -4}, 1, 0, -3},  // vertical: x = 3
        {{1, 2}, {7, 2}, 0, 1, -2},   // horizontal: y = 2
        {{0, 1}, {1, 3}, -2, 1, -1},  // y = 2x + 1
        {{0, 0}, {-1, 1}, 1, 1, 0},   // falling: y = -x
    };
    for (const Case& c : cases) {
        const Line2D line(c.a, c.b);
        EXPECT_NEAR(line.A, c.A, 1e-12) << c.a.ToString() << c.b.ToString();
        EXPECT_NEAR(line.B, c.B, 1e-12) << c.a.ToString() << c.b.ToString();
        EXPECT_NEAR(line.C, c.C, 1e-12) << c.a.ToString() << c.b.ToString();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Line2DTest, BadInputGoesToTheTraceAndKeepsTheCoefficients) {
    const Line2D same({1, 1}, {1, 1});
    EXPECT_EQ(same.A, 0.0);
    EXPECT_EQ(same.B, 0.0);
    EXPECT_EQ(same.C, 0.0);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], "The input points are the same");
    EXPECT_FALSE(stacks[0].empty());

    Line2D line({0, 1}, {1, 3});
    line.Initialize(7, {5, 5});
    EXPECT_NEAR(line.A, -2, 1e-12);
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[1], "The input line angle 7 is wrong. It should be between 0-2*PI.");

    line.Initialize(2 * std::numbers::pi, {0, 0});  // 2π itself is accepted
    EXPECT_EQ(messages.size(), 2U);
}

TEST_F(Line2DTest, SegmentExtremesLengthAndMembership) {
    const LineSegment2D segment({4, 1}, {0, 4});
    EXPECT_DOUBLE_EQ(segment.GetLineSegmentLength(), 5.0);
    EXPECT_EQ(segment.GetXmin(), 0.0);
    EXPECT_EQ(segment.GetXmax(), 4.0);
    EXPECT_EQ(segment.GetYmin(), 1.0);
    EXPECT_EQ(segment.GetYmax(), 4.0);
    EXPECT_TRUE(segment.StartVertex().Equals({4, 1}));
    EXPECT_TRUE(segment.EndVertex().Equals({0, 4}));

    EXPECT_TRUE(segment.InLine({4, 1}));
    EXPECT_TRUE(segment.InLine({0, 4}));
    EXPECT_TRUE(segment.InLine({2, 2.5}));
    EXPECT_FALSE(segment.InLine({-4, 7}));  // on the line, beyond the end
    EXPECT_FALSE(segment.InLine({2, 2.6}));

    EXPECT_TRUE(LineSegment2D::Collinear({0, 0}, {1, 1}, {3, 3}));
    EXPECT_FALSE(LineSegment2D::Collinear({0, 0}, {1, 1}, {3, 3.0000000001}));
}

}  // namespace
}  // namespace qzr::math
