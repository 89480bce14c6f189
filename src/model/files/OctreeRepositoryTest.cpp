/*
 * Builds small models in memory, turns them into the container format that Init reads, and
 * compares the resulting tables, octree and element storage with the values put in. Content that
 * has to be malformed or oddly ordered is written as raw bytes and zipped instead. Init gets a
 * project info throughout, with data model 6 except where the colour upgrade is tested, so the
 * default colour set by the part helper normally arrives unchanged. The later tests call
 * ModelInfoDeserializer directly, because reused records, callback errors and reading in place can
 * only be observed below the repository. There the callback must take what it needs during the
 * call, since a later object may reuse the record.
 */
#include "model/files/OctreeRepository.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using Bytes = std::vector<std::uint8_t>;
using math::types::Vector3;

// Bounds are given as minimum and size, not as minimum and maximum: {{10, 0, 0}, {2, 2, 2}} spans
// x from 10 to 12. The fixed colour has four different channels, so a swapped channel or an
// unwanted recolouring shows up in a comparison.
std::shared_ptr<SM::MeshPartInfo> MeshPart(std::int32_t id, SM::BoundsD bounds,
                                           std::vector<SM::MeshLodInfo> lods, std::int32_t aspect = 0) {
    auto part = std::make_shared<SM::MeshPartInfo>();
    part->Id = id;
    part->Bounds = bounds;
    part->LodInfos = std::move(lods);
    part->Aspect = aspect;
    part->DefaultColor = {10, 20, 30, 40};
    return part;
}

// Init takes its content as the data of a chunked stream, so even the smallest test file passes
// through blocks rather than one contiguous buffer.
std::shared_ptr<const shared::ChunkedStream::Data> Downloaded(const Bytes& container) {
    return testing::PackageWriter::InBlocks(container, 100);
}

std::shared_ptr<const shared::ChunkedStream::Data> FileOf(const SM::ModelInfo& model) {
    return Downloaded(testing::PackageWriter::Container(model));
}

// Takes content that is already serialized, which lets a test choose the order of the fields and
// include bytes that do not form a valid model.
std::shared_ptr<const shared::ChunkedStream::Data> FileOfPlain(const Bytes& plain) {
    return Downloaded(ZipUtils::Zip(plain));
}

// The order of the arguments becomes the order of the fields in the content, which matters where a
// later field replaces an earlier one.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The version decides whether laser-scan colours are upgraded, and the sessions supply the path
// separators. With no sessions, an object may only name session 0 and gets '/'; any other index is
// refused as corrupt.
SM::ProjectInfo ProjectOf(std::int32_t major, std::vector<SM::SessionInfo> sessions = {}) {
    SM::ProjectInfo info;
    info.DataModelMajorVersion = major;
    info.Sessions = std::move(sessions);
    return info;
}

// The first GUID is given to two objects below, so that the lookup has a duplicate to resolve.
const core::Guid kA = core::Guid::FromHalves(1, 1);
const core::Guid kB = core::Guid::FromHalves(2, 2);

TEST(OctreeRepository, BuildsTheElementPartAndLevelTables) {
    SM::ModelInfo model;
    // A minimum of (-1, -2, -3) and a size of (2, 4, 6) give the centre (0, 0, 0) and, as half the
    // size, the extents (1, 2, 3) expected below.
    model.ViewBounds = {{-1, -2, -3}, {2, 4, 6}};
    model.GeometryTranslation = {100.5, 0, -3};
    model.RasterSizePerLod = {0.5f, 1.0f};
    SM::ObjectInfo first;
    first.Uid = kA;
    // Picks the second session of the project built below, the one whose separator is a backslash.
    first.SessionIndex = 1;
    // Read second but part 0: it comes first in the part table.
    first.Parts = {MeshPart(1, {{10, 0, 0}, {2, 2, 2}}, {{30, 7}}),
                   MeshPart(0, {{0, 0, 0}, {1, 1, 1}}, {{100, 1}, {20, 2}})};
    // The part id stays at its default, which has to be 0 because a part id must be below the
    // number of parts in its object.
    auto procedural = std::make_shared<SM::ProceduralPartInfo>();
    procedural->NodeId = 5;
    procedural->LodInfos = {{64}, {16}};
    SM::ObjectInfo second;
    second.Uid = kB;
    second.Parts = {procedural};
    SM::ObjectInfo repeated;
    repeated.Uid = kA;
    model.ObjectInfos = {first, second, repeated};

    OctreeRepository repository;
    // Two sessions are needed for index 1 to be in range. Only the second sets a separator
    // explicitly, so reading the wrong session would show in the separator check.
    const auto project = ProjectOf(6, {{}, {"b.qzrc", std::nullopt, {}, u'\\'}});
    const auto storage = repository.Init(FileOf(model), &project);
    ASSERT_NE(storage, nullptr);
    // The repeated GUID does not merge objects: each one in the file keeps an element of its own.
    EXPECT_EQ(storage->ElementsCount(), 3);
    EXPECT_EQ(repository.ViewBounds().center, Vector3(0, 0, 0));
    EXPECT_EQ(repository.ViewBounds().extents, Vector3(1, 2, 3));
    EXPECT_EQ(repository.GeometryTranslation(), (SM::Vector3D{100.5, 0, -3}));
    EXPECT_EQ(repository.RasterSizePerLod(), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(repository.GetAspects().has_value());
    ASSERT_NE(repository.Octree(), nullptr);

    EXPECT_EQ(storage->GetPartsCount(0), 2);
    EXPECT_EQ(storage->GetPathSeparator(0), u'\\');
    const auto part0 = storage->GetPart(0, 0);
    // Rows are placed at the object's first row plus the part id, so storage index 0 holds the
    // part with id 0 although the file lists it second.
    EXPECT_EQ(part0.PartIdentifier().PartId, 0);
    EXPECT_EQ(part0.NodeType(), streaming::NodeType::Mesh);
    // MaxLod is the last level's index, not the number of levels: two levels give 1.
    EXPECT_EQ(part0.MaxLod(), 1);
    EXPECT_EQ(part0.GetTriangleCount(1), 20);
    EXPECT_EQ(part0.GetNodeIdentifier(1).NodeId, 2);
    EXPECT_EQ(part0.Bounds().center, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(storage->GetPart(0, 1).GetNodeIdentifier(0).NodeId, 7);
    EXPECT_EQ(part0.DefaultColor(), math::types::Color32(10, 20, 30, 40));
    // The object's box encloses its parts.
    EXPECT_EQ(storage->GetBounds(0).center, Vector3(6, 1, 1));
    EXPECT_EQ(storage->GetBounds(0).extents, Vector3(6, 1, 1));
    const auto proceduralPart = storage->GetPart(1, 0);
    EXPECT_EQ(proceduralPart.NodeType(), streaming::NodeType::Procedural);
    EXPECT_EQ(proceduralPart.GetTriangleCount(1), 16);
    // A procedural part has one node id, which is copied into each of its level rows, so level 1
    // gives 5 as well.
    EXPECT_EQ(proceduralPart.GetNodeIdentifier(1).NodeId, 5);
    // An object without parts has an empty box at the origin; a GUID met again maps to the later object.
    EXPECT_EQ(storage->GetBounds(2).extents, Vector3(0, 0, 0));
    elements::ElementIdentifier identifier;
    ASSERT_TRUE(storage->TryGetElementStorageIdentifier(kA, identifier));
    EXPECT_EQ(identifier, elements::ElementIdentifier(2, elements::ElementSource::ThreeD));
}

// The load order reads an octree item's aspect, levels and triangles in the repository's tables, by the
// item's row: they must be the very rows the element storage gives for the item's part.
TEST(OctreeRepository, EachOctreeItemIsTheRowOfThePartTableTheStorageReads) {
    SM::ModelInfo model;
    // Procedural levels need a raster size each, and the procedural parts below have up to three
    // levels. With fewer sizes the load would be refused.
    model.RasterSizePerLod = {0.5f, 1.0f, 2.0f};
    for (std::int32_t object = 0; object < 300; ++object) {
        SM::ObjectInfo info;
        info.Uid = core::Guid::FromHalves(static_cast<std::uint64_t>(object) + 1, 7);
        // Objects have one, two or three parts in turn, 100 objects of each kind, which makes the
        // 600 rows expected below.
        const std::int32_t partCount = 1 + object % 3;
        // Parts are written with the highest id first, so a table filled in reading order instead
        // of by part id would fail the comparisons.
        for (std::int32_t part = partCount - 1; part >= 0; --part) {
            // Spread over a grid far from their order in the file, so that the octree reorders them.
            const double x = (object * 37 + part * 11) % 101;
            const double y = (object * 53) % 17;
            if ((object + part) % 2 == 0) {
                std::vector<SM::MeshLodInfo> lods;
                // Only even sums of object and part get here, so the remainder is 0 or 2 and the
                // part has one or three levels.
                for (std::int32_t lod = 0; lod <= (object + part) % 4; ++lod) {
                    // Counts differ between the levels of a part and node ids between objects, so
                    // a wrong start index in the level table is likely to give a wrong number.
                    lods.push_back({1000 - lod * 10 - part, object * 10 + lod});
                }
                info.Parts.push_back(MeshPart(part, {{x, y, 0}, {0.5, 0.5, 0.5}}, lods, object % 5));
            } else {
                auto procedural = std::make_shared<SM::ProceduralPartInfo>();
                procedural->Id = part;
                procedural->Bounds = {{x, y, 1}, {1, 1, 1}};
                // Negative aspects check that the sign survives the file and both ways of reading
                // the row.
                procedural->Aspect = -object;
                procedural->NodeId = object;
                procedural->LodInfos.resize(static_cast<std::size_t>(1 + object % 3));
                for (std::size_t lod = 0; lod < procedural->LodInfos.size(); ++lod) {
                    procedural->LodInfos[lod].TrianglesCount = object + static_cast<std::int32_t>(lod);
                }
                info.Parts.push_back(procedural);
            }
        }
        model.ObjectInfos.push_back(info);
    }

    OctreeRepository repository;
    const auto project = ProjectOf(6);
    const auto storage = repository.Init(FileOf(model), &project);
    // These are assertions rather than expectations because the pointers are dereferenced right
    // after.
    ASSERT_NE(repository.Octree(), nullptr);
    ASSERT_NE(repository.PartTable(), nullptr);
    const auto& octree = *repository.Octree();
    const auto& rows = *repository.PartTable();
    ASSERT_EQ(rows.size(), octree.Count());
    ASSERT_EQ(rows.size(), std::size_t{600});
    // If the octree kept the table's order, item and row numbers would coincide and the loop could
    // not tell them apart. This flag proves that the mapping was really exercised.
    bool reordered = false;
    for (std::size_t item = 0; item < octree.Count(); ++item) {
        const auto rowIndex = octree.ItemRow(item);
        reordered = reordered || rowIndex != item;
        ASSERT_LT(rowIndex, rows.size());
        const auto& row = rows[rowIndex];
        const auto& part = octree.Items()[item];
        EXPECT_EQ(row.PartIdentifier, part);
        // Compares addresses, not values: the octree must refer to the bounds inside the part
        // table, not to a copy of them.
        EXPECT_EQ(&octree.ItemBounds(item), &row.Bounds);
        const auto info = storage->GetPart(part.ElementIdentifier.Id(), part.PartId);
        EXPECT_EQ(info.LodTable(), repository.LevelTable()) << "the storage reads the same level table";
        EXPECT_EQ(row.Aspect, info.Aspect());
        EXPECT_EQ(row.MaxLod, info.MaxLod());
        // The bound is inclusive because MaxLod is an index. A part's levels lie next to each
        // other in the shared level table, starting at LodInfoStartIndex.
        for (std::int32_t lod = 0; lod <= row.MaxLod; ++lod) {
            EXPECT_EQ((*repository.LevelTable())[static_cast<std::size_t>(row.LodInfoStartIndex + lod)]
                          .TrianglesCount,
                      info.GetTriangleCount(lod));
        }
    }
    EXPECT_TRUE(reordered) << "the octree keeps its items in an order of its own";
}

TEST(OctreeRepository, ReadsFieldsInAnyOrderSkipsUnknownOnesAndKeepsTheLaterAspectName) {
    // Produces a single aspect entry as a bare field, so that the same key can be written twice
    // and other fields placed in between.
    const auto entry = [](std::int32_t key, const std::string& name) {
        SM::ModelInfo m;
        m.Aspects.insert({key, name});
        const auto all = MeshSerializer::SerializeToBytes(m);
        return Bytes(all.begin() + 8, all.end());  // the default bounds and translation come first
    };
    // A part without Id and Aspect fields, an unknown field in the object and one at the top.
    const Bytes object = {0x1a, 0x09, 0x12, 0x05, 0xa2, 0x01, 0x02, 0x52, 0x00, 0x68, 0x78};
    const Bytes bounds = {0x0a, 0x0b, 0x0a, 0x09, 0x09, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    // The object stands before the view bounds and the raster sizes, and the two names for key 3
    // are separated by an unknown field. Reading must therefore depend neither on the order of
    // fields nor on repeated ones being adjacent.
    const auto plain = Cat({entry(3, "old"),
                            {0xf8, 0x07, 0x05},
                            entry(3, "new"),
                            object,
                            bounds,
                            {0x2d, 0, 0, 0x80, 0x3f},
                            {0x2a, 0x04, 0, 0, 0, 0x40}});
    OctreeRepository repository;
    const auto project = ProjectOf(6);
    const auto storage = repository.Init(FileOfPlain(plain), &project);
    EXPECT_EQ(repository.GetAspects()->at(3), "new");
    EXPECT_EQ(repository.ViewBounds().center, Vector3(1, 0, 0));
    // Single values and a packed run append alike.
    EXPECT_EQ(repository.RasterSizePerLod(), (std::vector<float>{1.0f, 2.0f}));
    ASSERT_EQ(storage->ElementsCount(), 1);
    EXPECT_EQ(storage->GetPart(0, 0).PartIdentifier().PartId, 0);
    EXPECT_EQ(storage->GetPart(0, 0).Aspect(), 0);
}

TEST(OctreeRepository, LaserscanPartsTurnWhiteBeforeDataModelSix) {
    SM::ModelInfo model;
    model.Aspects.insert({7, "LASERSCAN"});
    model.Aspects.insert({2, "simple PHYSICAL"});
    SM::ObjectInfo object;
    // Both parts start with the same colour and differ in their aspect, so only the aspect can
    // explain why one turns white and the other does not.
    object.Parts = {MeshPart(0, {}, {{1, 1}}, 7), MeshPart(1, {}, {{1, 1}}, 2)};
    model.ObjectInfos = {object};
    // The versions on either side of the boundary: 5 is upgraded, 6 is not.
    for (const int major : {5, 6}) {
        // Made anew in each pass, so that the upgrade message of version 5 cannot be found in the
        // check for version 6.
        testing::ScopedLogCapture log;
        OctreeRepository repository;
        const auto project = ProjectOf(major);
        const auto storage = repository.Init(FileOf(model), &project);
        const bool upgraded = major < 6;
        EXPECT_EQ(log->Contains("Upgrading laserscan colors"), upgraded);
        EXPECT_EQ(storage->GetPart(0, 0).DefaultColor(),
                  upgraded ? math::types::Color32(255, 255, 255, 255) : math::types::Color32(10, 20, 30, 40));
        EXPECT_EQ(storage->GetPart(0, 1).DefaultColor(), math::types::Color32(10, 20, 30, 40));
        // Both aspects are found by name in either version; only the recolouring depends on the
        // version.
        EXPECT_EQ(storage->GetSimplePhysicalAspect(), 2);
        EXPECT_EQ(storage->LaserscanAspect(), 7);
        EXPECT_TRUE(log->Contains("Octree loading completed."));
    }
}

// Each corrupt octree file ends the load with a format error and no storage.
TEST(OctreeRepository, CorruptFilesFailTheLoad) {
    // Wraps the given parts in one object with two raster sizes, so that a case differs from a
    // valid file only in the parts or the session it passes.
    const auto withParts = [](std::vector<std::shared_ptr<SM::BasePartInfo>> parts,
                              std::int32_t session = 0) {
        SM::ModelInfo model;
        model.RasterSizePerLod = {1, 2};
        SM::ObjectInfo object;
        object.Parts = std::move(parts);
        object.SessionIndex = session;
        model.ObjectInfos = {object};
        return testing::PackageWriter::Container(model);
    };
    // One level more than MaxLevelCount allows.
    auto sevenLevels = MeshPart(0, {}, std::vector<SM::MeshLodInfo>(7));
    auto procedural = std::make_shared<SM::ProceduralPartInfo>();
    // Three levels against the two raster sizes of the helper, so the last level has none.
    procedural->LodInfos = std::vector<SM::ProceduralLodInfo>(3);
    // The control: made by the same helper and loaded with the same project, it shows that the
    // failures come from the cases and not from their common setup.
    const auto valid = withParts({MeshPart(0, {}, {{1, 1}})});
    struct Case {
        const char* name;
        Bytes file;
    };
    // With two parts the ids must be 0 and 1, so ids 0 and 2 fail although the count is right. The
    // cases given as bytes describe content that is broken at the level of its fields.
    const std::vector<Case> cases = {
        {"part id outside the object", withParts({MeshPart(0, {}, {}), MeshPart(2, {}, {})})},
        {"negative part id", withParts({MeshPart(-1, {}, {})})},
        {"part id twice", withParts({MeshPart(0, {}, {}), MeshPart(0, {}, {})})},
        {"session outside the sessions", withParts({MeshPart(0, {}, {})}, 3)},
        {"more than six levels", withParts({sevenLevels})},
        {"procedural levels without raster sizes", withParts({procedural})},
        {"part kind after a common field",
         ZipUtils::Zip(Bytes{0x1a, 0x07, 0x12, 0x05, 0x08, 0x01, 0xa2, 0x01, 0x00})},
        {"part without kind", ZipUtils::Zip(Bytes{0x1a, 0x04, 0x12, 0x02, 0x08, 0x01})},
        {"colour above 255",
         ZipUtils::Zip(Bytes{0x1a, 0x0a, 0x12, 0x08, 0xa2, 0x01, 0x00, 0x22, 0x03, 0x08, 0x80, 0x02})},
        {"packed raster sizes cut inside a value", ZipUtils::Zip(Bytes{0x2a, 0x03, 0, 0, 0x80})},
        {"raster size as a varint", ZipUtils::Zip(Bytes{0x28, 0x01})},
        {"file ends inside a field", ZipUtils::Zip(Bytes{0x1a, 0x10, 0x0a})},
        {"object longer than the limit", ZipUtils::Zip(Bytes{0x1a, 0xff, 0xff, 0xff, 0xff, 0x0f})},
        {"field number 0", ZipUtils::Zip(Bytes{0x00, 0x01})},
        {"group wire type", ZipUtils::Zip(Bytes{0x33})},
    };
    // One session, so that index 0 is valid and index 3 is not.
    const auto project = ProjectOf(6, {{}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OctreeRepository repository;
        EXPECT_THROW(repository.Init(Downloaded(c.file), &project), base::FormatError);
    }
    OctreeRepository repository;
    EXPECT_NO_THROW(repository.Init(Downloaded(valid), &project));

    // The message says where in the content the fault lies.
    try {
        OctreeRepository cut;
        // Raster sizes 1, then an object that claims 16 bytes and ends after one.
        cut.Init(Downloaded(ZipUtils::Zip(Bytes{0x2a, 0x04, 0x00, 0x00, 0x80, 0x3f, 0x1a, 0x10, 0x0a})),
                 &project);
        // Without this, a load that throws nothing would skip the handler and the test would pass.
        ADD_FAILURE() << "a file ending inside a field was read";
    } catch (const base::FormatError& e) {
        // The raster sizes take six bytes and the cut object three, so the position reported is 9,
        // where the content ends.
        EXPECT_EQ(std::string(e.what()), "The octree file ends inside a field at byte 9 of its content");
    }
}

TEST(ModelInfoDeserializer, HandsOutPooledRecordsAndLetsCallbackErrorsThrough) {
    SM::ModelInfo model;
    for (int i = 0; i < 3; ++i) {
        SM::ObjectInfo object;
        object.Uid = core::Guid::FromHalves(i + 1, 0);
        object.Parts = {MeshPart(0, {}, {{i, i}})};
        // Only the first object has a second part and a nonzero aspect, so anything left over in a
        // reused record would show in the object after it.
        if (i == 0) {
            object.Parts.push_back(MeshPart(1, {}, {{5, 5}}, 9));
        }
        model.ObjectInfos.push_back(object);
    }
    const auto plain = MeshSerializer::SerializeToBytes(model);
    std::vector<const SM::BasePartInfo*> seen;
    int objects = 0;
    SM::Vector3D translation;
    math::types::Bounds bounds;
    std::optional<ModelInfoDeserializer::AspectTable> aspects;
    std::optional<std::vector<float>> raster;
    shared::MemoryStream stream(plain);
    ModelInfoDeserializer::Deserialize(
        stream,
        [&](const SM::ObjectInfo& object) {
            ++objects;
            // A reused record comes back reset: the second object has one part of aspect 0.
            if (objects == 2) {
                ASSERT_EQ(object.Parts.size(), 1u);
                EXPECT_EQ(object.Parts[0]->Aspect, 0);
                EXPECT_EQ(object.Uid, core::Guid::FromHalves(2, 0));
            }
            // The addresses are kept only to be compared later. The records belong to the
            // deserializer and must not be read through these pointers after the callback.
            seen.push_back(object.Parts[0].get());
        },
        translation, bounds, aspects, raster);
    EXPECT_EQ(objects, 3);
    // The same address for the second and third object shows that the part record was reused, not
    // allocated again.
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_FALSE(raster.has_value());

    // A fresh stream over the same bytes, since the first one has been read to its end.
    shared::MemoryStream again(plain);
    // The callback's own error must arrive with its type intact, not turned into a format error,
    // so that a caller can tell its own failure from a corrupt file.
    EXPECT_THROW(ModelInfoDeserializer::Deserialize(
                     again, [](const SM::ObjectInfo&) { throw base::InvalidOperationError("stop"); },
                     translation, bounds, aspects, raster),
                 base::InvalidOperationError);
}

// Every value of an object's parts, in order, as text.
std::string Describe(const SM::ObjectInfo& object) {
    std::ostringstream text;
    text << object.Uid.ToString() << " s" << object.SessionIndex;
    for (const auto& part : object.Parts) {
        const auto& b = part->Bounds;
        const auto& c = part->DefaultColor;
        // The channels are cast to int because a stream prints 8-bit integers as characters.
        text << " [" << part->Id << " " << b.Min.X << "," << b.Min.Y << "," << b.Min.Z << " " << b.Size.X
             << "," << b.Size.Y << "," << b.Size.Z << " a" << part->Aspect << " c" << int(c.R) << ","
             << int(c.G) << "," << int(c.B) << "," << int(c.Alpha);
        if (const auto* mesh = dynamic_cast<const SM::MeshPartInfo*>(part.get())) {
            text << " mesh";
            for (const auto& level : mesh->LodInfos) {
                text << " " << level.TrianglesCount << "/" << level.NodeId;
            }
        } else {
            // The cast to a reference throws if the part is neither kind, so an unexpected type
            // ends the test instead of being described wrongly.
            const auto& procedural = dynamic_cast<const SM::ProceduralPartInfo&>(*part);
            text << " procedural n" << procedural.NodeId;
            for (const auto& level : procedural.LodInfos) {
                text << " " << level.TrianglesCount;
            }
        }
        text << "]";
    }
    return text.str();
}

TEST(ModelInfoDeserializer, RecordsReusedAcrossObjectsOfChangingPartsReadAsTheGenericReaderReadsThem) {
    // Objects of none to three parts whose kinds change from slot to slot and object to object, with
    // values left out now and then: a reused record must show nothing of the object before.
    SM::ModelInfo model;
    // The count has to exceed SizingObjects, because the share checked at the end is reported only
    // after that many objects.
    for (int i = 0; i < 5000; ++i) {
        SM::ObjectInfo object;
        object.Uid = core::Guid::FromHalves(i + 1, i * 31);
        object.SessionIndex = i % 3 == 0 ? 0 : i % 4;
        const int partCount = (i * 7) % 4;
        for (int p = 0; p < partCount; ++p) {
            // Kinds 0 to 2 are mesh parts, 3 and 4 procedural. Object 1, for example, has three
            // parts of kinds 1, 4 and 2: mesh, procedural, mesh.
            const int kind = (i + p * 3) % 5;
            std::shared_ptr<SM::BasePartInfo> part;
            if (kind < 3) {
                auto mesh = std::make_shared<SM::MeshPartInfo>();
                // Gives zero to three levels; kind 0 in an object with an even number has none, so
                // a reused list must also be able to come back empty.
                for (int level = 0; level < kind + (i % 2); ++level) {
                    mesh->LodInfos.push_back({i + level, level == 1 ? 0 : i % 9 + level});
                }
                part = mesh;
            } else {
                auto procedural = std::make_shared<SM::ProceduralPartInfo>();
                procedural->NodeId = kind == 3 ? i % 13 : 0;
                for (int level = 0; level < i % 3; ++level) {
                    procedural->LodInfos.push_back({i * 2 + level});
                }
                part = procedural;
            }
            part->Id = p;
            // Every third sum leaves the bounds at their defaults, and the colour below is set
            // only for even sums. A reader that does not reset these values would show those of an
            // earlier part.
            if ((i + p) % 3 != 0) {
                part->Bounds = {{i * 0.5, -p * 1.0, 2.0}, {1.0 + p, 0.25, i % 7 * 1.0}};
            }
            part->Aspect = (i + p) % 4;
            if ((i + p) % 2 == 0) {
                part->DefaultColor = {static_cast<std::uint8_t>(i % 256), 7, static_cast<std::uint8_t>(p),
                                      255};
            }
            object.Parts.push_back(part);
        }
        model.ObjectInfos.push_back(object);
    }
    const auto plain = MeshSerializer::SerializeToBytes(model);
    // The generic deserializer reads the same bytes and serves as the reference, so the test does
    // not repeat the rules for defaults and omitted fields.
    std::vector<std::string> expected;
    for (const auto& object : MeshSerializer::Deserialize<SM::ModelInfo>(plain).ObjectInfos) {
        expected.push_back(Describe(object));
    }

    // Streamed out of the container, as the load reads it: the reader then knows the content's length
    // and tells which share of it the first objects took.
    const auto stream = ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(FileOfPlain(plain)));
    std::vector<std::string> read;
    // Pairs the number of objects handed out so far with the share reported at that moment.
    std::vector<std::pair<std::size_t, double>> shares;
    SM::Vector3D translation;
    math::types::Bounds bounds;
    std::optional<ModelInfoDeserializer::AspectTable> aspects;
    std::optional<std::vector<float>> raster;
    // Each object is turned into text inside the callback, before its record can be reused for the
    // next one.
    ModelInfoDeserializer::Deserialize(
        *stream, [&](const SM::ObjectInfo& object) { read.push_back(Describe(object)); }, translation, bounds,
        aspects, raster, [&](double share) { shares.emplace_back(read.size(), share); });
    EXPECT_EQ(read, expected);
    // The share is told once, right after the object that completes the first SizingObjects.
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].first, ModelInfoDeserializer::SizingObjects);
    // The objects vary little in size, so the share is near their share of the count.
    EXPECT_NEAR(shares[0].second, static_cast<double>(ModelInfoDeserializer::SizingObjects) / 5000.0, 0.05);
}

// Hands out its bytes only through Read, as a decompressing stream does.
class CopyingStream final : public shared::Stream {
public:
    // The memory stream is a private member rather than a base class, so a reader sees only Read
    // and cannot take its bytes in place.
    explicit CopyingStream(const std::vector<std::uint8_t>& bytes) : _memory(bytes) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override { return _memory.Read(buffer); }

private:
    shared::MemoryStream _memory;
};

TEST(ModelInfoDeserializer, BytesReadInPlaceGiveWhatCopiedBytesGiveAcrossBlockEdges) {
    // More than a megabyte of objects with names of many lengths, so that fields lie across the edges of
    // the blocks the reader takes from a memory stream without copying.
    SM::ModelInfo model;
    for (int i = 0; i < 6000; ++i) {
        SM::ObjectInfo object;
        object.Uid = core::Guid::FromHalves(i + 1, i * 7);
        object.SessionIndex = i % 5;
        // Part ids up to 3 in objects with a single part are fine here, because the deserializer
        // passes them on unchecked. The repository would refuse such a file.
        object.Parts = {MeshPart(i % 4, {}, {{i, i + 1}, {i + 2, i + 3}})};
        model.ObjectInfos.push_back(object);
        // Name lengths run from 0 to 299 and repeat 20 times, which makes 897,000 bytes of names;
        // the objects bring the content above a megabyte.
        model.Aspects.insert({i, std::string(static_cast<std::size_t>(i % 300), 'a')});
    }
    const auto plain = MeshSerializer::SerializeToBytes(model);
    // Guards the premise of the test: if the model were made smaller, the content might no longer
    // cross the edges of the blocks.
    ASSERT_GT(plain.size(), 1u << 20);
    // Runs the same reading for both streams and copies the values out of each object, so that the
    // results outlive the records and can be compared as a whole.
    const auto read = [](shared::Stream& stream) {
        std::vector<std::tuple<core::Guid, int, int, int>> objects;
        SM::Vector3D translation;
        math::types::Bounds bounds;
        std::optional<ModelInfoDeserializer::AspectTable> aspects;
        std::optional<std::vector<float>> raster;
        ModelInfoDeserializer::Deserialize(
            stream,
            [&](const SM::ObjectInfo& object) {
                // The checked access throws if the part or its second level is missing. For object
                // i the node id of that level is i + 3.
                const auto* mesh = dynamic_cast<const SM::MeshPartInfo*>(object.Parts.at(0).get());
                objects.emplace_back(object.Uid, object.SessionIndex, object.Parts[0]->Aspect,
                                     mesh != nullptr ? mesh->LodInfos.at(1).NodeId : -1);
            },
            translation, bounds, aspects, raster);
        std::vector<std::pair<int, std::string>> names;
        for (const auto& [key, name] : aspects.value_or(ModelInfoDeserializer::AspectTable{})) {
            names.emplace_back(key, name);
        }
        return std::make_pair(objects, names);
    };
    shared::MemoryStream inPlace(plain);
    CopyingStream copied(plain);
    const auto fromMemory = read(inPlace);
    const auto fromCopies = read(copied);
    // The counts are checked first because two equally empty or truncated results would also
    // compare equal.
    EXPECT_EQ(fromMemory.first.size(), 6000u);
    EXPECT_EQ(fromMemory.second.size(), 6000u);
    EXPECT_EQ(fromMemory, fromCopies);
}

}  // namespace
}  // namespace qzr::model
