// Our node job against mesh node files that Python wrote with struct and python-lz4, so that the byte
// layouts, the GUID byte order and the container are checked against an independent writer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "model/files/MeshNodeTestSupport.h"
#include "model/files/MeshNodeUnzipAsyncJob.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
namespace SM = SerializationModel;
using meshnodetest::FakeElementStorage;
using meshnodetest::Items;
using streaming::NumberCompressor;
using streaming::PartIdentifier;

const fs::path kFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures";
// All sixteen bytes differ, so any disagreement about byte order between writer and reader yields
// another GUID, which the element storage does not know.
const core::Guid kPump = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");

// Has the Python script write a fresh set of node files for each test, and removes them
// afterwards.
class MeshNodePeer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Clearing it first drops leftovers of an earlier process that had the same id.
        _dir = fs::temp_directory_path() / ("qzr-mesh-node-peer-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        const std::string command =
            "/usr/bin/python3 '" + (kFixtures / "write_mesh_nodes.py").string() + "' '" + _dir.string() + "'";
        // A fatal failure in SetUp makes gtest skip the test body, so a failing script is reported
        // with its command and not as a series of decoding errors.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        _elements->Add(kPump, 8);
    }
    void TearDown() override { fs::remove_all(_dir); }

    // One version number goes into the project info and also picks the file, so version 5 reads
    // v5.bytes with the layout the job chooses for 5. The job is done on return, which makes
    // Result() ready to read.
    std::shared_ptr<MeshNodeUnzipAsyncJob> Run(std::int32_t version) {
        SM::ProjectInfo info;
        info.DataModelMajorVersion = version;
        auto project = std::make_shared<ProjectInfoRepository>();
        project->Init(std::make_shared<shared::MemoryStream>(testing::PackageWriter::Container(info)));
        auto data = std::make_shared<shared::MemoryStream>(
            testing::PackageWriter::ReadFile(_dir / ("v" + std::to_string(version) + ".bytes")));
        auto job = std::make_shared<MeshNodeUnzipAsyncJob>(data, _storage, _elements, project,
                                                           [](const PartIdentifier&) { return true; });
        job->Start();
        job->WaitUntilDone();
        return job;
    }

    fs::path _dir;
    std::shared_ptr<streaming::MeshStorage> _storage = std::make_shared<streaming::MeshStorage>();
    std::shared_ptr<FakeElementStorage> _elements = std::make_shared<FakeElementStorage>();
};

TEST_F(MeshNodePeer, NodeFilesOfEveryDataModelVersionDecode) {
    for (const std::int32_t version : {4, 5, 6}) {
        SCOPED_TRACE(version);
        testing::ScopedLogCapture log;
        const auto job = Run(version);
        ASSERT_EQ(job->Result().size(), 2U);
        // This UID was never added to the element storage. Its part is left out with one warning
        // and no error, and the two known parts still arrive.
        EXPECT_EQ(log->Count(core::LogLevel::Warning,
                             "Unexpected UID for mesh:abcdef01-2345-6789-abcd-ef0123456789"),
                  1);
        EXPECT_TRUE(log->Texts(core::LogLevel::Error).empty());

        const auto& triangle = job->Result()[0];
        EXPECT_EQ(triangle.PartIdentifier, PartIdentifier(_elements->Of(kPump), 1));
        const auto vertices = Items(triangle.Mesh->Vertices());
        ASSERT_EQ(vertices.size(), 3U);
        EXPECT_EQ(vertices[0].x, 0.5F);
        EXPECT_EQ(vertices[2].y, 3.25F);
        EXPECT_EQ(Items(triangle.Mesh->Indices()), (std::vector<std::int32_t>{0, 1, 2}));
        // Only version 6 yields texture coordinates, one for each of the three vertices; for 4 and
        // 5 the list exists but is empty.
        EXPECT_EQ(triangle.Mesh->Uvs()->Count(), version == 6 ? 3 : 0);
        // Computed from the triangle, whatever a normal block said.
        const NumberCompressor::CompressedNormal up{127, 127, 255};
        EXPECT_EQ(Items(triangle.Mesh->Normals()), (std::vector(3, up)));

        const auto& quad = job->Result()[1];
        EXPECT_EQ(quad.PartIdentifier, PartIdentifier(_elements->Of(kPump), 2));
        // Two triangles share the edge from 0 to 2 and are wound against the order 0, 1, 2. That
        // is why the normals below have 0 in z where the triangle above has 255.
        EXPECT_EQ(Items(quad.Mesh->Indices()), (std::vector<std::int32_t>{0, 2, 1, 0, 3, 2}));
        const NumberCompressor::CompressedNormal down{127, 127, 0};
        EXPECT_EQ(Items(quad.Mesh->Normals()), (std::vector(4, down)));
        ASSERT_TRUE(quad.Mesh->Bounds().has_value());
        EXPECT_EQ(quad.Mesh->Bounds()->center.z, 1.0F);
    }
}

}  // namespace
}  // namespace qzr::model
