#include "math/shapes/DetectionCirclesShapeDefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

TEST(DetectionCirclesShapeDefinition, WritesRadiusTwoAnglesAndCentrePerCircle) {
    auto circles = std::make_shared<std::vector<Circle3D>>();
    circles->emplace_back(0.05, Vector3D(0, -std::numbers::pi / 2, 0), Vector3D(1, 2, 3));
    const DetectionCirclesShapeDefinition shape(0, circles);
    EXPECT_EQ(shape.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceDetectionCircles 0.05 -90 0 1 2 3"});
    const DetectionCirclesShapeDefinition empty(3, std::make_shared<std::vector<Circle3D>>());
    EXPECT_EQ(empty.CommandString().ToVector(), std::vector<std::string>{"3 PlaceDetectionCircles"});
}

TEST(DetectionCirclesShapeDefinition, CirclesAreTheCallersList) {
    auto circles = std::make_shared<std::vector<Circle3D>>();
    const DetectionCirclesShapeDefinition shape(0, circles);
    circles->emplace_back(1.0, Vector3D(), Vector3D(4, 5, 6));
    const auto read = shape.GetCircles().ToVector();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Translation, Vector3D(4, 5, 6));
    EXPECT_TRUE(shape.SupportsCircles());
    EXPECT_THROW(shape.GetMesh(8), base::NotSupportedError);
    EXPECT_THROW(shape.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_THROW(shape.GetCornerPoints().ToVector(), base::NotSupportedError);
}

}  // namespace
}  // namespace qzr::math
