// Procedural node files against an independent toolchain: a node that protobuf's Python runtime and
// python-lz4 wrote is read by our node job, and our writer's output is decoded by protoc, once with the
// hand-written schema and once raw, to see the field order on the wire.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <unordered_map>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ProceduralCollection.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/PeerFolderTest.h"
#include "testing/model/GuidElements.h"
#include "testing/model/PackageWriterProcedural.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
namespace SM = SerializationModel;
namespace PGS = SerializationModel::ProceduralGeometryShapes;
using elements::ElementIdentifier;
using elements::ElementSource;
using testing::GuidElements;
using testing::PackageWriter;
using testing::PackageWriterProcedural;

// The schema and the Python writer script are read from the source tree, while whatever the tests
// produce goes to the folder _dir.
const fs::path kFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures";
// The sixteen byte values are distinct, so any swap of bytes between the text form and the two
// wire integers shows up in the schema decode below.
const core::Guid kPump = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
const core::Guid kValve = core::Guid::Parse("10000000-0000-0000-0000-000000000002");

class ProceduralNodePeer : public testing::PeerFolderTest {
protected:
    ProceduralNodePeer() : PeerFolderTest("qzr-procedural-peer-") {}

    // The stream is closed when this returns, so the bytes are flushed before the next command
    // opens the file. Binary mode keeps line-end translation away from the data.
    static void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// The expected values mirror what write_procedural.py puts in the node, so a change in the script
// needs the same change here.
TEST_F(ProceduralNodePeer, NodeWrittenByPythonReadsBack) {
    // This has to come first: it generates the Python classes of the schema into the folder that
    // the script gets as its first argument.
    Run("protoc --python_out=" + Quote(_dir) + " -I " + Quote(kFixtures) + " " +
        Quote(kFixtures / "qzr_procedural.proto"));
    Run("/usr/bin/python3 " + Quote(kFixtures / "write_procedural.py") + " " + Quote(_dir) + " " +
        Quote(_dir / "node.bytes"));

    auto storage = std::make_shared<GuidElements>();
    storage->Add(kPump, 4);
    storage->Add(kValve, 9);
    // A real cache rather than a stub, because the last step of the test builds meshes through it.
    auto cache = std::make_shared<ProceduralMeshCache>(std::make_shared<streaming::MeshStorage>());
    testing::ScopedLogCapture log;
    auto job = std::make_shared<ProceduralNodeUnzipAsyncJob>(
        std::make_shared<shared::MemoryStream>(PackageWriter::ReadFile(_dir / "node.bytes")), storage, cache,
        [](const streaming::PartIdentifier&) { return true; });
    // The worker fills the result, so it may be read only after the wait.
    job->Start();
    job->WaitUntilDone();

    EXPECT_TRUE(log->Texts(core::LogLevel::Error).empty());
    // Comparing the whole list proves that just one object was unknown and that the two registered
    // ones raised no warning.
    EXPECT_EQ(log->Texts(core::LogLevel::Warning),
              std::vector<std::string>{"Unexpected UID for shape:abcdef01-2345-6789-abcd-ef0123456789"});
    const auto& result = job->Result();
    ASSERT_EQ(result.size(), 2U);

    // Ids 4 and 9 are those registered above for the pump and the valve, so the match shows that
    // both guids were put together from the wire in the right byte order.
    EXPECT_EQ(result[0].PartIdentifier.ElementIdentifier.Id(), 4);
    EXPECT_EQ(result[0].PartIdentifier.PartId, 0);
    const auto pump = streaming::ShapeList::Shapes(result[0].ShapeDefinitions);
    ASSERT_EQ(pump.size(), 3U);
    // The cast checks that the subtype field of the record chose the matching definition class; a
    // null pointer here means the wrong class was built.
    const auto* cylinder = dynamic_cast<const math::CylinderShapeDefinition*>(pump[0].ShapeDefinition.get());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->Aspect, 4);
    // Exact comparison is right for these doubles, since protobuf carries their 64 bits unchanged.
    EXPECT_EQ(cylinder->Diameter, 0.3);
    EXPECT_EQ(cylinder->Length, 2);
    // The definition keeps its rotation in radians; only the transform goes through degrees.
    EXPECT_EQ(cylinder->Rotation().Z, std::numbers::pi / 2);
    // A record translation of (1, 2, 3) becomes (1, 3, 2) in the scene, as y and z change places.
    EXPECT_EQ(pump[0].Transform.Translation, math::types::Vector3(1, 3, 2));
    const auto* torus = dynamic_cast<const math::TorusShapeDefinition*>(pump[1].ShapeDefinition.get());
    ASSERT_NE(torus, nullptr);
    EXPECT_EQ(torus->Radius, 0.6);
    const auto* box = dynamic_cast<const math::BoxShapeDefinition*>(pump[2].ShapeDefinition.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Length3, 3);

    EXPECT_EQ(result[1].PartIdentifier.ElementIdentifier.Id(), 9);
    EXPECT_EQ(result[1].PartIdentifier.PartId, 1);
    const auto valve = streaming::ShapeList::Shapes(result[1].ShapeDefinitions);
    ASSERT_EQ(valve.size(), 2U);
    const auto* cone =
        dynamic_cast<const math::EccentricCircularConeShapeDefinition*>(valve[0].ShapeDefinition.get());
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->Aspect, 1);
    EXPECT_EQ(cone->AspectRatio1, 1.0);
    EXPECT_EQ(cone->AspectRatio2, 1.0);
    EXPECT_EQ(cone->Diameter1, 0.4);
    EXPECT_EQ(cone->Length2, 0.5);
    const auto* sphere = dynamic_cast<const math::SphereShapeDefinition*>(valve[1].ShapeDefinition.get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->Diameter, 1.5);

    // And the node meshes: every pump shape is drawn at a fine raster.
    const ProceduralObjectToAppMeshConverter converter(std::vector<float>{0.01F}, cache);
    for (const auto& mesh : converter.ConvertPartToMeshes(0, pump)) {
        EXPECT_TRUE(mesh);
    }
}

// Mixes set, default and empty values, so that the decoded text shows which fields the writer
// leaves out and which it must keep.
SM::ProceduralCollection OurNode() {
    auto cone = PackageWriterProcedural::Record<PGS::ProceduralEccentricCircularCone>({}, {}, 2);
    cone->Diameter1 = 0.5;
    // A zero that has to be written: the expected text shows AspectRatio2: 0, while the untouched
    // AspectRatio1 is left out.
    cone->AspectRatio2 = 0.0;
    auto circles = PackageWriterProcedural::Record<PGS::ProceduralDetectionCircles>();
    circles->Radiuses = {0.25, 0.5};
    // The second normal is all zeros and still appears as an empty message, so the two radii keep
    // two normals.
    circles->Normals = {{0, 0, 1}, {}};
    // Zero lengths and coordinates are omitted: Length3 is missing from the text, and the
    // translation prints only X: 1 and Z: -2.
    auto box = PackageWriterProcedural::Box(1, 2, 0, {}, {1, 0, -2});
    box->Aspect = 3;
    SM::ProceduralCollection node;
    node.ProceduralObjects.push_back(PackageWriterProcedural::Object(kPump, 7, {box, cone, circles}));
    // An object with nothing set still takes its place in the list, as an empty ProceduralObjects
    // block.
    node.ProceduralObjects.push_back(PackageWriterProcedural::Object({}, 0, {}));
    return node;
}

TEST_F(ProceduralNodePeer, OurNodeDecodesWithTheSchema) {
    WriteBytes(_dir / "node.bin", MeshSerializer::SerializeToBytes(OurNode()));
    Run("protoc --decode=qzrprocedural.ProceduralCollection -I " + Quote(kFixtures) + " " +
        Quote(kFixtures / "qzr_procedural.proto") + " < " + Quote(_dir / "node.bin") + " > " +
        Quote(_dir / "node.txt"));
    // Lo and Hi are the guid's halves as little-endian integers. For kPump, Lo is
    // 0x6677445500112233, with the first three groups each stored low byte first, and Hi is
    // 0xffeeddccbbaa9988, the last eight bytes reversed.
    EXPECT_EQ(ReadText(_dir / "node.txt"), R"(ProceduralObjects {
  Uid {
    Lo: 7383445245961249331
    Hi: 18441921395520346504
  }
  PartId: 7
  ProceduralCommands {
    Aspect: 3
    Rotation {
    }
    Translation {
      X: 1
      Z: -2
    }
    Box {
      Length1: 1
      Length2: 2
    }
  }
  ProceduralCommands {
    Aspect: 2
    Rotation {
    }
    Translation {
    }
    EccentricCircularCone {
      Diameter1: 0.5
      AspectRatio2: 0
    }
  }
  ProceduralCommands {
    Rotation {
    }
    Translation {
    }
    DetectionCircles {
      Radiuses: 0.25
      Radiuses: 0.5
      Normals {
        Z: 1
      }
      Normals {
      }
    }
  }
}
ProceduralObjects {
}
)");
}

// The schema decode above prints fields by number; the raw decode keeps the wire order, where each
// record's subtype field comes before its base fields.
TEST_F(ProceduralNodePeer, OurRecordsPutTheSubtypeFieldFirst) {
    SM::ProceduralCollection node;
    node.ProceduralObjects.push_back(
        PackageWriterProcedural::Object({}, 0, {PackageWriterProcedural::Cylinder(0.5, 0, {}, {})}));
    // A non-default aspect puts a base scalar on the wire, so its place after the subtype field
    // can be seen.
    node.ProceduralObjects[0].ProceduralCommands[0]->Aspect = 1;
    WriteBytes(_dir / "node.bin", MeshSerializer::SerializeToBytes(node));
    Run("protoc --decode_raw < " + Quote(_dir / "node.bin") + " > " + Quote(_dir / "node.txt"));
    // Field 32 is the cylinder and 111 its diameter, where 0x3fe0000000000000 is the double 0.5.
    // Fields 1, 2 and 3 after it are the aspect, rotation and translation; the last two have
    // length zero and print as empty strings. The empty uid and part id 0 are not written.
    EXPECT_EQ(ReadText(_dir / "node.txt"), R"(1 {
  3 {
    32 {
      111: 0x3fe0000000000000
    }
    1: 1
    2: ""
    3: ""
  }
}
)");
}

}  // namespace
}  // namespace qzr::model
