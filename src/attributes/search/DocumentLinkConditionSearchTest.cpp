// The conditions of a file searched all at once over the demo plant: each position is answered once, and
// what it finds is what the query of that condition alone finds, for plain values (in any letter case,
// repeated, missing) beside patterns, GUIDs, several conditions and unknown attributes.
#include "attributes/search/DocumentLinkConditionSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "attributes/search/MultiSearchQuery.h"
#include "attributes/search/SamplePlantTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {
namespace {

using Ids = std::set<std::int32_t>;

class DocumentLinkConditionSearchTest : public test::SamplePlantTest {
protected:
    // The elements a query finds on its own.
    Ids Alone(const std::string& query) {
        Ids ids;
        Package.Run(std::make_shared<MultiSearchQuery>(
            Package.Queries(), query, AttributeSource::Default,
            [&](std::vector<ElementIdentifier> elements) {
                for (const auto& e : elements) {
                    ids.insert(e.Id());
                }
            },
            std::vector<std::string>{}, false, false));
        return ids;
    }
    // Every position with what it found; a position reported twice fails.
    std::map<std::size_t, Ids> Together(const std::vector<std::string>& conditions) {
        std::map<std::size_t, Ids> found;
        bool done = false;
        core::ExecutionController::StartRoutine(
            [](DocumentLinkConditionSearch search, std::vector<std::string> conditions,
               std::map<std::size_t, Ids>& found, bool& done) -> core::Routine {
                core::Routine searching = search.Search(
                    std::move(conditions), AttributeSource::Default,
                    [&found](std::size_t position, std::vector<ElementIdentifier> elements) {
                        Ids ids;
                        for (const auto& e : elements) {
                            EXPECT_TRUE(ids.insert(e.Id()).second) << "an element twice at " << position;
                        }
                        EXPECT_TRUE(found.emplace(position, std::move(ids)).second)
                            << "reported twice: " << position;
                    });
                co_yield std::move(searching);
                done = true;
            }(DocumentLinkConditionSearch(Package.Env.Executor, [this] { return Package.Queries(); }),
                                                              conditions, found, done));
        EXPECT_TRUE(Package.Env.RunUntil([&] { return done; }));
        return found;
    }
    // Conditions of every shape a file holds, over the plant's first and last objects.
    std::vector<std::string> Conditions() const {
        const auto& first = Plant.Objects.front();
        const auto& last = Plant.Objects.back();
        const std::string tag = ValueOf(first, "Tag");
        const std::string type = ValueOf(last, "Type");
        EXPECT_FALSE(tag.empty());
        EXPECT_FALSE(type.empty());
        return {
            "Tag=" + tag,
            "Tag=" + core::Utf8::ToLowerInvariant(tag),  // the same value in other letters
            "tag=" + tag,                                // the attribute in other letters
            "Tag=" + tag,                                // the same line twice
            "Tag=" + ValueOf(last, "Tag"),
            "Type=" + core::Utf8::ToUpperInvariant(type),
            "Type=Beam",
            "profile=null",  // missing values and the text "NULL"
            "Type=nothing",
            "Foo=1",  // an attribute the plant does not have
            "Type=bea*",
            "Type=Column&Profile=HEB 300",
            "uid=" + last.Uid.ToString(),
            "%54ype=Beam",  // an escaped name
            " Type =Beam",
            "Type",
            "",
            "Type=Beam=Column",  // only the text up to a second "=" is the value
            "Type==Beam",
            "=Beam",
            "cmd!Select=Beam",  // a command, no condition
            "Type=Beam&",
        };
    }
    std::string ValueOf(const testing::SampleObject& object, const std::string& key) const {
        for (const auto& a : object.Attributes) {
            if (a.Key == key) {
                return a.Value;
            }
        }
        return {};
    }
};

TEST_F(DocumentLinkConditionSearchTest, EachConditionFindsWhatItsQueryAloneFinds) {
    const std::vector<std::string> conditions = Conditions();
    const auto found = Together(conditions);
    ASSERT_EQ(found.size(), conditions.size());
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        EXPECT_EQ(found.at(i), Alone(conditions[i])) << conditions[i];
    }
    EXPECT_FALSE(found.at(0).empty());
    EXPECT_FALSE(found.at(6).empty());
    EXPECT_EQ(found.at(1), found.at(0));
    EXPECT_TRUE(found.at(8).empty());
}

// A file's queries checked together say of each what it says alone, unknown attributes in any letters
// and repeated ones included.
TEST_F(DocumentLinkConditionSearchTest, QueriesCheckedTogetherGetTheMessagesTheyGetAlone) {
    std::vector<std::string> queries = Conditions();
    for (const char* more : {"Foo=2", "foo=1", "Foo=1", "Bar=1&Type=Beam", "Tag=*"}) {
        queries.emplace_back(more);
    }
    DocumentLinkConditionSearch search(Package.Env.Executor, [this] { return Package.Queries(); });
    const std::vector<std::string_view> views(queries.begin(), queries.end());
    const auto together = search.ValidateQueries(views, AttributeSource::Default);
    ASSERT_EQ(together.size(), queries.size());
    std::size_t invalid = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        EXPECT_EQ(together[i], search.ValidateQuery(queries[i], AttributeSource::Default)) << queries[i];
        invalid += together[i] ? 1 : 0;
    }
    EXPECT_GE(invalid, 4U);
}

}  // namespace
}  // namespace qzr::attributes
