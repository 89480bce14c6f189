// The full-text search of a package's documents through its search index, written by the package
// builder and read through the program's downloaders.
#include <gtest/gtest.h>

#include <filesystem>

#include "attributes/search/DocumentSearch.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/schema/DocumentMessages.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::attributes {
namespace {

namespace SM = model::SerializationModel;

std::shared_ptr<SM::DrawingElement> Drawing(std::string fileName, std::string displayName,
                                            std::optional<std::string> original = std::nullopt) {
    auto drawing = std::make_shared<SM::DrawingElement>();
    drawing->FileName = std::move(fileName);
    drawing->OriginalFileName = std::move(original);
    drawing->DrawingFolder = "Data/docs";
    drawing->DisplayName = std::move(displayName);
    return drawing;
}

class DocumentSearchTest : public ::testing::Test {
protected:
    DocumentSearchTest()
        : Root(std::filesystem::temp_directory_path() /
               ("qzr-docsearch-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          Writer((std::filesystem::remove_all(Root), Root)) {
        platform::FileCacheManager::Reset();
        Paths = std::make_shared<model::ModelFilePathProvider>(Writer.Prefix());
        Downloaders = std::make_shared<platform::FileDownloaderFactory>(Paths, nullptr);
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(Downloaders, false);
    }
    ~DocumentSearchTest() override {
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(Downloaders.get());
        platform::FileCacheManager::Reset();
        std::filesystem::remove_all(Root);
    }

    // Runs the search job, then the download it queued, to their ends.
    void RunOut(const DocumentSearch& job) {
        EXPECT_TRUE(Env.RunUntil([&] { return job.IsFinished(); }));
        Env.Frames.RunFrame();
        EXPECT_TRUE(Env.RunUntil([&] { return Env.Executor.JobCount() == 0; }));
    }

    void WriteIndex(std::vector<SM::DocumentSearchIndexEntry> entries) {
        SM::DocumentSearchIndex index;
        index.Drawings = std::move(entries);
        Writer.WriteMessage("Data/docs/searchIndex.bytes", index);
    }

    struct Outcome {
        std::vector<std::shared_ptr<PdfSearchCategory>> Categories;
        int CategoriesBeforeFinished = -1;
    };

    // Runs one search until its download has been read.
    Outcome Search(const std::string& text, std::shared_ptr<DocumentSearch>* keep = nullptr) {
        Outcome outcome;
        auto job = std::make_shared<DocumentSearch>(
            [this] { return Drawings; }, SearchTypes::Documents,
            Paths->GetDocumentSearchIndexMappingFileName(), text,
            [&](std::shared_ptr<PdfSearchCategory> category) {
                outcome.Categories.push_back(std::move(category));
            },
            [&] { outcome.CategoriesBeforeFinished = static_cast<int>(outcome.Categories.size()); });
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
    Drawings = {Drawing("A.pdf", "Pump data sheet"), Drawing("B1.pdf", "B first"),
                Drawing("B2.pdf", "B second", "B.pdf")};
    WriteIndex({{"A.pdf", "centrifugal PUMP, 40 m3/h", "Data/docs"},
                {"sub/A.docx", "the pump manual", "Data/docs/sub"},
                {"B.pdf", "pump curves", "Data/docs"},
                {"C.pdf", "valves only", "Data/docs"},
                {"D.pdf", std::nullopt, "Data/docs"},
                {"E.pdf", "spare pump* list", "Data/docs"}});
    Drawings.push_back(Drawing("b.PDF", "B third"));  // two drawings named "B": no match

    const auto outcome = Search("Pump");
    EXPECT_EQ(outcome.CategoriesBeforeFinished, 0);
    ASSERT_EQ(outcome.Categories.size(), 4u);
    const auto& a = *outcome.Categories[0];
    EXPECT_EQ(a.PdfFileName, "A.pdf");
    EXPECT_EQ(a.Name, "Pump data sheet");
    EXPECT_EQ(a.PdfFilePath, "Data/docs\\A.pdf");
    EXPECT_EQ(a.PdfFolder, "Data/docs");
    EXPECT_TRUE(a.DropdownDisabled);
    EXPECT_EQ(a.AttributeSource, SearchTypes::Documents);
    EXPECT_EQ(outcome.Categories[1]->Name, "Pump data sheet");
    EXPECT_EQ(outcome.Categories[2]->Name, "B");
    EXPECT_EQ(outcome.Categories[2]->PdfFilePath, "Data/docs");
    EXPECT_EQ(outcome.Categories[3]->PdfFileName, "E.pdf");

    // Wildcards are plain characters here.
    const auto literal = Search("pump*");
    ASSERT_EQ(literal.Categories.size(), 1u);
    EXPECT_EQ(literal.Categories[0]->PdfFileName, "E.pdf");
    EXPECT_TRUE(Search("pump valve").Categories.empty());
}

TEST_F(DocumentSearchTest, MissingIndexOrRefusedTextGivesNoCategoryButFinishes) {
    const auto missing = Search("Pump");
    EXPECT_EQ(missing.CategoriesBeforeFinished, 0);
    EXPECT_TRUE(missing.Categories.empty());

    WriteIndex({{"A.pdf", "pump & valve | motor", "Data/docs"}});
    const auto mixed = Search("pump & valve | motor");
    EXPECT_EQ(mixed.CategoriesBeforeFinished, 0);
    EXPECT_TRUE(mixed.Categories.empty());
    EXPECT_EQ(Env.MessageBoxes.Errors.size(), 1u);
}

TEST_F(DocumentSearchTest, AbortedSearchDropsTheCategoriesStillToCome) {
    WriteIndex({{"A.pdf", "pump", "Data/docs"}});
    std::shared_ptr<DocumentSearch> job;
    Outcome outcome;
    job = std::make_shared<DocumentSearch>([] { return std::vector<std::shared_ptr<SM::DrawingElement>>{}; },
                                           SearchTypes::Documents,
                                           Paths->GetDocumentSearchIndexMappingFileName(), "pump",
                                           [&](std::shared_ptr<PdfSearchCategory> category) {
                                               outcome.Categories.push_back(std::move(category));
                                           },
                                           [&] { job->SetAbort(true); });
    Env.Executor.EnqueueJob(job);
    RunOut(*job);
    EXPECT_TRUE(outcome.Categories.empty());
}

TEST_F(DocumentSearchTest, DamagedIndexReportsTheEntriesBeforeTheDamage) {
    // One good entry, then an entry cut short, in a valid container.
    const std::vector<std::uint8_t> plain = {0x0a, 0x08, 0x0a, 0x01, 'A',  0x12, 0x03,
                                             'p',  'u',  'm',  0x0a, 0x40, 0x0a};
    Writer.WriteFile("Data/docs/searchIndex.bytes", model::ZipUtils::Zip(plain));
    const auto outcome = Search("pum");
    ASSERT_EQ(outcome.Categories.size(), 1u);
    EXPECT_EQ(outcome.Categories[0]->PdfFileName, "A");
    EXPECT_TRUE(Env.Log->Contains("search index"));
}

}  // namespace
}  // namespace qzr::attributes
