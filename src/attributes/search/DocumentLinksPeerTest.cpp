// The demo plant's document links and data sheet, from a folder and from a real web server: the links
// file's conditions run as searches over the plant's attributes, and the document index finds the sheet.
#include <gtest/gtest.h>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/search/DocumentLinkConditionSearch.h"
#include "attributes/search/DocumentSearch.h"
#include "core/services/InitializationObserver.h"
#include "model/LinkServicesInstaller.h"
#include "model/files/DocumentsRepository.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

// Holds what one load produced as plain strings and a count, so it stays usable after the package
// and its caches are gone. A type whose object has no links is still a key with an empty list,
// which keeps "no links" apart from "no such type".
struct Outcome {
    std::map<std::string, std::vector<std::string>> LinksByType;  // link names of the first object of a type
    std::size_t ElementsWithLink = 0;
    std::vector<std::string> Documents;
};

Outcome Load(const std::filesystem::path& root, const std::string& prefix) {
    test::AttributePackage package(root, prefix);
    package.LoadKeys();
    auto search = std::make_shared<DocumentLinkConditionSearch>(package.Env.Executor,
                                                                [&package] { return package.Queries(); });
    // Registered before the cache manager is built, since the manager takes the registered
    // services. The search refers to the local package through its lambda, so the registration has
    // to end before this function returns.
    core::InstanceLocator::RegisterInstance<model::ILinkConditionSearch>(search, false);
    auto caches = std::make_shared<model::DocumentLinkCacheManager>(model::RegisteredLinkSearchServices());
    bool announced = false;
    // Observed before Start, so an announcement made during Start is not missed.
    core::InitializationObserver::Observe<model::DocumentsRepository>([&](auto*) { announced = true; });
    model::DocumentsRepository repository(package.Downloaders, package.Paths, caches);
    repository.Start();
    // The announcement alone does not show that queued work is over, and idle counts alone do not
    // show that the repository announced itself, so the wait asks for both.
    EXPECT_TRUE(package.Env.RunUntil([&] {
        return announced && package.Env.Executor.RoutineCount() == 0 && package.Env.Executor.JobCount() == 0;
    }));

    Outcome outcome;
    auto& cache = (*caches)[AttributeSource::Default];
    outcome.ElementsWithLink = cache.ElementsWithLink().size();
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        for (const auto& attribute : object.Attributes) {
            // Only the first object of each type is looked up: a second "Beam" finds its key
            // present and is passed over.
            if (attribute.Key != "Type" || outcome.LinksByType.contains(attribute.Value)) {
                continue;
            }
            ElementIdentifier element;
            EXPECT_TRUE(package.Storage().TryGetElementStorageIdentifier(object.Uid, element));
            auto& names = outcome.LinksByType[attribute.Value];
            for (const auto& link : cache.GetLinks(element)) {
                // A link without a name counts as empty text, and a colour adds a suffix, so "Drum
                // data sheet" with a colour becomes "Drum data sheet (coloured)".
                names.push_back(link->Name.value_or("") + (link->Color ? " (coloured)" : ""));
            }
            // Sorting makes the comparison independent of the order in which the cache gives the
            // links.
            std::sort(names.begin(), names.end());
        }
    }

    // Without a document repository the category is named from the index entry alone. The callback
    // writes to the local outcome, so the wait below has to come before the return.
    auto job = std::make_shared<DocumentSearch>(
        package.Env.Executor, nullptr, SearchTypes::Documents,
        package.Paths->GetDocumentSearchIndexMappingFileName(), "separator",
        [&](std::shared_ptr<PdfSearchCategory> category) {
            outcome.Documents.push_back(category->PdfFileName);
        },
        nullptr, nullptr);
    package.Env.Executor.EnqueueJob(job);
    // The job ends before the index has been read, so the wait is for a category and not for the
    // job. All hits of one index are reported in a single loop without a pause, so the first one
    // seen here means the others are there too.
    EXPECT_TRUE(package.Env.RunUntil([&] { return !outcome.Documents.empty(); }));
    // The observer's lambda refers to a local flag, so it is cleared before that flag goes away.
    core::InitializationObserver::Clear();
    core::InstanceLocator::UnregisterInstance<model::ILinkConditionSearch>(search.get());
    return outcome;
}

TEST(DocumentLinksPeerTest, DemoPlantLinksAndDataSheetFromAFolderAndAWebServer) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    testing::SamplePackage::Write(testing::SamplePlant::Build(), server.Root());

    // The same written files are loaded twice, first through the folder and then over HTTP, and
    // both passes must give equal results.
    for (const auto& prefix : {testing::PackageWriter(server.Root()).Prefix(), server.BaseUrl() + "/"}) {
        const auto outcome = Load(server.Root(), prefix);
        EXPECT_EQ(outcome.LinksByType.at("Vessel"),
                  (std::vector<std::string>{"GA-100 Equipment", "Vessel data sheet"}))
            << prefix;
        EXPECT_EQ(outcome.LinksByType.at("Drum"),
                  (std::vector<std::string>{"Drum data sheet (coloured)", "GA-100 Equipment"}));
        // The call to at() throws if no object had this type, so this line also proves that a beam
        // was looked up.
        EXPECT_TRUE(outcome.LinksByType.at("Beam").empty());
        EXPECT_EQ(outcome.Documents, std::vector<std::string>{"DS-100.pdf"});
    }
    // The web package was asked for the sheets in turn; the text sheet was found, the others not.
    const auto log = server.ReadLog();
    EXPECT_NE(log.find("GET /Data/links.xls 404"), std::string::npos);
    EXPECT_NE(log.find("GET /Data/links.txt 200"), std::string::npos);
    EXPECT_NE(log.find("GET /Data/sorviPidLinks.txt 404"), std::string::npos);
}

}  // namespace
}  // namespace qzr::attributes
