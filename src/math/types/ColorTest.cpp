#include "math/types/Color.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/Errors.h"
#include "math/types/Color32.h"
#include "math/types/Rect.h"

namespace qzr::math::types {
namespace {

TEST(ColorTest, Color32ClampsScalesAndRoundsHalvesToEven) {
    struct Case {
        float channel;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0.0F, 0},          {1.0F, 255}, {-0.5F, 0}, {2.0F, 255}, {0.5F, 128},  // 127.5 -> 128 (even)
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color32(Color(c.channel, 0, 0, 1)).r, c.expected) << c.channel;
    }
    // A product that lands exactly on .5 with an even floor stays down.
    const float twoAndAHalf = 2.5F / 255.0F;
    ASSERT_EQ(twoAndAHalf * 255.0F, 2.5F);
    EXPECT_EQ(Color32(Color(twoAndAHalf, 0, 0, 0)).r, 2);
    const float threeAndAHalf = 3.5F / 255.0F;
    ASSERT_EQ(threeAndAHalf * 255.0F, 3.5F);
    EXPECT_EQ(Color32(Color(threeAndAHalf, 0, 0, 0)).r, 4);

    EXPECT_EQ(Color32(Color::yellow), Color32(255, 235, 4, 255));
    const Color back = Color32(255, 0, 51, 0);
    EXPECT_TRUE(back.Equals({1, 0, 0.2F, 0}));
}

TEST(ColorTest, ChannelsArithmeticAndText) {
    EXPECT_TRUE(Color(1, 2, 3).Equals({1, 2, 3, 1}));
    EXPECT_TRUE((Color(0.5F, 0.5F, 0.5F, 1) * 2.0F).Equals({1, 1, 1, 2}));
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.5F) == Color(0.5F, 0.5F, 0.5F, 1));
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 2.0F) == Color::white);
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0F);
    EXPECT_EQ(Color(0.2F, 0.9F, 0.1F).maxColorComponent(), 0.9F);
    EXPECT_TRUE(Color(0, 0, 0, 0) == Color(0, 0, 0, 9e-6F));
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 0.5F), Color32(127, 127, 127, 127));
    EXPECT_EQ(Color(1, 0.5F, 0, 1).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
    EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
    try {
        (void)Color::red[4];
        FAIL();
    } catch (const base::ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Invalid Color index(4)!");
    }
}

TEST(RectTest, EdgesContainsAndOverlaps) {
    Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.xMax(), 4.0F);
    EXPECT_EQ(r.yMax(), 6.0F);
    EXPECT_TRUE(r.center().Equals({2.5F, 4}));
    EXPECT_TRUE(r.Contains(Vector2(1, 2)));
    EXPECT_FALSE(r.Contains(Vector2(4, 3)));  // the maximum edge is outside
    EXPECT_TRUE(r.Overlaps(Rect(3.5F, 5.5F, 2, 2)));
    EXPECT_FALSE(r.Overlaps(Rect(4, 2, 1, 1)));  // touching only
    r.SetXMin(0);
    EXPECT_EQ(r.width, 4.0F);
    EXPECT_EQ(r.xMax(), 4.0F);
    r.SetCenter({0, 0});
    EXPECT_TRUE(r.min().Equals({-2, -2}));
    EXPECT_EQ(Rect::MinMaxRect(1, 1, 3, 4), Rect(1, 1, 2, 3));
    const Rect inverted(3, 3, -2, -2);
    EXPECT_FALSE(inverted.Contains(Vector3(2, 2, 0)));
    EXPECT_TRUE(inverted.Contains(Vector3(2, 2, 0), true));
    EXPECT_TRUE(inverted.Overlaps(Rect(1.5F, 1.5F, 1, 1), true));
    EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.00)");
}

}  // namespace
}  // namespace qzr::math::types
