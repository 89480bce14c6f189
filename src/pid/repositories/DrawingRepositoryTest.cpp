#include "pid/repositories/DrawingRepository.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {
namespace {

// A transfer that never ends, so a load waits on it for as long as the test likes.
class PendingDownloader final : public platform::IFileDownloader {
public:
    void Init(const std::string&) override {}
    void Init(std::shared_ptr<platform::RequestPath> path) override { _path = std::move(path); }
    shared::ChunkedData Buffer() const override { return {}; }
    bool IsDone() const override { return false; }
    std::string Text() const override { return {}; }
    std::optional<std::string> ErrorMessage() const override { return std::nullopt; }
    std::string Url() const override { return _path ? _path->Url : std::string(); }
    std::shared_ptr<platform::RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override { return 0; }

private:
    std::shared_ptr<platform::RequestPath> _path;
};

class PendingDownloaderFactory final : public platform::IFileDownloaderFactory {
public:
    std::shared_ptr<platform::IFileDownloader> Create() override {
        return std::make_shared<PendingDownloader>();
    }
};

// A repository that goes while its mapping still downloads takes its load with it: the load works on the
// repository and must never step again.
TEST(DrawingRepositoryTest, ARepositoryThatGoesWhileLoadingEndsItsLoad) {
    core::ExecutionController executor;
    const auto downloads = std::make_shared<PendingDownloaderFactory>();
    const auto paths = std::make_shared<model::ModelFilePathProvider>("file:///nowhere/");
    const auto master = testsupport::MakeMaster({});
    for (const bool sheets : {false, true}) {
        std::unique_ptr<DrawingRepository> repository =
            sheets ? std::make_unique<SorviPidRepository>(downloads, paths, master)
                   : std::make_unique<DrawingRepository>(downloads, paths, master);
        repository->Start();
        EXPECT_EQ(executor.RoutineCount(), 1U) << sheets;
        repository.reset();
        EXPECT_EQ(executor.RoutineCount(), 0U) << sheets;
        executor.Step();
    }
}

}  // namespace
}  // namespace qzr::pid
