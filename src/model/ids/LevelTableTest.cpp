#include "model/ids/LevelTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace qzr::model::streaming {
namespace {

// A part's levels: procedural parts keep one node for all of them, mesh parts one node a level.
void AddPart(std::vector<PartLodInfo>& levels, int count, std::int32_t node, bool mesh) {
    for (int lod = 0; lod < count; ++lod) {
        levels.emplace_back(1000 - lod * 100 + node % 7, mesh ? node + lod : node);
    }
}

TEST(LevelTableTest, ReadsBackEveryLevelAsTheListItWasMadeOf) {
    struct Case {
        std::string name;
        std::vector<PartLodInfo> levels;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one part of one level", {PartLodInfo(12, 4)}});
    {
        std::vector<PartLodInfo> levels;
        for (int part = 0; part < 50; ++part) {
            AddPart(levels, 6, 3 + part, false);  // procedural parts of six levels, runs across words
        }
        cases.push_back({"procedural parts", levels});
    }
    {
        std::vector<PartLodInfo> levels;
        for (int part = 0; part < 40; ++part) {
            AddPart(levels, 3 + part % 4, 100 * part, true);
        }
        cases.push_back({"mesh parts whose levels lie in different nodes", levels});
    }
    {
        // Procedural and mesh parts mixed, parts of one level, neighbours in the same node, node ids 0 and
        // negative, and a run that ends on the last bit of a word and one that starts on its first.
        std::vector<PartLodInfo> levels;
        AddPart(levels, 63, 0, false);
        AddPart(levels, 1, 5, false);
        AddPart(levels, 2, 5, false);
        AddPart(levels, 6, 9, true);
        AddPart(levels, 1, -1, false);
        AddPart(levels, 64, 7, false);
        AddPart(levels, 1, 8, true);
        for (int part = 0; part < 130; ++part) {
            AddPart(levels, 1 + part % 6, part, part % 3 == 0);
        }
        AddPart(levels, 5, 77, true);  // the last part of the table
        cases.push_back({"mixed parts", levels});
    }
    {
        // Counts at and beyond the edge of two bytes, and negative ones, among small ones; the last
        // level is a large one.
        std::vector<PartLodInfo> levels;
        const std::int32_t counts[] = {65534,           65535, 0, 65536,  7, -1,
                                       2'000'000'000,   65535, 3, -65536, 1, 2147483647,
                                       -2147483647 - 1, 70000};
        for (std::size_t i = 0; i < std::size(counts); ++i) {
            levels.emplace_back(counts[i], static_cast<std::int32_t>(i / 3));
        }
        cases.push_back({"counts beyond two bytes", levels});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelTable table(c.levels);
        ASSERT_EQ(table.size(), c.levels.size());
        EXPECT_EQ(table.empty(), c.levels.empty());
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(table[i].TrianglesCount, c.levels[i].TrianglesCount) << "level " << i;
            EXPECT_EQ(table[i].NodeId, c.levels[i].NodeId) << "level " << i;
            EXPECT_EQ(table.TrianglesCount(i), c.levels[i].TrianglesCount) << "level " << i;
        }
    }
}

TEST(LevelTableTest, ProceduralPartsTakeLittleMoreThanTheirTriangleCounts) {
    std::vector<PartLodInfo> levels;
    for (int part = 0; part < 10000; ++part) {
        AddPart(levels, 6, part, false);
    }
    LevelTable table(levels);
    table.ShrinkToFit();
    // 2 bytes a level for the counts, 4 a part for its node and a bit a level for the runs.
    EXPECT_LE(table.HeldBytes(), levels.size() * 2 + 10000 * 4 + levels.size() / 8 + levels.size() / 16 + 64);
}

}  // namespace
}  // namespace qzr::model::streaming
