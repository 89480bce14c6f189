/*
 * Writes parts to node bytes with MeshNodeWriter, decodes them through the fixture's
 * OctreeNodeDeserializer and compares the resulting meshes with what was written. Hand-built byte
 * sequences cover block order, skipping and corrupt input, where the exact error text is expected.
 * The last tests call ComputeNormals directly and hold each code this processor can run against
 * PlainNormals, a simple per-vertex reference. The decoder, mesh storage and element storage live
 * in the fixture, so within one test every decode reuses the state the previous one left.
 */
#include "model/files/OctreeNodeDeserializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "base/Errors.h"
#include "model/files/MeshNodeTestSupport.h"
#include "model/io/LZ4Stream.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/MeshNodeWriter.h"

namespace qzr::model {
namespace {

using math::types::Vector2;
using math::types::Vector3;
using meshnodetest::FakeElementStorage;
using meshnodetest::Items;
using streaming::NumberCompressor;
using streaming::PartIdentifier;
using testing::MeshNodePart;
using testing::MeshNodeWriter;
using Layout = MeshNodeWriter::Layout;
using Normal = NumberCompressor::CompressedNormal;

// The fixture registers the first two GUIDs in the element storage. The third must stay
// unregistered, because the tests use it as the GUID the decoder cannot resolve.
const core::Guid kPump = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
const core::Guid kValve = core::Guid::Parse("10000000-0000-0000-0000-000000000002");
const core::Guid kStranger = core::Guid::Parse("abcdef01-2345-6789-abcd-ef0123456789");

// A triangle in the z = 0 plane (normal +z) plus a vertex no triangle uses. The coordinates need
// more than single precision, so narrowing shows.
MeshNodePart Triangle(std::int32_t partId, const core::Guid& uid, bool withUvs) {
    MeshNodePart part;
    part.PartId = partId;
    part.Uid = uid;
    // The first three corners run counter-clockwise seen from +z: the edges (1.9, 0, 0) and (-0.1,
    // 3.3, 0) have the cross product (0, 0, 6.27). The fourth vertex is in no triangle, but it
    // still counts for the bounds.
    part.Vertices = {{0.1, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 3.3, 0.0}, {9.0, 9.0, 9.0}};
    part.Indices = {0, 1, 2};
    if (withUvs) {
        part.Uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    }
    return part;
}

// Two triangles folded along the x axis: the shared vertices get the normalised sum.
MeshNodePart Fold(std::int32_t partId, const core::Guid& uid) {
    MeshNodePart part;
    part.PartId = partId;
    part.Uid = uid;
    part.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    // The first triangle's direction is (0, 0, 1). The second starts at vertex 1 with edges (-1,
    // 0, 0) and (-1, 0, -1), which gives (0, -1, 0). Both have length 1, so vertices 0 and 1 sum
    // to (0, -1, 1) with neither face outweighing the other.
    part.Indices = {0, 1, 2, 1, 0, 3};
    return part;
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Inside one
// test, repeated Decode calls share the deserializer, and its reused lists must not leak values
// from one node into the next.
class OctreeNodeDeserializerTest : public ::testing::Test {
protected:
    OctreeNodeDeserializerTest() {
        _elements.Add(kPump, 4);
        _elements.Add(kValve, 9);
    }

    // Decodes raw bytes. The two flags must describe how the bytes were laid out, since the
    // decoder is told the vertex width and layout by its caller. An empty filter is replaced by
    // one that accepts every part, because calling an empty std::function throws.
    std::vector<AppMeshObject> Decode(const std::vector<std::uint8_t>& plain, bool doubles, bool blocks,
                                      OctreeNodeDeserializer::PartFilter filter = nullptr) {
        if (!filter) {
            filter = [](const PartIdentifier&) { return true; };
        }
        shared::MemoryStream stream(plain);
        return _deserializer.DeserializeOctreeNode(stream, *_storage, _elements, filter, doubles, blocks);
    }
    // Writes the parts and decodes them in one go, passing the same layout and vertex width to
    // both sides so that they cannot disagree.
    std::vector<AppMeshObject> Decode(const std::vector<MeshNodePart>& parts, Layout layout, bool doubles,
                                      OctreeNodeDeserializer::PartFilter filter = nullptr) {
        MeshNodeWriter::Options options;
        options.NodeLayout = layout;
        options.DoubleVertices = doubles;
        return Decode(MeshNodeWriter::WritePlain(parts, options), doubles, layout == Layout::Block,
                      std::move(filter));
    }

    // Builds the identifier a decoded part is expected to carry, from the element storage's entry
    // for the GUID and the part's number.
    PartIdentifier Part(const core::Guid& uid, std::int32_t partId) const {
        return PartIdentifier(_elements.Of(uid), partId);
    }

    std::shared_ptr<streaming::MeshStorage> _storage = std::make_shared<streaming::MeshStorage>();
    FakeElementStorage _elements;
    OctreeNodeDeserializer _deserializer;
};

// Compares vertices, indices and texture coordinates, but not normals, which the decoder derives.
// Vertices are compared exactly with the written doubles narrowed to float. A part written without
// texture coordinates must come back with none. A failing ASSERT leaves only this helper, so the
// calling test goes on with its next statement.
void ExpectWrittenMesh(const MeshNodePart& written, const AppMeshObject& read) {
    const auto vertices = Items(read.Mesh->Vertices());
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(vertices.size(), written.Vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(vertices[i].x, static_cast<float>(written.Vertices[i].X));
        EXPECT_EQ(vertices[i].y, static_cast<float>(written.Vertices[i].Y));
        EXPECT_EQ(vertices[i].z, static_cast<float>(written.Vertices[i].Z));
    }
    EXPECT_EQ(Items(read.Mesh->Indices()), written.Indices);
    const auto uvs = Items(read.Mesh->Uvs());
    ASSERT_EQ(uvs.size(), written.Uvs.size());
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        EXPECT_EQ(uvs[i].x, written.Uvs[i].x);
        EXPECT_EQ(uvs[i].y, written.Uvs[i].y);
    }
}

TEST_F(OctreeNodeDeserializerTest, EveryLayoutAndVertexWidthDecodesToTheWrittenMeshes) {
    struct Case {
        const char* name;
        Layout layout;
        bool doubles;
    };
    for (const Case c :
         {Case{"object, floats", Layout::Object, false}, Case{"object, doubles", Layout::Object, true},
          Case{"block, doubles", Layout::Block, true}}) {
        SCOPED_TRACE(c.name);
        const bool uvs = c.layout == Layout::Block;  // the object layout has no texture coordinates
        const std::vector<MeshNodePart> parts = {Triangle(1, kPump, uvs), Fold(7, kValve)};
        const auto result = Decode(parts, c.layout, c.doubles);

        ASSERT_EQ(result.size(), 2U);
        EXPECT_EQ(result[0].PartIdentifier, Part(kPump, 1));
        EXPECT_EQ(result[1].PartIdentifier, Part(kValve, 7));
        ExpectWrittenMesh(parts[0], result[0]);
        ExpectWrittenMesh(parts[1], result[1]);
        for (const auto& object : result) {
            // The mesh must be registered in the storage under its own id, and the lookup must
            // return that same mesh rather than an equal one.
            EXPECT_EQ(_storage->GetMeshById(object.Mesh->Id()), object.Mesh);
        }

        const auto bounds = result[0].Mesh->Bounds();
        ASSERT_TRUE(bounds.has_value());
        EXPECT_FLOAT_EQ(bounds->min().x, 0.0F);
        // The maximum is 9.0 from the vertex no triangle uses, not 3.3 from the triangle: bounds
        // cover all vertices, whether indexed or not.
        EXPECT_FLOAT_EQ(bounds->max().y, 9.0F);

        // +z for the triangle's corners; the unused vertex gets zero, packed as 127 on each axis.
        const Normal up{127, 127, 255};
        EXPECT_EQ(Items(result[0].Mesh->Normals()), (std::vector<Normal>{up, up, up, {127, 127, 127}}));
        // The fold's shared edge gets the normalised sum of +z and -y; the other corners their own face.
        const auto fold = Items(result[1].Mesh->Normals());
        // The diagonal has components of about 0.707, so the expected bytes come from the packing
        // itself. The axis directions can be written out: -1 packs as 0, 0 as 127 and 1 as 255.
        const auto diagonal = Normal::Create(Vector3(0, -1, 1).normalized());
        EXPECT_EQ(fold, (std::vector<Normal>{diagonal, diagonal, up, {127, 0, 127}}));
    }
}

// Part 2 has the same GUID as part 1, so the filter has to be asked about each part and not once
// per element.
TEST_F(OctreeNodeDeserializerTest, OnlyRequestedPartsAreKeptInFileOrder) {
    const std::vector<MeshNodePart> parts = {Triangle(1, kPump, false), Fold(2, kPump),
                                             Triangle(3, kValve, false)};
    for (const Layout layout : {Layout::Object, Layout::Block}) {
        std::vector<PartIdentifier> asked;
        const auto result = Decode(parts, layout, true, [&](const PartIdentifier& part) {
            asked.push_back(part);
            return part.PartId != 2;
        });
        // The filter is asked exactly once for each part, in file order, including the part it
        // turns down.
        EXPECT_EQ(asked, (std::vector<PartIdentifier>{Part(kPump, 1), Part(kPump, 2), Part(kValve, 3)}));
        ASSERT_EQ(result.size(), 2U);
        EXPECT_EQ(result[0].PartIdentifier, Part(kPump, 1));
        EXPECT_EQ(result[1].PartIdentifier, Part(kValve, 3));
        // The part after the skipped one is compared in full. If skipping consumed one byte too
        // many or too few, this part would be read from the wrong position.
        ExpectWrittenMesh(parts[2], result[1]);
    }
}

TEST_F(OctreeNodeDeserializerTest, AnUnknownGuidIsWarnedAboutAndTheFollowingPartsStillLoad) {
    const std::vector<MeshNodePart> parts = {Triangle(1, kStranger, true), Fold(2, kValve)};
    for (const Layout layout : {Layout::Object, Layout::Block}) {
        // A new capture for each layout keeps the counts apart, so the expected single warning is
        // per decode.
        testing::ScopedLogCapture log;
        const auto result = Decode(parts, layout, true);
        ASSERT_EQ(result.size(), 1U);
        EXPECT_EQ(result[0].PartIdentifier, Part(kValve, 2));
        ExpectWrittenMesh(parts[1], result[0]);
        EXPECT_EQ(log->Count(core::LogLevel::Warning,
                             "Unexpected UID for mesh:abcdef01-2345-6789-abcd-ef0123456789"),
                  1);
    }
}

TEST_F(OctreeNodeDeserializerTest,
       AListReadWhereItLayKeepsItsValuesWhenTheReadBufferIsRefilledBeforeItsPartEnds) {
    // The part's indices and texture coordinates are read in place; the unknown block after them is
    // longer than the read buffer, so the buffer is filled anew before the part is finished.
    const auto triangle = Triangle(1, kPump, true);
    const auto blocks = MeshNodeWriter::WritePlain(std::vector{triangle}, MeshNodeWriter::Options{});
    // The file starts with its number of blocks as a 32-bit integer. It is copied out with memcpy
    // because a byte buffer may not be read through an int pointer.
    std::int32_t count = 0;
    std::memcpy(&count, blocks.data(), sizeof count);
    MeshNodeWriter::Bytes file;
    // Puts one more block at the end: the count goes up by one, the old four-byte count is dropped
    // with subspan(4), and the other blocks follow unchanged. The 0xCD filler differs from the
    // small indices and the 0 and 1 coordinates, so values overwritten by a refill would fail the
    // comparison.
    file.Int32(count + 1)
        .Append(std::span(blocks).subspan(4))
        .Block(99, std::vector<std::uint8_t>(1'300'000, 0xCD));
    const auto result = Decode(file.Data(), true, true);
    ASSERT_EQ(result.size(), 1U);
    ExpectWrittenMesh(triangle, result[0]);
}

// Node files the fuzz target found faults with (in the container, as downloaded): each must decode or fail
// with an error of ours, and never reach undefined behaviour.
TEST_F(OctreeNodeDeserializerTest, FilesFoundByFuzzingDecodeOrFailCleanly) {
    // Another node file is covered by adding its name to this list.
    for (const char* name : {"mesh-node-empty-index-list.lz4"}) {
        std::ifstream in(std::string(QZR_SOURCE_DIR) + "/testing/data/model/" + name, std::ios::binary);
        // Without this check an unopened file would give an empty byte list, and the decoder would
        // merely report the end of the stream, which the catch below accepts.
        ASSERT_TRUE(in) << name;
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        LZ4DecoderStream stream(std::make_shared<shared::MemoryStream>(bytes));
        // Both outcomes pass: a decoded result, which is dropped, or a base::Error. An exception
        // of another type is not caught here and fails the test.
        try {
            (void)_deserializer.DeserializeOctreeNode(
                stream, *_storage, _elements, [](const PartIdentifier&) { return true; }, true, true);
        } catch (const base::Error&) {
        }
    }
}

TEST_F(OctreeNodeDeserializerTest, BlocksOutsideAPartNormalsAndUnknownKindsAreSkippedByLength) {
    MeshNodeWriter::Bytes vertexPayload;
    // One vertex as the block layout stores it: a count, then three doubles, 28 bytes in all. It
    // comes before any part record, so it belongs to no part and must not turn up in the
    // triangle's vertices.
    vertexPayload.Int32(1).Double(5).Double(5).Double(5);
    MeshNodeWriter::Bytes normals;
    // Both stored normals point along +x, while the triangle's own normal is +z. If the decoder
    // used them, the final comparison would show it.
    normals.Int32(2).Float(1).Float(0).Float(0).Float(1).Float(0).Float(0);
    const auto triangle = Triangle(1, kPump, false);
    MeshNodeWriter::Options options;
    const auto triangleBlocks = MeshNodeWriter::WritePlain(std::vector{triangle}, options);

    MeshNodeWriter::Bytes file;
    // Three blocks stand before the triangle, the triangle has three of its own (record, indices
    // and vertices, as it has no texture coordinates), and one normals block follows. The
    // 70000-byte block exceeds MaxSkipLength of 65536, so skipping it takes more than one piece.
    file.Int32(3 + 3 + 1)
        .Block(2, vertexPayload.Data())                     // no part yet
        .Block(4, normals.Data())                           // normals are computed, never read
        .Block(99, std::vector<std::uint8_t>(70000, 0xAB))  // longer than one skip piece
        .Append(std::span(triangleBlocks).subspan(4))
        .Block(4, normals.Data());
    const auto result = Decode(file.Data(), true, true);

    ASSERT_EQ(result.size(), 1U);
    ExpectWrittenMesh(triangle, result[0]);
    const Normal up{127, 127, 255};
    EXPECT_EQ(Items(result[0].Mesh->Normals()), (std::vector<Normal>{up, up, up, {127, 127, 127}}));
}

// In the block layout the next record or the end of the node closes a part. Here the end comes
// directly after the record, so the part must be finished without any list having arrived.
TEST_F(OctreeNodeDeserializerTest, APartWhoseRecordIsTheLastBlockYieldsAnEmptyMesh) {
    MeshNodeWriter::Bytes file;
    file.Int32(1).Block(1, MeshNodeWriter::Bytes().PartRecord(5, kValve).Data());
    const auto result = Decode(file.Data(), true, true);
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(result[0].PartIdentifier, Part(kValve, 5));
    EXPECT_EQ(result[0].Mesh->Vertices()->Count(), 0);
    EXPECT_EQ(result[0].Mesh->Indices()->Count(), 0);
    EXPECT_EQ(result[0].Mesh->Normals()->Count(), 0);
    // With no vertices there is no box to give, so the bounds are absent rather than a box at the
    // origin.
    EXPECT_FALSE(result[0].Mesh->Bounds().has_value());
}

TEST_F(OctreeNodeDeserializerTest, AVertexWhoseFacesCancelTakesTheLastTrianglesDirection) {
    MeshNodePart part;
    part.PartId = 1;
    part.Uid = kPump;
    part.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The first order gives (0, 0, 1) and the second (0, 0, -1), so all three sums are zero. The
    // second triangle is the last one, hence -z, packed as 0 on the z axis.
    part.Indices = {0, 1, 2, 0, 2, 1};  // the same triangle both ways round
    const auto result = Decode(std::vector{part}, Layout::Block, true);
    ASSERT_EQ(result.size(), 1U);
    const Normal down{127, 127, 0};
    EXPECT_EQ(Items(result[0].Mesh->Normals()), (std::vector<Normal>(3, down)));
}

// Files a damaged download or a hostile package could hold: each must fail the node with a clear
// error and never read outside the data or allocate what the counts promise.
TEST_F(OctreeNodeDeserializerTest, DecodedVerticesHaveTheBoundsTheStorageFindsForThem) {
    // Counts around the four vertices converted at a time, with a NaN coordinate here and there.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Divided by four these counts leave every remainder from 0 to 3, with and without a full
    // group before it.
    for (const int count : {1, 2, 3, 4, 5, 7, 8, 9, 13}) {
        SCOPED_TRACE(count);
        MeshNodePart part;
        part.PartId = 1;
        part.Uid = kPump;
        for (int i = 0; i < count; ++i) {
            // The z coordinate is NaN for vertices 3 and 8, which are the last of the first group
            // of four and the first of the third. Counts below 4 therefore have no NaN, and counts
            // of 9 and above have two.
            part.Vertices.push_back({(i * 37 % 11) - 5.25, (i * 13 % 7) * 1.1, i % 5 == 3 ? nan : -0.5 * i});
        }
        const auto result = Decode(std::vector{part}, Layout::Block, true);
        ASSERT_EQ(result.size(), 1U);
        const auto vertices = Items(result[0].Mesh->Vertices());
        // The reference mesh receives the floats already decoded, so its bounds are found by
        // SetVertices alone. Equal results show that bounds gathered while decoding match those
        // the storage works out for itself.
        const auto reference = streaming::MeshStorage::Mesh::Create(*_storage);
        reference->SetVertices(vertices);
        ASSERT_TRUE(result[0].Mesh->Bounds().has_value());
        EXPECT_EQ(result[0].Mesh->Bounds()->min(), reference->Bounds()->min());
        EXPECT_EQ(result[0].Mesh->Bounds()->max(), reference->Bounds()->max());
        ASSERT_EQ(vertices.size(), part.Vertices.size());
        // NaN is unequal to everything, itself included, so a NaN that was written is matched by
        // testing for NaN.
        const auto same = [](float read, double written) {
            return std::isnan(written) ? std::isnan(read) : read == static_cast<float>(written);
        };
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_TRUE(same(vertices[i].x, part.Vertices[i].X) && same(vertices[i].y, part.Vertices[i].Y) &&
                        same(vertices[i].z, part.Vertices[i].Z))
                << "vertex " << i;
        }
    }
}

TEST_F(OctreeNodeDeserializerTest, APartLargerThanOneReadDecodesAsASmallOneDoes) {
    // A flat grid whose vertex list is longer than the reader takes at once: the vertices are read
    // across refills rather than converted where they lie, and every normal is still +z.
    constexpr int kSide = 240;
    MeshNodePart part;
    part.PartId = 3;
    part.Uid = kValve;
    for (int y = 0; y <= kSide; ++y) {
        for (int x = 0; x <= kSide; ++x) {
            // There are 241 points along each side, 58081 vertices in all. The 0.1 offset keeps
            // the y values from being exact in single precision.
            part.Vertices.push_back({x * 0.5, y * 0.25 + 0.1, 0.0});
            part.Uvs.push_back({x / float(kSide), y / float(kSide)});
        }
    }
    // Guards the premise of the test: 58081 vertices of 24 bytes are 1393944 bytes, more than
    // 1048576. If the grid were made smaller, this would fail instead of the test quietly taking
    // the short path.
    ASSERT_GT(part.Vertices.size() * 24, std::size_t{1} << 20);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The cell's lower left corner; a row is kSide + 1 = 241 vertices long, so x = 1, y =
            // 2 gives 483. The cell's triangles are then (483, 484, 724) and (484, 725, 724), both
            // counter-clockwise seen from +z.
            const int a = y * (kSide + 1) + x;
            part.Indices.insert(part.Indices.end(),
                                {a, a + 1, a + kSide + 1, a + 1, a + kSide + 2, a + kSide + 1});
        }
    }
    const auto result = Decode(std::vector{part}, Layout::Block, true);
    ASSERT_EQ(result.size(), 1U);
    ExpectWrittenMesh(part, result[0]);
    const auto bounds = result[0].Mesh->Bounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(bounds->min(), Vector3(0, 0.1F, 0));
    // The last point is x = 240 * 0.5 = 120 and y = 240 * 0.25 + 0.1 = 60.1. The sum is made in
    // double and narrowed once, just as the vertices are, so exact equality holds.
    EXPECT_EQ(bounds->max(), Vector3(120, static_cast<float>(kSide * 0.25 + 0.1), 0));
    EXPECT_EQ(Items(result[0].Mesh->Normals()),
              std::vector<Normal>(part.Vertices.size(), Normal{127, 127, 255}));
}

TEST_F(OctreeNodeDeserializerTest, CorruptFilesAreRefusedWithClearErrors) {
    using Bytes = MeshNodeWriter::Bytes;
    // The payload of a part record block, which the cases wrap in a block of type 1.
    auto record = [](std::int32_t id, const core::Guid& uid) { return Bytes().PartRecord(id, uid).Data(); };
    const auto good = MeshNodeWriter::WritePlain(std::vector{Triangle(1, kPump, true)}, {});
    const auto goodObject =
        MeshNodeWriter::WritePlain(std::vector{Triangle(1, kPump, false)}, {Layout::Object, false, 0});

    // The message must match the error's whole text, including the numbers in it.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> plain;
        bool blocks;
        std::string message;
    };
    // A count of 0x7FFFFFFF promises over two billion items with no data behind it, so the decoder
    // must run out of bytes instead of reserving room first. In the negative index case the index
    // block precedes the vertex block: indices can only be checked once the part is complete and
    // its vertex count known. An index equal to the vertex count is already outside, as with index
    // 3 for 3 vertices.
    const std::vector<Case> cases = {
        {"empty", {}, true, "Unexpected end of stream"},
        {"cut in the last block", std::vector(good.begin(), good.end() - 3), true,
         "Unexpected end of stream"},
        {"cut in an object's vertices", std::vector(goodObject.begin(), goodObject.end() - 1), false,
         "Unexpected end of stream"},
        {"cut in a skipped block", Bytes().Int32(1).Int32(99).Int32(1000).Int32(0).Data(), true,
         "Unexpected end of stream"},
        {"more indices than bytes",
         Bytes().Int32(2).Block(1, record(1, kPump)).Int32(3).Int32(8).Int32(0x7FFFFFFF).Data(), true,
         "Unexpected end of stream"},
        {"more vertices than bytes in a skipped object",
         Bytes().Int32(1).PartRecord(1, kStranger).Int32(0).Int32(0x7FFFFFFF).Data(), false,
         "Unexpected end of stream"},
        {"negative object count", Bytes().Int32(-1).Data(), false, "Mesh node object count is negative: -1"},
        {"negative vertex count", Bytes().Int32(1).PartRecord(1, kPump).Int32(0).Int32(-3).Data(), false,
         "Mesh node vertex count is negative: -3"},
        {"negative block length", Bytes().Int32(1).Int32(0).Int32(-8).Data(), true,
         "Mesh node block length is negative: -8"},
        {"index past the vertices",
         Bytes()
             .Int32(1)
             .PartRecord(1, kPump)
             .Int32(3)
             .Int32(0)
             .Int32(1)
             .Int32(3)
             .Int32(3)
             .Double(0)
             .Double(0)
             .Double(0)
             .Double(1)
             .Double(0)
             .Double(0)
             .Double(0)
             .Double(1)
             .Double(0)
             .Data(),
         false, "Mesh node part 1 has index 3 outside its 3 vertices"},
        {"negative index",
         Bytes()
             .Int32(3)
             .Block(1, record(1, kPump))
             .Block(3, Bytes().Int32(3).Int32(0).Int32(-1).Int32(0).Data())
             .Block(2, Bytes().Int32(1).Double(0).Double(0).Double(0).Data())
             .Data(),
         true, "Mesh node part 1 has index -1 outside its 1 vertices"},
        {"partial triangle",
         Bytes()
             .Int32(2)
             .Block(1, record(4, kPump))
             .Block(3, Bytes().Int32(2).Int32(0).Int32(0).Data())
             .Data(),
         true, "Mesh node part 4 has 2 indices, not whole triangles"},
        {"texture coordinates for other vertices",
         Bytes()
             .Int32(3)
             .Block(1, record(1, kPump))
             .Block(2, Bytes().Int32(1).Double(0).Double(0).Double(0).Data())
             .Block(5, Bytes().Int32(2).Float(0).Float(0).Float(1).Float(1).Data())
             .Data(),
         true, "Mesh node part 1 has 2 texture coordinates for 1 vertices"},
        {"part twice", Bytes().Int32(2).Block(1, record(1, kPump)).Block(1, record(1, kPump)).Data(), true,
         "Mesh node holds part 1 of 00112233-4455-6677-8899-aabbccddeeff more than once"},
    };
    // All cases go through the same deserializer, and several hold part 1 of kPump. A set of seen
    // parts left over from a failed decode would make a later case report a repeated part instead
    // of its own error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Decode(c.plain, true, c.blocks);
            // Reached only if Decode returned normally, which means a corrupt file was accepted.
            ADD_FAILURE() << "decoded";
        } catch (const base::Error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// The normal the derivation stands for: each vertex sums the cross products of its triangles' edges in
// triangle order, a sum that vanishes takes the last triangle's direction, and the unit vector (the sum
// divided by its length) is packed.
std::vector<Normal> PlainNormals(std::span<const Vector3> vertices, std::span<const std::int32_t> indices) {
    std::vector<Vector3> sums(vertices.size(), Vector3::zero);
    std::vector<Vector3> last(vertices.size(), Vector3::zero);
    // The condition t + 2 < size covers whole triangles only, and an empty index list runs the
    // loop zero times.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vector3& a = vertices[static_cast<std::size_t>(indices[t])];
        // The cross product is twice as long as the triangle's area, so larger triangles weigh
        // more in the sum without a separate factor.
        const Vector3 direction = Vector3::Cross(vertices[static_cast<std::size_t>(indices[t + 1])] - a,
                                                 vertices[static_cast<std::size_t>(indices[t + 2])] - a);
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const auto i = static_cast<std::size_t>(indices[t + corner]);
            sums[i] = sums[i] + direction;
            // Overwritten by every triangle, even one with no area: if the sum vanishes and the
            // last triangle is degenerate, the vertex ends up with the zero direction.
            last[i] = direction;
        }
    }
    std::vector<Normal> normals;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // About 9.4e-38, a little above the smallest normal float. Sums this small count as
        // vanished because too few significant bits are left to give a dependable direction. All
        // three components must lie below it; one larger component keeps the sum.
        constexpr float kVanishing = 8.0F * std::numeric_limits<float>::min();
        const Vector3& sum = sums[i];
        const bool vanishes =
            std::fabs(sum.x) < kVanishing && std::fabs(sum.y) < kVanishing && std::fabs(sum.z) < kVanishing;
        normals.push_back(Normal::Create((vanishes ? last[i] : sum).normalized()));
    }
    return normals;
}

// The codes this processor runs: the baseline code always, the wide one where it has the instructions.
std::vector<OctreeNodeDeserializer::NormalsCode> RunnableNormalsCodes() {
    std::vector<OctreeNodeDeserializer::NormalsCode> codes;
    for (const auto code :
         {OctreeNodeDeserializer::NormalsCode::Baseline, OctreeNodeDeserializer::NormalsCode::Avx2}) {
        // Running the wide code on a processor without its instructions would end the process, so
        // support is asked first. On such a machine the tests below cover the baseline code only.
        if (OctreeNodeDeserializer::IsSupported(code)) {
            codes.push_back(code);
        }
    }
    return codes;
}

std::vector<Normal> Derived(OctreeNodeDeserializer::NormalsCode code, std::span<const Vector3> vertices,
                            std::span<const std::int32_t> indices) {
    std::vector<float> scratch;
    // ComputeNormals writes into a span with one entry per vertex, so the list needs its full size
    // beforehand. The scratch list starts empty here, unlike in the random test, which keeps it
    // between meshes.
    std::vector<Normal> result(vertices.size());
    OctreeNodeDeserializer::ComputeNormals(code, vertices, indices, scratch, result);
    return result;
}

// The derived normals against the plain per-vertex sum they stand for, within one step of the packing in
// each axis (the sums may be rounded differently in their last bit): random meshes of every length up to
// a few groups of eight, with coordinates of very different sizes, degenerate and cancelling triangles and
// unused vertices, in every code this processor runs.
TEST_F(OctreeNodeDeserializerTest, DerivedNormalsAreWithinAStepOfThePackedSumsOfTheirTriangles) {
    // The fixed seed gives the same meshes on each run, so a failing round can be repeated. The
    // state is not reset between codes: the second code continues the sequence and sees other
    // meshes than the first.
    std::uint32_t state = 12345;
    const auto next = [&] {
        // A linear congruential generator modulo 2^32, relying on the defined wrap of unsigned
        // arithmetic. The lowest bits of such a generator repeat after very short periods, so the
        // low eight are dropped.
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    // The ends of the range stress the float limits. At 1e-20 the coordinates stay near 1e-18 and
    // their products near 1e-36, so small triangles fall below the vanishing threshold. At 1e18
    // the products can exceed the largest float, about 3.4e38.
    const float scales[] = {1e-20F, 1e-3F, 1.0F, 3e4F, 1e18F};
    for (const auto code : RunnableNormalsCodes()) {
        SCOPED_TRACE(static_cast<int>(code));
        std::vector<float> scratch;  // kept from mesh to mesh, as the storage's deriving thread keeps it
        for (int round = 0; round < 600; ++round) {
            SCOPED_TRACE(round);
            // From 1 to 29 vertices, which covers meshes shorter than one group of eight and up to
            // three groups with a rest of five.
            const std::size_t count = 1 + next() % 29;
            const float scale = scales[next() % std::size(scales)];
            std::vector<Vector3> vertices(count);
            for (auto& vertex : vertices) {
                // The elements of a braced list are evaluated from left to right, so the order of
                // the calls to next, and with it the mesh, does not depend on the compiler.
                vertex = {scale * (static_cast<float>(next() % 2001) - 1000.0F) / 7.0F,
                          scale * (static_cast<float>(next() % 2001) - 1000.0F) / 3.0F,
                          next() % 4 == 0 ? 0.0F : scale * static_cast<float>(next() % 1001) / 11.0F};
            }
            std::vector<std::int32_t> indices;
            // Zero is possible, which leaves the index list empty and every vertex without a
            // triangle.
            const std::size_t triangles = next() % 19;
            for (std::size_t t = 0; t < triangles; ++t) {
                std::int32_t corners[3];
                for (auto& corner : corners) {
                    // Corners are drawn independently and may coincide, which produces the
                    // degenerate triangles. With a single vertex every triangle is one.
                    corner = static_cast<std::int32_t>(next() % count);
                }
                indices.insert(indices.end(), std::begin(corners), std::end(corners));
                if (next() % 4 == 0) {  // the same triangle turned round: the two cancel
                    indices.insert(indices.end(), {corners[0], corners[2], corners[1]});
                }
            }

            const std::vector<Normal> expected = PlainNormals(vertices, indices);
            std::vector<Normal> result(count);
            OctreeNodeDeserializer::ComputeNormals(code, vertices, indices, scratch, result);
            for (std::size_t i = 0; i < count; ++i) {
                // The bytes are promoted to int before the subtraction, so 126 - 127 is -1 and
                // does not wrap to 255.
                const auto near = [](std::uint8_t a, std::uint8_t b) { return std::abs(a - b) <= 1; };
                EXPECT_TRUE(near(result[i]._x, expected[i]._x) && near(result[i]._y, expected[i]._y) &&
                            near(result[i]._z, expected[i]._z))
                    << "vertex " << i << ": " << int(result[i]._x) << " " << int(result[i]._y) << " "
                    << int(result[i]._z) << " for " << int(expected[i]._x) << " " << int(expected[i]._y)
                    << " " << int(expected[i]._z);
            }
        }
    }
}

// Where the packed normal is exact, every code gives exactly the bytes of the plain sum: faces along an
// axis at any size (the axis packs as 0 or 255, the others as 127), a vertex shared by faces at an angle,
// degenerate triangles (repeated and collinear corners), faces that cancel, a vertex no triangle uses, and
// sums too large for their square.
TEST_F(OctreeNodeDeserializerTest, FlatSharedAndDegenerateFacesGiveExactlyThePlainNormals) {
    struct Case {
        const char* name;
        std::vector<Vector3> vertices;
        std::vector<std::int32_t> indices;
    };
    // In the repeated corner case the triangles (0, 0, 3) and (0, 1, 2) have no area and add
    // nothing. Vertices 0, 1 and 3 take +z from the last triangle, while vertex 2 lies only in a
    // collinear one and stays zero.
    std::vector<Case> cases = {
        {"fold", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {0, 1, 2, 1, 0, 3}},
        {"repeated corner and collinear corners",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
         {0, 0, 3, 0, 1, 2, 0, 1, 3}},
        {"faces that cancel", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 1}},
        {"unused vertex", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2}},
        {"too large to square", {{0, 0, 0}, {3e19F, 0, 0}, {0, 3e19F, 0}, {0, 0, 3e19F}}, {0, 1, 2, 0, 2, 3}},
        {"overflowing", {{-3e38F, 0, 0}, {3e38F, 0, 0}, {0, 3e38F, 0}}, {0, 1, 2}},
    };
    // Flat faces in every axis and both senses, of lengths where the reciprocal of the length times the
    // length falls below 1.
    for (int size = 0; size < 60; ++size) {
        // Sizes spread over the powers of two from 2^-20 to 2^19, with a different fraction each
        // time. Size 25, for example, gives (1 + 25/61) * 2^5, about 45.1.
        const float edge = std::ldexp(1.0F + static_cast<float>(size) / 61.0F, size % 40 - 20);
        for (int axis = 0; axis < 3; ++axis) {
            Case flat{"flat", {}, {}};
            for (int i = 0; i < 20; ++i) {
                float p[3] = {0, 0, 0};
                // A grid of five by four points in the plane where the chosen axis is 0. The other
                // two axes are taken in cyclic order, so their cross product points along the
                // positive chosen axis.
                p[(axis + 1) % 3] = edge * static_cast<float>(i % 5);
                p[(axis + 2) % 3] = edge * static_cast<float>(i / 5);
                flat.vertices.push_back({p[0], p[1], p[2]});
            }
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const int a = y * 5 + x;
                    // For each size exactly one of the three axes is turned round, so over the
                    // sizes every axis occurs in both senses. The reversed faces pack as 0 on
                    // their axis, the others as 255.
                    if (axis == size % 3) {  // turned round: the other sense
                        flat.indices.insert(flat.indices.end(), {a, a + 5, a + 1, a + 1, a + 5, a + 6});
                    } else {
                        flat.indices.insert(flat.indices.end(), {a, a + 1, a + 5, a + 1, a + 6, a + 5});
                    }
                }
            }
            flat.vertices.push_back(
                {edge, edge, edge});  // unused: 21 vertices, two groups of eight and a rest
            cases.push_back(std::move(flat));
        }
    }
    for (const auto code : RunnableNormalsCodes()) {
        SCOPED_TRACE(static_cast<int>(code));
        for (std::size_t c = 0; c < cases.size(); ++c) {
            // The flat cases all share one name, so the index is added to tell them apart. Index 6
            // is the first of them: size 0, axis 0.
            SCOPED_TRACE(cases[c].name + std::string(" ") + std::to_string(c));
            // Equality is exact here, without the one-step allowance of the random test, because a
            // tiny rounding error on a unit axis could already drop 255 to 254.
            EXPECT_EQ(Derived(code, cases[c].vertices, cases[c].indices),
                      PlainNormals(cases[c].vertices, cases[c].indices));
        }
    }
}

}  // namespace
}  // namespace qzr::model
