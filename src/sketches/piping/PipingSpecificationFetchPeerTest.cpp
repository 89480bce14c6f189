// The package's piping specification workbooks, written by openpyxl into a package folder, read when the
// model opens.

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <utility>

#include "core/jobs/ExecutionController.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/PlatformInstaller.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "sketches/piping/PipingSpecificationFetch.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "testing/base/ScriptedFolder.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::sketches::piping {
namespace {

// good/: DN150 (168.3 mm) with every length in millimetres, and a bolted end for it.
// bad/: a diameter written as text in row 6.
// ends/: end preparations only, for the built-in DN100.
constexpr const char* kScript = R"(
import os, sys, openpyxl
def book(title, rows):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = title
    for r in range(1, 5): ws.cell(r, 1, 'header %d' % r)
    for row in rows: ws.append(row)
    return wb
def lengths(values):
    cells = []
    for v in values: cells += [v, 'mm']
    return cells
def save(wb, folder, name):
    os.makedirs(folder + '/Data', exist_ok=True); wb.save(folder + '/Data/' + name)
root = sys.argv[1]
save(book('Sizes', [[150, 'DN150', 168.3, 'mm'] + lengths(range(10, 23))]), root + '/good', 'Measurements.xlsx')
save(book('Ends', [[150, 285, 'mm', 24, 'mm', 0, 'mm', 0, 'mm']]), root + '/good', 'Endpreps.xlsx')
save(book('Sizes', [[150, 'DN150', 168.3, 'mm'] + lengths(range(10, 23)),
                    [200, 'DN200', '219.1', 'mm'] + lengths(range(10, 23))]), root + '/bad', 'Measurements.xlsx')
save(book('Ends', [[100, 220, 'mm', 20, 'mm', 0, 'mm', 0, 'mm']]), root + '/ends', 'Endpreps.xlsx')
os.makedirs(root + '/none/Data', exist_ok=True)
)";

// One folder of packages serves the whole suite, because starting Python for each test would be
// slow and the packages are only read. GoogleTest builds a new fixture object for each test, so
// Env and Repository start fresh and each test begins with the built-in specification.
class PipingSpecificationFetchPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The script takes its target folder from argv[1]; the single quotes keep a path with
        // spaces one argument.
        Folder().Make(kScript, "/usr/bin/python3 make.py '" + Folder().Dir().string() + "'");
    }
    static void TearDownTestSuite() { Folder().Remove(); }
    void SetUp() override {
        // A script that failed, for instance because openpyxl is not installed, shows its output
        // here instead of as puzzling failures further on.
        ASSERT_TRUE(Folder().Made()) << Folder().Output();
        // The file cache is reached through static calls and so outlives a test. It is reset on
        // both sides of each test so that no test sees files cached by another.
        platform::FileCacheManager::Reset();
    }
    void TearDown() override { platform::FileCacheManager::Reset(); }

    static qzr::testing::ScriptedFolder& Folder() {
        // Built on first use and shared by the static suite functions and every fixture object.
        static qzr::testing::ScriptedFolder folder("qzr_piping_fetch_");
        return folder;
    }
    static std::filesystem::path Dir() { return Folder().Dir(); }

    // Opens the package in the folder as the start-up does and waits for the read to end.
    void Open(const std::string& package) {
        // The trailing slash marks the package path as a folder to which the provider adds the
        // workbook paths.
        auto paths = std::make_shared<model::ModelFilePathProvider>((Dir() / package).string() + "/");
        auto downloaders = std::make_shared<platform::FileDownloaderFactory>(
            platform::RegisteredRequestHandlers(), paths, nullptr);
        const core::RoutineHandle handle = core::ExecutionController::StartRoutine(LoadPipingSpecification(
            downloaders, paths->GetSketchMeasurements(), paths->GetSketchEndPreps(), Repository));
        // A fatal assertion leaves only Open, so after a timeout the calling test still runs its
        // own checks.
        ASSERT_TRUE(Env.RunUntil([&] { return !Env.Executor.IsRunning(handle); }));
    }

    qzr::testing::RequestTestEnvironment Env;
    // Members are built in order of declaration, so core::Logger() is asked only after Env has
    // been set up, and the repository is destroyed before Env.
    std::shared_ptr<PipingSpecificationRepository> Repository =
        std::make_shared<PipingSpecificationRepository>(core::Logger());
};

TEST_F(PipingSpecificationFetchPeerTest, ThePackagesWorkbooksReplaceTheBuiltInSpecification) {
    Open("good");
    const auto specification = Repository->Specification();
    // One size, not one more: the workbook's sizes take the place of the built-in list rather than
    // joining it.
    ASSERT_EQ(specification->NPDs.size(), 1U);
    const auto& size = specification->NPDs.front();
    EXPECT_EQ(size.Name, "DN150");
    EXPECT_NEAR(size.Diameter, 0.1683F, 1e-6F);
    // The lengths start at 10 mm right after the diameter, so the flange length is 10 / 1000 =
    // 0.010 m.
    EXPECT_NEAR(size.FlangeLength, 0.010F, 1e-6F);
    ASSERT_NE(size.BoltedParams, nullptr);
    EXPECT_NEAR(size.BoltedParams->Diameter, 0.285F, 1e-6F);
    EXPECT_TRUE(Env.Log->Contains("Piping specification read from "));
}

TEST_F(PipingSpecificationFetchPeerTest, ADamagedWorkbookIsLoggedWithItsFolderAndCellAndTheBuiltInStays) {
    const auto builtIn = Repository->Specification();
    Open("bad");
    // This compares the pointers, so the specification may not even be swapped for an equal one.
    // The sound DN150 row ahead of the damaged one is dropped too.
    EXPECT_EQ(Repository->Specification(), builtIn);
    const std::string folder = (Dir() / "bad" / "Data").string() + "/";
    // Four header rows put DN150 in row 5 and DN200 in row 6, where the diameter '219.1' is text
    // in the third column, C.
    EXPECT_TRUE(Env.Log->Contains("Can't read the piping specification of file://" + folder +
                                  ": Measurements.xlsx, sheet \"Sizes\", row 6, column C"))
        << ::testing::PrintToString(Env.Log->Texts(core::LogLevel::Error));
}

TEST_F(PipingSpecificationFetchPeerTest,
       APackageWithoutTheWorkbooksKeepsTheBuiltInAndOneWithOnlyTheEndsUsesThem) {
    const auto builtIn = Repository->Specification();
    Open("none");
    EXPECT_EQ(Repository->Specification(), builtIn);
    // Each missing workbook is named with the cause and the built-in table standing in for it.
    const std::string data = (Dir() / "none" / "Data").string() + "/";
    // Counted before the second Open, whose package also lacks Measurements.xlsx and would log one
    // more such line.
    EXPECT_EQ(Env.Log->Count(core::LogLevel::Info, "Loading data '"), 2);
    for (const auto& [workbook, asset] : {std::pair{"Measurements.xlsx", kMeasurementsAsset},
                                          std::pair{"Endpreps.xlsx", kEndPreparationsAsset}}) {
        EXPECT_TRUE(Env.Log->Contains(std::string(workbook) + "' error: ' ")) << workbook;
        EXPECT_TRUE(Env.Log->Contains("'. Use default asset '" + std::string(asset) + "'.")) << asset;
    }
    EXPECT_TRUE(Env.Log->Contains("Loading data 'file://" + data + "Measurements.xlsx' error: ' "))
        << ::testing::PrintToString(Env.Log->Texts(core::LogLevel::Info));
    Open("ends");
    // The ends are laid over the built-in sizes: DN100 gets the workbook's 220 mm, read as 0.22 m,
    // and the list of sizes keeps its length.
    const auto* size = Repository->Specification()->GetInfoByNPD(100);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(size->BoltedParams, nullptr);
    EXPECT_NEAR(size->BoltedParams->Diameter, 0.22F, 1e-6F);
    EXPECT_EQ(Repository->Specification()->NPDs.size(), builtIn->NPDs.size());
}

}  // namespace
}  // namespace qzr::sketches::piping
