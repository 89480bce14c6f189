/*
 * Runs the unzip job on a small packed message, once whole and once cut short. Both tests start
 * the job and wait for it before they look at the result, which the worker writes.
 */
#include "model/files/UnzipAsyncJob.h"

#include <gtest/gtest.h>

#include "model/schema/MeshSerializer.h"
#include "model/schema/ProjectInfo.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;

// Serializes and then zips, the reverse of what the job undoes.
std::vector<std::uint8_t> Container() {
    SM::ProjectInfo info;
    info.DataModelMajorVersion = 6;
    info.ConverterVersion = "2.1";
    return ZipUtils::Zip(MeshSerializer::SerializeToBytes(info));
}

TEST(UnzipAsyncJobTest, ReadsTheMessageOfAContainerOnAWorker) {
    auto job = std::make_shared<UnzipAsyncJob<SM::ProjectInfo>>(Container());
    job->Start();
    job->WaitUntilDone();
    ASSERT_TRUE(job->Result().has_value());
    EXPECT_EQ(job->Result()->DataModelMajorVersion, 6);
    EXPECT_EQ(job->Result()->ConverterVersion, "2.1");
}

TEST(UnzipAsyncJobTest, ATruncatedContainerEndsDoneWithoutAResultAndIsLogged) {
    // Set up before the job starts, so that an error logged from the worker is caught.
    testing::ScopedLogCapture log;
    auto bytes = Container();
    // Losing the last three bytes leaves a container that begins properly and fails during
    // reading.
    bytes.resize(bytes.size() - 3);
    auto job =
        std::make_shared<UnzipAsyncJob<SM::ProjectInfo>>(std::make_shared<shared::MemoryStream>(bytes));
    job->Start();
    job->WaitUntilDone();
    // Failure still counts as done; the absent result is what tells it from success.
    EXPECT_TRUE(job->IsDone());
    EXPECT_FALSE(job->Result().has_value());
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Unexpected end of stream"), 1);
}

}  // namespace
}  // namespace qzr::model
