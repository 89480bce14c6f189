// Searches of the demo plant fetch their attribute data from a folder and from a real web server; an
// abort while lookup group files are in transfer lets those transfers end and starts no other.
#include <gtest/gtest.h>

#include <map>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/search/MatchWorkers.h"
#include "attributes/search/SearchDownloadCoordinator.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

struct Outcome {
    std::map<std::string, std::size_t> Hits;  // by category
    std::vector<std::int32_t> Progress;
    std::int32_t Queued = 0;
    std::size_t InTransferAtAbort = 0;  // lookup group files
};

enum class Kind { Combined, ByAttribute };

Outcome Search(const std::filesystem::path& root, const std::string& prefix, Kind kind,
               const std::string& text, const std::vector<std::string>& keys, bool abortAtOnce = false) {
    test::AttributePackage package(root, prefix);
    package.LoadKeys();
    Outcome outcome;
    const auto configuration = SearchRunParser::ParseCommands(text, AttributeSource::Default, keys);
    EXPECT_TRUE(configuration.has_value());
    std::vector<std::shared_ptr<SearchCategory>> categories;
    const auto found = [&](std::shared_ptr<SearchCategory> category) {
        categories.push_back(std::move(category));
    };
    auto coordinator =
        std::make_shared<SearchDownloadCoordinator>([&](std::int32_t p) { outcome.Progress.push_back(p); });
    if (kind == Kind::Combined) {
        coordinator->Init(std::make_shared<CombinedSearchMatchWorker>(*configuration, keys, found,
                                                                      AttributeSource::Default));
    } else {
        coordinator->Init(std::make_shared<AttributeSetRepositoryMatchWorker>(*configuration, keys, found,
                                                                              AttributeSource::Default));
    }
    outcome.Queued = coordinator->MaxSteps();
    package.Env.Executor.EnqueueJob(coordinator);
    if (abortAtOnce) {
        // The first step starts the first downloads; the abort comes while they are in transfer.
        EXPECT_TRUE(package.Env.RunUntil([&] { return !coordinator->ActiveDownloads().empty(); }));
        coordinator->SetAbort(true);
        for (const auto& download : coordinator->ActiveDownloads()) {
            outcome.InTransferAtAbort += dynamic_cast<LookupGroupDownloadProvider*>(download.get()) ? 1 : 0;
        }
    }
    EXPECT_TRUE(package.Env.RunUntil([&] { return coordinator->IsFinished(); }));
    for (const auto& category : categories) {
        outcome.Hits[category->Name] = category->ActiveElementHits().size();
    }
    return outcome;
}

std::size_t ObjectsWith(const testing::SamplePlant& plant, const std::string& key, const std::string& value) {
    std::size_t count = 0;
    for (const auto& object : plant.Objects) {
        for (const auto& attribute : object.Attributes) {
            count += attribute.Key == key && attribute.Value == value ? 1 : 0;
        }
    }
    return count;
}

TEST(SearchDownloadPeerTest, SearchesFetchTheirDataFromAFolderAndAWebServerAndAbortStartsNoMoreTransfers) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const auto plant = testing::SamplePlant::Build();
    testing::SamplePackage::Write(plant, server.Root());
    const auto folder = testing::PackageWriter(server.Root()).Prefix();
    const auto web = server.BaseUrl() + "/";
    const auto vessels = ObjectsWith(plant, "Type", "Vessel");
    ASSERT_GT(vessels, 0u);

    for (const auto& prefix : {folder, web}) {
        // Every lookup group file plus the changeable values, four at a time.
        const auto combined = Search(server.Root(), prefix, Kind::Combined, "Vessel", {"Type"});
        EXPECT_EQ(combined.Hits.at("Type"), vessels) << prefix;
        EXPECT_EQ(combined.Progress.back(), 100);
        EXPECT_GT(combined.Queued, 4);
        // The attribute set file of "Type"; a name the package does not know fetches nothing.
        const auto byAttribute =
            Search(server.Root(), prefix, Kind::ByAttribute, "Vessel", {"Type", "Unknown key"});
        EXPECT_EQ(byAttribute.Hits.at("Type"), vessels) << prefix;
        EXPECT_EQ(byAttribute.Queued, 1);
    }
    const auto requested = [&] {
        const auto log = server.ReadLog();
        std::size_t count = 0;
        for (auto at = log.find("/Data/attributeLookupGroups/"); at != std::string::npos;
             at = log.find("/Data/attributeLookupGroups/", at + 1)) {
            ++count;
        }
        return count;
    };
    const auto before = requested();
    const auto aborted = Search(server.Root(), web, Kind::Combined, "Vessel", {"Type"}, true);
    // The lookup group files under way were fetched to their end; the rest never started.
    server.WaitForLog("/Data/attributeLookupGroups/");
    EXPECT_GT(aborted.InTransferAtAbort, 0u);
    EXPECT_EQ(requested() - before, aborted.InTransferAtAbort);
    EXPECT_LT(aborted.InTransferAtAbort + 1, static_cast<std::size_t>(aborted.Queued));
    EXPECT_LT(aborted.Progress.empty() ? 0 : aborted.Progress.back(), 100);
}

}  // namespace
}  // namespace qzr::attributes
