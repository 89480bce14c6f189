// Quitting while the package's workbooks are read: the read is stopped and waited for, and nothing it
// touches goes before it ends.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/PlatformInstaller.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "sketches/piping/PipingSpecificationFetch.h"
#include "sketches/piping/PipingSpecificationLoader.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::sketches::piping {
namespace {

namespace Loader = PipingSpecificationLoader;

// The log of the run. The worker's warning about the measurements' unknown unit is held until the test
// lets it go, so the test knows the read is running when it quits.
class HoldingLog final : public core::IDebugLogger {
public:
    void Write(core::LogLevel, std::string_view text) override {
        if (text.find("Unknown specification units") != std::string_view::npos) {
            Holding = true;
            while (!Release) {
                std::this_thread::yield();
            }
        }
        if (text.find("Piping specification read") != std::string_view::npos) {
            ++Taken;
        }
    }
    std::atomic<bool> Holding = false;
    std::atomic<bool> Release = false;
    std::atomic<int> Taken = 0;
};

void WriteWorkbook(const std::filesystem::path& path, const std::string& unit) {
    shared::ExcelSheet sheet("Sheet1");
    const int row = Loader::FirstDataRow;
    sheet.SetValue(row, Loader::NPDColumn, 50.0);
    sheet.SetValue(row, Loader::NameColumn, std::string("DN50"));
    for (int column = Loader::DiameterColumn; column <= Loader::BallValveHandWheelDiameter; column += 2) {
        sheet.SetValue(row, column, 60.3);
        sheet.SetValue(row, column + 1, unit);
    }
    const auto bytes = shared::XlsxWriter::Write({sheet});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PipingSpecificationFetchTest, QuittingWhileTheWorkbooksAreReadStopsAndWaitsForTheRead) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("qzr_piping_quit_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder / "Data");
    WriteWorkbook(folder / "Data" / "Measurements.xlsx", "ft");
    WriteWorkbook(folder / "Data" / "Endpreps.xlsx", "mm");
    platform::FileCacheManager::Reset();
    {
        qzr::testing::RequestTestEnvironment env;
        const auto log = std::make_shared<HoldingLog>();
        const auto previous = core::SetLogger(log);
        auto paths = std::make_shared<model::ModelFilePathProvider>(folder.string() + "/");
        auto downloaders = std::make_shared<platform::FileDownloaderFactory>(
            platform::RegisteredRequestHandlers(), paths, nullptr);
        auto repository = std::make_shared<PipingSpecificationRepository>(*log);
        const auto builtIn = repository->Specification();
        const core::RoutineHandle handle = core::ExecutionController::StartRoutine(LoadPipingSpecification(
            downloaders, paths->GetSketchMeasurements(), paths->GetSketchEndPreps(), repository));
        ASSERT_TRUE(env.RunUntil([&] { return log->Holding.load(); }));
        // The program quits: the routine goes while its worker is in the middle of the read.
        log->Release = true;
        core::ExecutionController::StopRoutine(handle);
        EXPECT_FALSE(env.Executor.IsRunning(handle));
        // The read ended before the stop returned, and nothing of it was put in force.
        EXPECT_EQ(repository->Specification(), builtIn);
        downloaders.reset();
        repository.reset();
        core::SetLogger(previous);
        EXPECT_EQ(log->Taken, 0);
        EXPECT_EQ(log.use_count(), 1);
    }
    platform::FileCacheManager::Reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qzr::sketches::piping
