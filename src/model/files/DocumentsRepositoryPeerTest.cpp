// A package whose links sheet is a legacy XLS workbook made by LibreOffice from one written by openpyxl:
// the start-up load reads it and asks for no other sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/services/InitializationObserver.h"
#include "model/LinkServicesInstaller.h"
#include "model/files/DocumentTestSupport.h"
#include "model/files/DocumentsRepository.h"
#include "platform/PlatformInstaller.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "testing/base/RunCommand.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;

// Needs python3 with openpyxl as well as soffice on the machine. The sheet holds one valid row,
// one blank row and one whose query the fake search refuses, and it travels through the real
// downloader and workbook reader into the cache.
TEST(DocumentsRepositoryPeerTest, LinksSheetAsXlsFromLibreOffice) {
    // The process id keeps test runs in parallel apart; the removal clears what an earlier process
    // with the same id left behind.
    const fs::path root = fs::temp_directory_path() / ("qzr_links_xls_" + std::to_string(::getpid()));
    fs::remove_all(root);
    testing::PackageWriter writer(root);
    fs::create_directories(root / "Data");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the command runs it.
    std::ofstream(root / "make.py") << "import sys, openpyxl\n"
                                       "wb = openpyxl.Workbook()\n"
                                       "ws = wb.active\n"
                                       "ws.append(['Name', 'Url', 'Query', 'Color'])\n"
                                       "ws.append(['Pump manual', 'docs/pump.pdf', 'Type=Pump', '#00FF00'])\n"
                                       "ws.append([None, None, None, None])\n"
                                       "ws.append(['Broken', 'docs/x.pdf', 'Kind?=X', None])\n"
                                       "wb.save(sys.argv[1])\n";
    int status = 0;
    // The separate UserInstallation gives LibreOffice a profile of its own inside root,
    // independent of one already in use. The steps are chained with &&, so a failure in an earlier
    // one shows in the status.
    auto output = testing::RunCommand(
        "cd '" + root.string() +
            "' && /usr/bin/python3 make.py links.xlsx && soffice --headless -env:UserInstallation=file://" +
            root.string() + "/lo --convert-to xls --outdir Data links.xlsx",
        status);
    ASSERT_EQ(status, 0) << output;
    // Checked besides the status, because soffice can end with 0 without having written a file.
    ASSERT_TRUE(fs::exists(root / "Data/links.xls")) << output;

    testing::RequestTestEnvironment env;
    test::RegisteredPlant plant({test::MakeGuid(1), test::MakeGuid(2)});
    test::FakeConditionSearch search;
    // The key has to match the sheet's query text exactly.
    search.Selected["Type=Pump"] = {plant.Element(test::MakeGuid(2))};
    // Registers a local object by its address, so it has to be unregistered before the test
    // returns.
    core::InstanceLocator::RegisterInstance<ILinkConditionSearch>(&search, false);
    platform::FileCacheManager::Reset();
    auto paths = std::make_shared<ModelFilePathProvider>(writer.Prefix());
    // Held outside the repository's block, so the links can be examined after the repository is
    // gone.
    auto caches = std::make_shared<DocumentLinkCacheManager>(RegisteredLinkSearchServices());
    std::optional<bool> announced;
    core::InitializationObserver::Observe<DocumentsRepository>(
        [&](DocumentsRepository*) { announced = true; });
    {
        DocumentsRepository repository(std::make_shared<platform::FileDownloaderFactory>(
                                           platform::RegisteredRequestHandlers(), paths, nullptr),
                                       paths, caches);
        repository.Start();
        // The first of the two loads to end already sets announced, so the wait also asks that no
        // routine is left, including those evaluating conditions.
        EXPECT_TRUE(env.RunUntil([&] { return announced && env.Executor.RoutineCount() == 0; }));
    }
    // The observer refers to the local announced and must not outlast it.
    core::InitializationObserver::Clear();
    core::InstanceLocator::UnregisterInstance<ILinkConditionSearch>(&search);
    fs::remove_all(root);

    const auto links = (*caches)[AttributeSource::Default].GetLinks(plant.Element(test::MakeGuid(2)));
    // Just the pump row arrives, as the query "Kind?=X" contains the "?" that the fake search
    // refuses.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->Name, "Pump manual");
    EXPECT_EQ(links[0]->OriginalUrl, "docs/pump.pdf");
    ASSERT_TRUE(links[0]->Color.has_value());
    // The sheet's #00FF00 has FF as its green part, which is 255.
    EXPECT_EQ(links[0]->Color->G, 255);
    EXPECT_TRUE(env.Log->Contains("DocumentRepository: Parsing " + paths->GetDefaultLinksExcelFile().Url));
    // Only the P&ID source went on to its XLSX sheet.
    EXPECT_EQ(env.Log->Count(core::LogLevel::Info, "XLSX-File not available"), 1);
    // The pump row is the success and the refused row the skipped one; the blank row appears in
    // neither count.
    EXPECT_TRUE(env.Log->Contains("Links file imported: \n- 1 lines successfully \n- 1 lines skipped."));
}

}  // namespace
}  // namespace qzr::model
