#include "model/streaming/PartLevelMasks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>

#include "base/Errors.h"

namespace qzr::model::streaming {
namespace {

PartIdentifier Part(std::int32_t element, std::int32_t part) {
    return PartIdentifier(elements::ElementIdentifier(element, elements::ElementSource::ThreeD), part);
}

TEST(PartLevelMasksTest, APartKeepsEachOfItsLevelsOnceAndLeavesWithTheLast) {
    PartLevelMasks masks;
    EXPECT_EQ(masks.Levels(Part(1, 0)), 0);
    EXPECT_TRUE(masks.Add(Part(1, 0), 5));
    EXPECT_FALSE(masks.Add(Part(1, 0), 5));
    EXPECT_TRUE(masks.Add(Part(1, 0), 0));
    EXPECT_TRUE(masks.Add(Part(1, 0), PartLevelMasks::MaxLevel));
    EXPECT_EQ(masks.Levels(Part(1, 0)), 0b10100001);
    EXPECT_EQ(masks.Levels(Part(1, 1)), 0);  // another part of the same element
    EXPECT_EQ(masks.size(), 1U);
    EXPECT_FALSE(masks.Remove(Part(1, 0), 3));
    EXPECT_TRUE(masks.Remove(Part(1, 0), 5));
    EXPECT_TRUE(masks.Remove(Part(1, 0), 0));
    EXPECT_EQ(masks.size(), 1U);
    EXPECT_TRUE(masks.Remove(Part(1, 0), PartLevelMasks::MaxLevel));
    EXPECT_TRUE(masks.empty());
    EXPECT_FALSE(masks.Remove(Part(1, 0), 5));
    for (const std::int32_t outside : {-1, PartLevelMasks::MaxLevel + 1}) {
        EXPECT_THROW(masks.Add(Part(1, 0), outside), base::ArgumentOutOfRangeError);
        EXPECT_THROW((void)masks.Contains(Part(1, 0), outside), base::ArgumentOutOfRangeError);
    }
}

// Many parts added and taken out in random order, the table growing on the way and runs of colliding
// parts closing up behind each removal: every part reads back what a plain map of the same changes holds.
TEST(PartLevelMasksTest, EveryPartReadsBackItsLevelsThroughGrowthAndRemovals) {
    for (const bool reserved : {false, true}) {
        PartLevelMasks masks;
        if (reserved) {
            masks.reserve(3000);
        }
        std::map<std::pair<std::int32_t, std::int32_t>, std::uint8_t> reference;
        std::mt19937 random(7);
        for (int step = 0; step < 60000; ++step) {
            const auto element = static_cast<std::int32_t>(random() % 1500);
            const auto part = static_cast<std::int32_t>(random() % 3);
            const auto level = static_cast<std::int32_t>(random() % 6);
            auto& levels = reference[{element, part}];
            const auto bit = static_cast<std::uint8_t>(1U << level);
            if (random() % 3 == 0) {
                EXPECT_EQ(masks.Remove(Part(element, part), level), (levels & bit) != 0);
                levels = static_cast<std::uint8_t>(levels & ~bit);
            } else {
                EXPECT_EQ(masks.Add(Part(element, part), level), (levels & bit) == 0);
                levels = static_cast<std::uint8_t>(levels | bit);
            }
        }
        std::size_t present = 0;
        for (const auto& [key, levels] : reference) {
            ASSERT_EQ(masks.Levels(Part(key.first, key.second)), levels) << key.first << " " << key.second;
            present += levels != 0 ? 1 : 0;
        }
        EXPECT_EQ(masks.size(), present);
        std::size_t visited = 0;
        masks.ForEach([&](const PartIdentifier& part, std::uint8_t levels) {
            ++visited;
            EXPECT_EQ(levels, reference.at({part.ElementIdentifier.Id(), part.PartId}));
        });
        EXPECT_EQ(visited, present);
    }
}

}  // namespace
}  // namespace qzr::model::streaming
