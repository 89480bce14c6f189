/*
 * Checks the exact colour comparison, absent colours included, and pins the hash formulas of the
 * colour and the Guid comparer by computing them again in the test. A change to either formula
 * fails here even if equal values still hash alike.
 */
#include "shared/colors/Color32Comparer.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/ids/Guid.h"
#include "shared/collections/GuidEqualityComparer.h"

namespace qzr::shared {
namespace {

using math::types::Color32;

TEST(Color32ComparerTest, EqualityIsExactOnAllFourChannelsAndAbsentOnlyEqualsAbsent) {
    const Color32Comparer comparer;
    EXPECT_TRUE(comparer.Equals(Color32(1, 2, 3, 4), Color32(1, 2, 3, 4)));
    EXPECT_FALSE(comparer.Equals(Color32(1, 2, 3, 4), Color32(1, 2, 3, 5)));
    EXPECT_FALSE(comparer.Equals(Color32(0, 2, 3, 4), Color32(1, 2, 3, 4)));
    EXPECT_TRUE(comparer.Equals(std::optional<Color32>(), std::optional<Color32>()));
    // Presence decides here, not the channel values: a default colour is still unequal to an
    // absent one.
    EXPECT_FALSE(comparer.Equals(std::optional<Color32>(Color32()), std::optional<Color32>()));
    EXPECT_FALSE(comparer.Equals(std::optional<Color32>(), std::optional<Color32>(Color32())));
}

TEST(Color32ComparerTest, HashFollowsTheFormulaWithWrapAround) {
    const Color32Comparer comparer;
    // In steps: 397 ^ 2 = 399, then 399 * 397 ^ 3 = 158400, then 158400 * 397 ^ 4 = 62884804,
    // which needs no wrapping.
    EXPECT_EQ(comparer.GetHashCode(Color32(1, 2, 3, 4)), ((1 * 397 ^ 2) * 397 ^ 3) * 397 ^ 4);
    // 255 * 397^3 exceeds 32 bits.
    const std::uint32_t wrapped = ((255U * 397U ^ 255U) * 397U ^ 255U) * 397U ^ 255U;
    EXPECT_EQ(comparer.GetHashCode(Color32(255, 255, 255, 255)), static_cast<std::int32_t>(wrapped));
    // The comparer serves as both hash and equality, through its two call operators.
    std::unordered_set<Color32, Color32Comparer, Color32Comparer> set;
    set.insert(Color32(1, 2, 3, 4));
    EXPECT_EQ(set.count(Color32(1, 2, 3, 4)), 1U);
}

TEST(GuidEqualityComparerTest, HashFollowsTheFormulaOverTheByteForm) {
    const GuidEqualityComparer comparer;
    const auto guid = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    std::int64_t expected = 173;
    for (const auto byte : guid.ToByteArray()) {
        // The modulus keeps the value below 2^31 and the xor changes only the low eight bits, so
        // the next product fits in 64 bits and the cast below loses nothing.
        expected = ((expected * 397) % 2147483647) ^ byte;
    }
    EXPECT_EQ(comparer.GetHashCode(guid), static_cast<std::int32_t>(expected));
    EXPECT_EQ(comparer.GetHashCode(core::Guid()), [] {
        std::int64_t h = 173;
        for (int i = 0; i < 16; ++i) {
            // The xor is left out because a zero byte would change nothing.
            h = (h * 397) % 2147483647;
        }
        return static_cast<std::int32_t>(h);
    }());
    EXPECT_TRUE(comparer.Equals(guid, core::Guid::Parse("00112233-4455-6677-8899-AABBCCDDEEFF")));
}

}  // namespace
}  // namespace qzr::shared
