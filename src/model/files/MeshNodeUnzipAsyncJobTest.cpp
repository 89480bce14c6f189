/*
 * Runs the mesh node job from start to finish on node files that MeshNodeWriter builds in memory,
 * covering the choice of layout, the part filter and failures. Each test writes its parts for one
 * version and gives Run a project info to go with them. A failing job does not throw to its
 * caller: it shows as an empty Result and an error in the log, which is why the failure tests
 * capture the log.
 */
#include "model/files/MeshNodeUnzipAsyncJob.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "model/files/MeshNodeTestSupport.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/MeshNodeWriter.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using meshnodetest::FakeElementStorage;
using meshnodetest::Items;
using streaming::PartIdentifier;
using testing::MeshNodePart;
using testing::MeshNodeWriter;

const core::Guid kPump = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");

MeshNodePart Quad(std::int32_t partId) {
    MeshNodePart part;
    part.PartId = partId;
    part.Uid = kPump;
    // The last y lies closer to 1 than a float can resolve, as the next float above 1 is about
    // 1.00000012. It therefore reads back as exactly 1.0F whether it was stored wide or narrow.
    part.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1.000000001, 0}};
    part.Indices = {0, 1, 2, 0, 2, 3};
    return part;
}

class MeshNodeUnzipAsyncJobTest : public ::testing::Test {
protected:
    // Registers the GUID that the parts made by Quad carry. The member initializers below have
    // already created _elements when this body runs.
    MeshNodeUnzipAsyncJobTest() { _elements->Add(kPump, 3); }

    std::shared_ptr<const ProjectInfoRepository> Project(std::int32_t majorVersion) {
        SM::ProjectInfo info;
        info.DataModelMajorVersion = majorVersion;
        auto repository = std::make_shared<ProjectInfoRepository>();
        // The info takes the same way as in a package, serialized into a container and read by
        // Init.
        repository->Init(std::make_shared<shared::MemoryStream>(testing::PackageWriter::Container(info)));
        return repository;
    }

    // Waits for the job before returning, so a filter may capture the caller's locals by reference
    // and Result() can be read at once.
    std::shared_ptr<MeshNodeUnzipAsyncJob> Run(std::shared_ptr<shared::Stream> data,
                                               std::shared_ptr<const ProjectInfoRepository> project,
                                               MeshNodeUnzipAsyncJob::PartFilter filter) {
        auto job = std::make_shared<MeshNodeUnzipAsyncJob>(std::move(data), _storage, _elements,
                                                           std::move(project), std::move(filter));
        job->Start();
        job->WaitUntilDone();
        return job;
    }

    std::shared_ptr<streaming::MeshStorage> _storage = std::make_shared<streaming::MeshStorage>();
    std::shared_ptr<FakeElementStorage> _elements = std::make_shared<FakeElementStorage>();
};

TEST_F(MeshNodeUnzipAsyncJobTest, TheDataModelVersionChoosesLayoutAndVertexWidth) {
    const std::vector<MeshNodePart> parts = {Quad(1), Quad(2)};
    for (const std::int32_t version : {4, 5, 6}) {
        SCOPED_TRACE(version);
        std::mutex mutex;
        std::vector<std::thread::id> askedOn;
        auto data = std::make_shared<shared::MemoryStream>(MeshNodeWriter::Write(parts, version));
        const auto job = Run(data, Project(version), [&](const PartIdentifier& part) {
            const std::lock_guard lock(mutex);
            askedOn.push_back(std::this_thread::get_id());
            // Part 1 is asked about and turned down, so two questions lead to one result.
            return part.PartId == 2;
        });

        ASSERT_EQ(job->Result().size(), 1U);
        const auto& object = job->Result()[0];
        EXPECT_EQ(object.PartIdentifier, PartIdentifier(_elements->Of(kPump), 2));
        EXPECT_EQ(Items(object.Mesh->Indices()), parts[1].Indices);
        const auto vertices = Items(object.Mesh->Vertices());
        ASSERT_EQ(vertices.size(), 4U);
        EXPECT_EQ(vertices[3].y, 1.0F);
        EXPECT_EQ(object.Mesh->Normals()->Count(), 4);
        ASSERT_EQ(askedOn.size(), 2U);
        EXPECT_NE(askedOn[0], std::this_thread::get_id());
        // The job has to close the stream it was given, after success as well as after failure.
        EXPECT_TRUE(data->IsClosed());
    }
}

TEST_F(MeshNodeUnzipAsyncJobTest, AFileThatFailsPartWayHandsOverNothing) {
    auto broken = Quad(2);
    broken.Indices.back() = 4;  // one past the part's vertices
    // The good part comes first, so a job that published parts as it went would leave one in the
    // result.
    const std::vector<MeshNodePart> parts = {Quad(1), broken};
    for (const std::int32_t version : {5, 6}) {
        SCOPED_TRACE(version);
        testing::ScopedLogCapture log;
        auto data = std::make_shared<shared::MemoryStream>(MeshNodeWriter::Write(parts, version));
        const auto job = Run(data, Project(version), [](const PartIdentifier&) { return true; });
        EXPECT_TRUE(job->Result().empty());
        EXPECT_EQ(log->Count(core::LogLevel::Error, "Mesh node part 2 has index 4 outside its 4 vertices"),
                  1);
        EXPECT_TRUE(data->IsClosed());
    }
}

TEST_F(MeshNodeUnzipAsyncJobTest, ADamagedContainerOrAMissingProjectInfoIsLoggedWithoutAResult) {
    auto bytes = MeshNodeWriter::Write(std::vector{Quad(1)}, 6);
    // Half of the file is gone while the version still matches, so the damaged container is the
    // only reason to fail.
    bytes.resize(bytes.size() / 2);
    {
        testing::ScopedLogCapture log;
        const auto job = Run(std::make_shared<shared::MemoryStream>(bytes), Project(6),
                             [](const PartIdentifier&) { return true; });
        EXPECT_TRUE(job->Result().empty());
        EXPECT_EQ(log->Texts(core::LogLevel::Error).size(), 1U);
    }
    {
        testing::ScopedLogCapture log;
        const auto job =
            Run(std::make_shared<shared::MemoryStream>(MeshNodeWriter::Write(std::vector{Quad(1)}, 6)),
                std::make_shared<ProjectInfoRepository>(), [](const PartIdentifier&) { return true; });
        EXPECT_TRUE(job->Result().empty());
        EXPECT_TRUE(log->Contains("The project info is not loaded"));
    }
}

}  // namespace
}  // namespace qzr::model
