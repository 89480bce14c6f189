// The full-text search of a package's documents through its search index, written by the package
// builder and read through the program's downloaders.
#include <gtest/gtest.h>

#include <filesystem>

#include "attributes/AttributeInstaller.h"
#include "attributes/search/DocumentSearch.h"
#include "attributes/search/DocumentSearchManager.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/schema/DocumentMessages.h"
#include "platform/PlatformInstaller.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::attributes {
namespace {

namespace SM = model::SerializationModel;

// Makes a drawing in the folder that the index entries use. The third argument is for a drawing
// whose file was renamed: "B2.pdf" with the original name "B.pdf" also counts as a candidate for
// the entry "B.pdf".
std::shared_ptr<SM::DrawingElement> Drawing(std::string fileName, std::string displayName,
                                            std::optional<std::string> original = std::nullopt) {
    auto drawing = std::make_shared<SM::DrawingElement>();
    drawing->FileName = std::move(fileName);
    drawing->OriginalFileName = std::move(original);
    drawing->DrawingFolder = "Data/docs";
    drawing->DisplayName = std::move(displayName);
    return drawing;
}

// Gives each test a package folder of its own, named after the test, and a downloader factory
// registered in the service locator. The tests write an index into the package, run a search
// against it and compare the categories that come back.
class DocumentSearchTest : public ::testing::Test {
protected:
    // Members are initialized in the order of their declaration, so Root is ready when Writer is
    // made. The comma expression first deletes what an earlier run left in the folder and then
    // passes the folder on.
    DocumentSearchTest()
        : Root(std::filesystem::temp_directory_path() /
               ("qzr-docsearch-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          Writer((std::filesystem::remove_all(Root), Root)) {
        // The cache is shared by the tests of the process, so it is emptied before and after each
        // one; otherwise an index kept from one test could answer the search of another.
        platform::FileCacheManager::Reset();
        Paths = std::make_shared<model::ModelFilePathProvider>(Writer.Prefix());
        Downloaders = std::make_shared<platform::FileDownloaderFactory>(platform::RegisteredRequestHandlers(),
                                                                        Paths, nullptr);
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(Downloaders, false);
    }
    ~DocumentSearchTest() override {
        // Must happen while the factory still exists; the members are destroyed after this body
        // has run.
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(Downloaders.get());
        platform::FileCacheManager::Reset();
        std::filesystem::remove_all(Root);
    }

    // Runs the search job, then the download it queued, to their ends.
    void RunOut(const DocumentSearch& job) {
        EXPECT_TRUE(Env.RunUntil([&] { return job.IsFinished(); }));
        // The finished job has only queued its download. A frame runs before the counts are
        // checked, so that the download gets its turn and the second wait covers it too.
        Env.Frames.RunFrame();
        EXPECT_TRUE(
            Env.RunUntil([&] { return Env.Executor.JobCount() == 0 && Env.Executor.RoutineCount() == 0; }));
    }

    // An entry lists the file name, its text and its folder, in this order. The path must stay the
    // one that GetDocumentSearchIndexMappingFileName leads to, or the searches find no index.
    void WriteIndex(std::vector<SM::DocumentSearchIndexEntry> entries) {
        SM::DocumentSearchIndex index;
        index.Drawings = std::move(entries);
        Writer.WriteMessage("Data/docs/searchIndex.bytes", index);
    }

    struct Outcome {
        std::vector<std::shared_ptr<PdfSearchCategory>> Categories;
        // Stays -1 when the finished callback did not run, which tells that case from 0, a
        // callback that ran before the first category.
        int CategoriesBeforeFinished = -1;
    };

    // Runs one search until its download has been read.
    Outcome Search(const std::string& text, std::shared_ptr<DocumentSearch>* keep = nullptr) {
        // The callbacks below write to this local by reference. That holds because RunOut waits
        // for the job and its download before the function returns.
        Outcome outcome;
        auto job = std::make_shared<DocumentSearch>(
            Env.Executor, [this] { return Drawings; }, SearchTypes::Documents,
            Paths->GetDocumentSearchIndexMappingFileName(), text,
            [&](std::shared_ptr<PdfSearchCategory> category) {
                outcome.Categories.push_back(std::move(category));
            },
            [&] { outcome.CategoriesBeforeFinished = static_cast<int>(outcome.Categories.size()); },
            [this](const char* term) {
                // As the search panel's searches show it.
                SearchServices services;
                // Sends a refusal to the environment's message boxes, where a test can count the
                // errors shown.
                services.Boxes = [this]() -> platform::IMessageBoxService* { return &Env.MessageBoxes; };
                ShowSearchRefusal(services, term);
            });
        if (keep) {
            *keep = job;
        }
        Env.Executor.EnqueueJob(job);
        RunOut(*job);
        return outcome;
    }

    std::filesystem::path Root;
    testing::PackageWriter Writer;
    testing::RequestTestEnvironment Env;
    std::shared_ptr<model::ModelFilePathProvider> Paths;
    std::shared_ptr<platform::FileDownloaderFactory> Downloaders;
    std::vector<std::shared_ptr<SM::DrawingElement>> Drawings;
};

TEST_F(DocumentSearchTest, FilesWhoseTextHoldsTheSearchTextBecomeCategoriesNamedAfterTheirDrawing) {
    // The three drawings cover a plain match by name, a file with a similar name and a drawing
    // known by its original name.
    Drawings = {Drawing("A.pdf", "Pump data sheet"), Drawing("B1.pdf", "B first"),
                Drawing("B2.pdf", "B second", "B.pdf")};
    // Four of the six entries hold the text "pump" in some case. "C.pdf" speaks of valves alone,
    // and "D.pdf" has no text at all, which must count as no hit and not as a failure.
    WriteIndex({{"A.pdf", "centrifugal PUMP, 40 m3/h", "Data/docs"},
                {"sub/A.docx", "the pump manual", "Data/docs/sub"},
                {"B.pdf", "pump curves", "Data/docs"},
                {"C.pdf", "valves only", "Data/docs"},
                {"D.pdf", std::nullopt, "Data/docs"},
                {"E.pdf", "spare pump* list", "Data/docs"}});
    Drawings.push_back(Drawing("b.PDF", "B third"));  // two drawings named "B": no match

    const auto outcome = Search("Pump");
    // The finished callback comes before the index has been read, so it sees no category yet.
    EXPECT_EQ(outcome.CategoriesBeforeFinished, 0);
    // The hits keep the order of the index: "A.pdf", "sub/A.docx", "B.pdf", "E.pdf".
    ASSERT_EQ(outcome.Categories.size(), 4u);
    const auto& a = *outcome.Categories[0];
    EXPECT_EQ(a.PdfFileName, "A.pdf");
    EXPECT_EQ(a.Name, "Pump data sheet");
    // With a matching drawing the path is the folder, a backslash and the file name. The entry
    // "B.pdf" below, which has no single match, keeps just its folder as the path and takes its
    // name from the file, "B".
    EXPECT_EQ(a.PdfFilePath, "Data/docs\\A.pdf");
    EXPECT_EQ(a.PdfFolder, "Data/docs");
    EXPECT_TRUE(a.DropdownDisabled);
    EXPECT_EQ(a.AttributeSource, SearchTypes::Documents);
    // The entry is "sub/A.docx", yet it gets the title of the drawing "A.pdf": neither the
    // subfolder nor the extension matters for the match.
    EXPECT_EQ(outcome.Categories[1]->Name, "Pump data sheet");
    EXPECT_EQ(outcome.Categories[2]->Name, "B");
    EXPECT_EQ(outcome.Categories[2]->PdfFilePath, "Data/docs");
    EXPECT_EQ(outcome.Categories[3]->PdfFileName, "E.pdf");

    // Wildcards are plain characters here.
    const auto literal = Search("pump*");
    ASSERT_EQ(literal.Categories.size(), 1u);
    EXPECT_EQ(literal.Categories[0]->PdfFileName, "E.pdf");
    // The text is not split into words: several entries hold "pump" and one holds "valve", but a
    // search for both together reports none of them.
    EXPECT_TRUE(Search("pump valve").Categories.empty());
}

TEST_F(DocumentSearchTest, MissingIndexOrRefusedTextGivesNoCategoryButFinishes) {
    // No index has been written at this point, so the download has nothing to read; the search
    // must still call its finished callback.
    const auto missing = Search("Pump");
    EXPECT_EQ(missing.CategoriesBeforeFinished, 0);
    EXPECT_TRUE(missing.Categories.empty());

    // The indexed text is the very text searched for, so an empty result can only come from the
    // refusal and not from a missing match.
    WriteIndex({{"A.pdf", "pump & valve | motor", "Data/docs"}});
    const auto mixed = Search("pump & valve | motor");
    EXPECT_EQ(mixed.CategoriesBeforeFinished, 0);
    EXPECT_TRUE(mixed.Categories.empty());
    // One error for both searches together: the refused text shows a message box, the missing
    // index does not.
    EXPECT_EQ(Env.MessageBoxes.Errors.size(), 1u);
}

TEST_F(DocumentSearchTest, AbortedSearchDropsTheCategoriesStillToCome) {
    WriteIndex({{"A.pdf", "pump", "Data/docs"}});
    // Declared ahead of the job's creation, because the finished callback refers to it. The
    // callback captures it by reference; a shared copy would make the job own itself.
    std::shared_ptr<DocumentSearch> job;
    Outcome outcome;
    job = std::make_shared<DocumentSearch>(
        Env.Executor, [] { return std::vector<std::shared_ptr<SM::DrawingElement>>{}; },
        SearchTypes::Documents, Paths->GetDocumentSearchIndexMappingFileName(), "pump",
        [&](std::shared_ptr<PdfSearchCategory> category) {
            outcome.Categories.push_back(std::move(category));
        },
        [&] { job->SetAbort(true); }, nullptr);
    Env.Executor.EnqueueJob(job);
    // The abort comes from the finished callback, after the job's own work but before the index is
    // read. Waiting for the download as well proves that the matching entry is dropped and not
    // merely late.
    RunOut(*job);
    EXPECT_TRUE(outcome.Categories.empty());
}

TEST_F(DocumentSearchTest, DamagedIndexReportsTheEntriesBeforeTheDamage) {
    // One good entry, then an entry cut short, in a valid container.
    const std::vector<std::uint8_t> plain = {0x0a, 0x08, 0x0a, 0x01, 'A',  0x12, 0x03,
                                             'p',  'u',  'm',  0x0a, 0x40, 0x0a};
    // Written as a raw file, since WriteMessage would produce an intact message. The zip around it
    // is valid, so reading fails at the entry and not at the container.
    Writer.WriteFile("Data/docs/searchIndex.bytes", model::ZipUtils::Zip(plain));
    const auto outcome = Search("pum");
    // The entry read before the damage is still reported, and the log names the damaged index.
    ASSERT_EQ(outcome.Categories.size(), 1u);
    EXPECT_EQ(outcome.Categories[0]->PdfFileName, "A");
    EXPECT_TRUE(Env.Log->Contains("search index"));
}

// The PDF viewer of the window: records what it was asked; a view becomes current when a test says so.
class RecordingPdfViewer final : public IDocumentPdfViewer {
public:
    void OpenPdf(const platform::RequestPath& path, const std::string& tabName, bool isDocument,
                 std::shared_ptr<SM::DrawingElement>) override {
        // Joins path, tab name and kind into one string, so a test can check the whole call with a
        // single comparison.
        Opened.push_back(path.Url + " | " + tabName + (isDocument ? " | document" : " | drawing"));
    }
    bool SearchInCurrentView(const std::string& text) override {
        // A refused call is not recorded, so Searched lists just the texts that reached a view.
        if (!ViewCurrent) {
            return false;
        }
        Searched.push_back(text);
        return true;
    }
    std::vector<std::string> Opened;
    std::vector<std::string> Searched;
    bool ViewCurrent = false;
};

TEST_F(DocumentSearchTest, ManagerOpensTheChosenDocumentAndSearchesItOnceItsViewIsCurrent) {
    // The manager reaches the paths and the viewer through its services, so both are registered
    // before those are made. The viewer is a local and has to be unregistered before the test
    // ends.
    core::InstanceLocator::RegisterInstance(Paths, false);
    RecordingPdfViewer viewer;
    core::InstanceLocator::RegisterInstance<IDocumentPdfViewer>(&viewer, false);
    Drawings = {Drawing("DS-100.pdf", "Equipment data sheets")};
    // Both texts match "separator" without regard to case, but only the first file has a drawing;
    // the second one is there to show what happens without.
    WriteIndex({{"DS-100.pdf", "V-102 Separator", "Data/docs"}, {"X.pdf", "separator", "Data/docs"}});
    DocumentSearchManager manager(
        SearchTypes::Documents, [this] { return Drawings; }, Paths->GetDocumentSearchIndexMappingFileName(),
        nullptr, OpenModelSearchServices(Env.Executor));

    std::vector<std::string> reported;
    int finished = 0;
    manager.StartSearch(
        "separator", [&](std::shared_ptr<SearchCategory> category) { reported.push_back(category->Name); },
        [&] { ++finished; }, nullptr);
    RunOut(*manager.CurrentDocumentSearch());
    EXPECT_EQ(finished, 1);
    // The first name comes from the drawing's display name, the second from the file name without
    // its extension.
    EXPECT_EQ(reported, (std::vector<std::string>{"Equipment data sheets", "X"}));
    ASSERT_EQ(manager.SearchCategories().size(), 2u);

    manager.SetActiveCategory(manager.SearchCategories()[0], std::nullopt);
    manager.SelectActiveCategory();
    ASSERT_EQ(viewer.Opened.size(), 1u);
    EXPECT_EQ(viewer.Opened[0],
              Paths->GetDocumentPdfFilePath("DS-100.pdf").Url + " | Equipment data sheets | document");
    manager.SetActiveCategory(manager.SearchCategories()[1], std::nullopt);
    manager.SelectActiveCategory();  // no drawing for "X": nothing opens
    EXPECT_EQ(viewer.Opened.size(), 1u);

    manager.FitSelection({});
    // The coroutine is started by FitSelection and keeps asking during these frames, but no view
    // is current.
    Env.Frames.RunFrames(3);
    EXPECT_TRUE(viewer.Searched.empty());
    viewer.ViewCurrent = true;
    // One frame is enough, as the waiting coroutine asks again on each frame.
    Env.Frames.RunFrame();
    EXPECT_EQ(viewer.Searched, std::vector<std::string>{"separator"});

    // Without a view the search gives up after a while.
    viewer.ViewCurrent = false;
    manager.FitSelection({});
    // At 0.25 seconds a frame, 10 seconds are 40 frames; the 4 extra ones leave room for the yield
    // before the deadline is set and for the frame that meets it.
    const int frames = static_cast<int>(DocumentSearchManager::PdfViewWaitSeconds / 0.25) + 4;
    Env.Frames.RunFrames(frames);
    // The coroutine has ended, and does not go on asking after the warning.
    EXPECT_EQ(Env.Executor.RoutineCount(), 0u);
    EXPECT_TRUE(Env.Log->Contains("No PDF view became current"));
    core::InstanceLocator::UnregisterInstance<IDocumentPdfViewer>(&viewer);
    core::InstanceLocator::UnregisterInstance(Paths.get());
}

TEST_F(DocumentSearchTest, ManagerDropsTheLateCategoriesOfAnOlderSearch) {
    WriteIndex({{"A.pdf", "pump and valve", "Data/docs"}});
    // Without a document repository there is no drawing to take a title from, so the category is
    // named "A" after its file.
    DocumentSearchManager manager(SearchTypes::Drawings, nullptr,
                                  Paths->GetDocumentSearchIndexMappingFileName(), nullptr,
                                  OpenModelSearchServices(Env.Executor));
    std::vector<std::string> reported;
    const auto collect = [&](std::shared_ptr<SearchCategory> category) {
        reported.push_back(category->Name);
    };
    manager.StartSearch("pump", collect, nullptr, nullptr);
    // Held here because the second StartSearch drops the manager's own pointer to the first job.
    const auto first = manager.CurrentDocumentSearch();
    EXPECT_TRUE(Env.RunUntil([&] { return first->IsFinished(); }));  // the index is still to come
    manager.StartSearch("valve", collect, nullptr, nullptr);
    RunOut(*manager.CurrentDocumentSearch());
    // Extra frames give the older search a chance to deliver late. The entry holds both words, so
    // a result that slipped through would add a second "A" to the list.
    Env.Frames.RunFrames(2);
    EXPECT_EQ(reported, std::vector<std::string>{"A"});
    EXPECT_EQ(manager.SearchCategories().size(), 1u);
    EXPECT_EQ(manager.SearchCategories()[0]->AttributeSource, SearchTypes::Drawings);
}

}  // namespace
}  // namespace qzr::attributes
