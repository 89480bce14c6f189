/*
 * Checks that volume workbooks become named scene boxes, and that a load announces its repository
 * once unless the repository is destroyed first. The parsing test builds workbooks in memory and
 * hands them straight to ParseVolumes. The loading tests put files into a temporary folder and
 * step the load, or let frames run it, through the request environment. Observers and the geometry
 * translation are held outside the fixture, so each test starts with the translation reset and
 * ends with the observers cleared.
 */
#include "model/files/VolumeRepository.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/services/InitializationObserver.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/DirectFileDownloader.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;

class LocalFiles final : public platform::IFileDownloaderFactory {
public:
    std::shared_ptr<platform::IFileDownloader> Create() override {
        return std::make_shared<platform::DirectFileDownloader>(platform::RequestHandlerFactory(nullptr));
    }
};

// A workbook of rows of cells; a cell that is a number is written as one.
std::shared_ptr<shared::ExcelElement> Workbook(const std::vector<std::vector<core::Value>>& rows) {
    auto workbook = shared::ExcelWrapper::CreateNew();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The bound is the row's own length, so a short row leaves its missing cells unset.
        // Indexes start at 0, which makes the header row 0.
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            workbook->SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
        }
    }
    return workbook;
}

class VolumeRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at once apart. Tests of one process share
        // the folder, so TearDown has to remove it before the next one starts.
        folder = fs::temp_directory_path() / ("qzr-volumes-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Data");
        math::Extensions::ResetGeometryTranslation();
    }
    void TearDown() override {
        fs::remove_all(folder);
        // An observer that was not called would otherwise stay registered with a reference to the
        // counter of a finished test.
        core::InitializationObserver::Clear();
    }
    // Loads the package folder to the end; the repository is announced once.
    std::unique_ptr<VolumeRepository> Load() {
        auto repository = std::make_unique<VolumeRepository>(
            std::make_shared<LocalFiles>(), std::make_shared<ModelFilePathProvider>(folder.string() + "/"));
        int announced = 0;
        // Observing comes before the first step, so that even an early announcement is counted.
        core::InitializationObserver::Observe<VolumeRepository>([&](VolumeRepository*) { ++announced; });
        core::Routine load = repository->Load();
        // The condition does the work: each check advances the load by one step, and false from
        // Step means that it has ended.
        EXPECT_TRUE(env.RunUntil([&] { return !load.Step(); }));
        EXPECT_EQ(announced, 1);
        return repository;
    }

    testing::RequestTestEnvironment env;
    fs::path folder;
};

TEST_F(VolumeRepositoryTest, RowsBecomeSceneBoxesByNameSkippingIncompleteOnes) {
    auto workbook = Workbook({
        {"Comment", "name", "minx", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"},
        {"", "a", 0.0, 1.0, 2.0, 10.0, 11.0, 12.0},
        {"", "A", 5.0, 5.0, 5.0, 6.0, 6.0, 6.0},
        {"", "broken", 0.0, 0.0, 0.0, 1.0, 1.0, ""},
        {"", "", 0.0, 0.0, 0.0, 1.0, 1.0, 1.0},
        {"", "a", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
    });
    VolumeRepository repository(std::make_shared<LocalFiles>(), std::make_shared<ModelFilePathProvider>());
    ASSERT_TRUE(repository.ParseVolumes(*workbook));
    const auto& volumes = repository.Volumes();
    ASSERT_EQ(volumes.size(), 2u);
    // The later "a" wins but keeps its first place; y and z change places in the scene.
    EXPECT_EQ(volumes.begin()->first, "a");
    // The last row has min (1, 2, 3) and max (4, 5, 6), so its scene box runs from (1, 3, 2) to
    // (4, 6, 5).
    const math::types::Bounds a = volumes.at("a");
    EXPECT_FLOAT_EQ(a.min().x, 1.0f);
    EXPECT_FLOAT_EQ(a.min().y, 3.0f);
    EXPECT_FLOAT_EQ(a.min().z, 2.0f);
    EXPECT_FLOAT_EQ(a.max().y, 6.0f);
    EXPECT_TRUE(volumes.contains("A"));
    EXPECT_TRUE(env.Log->Contains("Can't parse Line 3: Invalid Field Values"));
    EXPECT_TRUE(env.Log->Contains("Can't parse Line 4: Invalid Field Values"));

    // MaxZ is missing here, and the two volumes of the earlier parse must survive the refusal.
    auto missingColumn = Workbook({{"Name", "MinX", "MinY", "MinZ", "MaxX", "MaxY"}});
    EXPECT_FALSE(repository.ParseVolumes(*missingColumn));
    EXPECT_EQ(repository.Volumes().size(), 2u);
}

TEST_F(VolumeRepositoryTest, TheXlsxWorkbookServesWhenTheXlsOneIsMissing) {
    {
        // The stream lives in its own scope, so the workbook is flushed and closed before the load
        // opens it.
        std::ofstream out(folder / "Data/volumes.xlsx", std::ios::binary);
        Workbook({{"Name", "MinX", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"},
                  {"Pump room", 0.0, 0.0, 0.0, 1.0, 2.0, 3.0}})
            ->Save(out);
    }
    const auto repository = Load();
    EXPECT_TRUE(repository->Initialized());
    EXPECT_FALSE(repository->Error());
    EXPECT_TRUE(repository->Volumes().contains("Pump room"));
    EXPECT_TRUE(env.Log->Contains("VolumeRepository: XLS-File not available - Status: "));
    EXPECT_TRUE(env.Log->Contains("VolumeRepository: Parsing XLSX-File - Status: "));
}

TEST_F(VolumeRepositoryTest, MissingOrBrokenWorkbooksEndInErrorAndStillAnnounce) {
    EXPECT_TRUE(Load()->Error());
    // The temporary stream closes at the end of the statement, so the text is on disk for the
    // second load.
    std::ofstream(folder / "Data/volumes.xls", std::ios::binary) << "not a workbook";
    const auto broken = Load();
    EXPECT_TRUE(broken->Error());
    EXPECT_FALSE(broken->Initialized());
    EXPECT_TRUE(env.Log->Contains("Error while loading Volume XLS-File"));
}

TEST_F(VolumeRepositoryTest, ARepositoryThatGoesFirstStopsItsLoadUnannounced) {
    int announced = 0;
    core::InitializationObserver::Observe<VolumeRepository>([&](VolumeRepository*) { ++announced; });
    {
        VolumeRepository repository(std::make_shared<LocalFiles>(),
                                    std::make_shared<ModelFilePathProvider>(folder.string() + "/"));
        repository.Start();
    }
    // The repository is already gone; these frames give the executor the chance to touch the
    // stopped load, which must stay silent.
    env.Frames.RunFrames(10);
    EXPECT_EQ(announced, 0);
}

}  // namespace
}  // namespace qzr::model
