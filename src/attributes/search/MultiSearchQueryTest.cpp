// Query texts over the demo plant: plain, wildcard and uid conditions, intersection and union against a
// brute-force reading of the plant, many queries in batches, and validation.
#include "attributes/search/MultiSearchQuery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>

#include "attributes/search/SamplePlantTestSupport.h"
#include "attributes/sets/AttributeSet.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {
namespace {

using Ids = std::set<std::int32_t>;

class MultiSearchQueryTest : public test::SamplePlantTest {
protected:
    // The elements whose objects satisfy the conditions, read straight from the plant.
    Ids Oracle(const std::vector<std::pair<std::string, std::string>>& conditions, bool append) const {
        Ids ids;
        for (const auto& object : Plant.Objects) {
            const auto holds = [&](const std::pair<std::string, std::string>& condition) {
                return std::any_of(object.Attributes.begin(), object.Attributes.end(), [&](const auto& a) {
                    return core::Utf8::EqualsIgnoreCase(a.Key, condition.first) &&
                           core::Utf8::EqualsIgnoreCase(a.Value, condition.second);
                });
            };
            if (append ? std::any_of(conditions.begin(), conditions.end(), holds)
                       : std::all_of(conditions.begin(), conditions.end(), holds)) {
                ids.insert(Element(object).Id());
            }
        }
        return ids;
    }
    Ids Run(const std::string& query, bool append = false, std::vector<std::string> special = {}) {
        std::optional<Ids> found;
        Package.Run(std::make_shared<MultiSearchQuery>(
            Package.Queries(), query, AttributeSource::Default,
            [&](std::vector<ElementIdentifier> elements) {
                EXPECT_FALSE(found) << "reported twice: " << query;
                found.emplace();
                for (const auto& e : elements) {
                    found->insert(e.Id());
                }
            },
            special, append, false));
        EXPECT_TRUE(found) << query << " "
                           << ::testing::PrintToString(Package.Env.Log->Texts(core::LogLevel::Error));
        return found.value_or(Ids{});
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

// "=NULL" (in any case) finds the elements without a value and those whose value is the text "NULL".
TEST(MultiSearchQueryValueTest, NullFindsMissingValuesAndTheTextNullAlike) {
    using model::elements::ElementSource;
    const auto e = [](std::int32_t id) { return ElementIdentifier(id, ElementSource::ThreeD); };
    AttributeValueDictionary values;
    values.Add(std::nullopt, {e(1), e(2)});
    values.Add(std::string("NULL"), {e(3)});
    values.Add(std::string("Pump"), {e(4)});
    const auto hits = MultiSearchQuery::FindValueHits(values, {"null", "PUMP", "Valve"});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits.at("null"), (std::unordered_set<ElementIdentifier>{e(1), e(2), e(3)}));
    EXPECT_EQ(hits.at("PUMP"), (std::unordered_set<ElementIdentifier>{e(4)}));
}

TEST_F(MultiSearchQueryTest, ConditionsCombineLikeABruteForceReadingOfThePlant) {
    // Conditions drawn from the plant's own values (and some it does not have), joined both ways.
    std::vector<std::pair<std::string, std::string>> pool;
    for (const auto& object : Plant.Objects) {
        for (const auto& a : object.Attributes) {
            if (a.Key == "Type" || a.Key == "Service" || a.Key == "Profile" || a.Key == "Tag") {
                pool.emplace_back(a.Key, a.Value);
            }
        }
    }
    pool.emplace_back("Type", "Pump");
    pool.emplace_back("Service", "nothing");
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::pair<std::string, std::string>> conditions;
        std::string query;
        for (std::size_t n = 1 + random() % 3; conditions.size() < n;) {
            auto condition = pool[random() % pool.size()];
            if (random() % 2 == 0) {
                condition.second = core::Utf8::ToUpperInvariant(condition.second);
            }
            query += (query.empty() ? "" : "&") + condition.first + "=" + condition.second;
            conditions.push_back(condition);
        }
        for (const bool append : {false, true}) {
            EXPECT_EQ(Run(query, append), Oracle(conditions, append)) << query << (append ? " (union)" : "");
        }
    }
    EXPECT_TRUE(Run("Type=Pump&Type=Valve").empty());
    EXPECT_EQ(Run("Type=Beam&Type=Column", true), Oracle({{"Type", "Beam"}, {"Type", "Column"}}, true));
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

TEST_F(MultiSearchQueryTest, WildcardUidAndSpecialConditions) {
    const auto& beam = *std::find_if(Plant.Objects.begin(), Plant.Objects.end(),
                                     [&](const auto& o) { return ValueOf(o, "Type") == "Beam"; });
    const std::string tag = ValueOf(beam, "Tag");
    // Wildcards: the whole tag with its last character free, and a prefix.
    EXPECT_TRUE(Run("Tag=" + tag.substr(0, tag.size() - 1) + "_").contains(Element(beam).Id()));
    Ids beams = Oracle({{"Type", "Beam"}}, false);
    EXPECT_EQ(Run("Type=bea*"), beams);
    EXPECT_EQ(Run("Type=B%m"), beams);
    EXPECT_EQ(Run("Type=Bea"), Ids{});
    // A GUID the model knows is found without reading any attribute; with union it joins the others.
    const std::string uid = "uid=" + beam.Uid.ToString();
    EXPECT_EQ(Run(uid), Ids{Element(beam).Id()});
    EXPECT_EQ(Run(uid + "&Type=Column", true), [&] {
        Ids ids = Oracle({{"Type", "Column"}}, false);
        ids.insert(Element(beam).Id());
        return ids;
    }());
    // An unknown attribute matches nothing: it empties an intersection and leaves a union alone.
    EXPECT_EQ(Run("Foo=1"), Ids{});
    EXPECT_EQ(Run("Foo=1&Type=Beam", true), beams);
    EXPECT_EQ(Run("Foo=1&Type=Beam"), Ids{});
    // A condition without a value matches nothing; an empty text reports one empty result.
    EXPECT_EQ(Run("Type&Type=Beam", true), beams);
    EXPECT_EQ(Run(""), Ids{});
    // The selection pseudo attribute, once enabled.
    EXPECT_EQ(Run("QZRSelected=false", false, {"QZRSelected"}).size(),
              static_cast<std::size_t>(Package.Storage().ElementsCount()));
    EXPECT_EQ(Run("QZRSelected=false"), Ids{});
}

TEST_F(MultiSearchQueryTest, AnAttributeThatCannotBeReadNeverWidensAQuery) {
    const auto& beam = *std::find_if(Plant.Objects.begin(), Plant.Objects.end(),
                                     [&](const auto& o) { return ValueOf(o, "Type") == "Beam"; });
    const std::string query = "uid=" + beam.Uid.ToString() + "&Type=Beam";
    // Every attribute set file damaged before any was read: the Type condition cannot be answered, so the
    // intersection finds nothing rather than everything the uid condition names.
    std::map<std::filesystem::path, std::vector<std::uint8_t>> saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
        if (entry.path().parent_path().filename() == "attributeSets") {
            saved[entry.path()] = testing::PackageWriter::ReadFile(entry.path());
            std::ofstream(entry.path(), std::ios::binary) << "damaged";
        }
    }
    ASSERT_FALSE(saved.empty());
    platform::FileCacheManager::Reset();
    EXPECT_EQ(Run(query), Ids{});
    EXPECT_EQ(Run(query, true), Ids{Element(beam).Id()});
    EXPECT_GE(Package.Env.Log->Count(core::LogLevel::Warning, "Query attribute Type could not be read"), 1);
    for (const auto& [path, bytes] : saved) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    platform::FileCacheManager::Reset();
    // A set that could not be read is not kept: the mended file answers.
    EXPECT_EQ(Run(query), Ids{Element(beam).Id()});
}

// A search of plain values reads only those values of the attribute; a later search that needs every
// value (a pattern, missing values) still finds all of them.
TEST_F(MultiSearchQueryTest, APlainValueSearchReadsOnlyItsValuesAndLaterSearchesStillSeeTheWholeAttribute) {
    const std::string tag = ValueOf(Plant.Objects.front(), "Tag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(Run("Tag=" + core::Utf8::ToLowerInvariant(tag)), Oracle({{"Tag", tag}}, false));
    Ids tagged;
    Ids untagged;
    for (const auto& object : Plant.Objects) {
        (ValueOf(object, "Tag").empty() ? untagged : tagged).insert(Element(object).Id());
    }
    ASSERT_GT(tagged.size(), 1u);
    EXPECT_EQ(Run("Tag=*"), tagged);
    EXPECT_EQ(Run("Tag=NULL"), untagged);
    EXPECT_EQ(Run("Tag=" + tag + "&Type=" + ValueOf(Plant.Objects.front(), "Type")),
              Oracle({{"Tag", tag}, {"Type", ValueOf(Plant.Objects.front(), "Type")}}, false));
}

// The sets that later conditions match by pattern are read beside the first one and kept: the query finds
// what the plant holds, and a query given up part-way leaves no read behind and the next one still right.
TEST_F(MultiSearchQueryTest, SetsMatchedByPatternAreReadAheadAndKept) {
    const auto expected = [&] {
        Ids ids;
        for (const auto& object : Plant.Objects) {
            const std::string profile = core::Utf8::ToUpperInvariant(ValueOf(object, "Profile"));
            if (ValueOf(object, "Type") == "Beam" && profile.starts_with("IPE") &&
                ValueOf(object, "Tag").find('1') != std::string::npos) {
                ids.insert(Element(object).Id());
            }
        }
        return ids;
    }();
    ASSERT_FALSE(expected.empty());
    const std::string query = "Type=Beam&Profile=ipe*&Tag=*1*";
    auto& parsed = Package.Keys->ParsedSets();
    {
        // Given up after a few frames, while its sets are read.
        auto job = std::make_shared<MultiSearchQuery>(
            Package.Queries(), query, AttributeSource::Default,
            [](std::vector<ElementIdentifier>) { ADD_FAILURE(); }, std::vector<std::string>{}, false, false);
        auto routine = job->Execute();
        std::size_t reads = 0;
        for (int frame = 0; frame < 3 && routine.Step(); ++frame) {
            reads = std::max(reads, Package.Env.Executor.JobCount());
            Package.Env.Frames.RunFrame();
        }
        // The plain condition's read and one for each set matched by a pattern.
        EXPECT_GE(reads, 3U);
    }
    EXPECT_TRUE(Package.Env.RunUntil([&] { return Package.Env.Executor.JobCount() == 0; }));
    EXPECT_EQ(Run(query), expected);
    EXPECT_NE(parsed.Find(AttributeSource::Default, "Profile"), nullptr);
    EXPECT_NE(parsed.Find(AttributeSource::Default, "Tag"), nullptr);
    // The plain condition's set was read for its value alone and is not kept.
    EXPECT_EQ(parsed.Find(AttributeSource::Default, "Type"), nullptr);
    EXPECT_EQ(Run(query), expected);
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

TEST_F(MultiSearchQueryTest, ManyQueriesRunInBatchesAndReportEachOnceWithItsIndex) {
    const std::vector<std::string> texts{"Type=Beam", "Type=Column&Profile=HEB 300", "Service=*",
                                         "Name=none"};
    std::vector<std::string> queries;
    for (int i = 0; i < 1201; ++i) {
        queries.push_back(texts[i % texts.size()]);
    }
    std::map<std::int32_t, std::size_t> reported;
    std::vector<std::size_t> expected;
    for (const auto& text : texts) {
        expected.push_back(Run(text).size());
    }
    auto query = std::make_shared<MultiSearchQuery>(
        Package.Queries(), queries, AttributeSource::Default,
        [&](MultiSearchQuery::Result result) {
            EXPECT_EQ(result.Query, queries[result.Index]);
            EXPECT_TRUE(reported.emplace(result.Index, result.Elements.size()).second) << result.Index;
        },
        false);
    Package.Run(query);
    ASSERT_EQ(reported.size(), queries.size());
    for (const auto& [index, count] : reported) {
        EXPECT_EQ(count, expected[index % texts.size()]) << index;
    }
    EXPECT_LE(query->MaxActiveQueries(), 500u);
    EXPECT_EQ(query->MaxActiveQueries(), 500u);
}

// The sets of a batch are read side by side, a plain one for the values its queries name; a query that
// joins the batch later with another value of that attribute still finds its elements.
TEST_F(MultiSearchQueryTest, AQueryThatJoinsABatchFindsItsValueInASetReadAheadForOthers) {
    // In their order: the first ends after Profile, and the third joins while Type is read for "Beam".
    const std::vector<std::string> queries{"Profile=IPE*", "Tag=*1*&Type=Beam", "Type=Column"};
    std::map<std::int32_t, Ids> reported;
    Package.Run(std::make_shared<MultiSearchQuery>(
        Package.Queries(), queries, AttributeSource::Default,
        [&](MultiSearchQuery::Result result) {
            for (const auto& e : result.Elements) {
                reported[result.Index].insert(e.Id());
            }
        },
        false, 2));
    const Ids columns = Oracle({{"Type", "Column"}}, false);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(reported[2], columns);
    EXPECT_EQ(reported[0], Run("Profile=IPE*"));
    EXPECT_EQ(reported[1], Run("Tag=*1*&Type=Beam"));
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

TEST_F(MultiSearchQueryTest, ValidationNamesTheFirstUnknownAttribute) {
    struct Case {
        const char* query;
        std::vector<std::string> special;
        bool valid;
        std::optional<std::string> message;
    };
    for (const Case& c : {Case{"", {}, false, "The Query is empty!"}, Case{"Type=Beam&tag=x", {}, true, {}},
                          Case{"Foo=1", {}, false, "Unknown Attribute 'Foo'"},
                          Case{"QZRSelected=true", {}, false, "Unknown Attribute 'QZRSelected'"},
                          Case{"qzrselected=true", {"QZRSelected"}, true, {}},
                          Case{"uid=x&CMD!Select=1", {}, true, {}}, Case{" =1", {}, true, {}}}) {
        std::optional<std::string> message;
        std::optional<std::vector<MultiSearchQuery::Condition>> keyValues;
        EXPECT_EQ(MultiSearchQuery::IsQueryStringValid(Package.Keys.get(), c.query, AttributeSource::Default,
                                                       c.special, message, keyValues),
                  c.valid)
            << c.query;
        EXPECT_EQ(message, c.message) << c.query;
        EXPECT_EQ(keyValues.has_value(), std::string(c.query) != "") << c.query;
    }
    EXPECT_FALSE(MultiSearchQuery::IsQueryValid(Package.Keys.get(), "Foo=1", AttributeSource::Default, {}));
    EXPECT_EQ(
        Package.Env.Log->Count(core::LogLevel::Warning, "Query invalid (Foo=1): Unknown Attribute 'Foo'"), 1);
}

}  // namespace
}  // namespace qzr::attributes
