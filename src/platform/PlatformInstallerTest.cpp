// The platform installer's file download routine.

#include "platform/PlatformInstaller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "platform/access/RequestPath.h"
#include "testing/core/OneStepJob.h"

namespace qzr::platform {
namespace {

// Stepped by hand while no executor lives, the download cannot be queued: it fails naming the file.
TEST(PlatformInstallerTest, ADownloadWithNoExecutorAliveFailsNamingTheFile) {
    ASSERT_FALSE(core::ExecutionController::Post(std::make_shared<testing::OneStepJob>()));
    shared::ChunkedData data;
    core::Routine download = Download(std::make_shared<RequestPath>("/no/such/folder/plant.json"), data);
    try {
        while (download.Step()) {
        }
        ADD_FAILURE() << "the download ended without an error";
    } catch (const base::IOError& error) {
        EXPECT_NE(std::string(error.what()).find("plant.json"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(data);
}

}  // namespace
}  // namespace qzr::platform
