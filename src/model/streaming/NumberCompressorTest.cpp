#include "model/streaming/NumberCompressor.h"

#include <gtest/gtest.h>

#include <limits>

namespace qzr::model::streaming {
namespace {

TEST(NumberCompressorTest, UnsignedPackingRoundTripsAsStored) {
    struct Case {
        float value;
        std::uint8_t packed;
        float unpacked;
    };
    for (const Case& c : {Case{1.0F, 255, 1.0F}, Case{-1.0F, 0, -1.0F}, Case{0.0F, 127, -0.0039215088F},
                          Case{0.5F, 191, 0.49803925F}, Case{5.0F, 255, 1.0F}, Case{-7.0F, 0, -1.0F}}) {
        EXPECT_EQ(NumberCompressor::UnitFloatToByte(c.value), c.packed) << c.value;
        EXPECT_FLOAT_EQ(NumberCompressor::ByteToUnitFloat(c.packed), c.unpacked) << c.value;
    }
    EXPECT_FLOAT_EQ(NumberCompressor::ByteToUnitFloat(128), 0.0039216280F);
    EXPECT_EQ(NumberCompressor::UnitFloatToByte(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(NumberCompressorTest, SignedPackingRoundTripsAsStored) {
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(0.0F), 0);
    EXPECT_FLOAT_EQ(NumberCompressor::SByteToUnitFloat(0), 0.0039216280F);
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(-0.5F), -64);
    EXPECT_FLOAT_EQ(NumberCompressor::SByteToUnitFloat(-64), -0.49803919F);
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(2.0F), 127);
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(-2.0F), -128);
    EXPECT_FLOAT_EQ(NumberCompressor::SByteToUnitFloat(-128), -1.0F);
}

TEST(NumberCompressorTest, NormalsPackIntoThreeBytes) {
    static_assert(sizeof(NumberCompressor::CompressedNormal) == 3);
    const auto normal = NumberCompressor::CompressedNormal::Create({0.0F, 1.0F, -1.0F});
    EXPECT_EQ(normal._x, 127);
    EXPECT_EQ(normal._y, 255);
    EXPECT_EQ(normal._z, 0);
    EXPECT_FLOAT_EQ(normal.ToVector().y, 1.0F);
    auto changed = normal;
    changed.SetX(0.5F);
    EXPECT_EQ(changed._x, 191);
}

}  // namespace
}  // namespace qzr::model::streaming
