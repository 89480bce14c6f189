/*
 * Checks the part view against small hand-made tables, and the table row's own conversions and
 * layout. The fixture builds one part table and one level table of six entries, and each view made
 * from them picks a row by its index. Some expected values depend on where a part's levels start
 * in the level table, so a change to the fixture's entries moves them.
 */
#include "model/ids/PartInfo.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::model::streaming {
namespace {

using elements::ElementIdentifier;
using elements::ElementSource;

class PartInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto parts = std::make_shared<std::vector<PartInfoData>>();
        auto lods = std::make_shared<std::vector<PartLodInfo>>();
        // Part 0: a mesh part with three levels starting at entry 1; part 1: a part with no level;
        // part 2: a procedural part whose two levels both live in node 9.
        lods->push_back(PartLodInfo(999, 999));
        // The entry before these belongs to no part: a lookup that ignored the start index would
        // return 999 for part 0's level 0 instead of 300.
        lods->insert(lods->end(), {PartLodInfo(300, 11), PartLodInfo(100, 12), PartLodInfo(10, 13)});
        const math::BoundsD box(math::Vector3D(1, 2, 3), math::Vector3D(2, 2, 2));
        parts->emplace_back(NodeType::Mesh, PartIdentifier(ElementIdentifier(0, ElementSource::ThreeD), 0),
                            box, 5, math::types::Color32(10, 20, 30, 40), 3, 1);
        // Start index 4 is a real entry, the first one of part 2. A view on this part must
        // therefore refuse level 0 by its MaxLod of -1, as the table bound would let it through.
        parts->emplace_back(NodeType::Mesh, PartIdentifier(ElementIdentifier(0, ElementSource::ThreeD), 1),
                            box, 5, math::types::Color32(), 0, 4);
        lods->insert(lods->end(), {PartLodInfo(8, 9), PartLodInfo(4, 9)});
        parts->emplace_back(NodeType::Procedural,
                            PartIdentifier(ElementIdentifier(1, ElementSource::ThreeD), 0), box, 6,
                            math::types::Color32(), 2, 4);
        _parts = parts;
        _lods = lods;
    }

    PartInfo Part(int row) const { return PartInfo(_parts, _lods, row); }

    std::shared_ptr<const std::vector<PartInfoData>> _parts;
    std::shared_ptr<const std::vector<PartLodInfo>> _lods;
};

TEST_F(PartInfoTest, ReadsItsRowAndItsLevelsFromTheSharedTables) {
    const PartInfo part = Part(0);
    EXPECT_EQ(part.MaxLod(), 2);
    EXPECT_EQ(part.Aspect(), 5);
    EXPECT_EQ(part.NodeType(), NodeType::Mesh);
    EXPECT_EQ(part.DefaultColor().b, 30);
    EXPECT_EQ(part.Bounds(), math::Extensions::ToSmallSceneCoordinates(
                                 math::BoundsD(math::Vector3D(1, 2, 3), math::Vector3D(2, 2, 2))));
    EXPECT_EQ(part.GetTriangleCount(0), 300);
    // Level 2 is entry 1 + 2 = 3, the last one of this part.
    EXPECT_EQ(part.GetTriangleCount(2), 10);
    EXPECT_EQ(part.GetNodeIdentifier(1), NodeIdentifier(12, NodeType::Mesh, 1));
    EXPECT_EQ(Part(2).GetNodeIdentifier(1), NodeIdentifier(9, NodeType::Procedural, 1));
    // The two identifiers are made with lod 0 and lod 1 but the same node 9, and still compare
    // equal: for a procedural node the level does not count.
    EXPECT_EQ(Part(2).GetNodeIdentifier(0), Part(2).GetNodeIdentifier(1));
}

TEST_F(PartInfoTest, LevelsOutsideZeroToMaxLodAreRefused) {
    const PartInfo part = Part(0);
    EXPECT_FALSE(part.HasLod(-1));
    EXPECT_TRUE(part.HasLod(0));
    EXPECT_TRUE(part.HasLod(2));
    EXPECT_FALSE(part.HasLod(3));
    // Returns the error's text, so that the wording is compared and not just the type. A call that
    // does not throw gives "no error", which matches none of the expected texts.
    const auto message = [](const auto& call) {
        try {
            call();
        } catch (const base::ArgumentError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { part.GetTriangleCount(7); }), "Mesh doesn't contain lod 7");
    EXPECT_EQ(message([&] { part.GetNodeIdentifier(-1); }), "Mesh doesn't contain lod -1");

    // With MaxLod -1 no lod can satisfy 0 <= lod <= MaxLod, so even level 0 is refused.
    const PartInfo empty = Part(1);
    EXPECT_EQ(empty.MaxLod(), -1);
    EXPECT_EQ(message([&] { empty.GetNodeIdentifier(0); }), "Mesh doesn't contain lod 0");
}

TEST_F(PartInfoTest, LevelCountsThatDoNotFitTheTableAreRefused) {
    const math::BoundsD box;
    const PartIdentifier id(ElementIdentifier(0, ElementSource::ThreeD), 0);
    // 129 levels would need a MaxLod of 128, one more than a signed byte holds; 128 levels give
    // 127, the largest that fits. A count of -1 is refused as negative.
    EXPECT_THROW(PartInfoData(NodeType::Mesh, id, box, 0, {}, 129, 0), base::ArgumentOutOfRangeError);
    EXPECT_THROW(PartInfoData(NodeType::Mesh, id, box, 0, {}, -1, 0), base::ArgumentOutOfRangeError);
    EXPECT_EQ(PartInfoData(NodeType::Mesh, id, box, 0, {}, 128, 0).MaxLod, 127);

    // A row whose levels run past the level table is read as missing, not past the table's end.
    auto parts = std::make_shared<std::vector<PartInfoData>>();
    // Three levels from entry 5 claim entries 5 to 7, but the table ends at entry 5. Lod 2 passes
    // HasLod and must be stopped by the table bound.
    parts->emplace_back(NodeType::Mesh, id, box, 0, math::types::Color32(), 3, 5);
    const PartInfo broken(parts, _lods, 0);
    EXPECT_THROW(broken.GetTriangleCount(2), base::ArgumentOutOfRangeError);
}

// The row's two bytes live in its identifier's padding: writing the identifier, whole or by field, and
// copying rows must leave them as they were, and every field reads back as written.
TEST(PartInfoDataTest, TheIdentifierAndTheBytesInItsPaddingKeepEachOther) {
    // The values -1 and 0xFF set all bits of their fields, and the limits set the outermost ones,
    // so a write that spills into a neighbouring byte or loses one shows up in the comparisons.
    const std::vector<PartIdentifier> ids = {
        PartIdentifier(ElementIdentifier(0, ElementSource::Unknown), 0),
        PartIdentifier(ElementIdentifier(-1, ElementSource::PointOfInterest), -1),
        PartIdentifier(ElementIdentifier(std::numeric_limits<std::int32_t>::max(), ElementSource::ThreeD),
                       std::numeric_limits<std::int32_t>::min()),
        PartIdentifier(ElementIdentifier(12345678, static_cast<ElementSource>(0xFF)), 70000)};
    std::vector<PartInfoData> rows(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        PartInfoData& row = rows[i];
        // The two small fields are set before the identifier is assigned; an assignment that also
        // copied the identifier's padding would overwrite them. Row 0 keeps -1 and the others 5,
        // so that both signs are tried.
        row.MaxLod = static_cast<std::int8_t>(i == 0 ? -1 : 5);
        row.NodeType = i % 2 == 0 ? NodeType::Procedural : NodeType::Mesh;
        row.Aspect = -7;
        row.PartIdentifier = ids[i];
        EXPECT_EQ(row.MaxLod, i == 0 ? -1 : 5) << i;
        EXPECT_EQ(row.NodeType, i % 2 == 0 ? NodeType::Procedural : NodeType::Mesh) << i;
        // Takes the next row's element identifier (the last row takes the first one's), then puts
        // back the source alone and at last the whole. Each of these writes ends close to the
        // row's small fields, which must not change.
        row.PartIdentifier.ElementIdentifier = ids[(i + 1) % ids.size()].ElementIdentifier;
        row.PartIdentifier.ElementIdentifier.Source = ids[i].ElementIdentifier.Source;
        row.PartIdentifier.ElementIdentifier = ids[i].ElementIdentifier;
        EXPECT_EQ(row.MaxLod, i == 0 ? -1 : 5) << i;
        EXPECT_EQ(row.NodeType, i % 2 == 0 ? NodeType::Procedural : NodeType::Mesh) << i;
    }
    // Copying the vector copies whole rows, the other way in which bytes placed in padding could
    // get lost.
    const std::vector<PartInfoData> copies = rows;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(copies[i].PartIdentifier, ids[i]) << i;
        // An identifier taken out of its row stands alone, without the row's bytes in its padding;
        // equality and hash must not depend on them.
        const PartIdentifier copied = copies[i].PartIdentifier;
        EXPECT_EQ(copied, ids[i]) << i;
        EXPECT_EQ(copied.GetHashCode(), ids[i].GetHashCode()) << i;
        EXPECT_EQ(copies[i].MaxLod, i == 0 ? -1 : 5) << i;
        EXPECT_EQ(copies[i].NodeType, i % 2 == 0 ? NodeType::Procedural : NodeType::Mesh) << i;
        EXPECT_EQ(copies[i].Aspect, -7) << i;
    }
    // The constructor stores MaxLod in its body, after the identifier is in place: six levels read
    // back as 5, and the identifier must be unchanged.
    const PartInfoData made(NodeType::Procedural, ids[2], math::BoundsD(), 3,
                            math::types::Color32(1, 2, 3, 4), 6, 9);
    EXPECT_EQ(made.PartIdentifier, ids[2]);
    EXPECT_EQ(made.MaxLod, 5);
    EXPECT_EQ(made.NodeType, NodeType::Procedural);
    EXPECT_EQ(made.LodInfoStartIndex, 9);
    EXPECT_EQ(made.DefaultColor.a, 4);
}

}  // namespace
}  // namespace qzr::model::streaming
