#include "model/files/OctreeTableReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using Bytes = std::vector<std::uint8_t>;

constexpr OctreeTableReader::Limits kLimits{64 << 20, 64 << 20, 6};

// Enough objects for several runs of them, the last one short.
constexpr int kObjects = 3 * 4096 + 517;

// Object i has 1 to 3 parts, given in reverse order of their ids, mesh and procedural ones in turn, with
// 0 to 3 levels each.
SM::ObjectInfo ObjectAt(int i) {
    SM::ObjectInfo object;
    object.Uid = core::Guid::FromHalves(static_cast<std::uint64_t>(i) + 1, 7);
    const int parts = i % 3 + 1;
    for (int id = parts - 1; id >= 0; --id) {
        const int levels = (i + id) % 4;
        if ((i + id) % 2 == 0) {
            auto part = std::make_shared<SM::MeshPartInfo>();
            for (int level = 0; level < levels; ++level) {
                part->LodInfos.push_back({i * 10 + level, i + level});
            }
            object.Parts.push_back(part);
        } else {
            auto part = std::make_shared<SM::ProceduralPartInfo>();
            part->NodeId = i / 5;
            for (int level = 0; level < levels; ++level) {
                part->LodInfos.push_back({70000 + level});
            }
            object.Parts.push_back(part);
        }
        object.Parts.back()->Id = id;
        object.Parts.back()->Aspect = i % 11;
        object.Parts.back()->Bounds = {{static_cast<double>(i), 0, 0}, {1, 2, 3}};
    }
    return object;
}

// The content of kObjects objects, each from ObjectAt unless `change` makes it otherwise.
Bytes ContentOf(const std::function<void(int, SM::ObjectInfo&)>& change = nullptr) {
    SM::ModelInfo model;
    model.RasterSizePerLod = {1, 2, 3};
    for (int i = 0; i < kObjects; ++i) {
        model.ObjectInfos.push_back(ObjectAt(i));
        if (change) {
            change(i, model.ObjectInfos.back());
        }
    }
    return ZipUtils::Serialize(model);
}

Bytes FileOf(const std::function<void(int, SM::ObjectInfo&)>& change = nullptr) {
    return ZipUtils::Zip(ContentOf(change));
}

// The file of the content without its last three bytes.
Bytes CutFileOf(Bytes content) {
    content.resize(content.size() - 3);
    return ZipUtils::Zip(content);
}

OctreeTables Read(const Bytes& file, unsigned readers, const OctreeTableReader::Limits& limits = kLimits) {
    const auto stream = ZipUtils::Unzip(
        std::make_shared<shared::ChunkedStream>(testing::PackageWriter::InBlocks(file, 4096)));
    return OctreeTableReader::Read(*stream, nullptr, limits, readers);
}

// The message of the load's error; empty when it loads.
std::string ErrorOf(const Bytes& file, unsigned readers, const OctreeTableReader::Limits& limits = kLimits) {
    try {
        Read(file, readers, limits);
    } catch (const base::FormatError& error) {
        return error.what();
    }
    return {};
}

// With any number of readers, the tables hold every object's rows in the file's order, as the objects
// say them.
TEST(OctreeTableReader, TablesHoldTheObjectsInTheFilesOrderWithAnyNumberOfReaders) {
    const Bytes file = FileOf();
    for (const unsigned readers : {0U, 1U, 4U}) {
        SCOPED_TRACE(readers);
        const OctreeTables tables = Read(file, readers);
        ASSERT_EQ(tables.Elements.size(), static_cast<std::size_t>(kObjects));
        std::int32_t part = 0;
        std::int32_t level = 0;  // the object's first level
        std::int64_t lod0 = 0;
        for (int i = 0; i < kObjects; ++i) {
            const auto& element = tables.Elements[static_cast<std::size_t>(i)];
            ASSERT_EQ(element.Uid, core::Guid::FromHalves(static_cast<std::uint64_t>(i) + 1, 7)) << i;
            ASSERT_EQ(element.PartsStartIndex, part) << i;
            ASSERT_EQ(element.PartsCount, i % 3 + 1) << i;
            // The levels follow the parts in the file's order, the last id first.
            std::vector<int> firstLevel(static_cast<std::size_t>(element.PartsCount));
            for (int id = element.PartsCount - 1, next = level; id >= 0; --id) {
                firstLevel[static_cast<std::size_t>(id)] = next;
                next += (i + id) % 4;
            }
            for (int id = 0; id < element.PartsCount; ++id, ++part) {
                const auto& row = tables.Parts[static_cast<std::size_t>(part)];
                const int levels = (i + id) % 4;
                level = firstLevel[static_cast<std::size_t>(id)];
                const bool mesh = (i + id) % 2 == 0;
                ASSERT_EQ(row.PartIdentifier.ElementIdentifier.Id(), i);
                ASSERT_EQ(row.PartIdentifier.PartId, id);
                ASSERT_EQ(row.NodeType, mesh ? streaming::NodeType::Mesh : streaming::NodeType::Procedural);
                ASSERT_EQ(row.Aspect, i % 11);
                ASSERT_FLOAT_EQ(row.Bounds.center.x, static_cast<float>(i) + 0.5f);
                ASSERT_EQ(row.LodInfoStartIndex, level) << i;
                ASSERT_EQ(row.MaxLod, levels - 1);
                for (int l = 0; l < levels; ++l, ++level) {
                    const auto info = tables.Levels[static_cast<std::size_t>(level)];
                    ASSERT_EQ(info.TrianglesCount, mesh ? i * 10 + l : 70000 + l) << i;
                    ASSERT_EQ(info.NodeId, mesh ? i + l : i / 5) << i;
                }
                if (levels > 0) {
                    lod0 += mesh ? i * 10 : 70000;
                }
            }
            level = firstLevel[0] + (i % 4);
        }
        EXPECT_EQ(tables.Parts.size(), static_cast<std::size_t>(part));
        EXPECT_EQ(tables.Levels.size(), static_cast<std::size_t>(level));
        EXPECT_EQ(tables.Lod0Triangles, lod0);
        EXPECT_EQ(tables.MaxProceduralLevels, 3);
        ASSERT_TRUE(tables.RasterSizes.has_value());
        EXPECT_EQ(tables.RasterSizes->size(), 3U);
    }
}

// A corrupt file fails with the first fault in the file's order, said the same whatever the readers.
TEST(OctreeTableReader, TheFirstFaultInTheFilesOrderFailsTheLoad) {
    const auto twice = [](std::initializer_list<int> objects) {
        return [objects](int i, SM::ObjectInfo& object) {
            for (const int corrupt : objects) {
                if (i == corrupt) {
                    object.Parts = {ObjectAt(i).Parts.back(), ObjectAt(i).Parts.back()};
                }
            }
        };
    };
    struct Case {
        const char* name;
        Bytes file;
        OctreeTableReader::Limits limits;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"one corrupt object", FileOf(twice({9000})), kLimits, "object 9000 has part 0 twice at byte "},
        {"two, the later in an earlier run's reading", FileOf(twice({4100, 12000})), kLimits,
         "object 4100 has part 0 twice at byte "},
        {"a corrupt object before the file's cut end", CutFileOf(ContentOf(twice({5000}))), kLimits, "object 5000 has part 0 twice at byte "},
        {"more objects than the limit", FileOf(), {10000, 64 << 20, 6}, "more than 10000 objects at byte "},
        {"more parts than the limit", FileOf(), {64 << 20, 9000, 6}, "more than 9000 parts at byte "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string alone = ErrorOf(c.file, 0, c.limits);
        EXPECT_NE(alone.find(c.says), std::string::npos) << alone;
        for (const unsigned readers : {1U, 4U}) {
            EXPECT_EQ(ErrorOf(c.file, readers, c.limits), alone) << readers;
        }
    }
    // A file cut where nothing is corrupt before fails where it ends.
    const std::string cut = ErrorOf(CutFileOf(ContentOf()), 0);
    EXPECT_NE(cut.find("ends inside a field at byte"), std::string::npos) << cut;
    EXPECT_EQ(ErrorOf(CutFileOf(ContentOf()), 4), cut);
}

}  // namespace
}  // namespace qzr::model
