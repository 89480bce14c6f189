// Searches of the demo plant fetch their attribute data from a folder and from a real web server; an
// abort while lookup group files are in transfer lets those transfers end and starts no other; a folder's
// set files are read smallest first.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "attributes/AttributeInstaller.h"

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
    std::vector<std::int32_t> SetFilesInStartOrder;
};

enum class Kind { Combined, ByAttribute };

Outcome Search(const std::filesystem::path& root, const std::string& prefix, Kind kind,
               const std::string& text, const std::vector<std::string>& keys, bool abortAtOnce = false) {
    test::AttributePackage package(root, prefix);
    package.LoadKeys();
    Outcome outcome;
    const auto configuration =
        SearchRunParser::ParseCommands(text, &(*package.Keys)[AttributeSource::Default], keys, nullptr);
    EXPECT_TRUE(configuration.has_value());
    std::vector<std::shared_ptr<SearchCategory>> categories;
    const auto found = [&](std::shared_ptr<SearchCategory> category) {
        categories.push_back(std::move(category));
    };
    const SearchServices services = OpenModelSearchServices(package.Env.Executor);
    auto coordinator = std::make_shared<SearchDownloadCoordinator>(
        services, [&](std::int32_t p) { outcome.Progress.push_back(p); });
    if (kind == Kind::Combined) {
        coordinator->Init(std::make_shared<CombinedSearchMatchWorker>(services, *configuration, keys, found,
                                                                      AttributeSource::Default));
    } else {
        coordinator->Init(std::make_shared<AttributeSetRepositoryMatchWorker>(
            services, *configuration, keys, found, AttributeSource::Default));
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
    std::set<const IDataProvider*> started;
    EXPECT_TRUE(package.Env.RunUntil([&] {
        for (const auto& download : coordinator->ActiveDownloads()) {
            const auto* file = dynamic_cast<const AttributeRepositoryDownload*>(download.get());
            if (file != nullptr && started.insert(file).second) {
                outcome.SetFilesInStartOrder.push_back(file->MappingIndex());
            }
        }
        return coordinator->IsFinished();
    }));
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

// The demo plant served by a real web server, and the same files read as a folder.
class SearchDownloadPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        Server.emplace();
        ASSERT_TRUE(Server->Running()) << Server->Error();
        testing::SamplePackage::Write(Plant, Server->Root());
    }

    const testing::SamplePlant Plant = testing::SamplePlant::Build();
    std::optional<testing::NginxServer> Server;
};

TEST_F(SearchDownloadPeerTest, SearchesFetchTheirDataFromAFolderAndAWebServerAndAbortStartsNoMoreTransfers) {
    const auto folder = testing::PackageWriter(Server->Root()).Prefix();
    const auto web = Server->BaseUrl() + "/";
    const auto vessels = ObjectsWith(Plant, "Type", "Vessel");
    ASSERT_GT(vessels, 0u);

    for (const auto& prefix : {folder, web}) {
        // Every lookup group file plus the changeable values, four at a time.
        const auto combined = Search(Server->Root(), prefix, Kind::Combined, "Vessel", {"Type"});
        EXPECT_EQ(combined.Hits.at("Type"), vessels) << prefix;
        EXPECT_EQ(combined.Progress.back(), 100);
        EXPECT_GT(combined.Queued, 4);
        // The attribute set file of "Type"; a name the package does not know fetches nothing.
        const auto byAttribute =
            Search(Server->Root(), prefix, Kind::ByAttribute, "Vessel", {"Type", "Unknown key"});
        EXPECT_EQ(byAttribute.Hits.at("Type"), vessels) << prefix;
        EXPECT_EQ(byAttribute.Queued, 1);
    }
    const auto requested = [&] {
        const auto log = Server->ReadLog();
        std::size_t count = 0;
        for (auto at = log.find("/Data/attributeLookupGroups/"); at != std::string::npos;
             at = log.find("/Data/attributeLookupGroups/", at + 1)) {
            ++count;
        }
        return count;
    };
    const auto before = requested();
    const auto aborted = Search(Server->Root(), web, Kind::Combined, "Vessel", {"Type"}, true);
    // The lookup group files under way were fetched to their end; the rest never started.
    Server->WaitForLog("/Data/attributeLookupGroups/");
    EXPECT_GT(aborted.InTransferAtAbort, 0u);
    EXPECT_EQ(requested() - before, aborted.InTransferAtAbort);
    EXPECT_LT(aborted.InTransferAtAbort + 1, static_cast<std::size_t>(aborted.Queued));
    EXPECT_LT(aborted.Progress.empty() ? 0 : aborted.Progress.back(), 100);
}

TEST_F(SearchDownloadPeerTest, SetFilesOfAFolderAreReadSmallestFirstAndThoseOfAServerInKeyOrder) {
    // One key of every set file, the largest file's first: the order of the keys is the files' largest
    // first.
    const auto mapping = test::ExtractFile<test::SM::AttributeSetMapping>(
        Server->Root() / test::Relative().GetAttributeSetMappingFileName(AttributeSource::Default).Url);
    std::map<std::int32_t, std::string> keyOfFile;
    for (const auto& [key, file] : mapping.AttributeSetLookup) {
        keyOfFile.emplace(file, key);
    }
    ASSERT_GE(keyOfFile.size(), 3u);
    std::vector<std::pair<std::uintmax_t, std::int32_t>> bySize;
    for (const auto& [file, key] : keyOfFile) {
        bySize.emplace_back(std::filesystem::file_size(
                                Server->Root() /
                                test::Relative().GetAttributeSetFilePath(AttributeSource::Default, file).Url),
                            file);
    }
    std::sort(bySize.begin(), bySize.end());
    std::vector<std::int32_t> smallestFirst;
    std::vector<std::string> keys;
    for (const auto& [size, file] : bySize) {
        smallestFirst.push_back(file);
        keys.insert(keys.begin(), keyOfFile.at(file));
    }
    const std::vector<std::int32_t> keyOrder(smallestFirst.rbegin(), smallestFirst.rend());
    ASSERT_NE(smallestFirst, keyOrder);

    const auto folder = Search(Server->Root(), testing::PackageWriter(Server->Root()).Prefix(),
                               Kind::ByAttribute, "Vessel|Beam", keys);
    const auto web = Search(Server->Root(), Server->BaseUrl() + "/", Kind::ByAttribute, "Vessel|Beam", keys);
    EXPECT_EQ(folder.SetFilesInStartOrder, smallestFirst);
    // A server's files have no size before they are fetched.
    EXPECT_EQ(web.SetFilesInStartOrder, keyOrder);
    // The hits do not depend on the order the files were read in.
    EXPECT_FALSE(folder.Hits.empty());
    EXPECT_EQ(folder.Hits, web.Hits);
}

}  // namespace
}  // namespace qzr::attributes
