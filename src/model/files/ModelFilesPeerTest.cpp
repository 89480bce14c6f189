// Our readers against bytes that protobuf's Python runtime and python-lz4 wrote, and our writer's output
// against protoc and the lz4 command line tool.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/ZipUtils.h"
#include "model/io/LZ4Stream.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"
#include "shared/io/ChunkedStream.h"
#include "testing/core/PeerFolderTest.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
namespace SM = SerializationModel;
using Bytes = std::vector<std::uint8_t>;

// QZR_SOURCE_DIR must be defined by the build, so the fixtures are found whatever the working
// directory is.
const fs::path kFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures";

class ModelFilesPeer : public testing::PeerFolderTest {
protected:
    ModelFilesPeer() : PeerFolderTest("qzr-model-peer-") {}
};

// A file in small blocks, so that the blocks cut its messages anywhere.
std::unique_ptr<shared::ChunkedStream> Downloaded(const Bytes& file, std::size_t blockSize) {
    // Each call builds a new stream, so several readers can start at the beginning of the same
    // bytes.
    return std::make_unique<shared::ChunkedStream>(testing::PackageWriter::InBlocks(file, blockSize));
}

// Reads one package written by a separate implementation along several routes: project info
// through its repository, the octree both as a whole message and through the streaming reader, and
// the meshes from plain bytes. An error shared by our writer and reader could not show up in a
// round trip through our own code alone.
TEST_F(ModelFilesPeer, PackageWrittenByPythonReadsBack) {
    // Generates the Python message classes into _dir. It has to run before the script, which is
    // given that folder as its first argument.
    Run("protoc --python_out=" + Quote(_dir) + " -I " + Quote(kFixtures) + " " +
        Quote(kFixtures / "qzr_model.proto"));
    Run("/usr/bin/python3 " + Quote(kFixtures / "write_model_fixtures.py") + " " + Quote(_dir) + " " +
        Quote(_dir / "package"));
    const auto data = _dir / "package" / "Data";

    ProjectInfoRepository repository;
    // With blocks of 50 bytes, fields and lengths can straddle a block edge, so the reader must
    // join them.
    repository.Init(Downloaded(testing::PackageWriter::ReadFile(data / "projectInfo.bytes"), 50));
    const auto& info = *repository.ProjectInfo();
    EXPECT_EQ(info.DataModelMajorVersion, 6);
    EXPECT_EQ(info.DataModelMinorVersion, 1);
    EXPECT_EQ(info.ConverterVersion, "6.1.4 (fixture)");
    EXPECT_TRUE(info.AllowDownload);
    EXPECT_EQ(info.CommonViewsMode, SM::WebViewerCommonViewsMode::XYZ);
    // A stored zero must stay distinct from an absent value, which the next check covers.
    EXPECT_EQ(info.SplashTextTime, 0.0f);
    EXPECT_FALSE(info.TitleTextTime.has_value());
    // The two escaped bytes are one UTF-8 character, so this also checks text outside ASCII.
    EXPECT_EQ(info.WindowCaptionText, "Unit 1 \xc3\xa4");
    // The expected size is 12 + 120 = 132 bytes; the arrow needs the field to be present.
    EXPECT_EQ(info.SessionFullPath->size(), 12u + 6 * 20);
    ASSERT_EQ(info.Sessions.size(), 2u);
    EXPECT_EQ(info.Sessions[0].QZRCFileName, "unit1.qzrc");
    EXPECT_EQ(info.Sessions[0].Translation, (SM::Vector3D{1, 2, 3}));
    EXPECT_EQ(info.Sessions[0].PathSeparator, u'/');
    EXPECT_EQ(info.Sessions[1].SessionFile, "second");
    EXPECT_EQ(repository.ConversionDate().Ticks(), 638500000000000000);
    EXPECT_EQ(repository.ConversionDate().Kind(), core::DateTimeKind::Utc);
    EXPECT_EQ(repository.CompatibilityStatus(),
              ProjectInfoRepository::ProjectCompatibilityStatus::Compatible);

    // Read once and shared by the hash check, the message reader and the streaming reader. Each
    // wraps it in a stream of its own, because reading moves a stream forward.
    const auto octreeFile = testing::PackageWriter::ReadFile(data / "octree.bytes");
    // The digest the independent writer computed matches ours.
    EXPECT_TRUE(ProjectInfoRepository::IsModelHashValid(info, Downloaded(octreeFile, 64).get()));
    const auto model = ZipUtils::Extract<SM::ModelInfo>(Downloaded(octreeFile, 64));
    EXPECT_EQ(model.ViewBounds, (SM::BoundsD{{-10, 0, -5}, {20, 8, 10}}));
    EXPECT_EQ(model.GeometryTranslation, (SM::Vector3D{1000.5, 0, -250.25}));
    EXPECT_EQ(model.RasterSizePerLod, (std::vector<float>{0.01f, 0.02f, 0.05f, 0.1f, 0.5f, 1.0f}));
    ASSERT_EQ(model.Aspects.size(), 4u);
    EXPECT_EQ(model.Aspects.at(0), "Default");
    EXPECT_EQ(model.Aspects.at(3), "Insulation");
    // Key 7 exists but has no value. That differs from a missing key, for which at() would throw.
    EXPECT_FALSE(model.Aspects.at(7).has_value());
    // A negative key must keep its sign on the way through the file.
    EXPECT_TRUE(model.Aspects.contains(-2));
    ASSERT_EQ(model.ObjectInfos.size(), 2u);
    const auto& object = model.ObjectInfos[0];
    EXPECT_EQ(object.Uid, core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff"));
    EXPECT_EQ(object.SessionIndex, 1);
    ASSERT_EQ(object.Parts.size(), 2u);
    // Parts are held by base pointer and the reader must create the right subtype. With the wrong
    // one the cast gives null, and the ASSERT stops the test before it is dereferenced.
    const auto* mesh = dynamic_cast<const SM::MeshPartInfo*>(object.Parts[0].get());
    ASSERT_NE(mesh, nullptr);
    // The entry of zeros must survive as a third element, as dropping it would change the number
    // of levels.
    EXPECT_EQ(mesh->LodInfos, (std::vector<SM::MeshLodInfo>{{1200, 4}, {300, 2}, {0, 0}}));
    EXPECT_EQ(mesh->Id, 1);
    EXPECT_EQ(mesh->Aspect, 3);
    EXPECT_EQ(mesh->Bounds, (SM::BoundsD{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_EQ(mesh->DefaultColor, (SM::MaterialColor{200, 100, 50, 255}));
    const auto* procedural = dynamic_cast<const SM::ProceduralPartInfo*>(object.Parts[1].get());
    ASSERT_NE(procedural, nullptr);
    EXPECT_EQ(procedural->NodeId, 9);
    EXPECT_EQ(procedural->LodInfos, (std::vector<SM::ProceduralLodInfo>{{64}}));
    EXPECT_EQ(procedural->Id, 0);
    EXPECT_TRUE(model.ObjectInfos[1].Uid.IsEmpty());

    // The streaming reader builds the element tables from the same independent bytes.
    OctreeRepository octree;
    // Takes the raw blocks instead of a parsed message, and the project info for the sessions the
    // objects refer to.
    const auto storage = octree.Init(Downloaded(octreeFile, 64)->GetData(), &info);
    ASSERT_EQ(storage->ElementsCount(), 2);
    EXPECT_EQ(storage->GetPartsCount(0), 2);
    // Object 0 has session index 1, so its separator comes from the second session and not from
    // the '/' of the first.
    EXPECT_EQ(storage->GetPathSeparator(0), u'\0');
    // Part 0 was read second but comes first.
    EXPECT_EQ(storage->GetPart(0, 0).NodeType(), streaming::NodeType::Procedural);
    // Parts are ordered by Id, not by their place in the file: the procedural part has Id 0 and
    // the mesh part Id 1.
    EXPECT_EQ(storage->GetPart(0, 0).GetNodeIdentifier(0).NodeId, 9);
    // Level 1 of the mesh part is {300, 2}, and its second number is the node, hence 2.
    EXPECT_EQ(storage->GetPart(0, 1).GetNodeIdentifier(1).NodeId, 2);
    EXPECT_EQ(storage->GetPart(0, 1).DefaultColor(), math::types::Color32(200, 100, 50, 255));
    EXPECT_EQ(octree.GetAspects()->at(3), "Insulation");
    EXPECT_EQ(octree.GeometryTranslation(), (SM::Vector3D{1000.5, 0, -250.25}));
    EXPECT_EQ(octree.RasterSizePerLod()->size(), 6u);

    // Uses the overload that takes the bytes directly, without a stream.
    const auto meshes = ZipUtils::Extract<SM::MeshCollection>(
        testing::PackageWriter::ReadFile(data / "meshCollection.bytes"));
    ASSERT_EQ(meshes.MeshObjects.size(), 1u);
    EXPECT_EQ(meshes.MeshObjects[0].TriangleIndexes, (std::vector<std::int32_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(meshes.MeshObjects[0].Vertices.size(), 3u);
    EXPECT_EQ(meshes.MeshObjects[0].UVs, (std::vector<SM::Vector2D>{{0.5, 0.25}}));
}

// Checks the opposite direction: bytes from our serializer are decoded by protoc and compared as
// text. The project info is decoded with the schema, and the octree without it, to show the bare
// field numbers and their order.
TEST_F(ModelFilesPeer, OurMessagesDecodeWithProtoc) {
    SM::ProjectInfo info;
    info.DataModelMajorVersion = 6;
    info.ConverterVersion = "7.0";
    info.ConversionDate = -1;
    info.AllowDownload = true;
    // Each value tests a rule: the nullopt must not appear, the zero vector must still appear as
    // an empty Translation block, and the backslash must appear as its code, 92.
    info.Sessions = {{"a.qzrc", std::nullopt, {0, 0, 0}, u'\\'}};
    // The tool prints bytes in octal: 0xde is 222, or \336, and 0xad is 173, or \255.
    info.DataHash = Bytes{0xde, 0xad};
    info.SplashTextTime = 1.5f;
    {
        const auto bytes = MeshSerializer::SerializeToBytes(info);
        // The stream is a temporary that closes at the end of this statement, so the data is on
        // disk before protoc opens the file.
        std::ofstream(_dir / "info.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Run("protoc --decode=qzrfixture.ProjectInfo -I " + Quote(kFixtures) + " " +
        Quote(kFixtures / "qzr_model.proto") + " < " + Quote(_dir / "info.bin") + " > " +
        Quote(_dir / "info.txt"));
    EXPECT_EQ(ReadText(_dir / "info.txt"),
              "DataModelMajorVersion: 6\n"
              "ConverterVersion: \"7.0\"\n"
              "ConversionDate: -1\n"
              "AllowDownload: true\n"
              "Sessions {\n"
              "  QZRCFileName: \"a.qzrc\"\n"
              "  Translation {\n"
              "  }\n"
              "  PathSeparator: 92\n"
              "}\n"
              "DataHash: \"\\336\\255\"\n"
              "SplashTextTime: 1.5\n");

    SM::ModelInfo model;
    SM::ObjectInfo object;
    // The Guid is written as two 64-bit numbers, with its first three groups stored low byte
    // first. The bytes 33 22 11 00 55 44 77 66 read back as 0x6677445500112233, and the last eight
    // as 0xffeeddccbbaa9988.
    object.Uid = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    auto part = std::make_shared<SM::MeshPartInfo>();
    // These values sit inside field 20, the part of the message that belongs to the subtype. The
    // expected text has it before the base fields such as the Id.
    part->LodInfos = {{7, 1}};
    part->Id = 3;
    object.Parts.push_back(part);
    model.ObjectInfos.push_back(object);
    // The key 0 and the 0.0f below must still be written: the expected text shows "1: 0" and "5:
    // 0x00000000". Leaving out zeros here would lose a map key or a list element.
    model.Aspects.insert({0, "A"});
    model.RasterSizePerLod = {0.0f};
    const auto container = testing::PackageWriter(_dir / "package").WriteOctree(model);
    // protoc cannot read our LZ4 container, so the message is unpacked first.
    const auto plain = ZipUtils::Unzip(container)->ReadToEnd();
    std::ofstream(_dir / "octree.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()), plain.size());
    // Raw decoding uses no schema, so a wrong field number or wire type in our output shows up in
    // the text.
    Run("protoc --decode_raw < " + Quote(_dir / "octree.bin") + " > " + Quote(_dir / "octree.txt"));
    EXPECT_EQ(ReadText(_dir / "octree.txt"),
              // Empty sub-messages show as empty strings: the tool cannot tell them apart.
              "1 {\n  1: \"\"\n  2: \"\"\n}\n"
              "2: \"\"\n"
              "3 {\n"
              "  1 {\n    1: 0x6677445500112233\n    2: 0xffeeddccbbaa9988\n  }\n"
              "  2 {\n"
              "    20 {\n      10 {\n        1: 7\n        2: 1\n      }\n    }\n"
              "    1: 3\n"
              "    2 {\n      1: \"\"\n      2: \"\"\n    }\n"
              "    4: \"\"\n"
              "  }\n"
              "}\n"
              "4 {\n  1: 0\n  2: \"A\"\n}\n"
              "5: 0x00000000\n");
}

// Lets the lz4 tool unpack our compressed blocks. It does not know our container, so the block
// data is copied unchanged into a frame it can read.
TEST_F(ModelFilesPeer, OurBlocksDecodeWithTheLz4Tool) {
    Bytes plain;
    for (int i = 0; i < 2'500'000; ++i) {
        // Repeats every 13 bytes, with an offset that changes every 1000 bytes, so it compresses
        // well without being constant. For i = 1000 the value is 6 + 1 = 7.
        plain.push_back(static_cast<std::uint8_t>((i * 7) % 13 + (i / 1000) % 5));
    }
    const auto container = ZipUtils::Zip(plain);
    // Re-frame the container's blocks in the tool's legacy format: a magic number, then each block
    // after its 32-bit little-endian length.
    Bytes legacy = {0x02, 0x21, 0x4C, 0x18};
    shared::MemoryStream in(container);
    int blocks = 0;
    // ReadVarint gives an empty optional at the end of the data, which ends the loop. Each pass
    // must consume one whole block, or the next flags would be read from the middle of a block.
    while (const auto flags = LZ4Container::ReadVarint(in)) {
        // The legacy format has no mark for a block stored uncompressed, so such a block could not
        // be passed on to the tool.
        ASSERT_EQ(*flags, 3u) << "every block of this input compresses";
        // The legacy frame has no place for this number, but it must be read to reach the length
        // that follows.
        LZ4Container::ReadVarint(in);
        const auto length = *LZ4Container::ReadVarint(in);
        for (int shift = 0; shift < 32; shift += 8) {
            // Writes the lowest byte first: a length of 0x1234 gives 34 12 00 00.
            legacy.push_back(static_cast<std::uint8_t>(length >> shift));
        }
        // Parentheses make a buffer of this many bytes; braces would make a list holding one
        // number.
        Bytes block(length);
        ASSERT_EQ(in.Read(block), length);
        legacy.insert(legacy.end(), block.begin(), block.end());
        ++blocks;
    }
    // More than one block proves that the block boundaries are handled too.
    EXPECT_EQ(blocks, 3);
    std::ofstream(_dir / "blocks.lz4", std::ios::binary)
        .write(reinterpret_cast<const char*>(legacy.data()), legacy.size());
    // -f lets the tool overwrite an existing output file instead of stopping to ask.
    Run("lz4 -d -q -f " + Quote(_dir / "blocks.lz4") + " " + Quote(_dir / "plain.bin"));
    // Compares the whole content, so a lost, repeated or reordered block would be noticed.
    EXPECT_EQ(testing::PackageWriter::ReadFile(_dir / "plain.bin"), plain);
}

}  // namespace
}  // namespace qzr::model
