/*
 * Checks the conversion of float channels to bytes and back to text, and that geometry queries on
 * a colour fail.
 */
#include "math/shapes/ColorShapeDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

TEST(ColorShapeDefinition, StoresClampedBytesAndWritesTheColourLine) {
    const ColorShapeDefinition orange(1, types::Color(1.0F, 0.5F, 0.0F, 1.0F));
    // Half of 255 is 127.5, which rounds to the even 128.
    EXPECT_EQ(orange.Color, types::Color32(255, 128, 0, 255));
    EXPECT_EQ(orange.CommandString().ToVector(), std::vector<std::string>{"1 SetDiffuseColor 1 0.502 0 1"});

    const ColorShapeDefinition outOfRange(0, types::Color(1.5F, -0.2F, 0.25F, 2.0F));
    // 1.5 and 2.0 are cut to 1 and -0.2 to 0, while 0.25 gives 63.75 and so 64.
    EXPECT_EQ(outOfRange.Color, types::Color32(255, 0, 64, 255));
}

TEST(ColorShapeDefinition, IsNoShape) {
    const ColorShapeDefinition colour(1, types::Color(0, 0, 0, 1));
    EXPECT_EQ(colour.ShapeType(), ShapeType::Color);
    EXPECT_FALSE(colour.SupportsMeshGeneration() || colour.SupportsCircles() || colour.SupportsEdges() ||
                 colour.SupportsCornerPoints());
    EXPECT_THROW(colour.GetMesh(4), base::NotSupportedError);
    // ToVector reads the sequence, so an error raised only on reading is caught too.
    EXPECT_THROW(colour.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_THROW(colour.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_THROW(colour.GetCornerPoints().ToVector(), base::NotSupportedError);
}

}  // namespace
}  // namespace qzr::math
