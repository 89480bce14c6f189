#include "math/polygons/Polygon.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

using Direction = Polygon::PolygonDirection;
using VertexType = Polygon::VertexType;

const std::vector<Vector2D> kClockwiseSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// Counter-clockwise, reflex corner at (1, 1).
const std::vector<Vector2D> kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

TEST(PolygonTest, DirectionOfPointLists) {
    EXPECT_EQ(Polygon::VerticesDirection(kClockwiseSquare), Direction::Clockwise);
    std::vector<Vector2D> reversed = kClockwiseSquare;
    Polygon::ReversePointsDirection(reversed);
    EXPECT_EQ(reversed.front().X, 1.0);
    EXPECT_EQ(reversed.front().Y, 0.0);
    EXPECT_EQ(Polygon::VerticesDirection(reversed), Direction::CountClockwise);
    EXPECT_EQ(Polygon::VerticesDirection(kLShape), Direction::CountClockwise);

    EXPECT_EQ(Polygon::VerticesDirection(std::vector<Vector2D>{{0, 0}, {1, 1}, {2, 2}}), Direction::Unknown);
    EXPECT_EQ(Polygon::VerticesDirection(std::vector<Vector2D>{{0, 0}, {1, 1}}), Direction::Unknown);
}

TEST(PolygonTest, SignedArea) {
    EXPECT_DOUBLE_EQ(Polygon::PolygonArea(kClockwiseSquare), -1.0);
    EXPECT_DOUBLE_EQ(Polygon::PolygonArea(kLShape), 3.0);
}

TEST(PolygonTest, FewerThanThreePointsAreRejected) {
    EXPECT_THROW(Polygon(std::vector<Vector2D>{{0, 0}, {1, 0}}), base::ArgumentError);
    EXPECT_THROW(Polygon(std::vector<Vector2D>{}), base::ArgumentError);
}

TEST(PolygonTest, TypeIgnoresStraightCorners) {
    EXPECT_EQ(Polygon(kLShape).GetPolygonType(), Polygon::PolygonType::Concave);
    EXPECT_EQ(Polygon(std::vector<Vector2D>{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}).GetPolygonType(),
              Polygon::PolygonType::Convex);
    EXPECT_EQ(Polygon(kClockwiseSquare).GetPolygonType(), Polygon::PolygonType::Convex);
}

TEST(PolygonTest, CornersAndNeighbours) {
    const Polygon polygon(std::vector<Vector2D>{{0, 0}, {1, 0}, {1, 1}, {1, 0}});
    EXPECT_EQ(polygon.VertexIndex({1, 0}), 3);
    EXPECT_EQ(polygon.VertexIndex({5, 5}), -1);
    // Exact equality, not the tolerant one.
    EXPECT_EQ(polygon.VertexIndex({1e-9, 0}), -1);
    EXPECT_TRUE(polygon.PolygonVertex({1, 1}));
    EXPECT_FALSE(polygon.PolygonVertex({2, 2}));

    EXPECT_TRUE(polygon.PreviousPoint({0, 0}, 0).Equals({1, 0}));
    EXPECT_TRUE(polygon.NextPoint({1, 0}, 3).Equals({0, 0}));
    EXPECT_TRUE(polygon.NextPoint({1, 1}, 2).Equals({1, 0}));
    // Not at that index, or no index at all: the zero vector.
    EXPECT_TRUE(polygon.PreviousPoint({1, 1}, 1).Equals(Vector2D::Zero));
    EXPECT_TRUE(polygon.NextPoint({1, 1}, 7).Equals(Vector2D::Zero));
    EXPECT_TRUE(polygon.NextPoint({1, 1}, -1).Equals(Vector2D::Zero));
}

TEST(PolygonTest, VertexTypeFollowsTheGivenOrientation) {
    const Polygon polygon(kLShape);
    struct Case {
        Vector2D vertex;
        int index;
        Direction direction;
        VertexType expected;
    };
    const Case cases[] = {
        {{2, 0}, 1, Direction::CountClockwise, VertexType::ConvexPoint},
        {{1, 1}, 3, Direction::CountClockwise, VertexType::ConcavePoint},
        {{2, 0}, 1, Direction::Clockwise, VertexType::ConcavePoint},
        {{1, 1}, 3, Direction::Clockwise, VertexType::ConvexPoint},
        {{2, 0}, 1, Direction::Unknown, VertexType::ErrorPoint},
        {{7, 7}, 1, Direction::CountClockwise, VertexType::ErrorPoint},
        // A corner at the wrong index sees zero-vector neighbours.
        {{2, 0}, 2, Direction::CountClockwise, VertexType::ErrorPoint},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(polygon.PolygonVertexType(c.vertex, c.index, c.direction), c.expected)
            << c.vertex.ToString() << " at " << c.index;
    }
    const Polygon straight(std::vector<Vector2D>{{0, 0}, {1, 0}, {2, 0}, {2, 2}});
    EXPECT_EQ(straight.PolygonVertexType({1, 0}, 1, Direction::CountClockwise), VertexType::ErrorPoint);
}

}  // namespace
}  // namespace qzr::math
