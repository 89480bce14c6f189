// The two match workers over a few elements: attribute by attribute through the reader's handler, element
// by element over lookup-group values with custom values joined.
#include "attributes/search/MatchWorkers.h"

#include <gtest/gtest.h>

#include <optional>

#include <map>
#include <random>
#include <set>

#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/SearchDownloadCoordinator.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "testing/core/OwnerTeardown.h"

namespace qzr::attributes {
namespace {

ElementIdentifier E(std::int32_t id) {
    return {id, model::elements::ElementSource::ThreeD};
}

// What a category holds: collection by collection, value to element ids.
using Collections = std::vector<std::map<std::string, std::vector<std::int32_t>>>;
// Each collection gets its map before its values are read, so one without hits shows up as an
// empty map and its position can still be checked. The map sorts the values; the ids of one value
// stay in the order in which they were reported.
Collections Contents(const SearchCategory& category) {
    Collections contents;
    for (const auto& collection : category.SearchValueCollections.GetCollectionEntries()) {
        auto& values = contents.emplace_back();
        for (const auto& [value, hits] : collection.Values()) {
            for (const auto& e : hits) {
                values[value].push_back(e.Id());
            }
        }
    }
    return contents;
}

// Derives its value from the element's "Type": "Pump A" gives "Rotating". The prefix check
// respects case, so "pump-a" gives no value, just as an absent source does.
class Kind final : public ICustomAttribute {
public:
    Kind() {
        _definition.Name = "Kind";
        _definition.SourceDefinitions = {{"Type"}};
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& source,
                                              const ElementIdentifier&) const override {
        return source && source->starts_with("Pump") ? std::optional<std::string>("Rotating") : std::nullopt;
    }

private:
    CustomAttributeDefinition _definition;
};

class MatchWorkersTest : public ::testing::Test {
protected:
    MatchWorkersTest() {
        auto custom = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
        custom->SetCustomAttributes({std::make_shared<Kind>()});
        custom->SetIsAvailable(true);
        Keys[AttributeSource::Default].SetCustomAttributeStore(custom);
        core::InstanceLocator::RegisterInstance(&Keys, false);
    }
    // The registration was made with the address of a member, so it has to be taken back before
    // Keys is destroyed with the fixture. GoogleTest builds a new fixture for each test.
    ~MatchWorkersTest() override { core::InstanceLocator::UnregisterInstance(&Keys); }

    // The parser's result is dereferenced unchecked, so a test has to pass a text that the parser
    // accepts.
    SearchConfiguration Parse(const std::string& text) {
        return *SearchRunParser::ParseCommands(text, &Keys[AttributeSource::Default],
                                               {"Type", "Name", "Uid", "Kind"}, nullptr);
    }

    // Has to stay declared before Keys, which is constructed from it: members are built in this
    // order and destroyed in reverse.
    ChangeableAttributeMasterRepositoryManager Changeable;
    AttributeKeyManager Keys{Changeable};
    // The workers match the fixture's keys; no changeable values, no element registry.
    SearchServices Services() {
        SearchServices services;
        services.Keys = [this] { return &Keys; };
        return services;
    }
    std::vector<std::shared_ptr<SearchCategory>> Reported;
    // Reports only accumulate, so a test that starts another search clears Reported first. The
    // lambda captures the fixture and must not be called once the fixture is gone.
    SearchCategoryCallback Report = [this](std::shared_ptr<SearchCategory> c) {
        Reported.push_back(std::move(c));
    };
};

TEST_F(MatchWorkersTest, AttributeByAttributeEachRunKeepsTheValuesOneOfItsClausesAccepts) {
    auto worker = std::make_shared<AttributeSetRepositoryMatchWorker>(
        Services(), Parse("pump*|valve*"), std::vector<std::string>{"Type", "Name", "Uid"}, Report,
        AttributeSource::Default);
    auto handler = worker->CreateDeserializationHandler();
    // Plays the part of a reader: it asks for the name, then for each value, and delivers elements
    // only for what was accepted. The end of the set is announced even when the name was refused.
    const auto feed = [&](const std::string& name,
                          std::vector<std::pair<std::string, std::vector<std::int32_t>>> values) {
        if (handler->IsAttributeNameRequested(&name)) {
            for (const auto& [value, ids] : values) {
                if (handler->IsAttributeValueRequested(&name, &value)) {
                    std::vector<ElementIdentifier> elements;
                    for (auto id : ids) {
                        elements.push_back(E(id));
                    }
                    handler->HandleAttributeValue(&name, &value, elements);
                }
            }
        }
        handler->HandleAttributeSetFinished(&name);
    };
    const std::string other = "Other";
    // A name outside the worker's list is refused, and so are its values, here even with no value
    // given.
    EXPECT_FALSE(handler->IsAttributeNameRequested(&other));
    EXPECT_FALSE(handler->IsAttributeValueRequested(&other, nullptr));
    // "Pump A", "pump-a" and "Valve B" begin with one of the two terms, whatever their case, and
    // land in both collections. "XValve" only contains a term, so the loose run alone takes it.
    // "Other" satisfies neither run.
    feed("Type", {{"Pump A", {1}}, {"Valve B", {2}}, {"Other", {3}}, {"pump-a", {4}}, {"XValve", {5}}});
    feed("Uid", {{"Pump 9", {6}}});
    feed("Name", {{"nothing", {7}}});
    // No provider result is passed, because the handler has already taken in the values.
    RunToCompletion(worker->ProcessDownloadResult(nullptr));

    // Name found nothing and is not reported; Uid is left out of the loose run, which adds an empty
    // collection in front.
    ASSERT_EQ(Reported.size(), 2u);
    EXPECT_EQ(Reported[0]->Name, "Type");
    EXPECT_EQ(Reported[0]->SortOrder, 0);
    EXPECT_EQ(Contents(*Reported[0]),
              (Collections{{{"Pump A", {1}}, {"pump-a", {4}}, {"Valve B", {2}}},
                           {{"Pump A", {1}}, {"pump-a", {4}}, {"Valve B", {2}}, {"XValve", {5}}}}));
    EXPECT_EQ(Reported[0]->SearchValueCollections.GetCollectionEntries()[1].UsedSearchMode(),
              SearchMode::Loose);
    EXPECT_FALSE(Reported[0]->HasMultipleInnerCollections);
    EXPECT_EQ(Reported[1]->Name, "Uid");
    // The sort order is the name's position in the list given to the worker, so "Uid" keeps 2
    // although "Name" at 1 is not reported.
    EXPECT_EQ(Reported[1]->SortOrder, 2);
    EXPECT_EQ(Contents(*Reported[1]), (Collections{{}, {{"Pump 9", {6}}}}));
    EXPECT_EQ(Reported[1]->SearchValueCollections.GetCollectionEntries()[0].UsedSearchMode(),
              SearchMode::Loose);
    // The counter was not set beforehand, unlike in the element-by-element tests, so the one
    // processed result takes it down to -1.
    EXPECT_EQ(worker->RemainingDataProvidersToProcess, -1);

    // Aborted, the handler takes nothing more.
    worker->Abort = true;
    const std::string type = "Type";
    EXPECT_FALSE(handler->IsAttributeNameRequested(&type));
}

// A file of two sets read over several frames: the first set's hits go out as soon as that set is read,
// while the file is still being read; the second's follow, and nothing is reported twice.
TEST_F(MatchWorkersTest, AnAttributesHitsGoOutOnceItsSetIsReadBeforeTheRestOfItsFile) {
    class File final : public IDataProvider {
    public:
        bool DeserializesData() const override { return true; }
        void BeginDownload() override {}
        // MoveNext calls through Handler unchecked, so this overload has to run before the first
        // frame. The overload without a handler does nothing.
        void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) override {
            Handler = std::move(handler);
        }
        // Frame 1 reads the set "Type", frame 3 the set "Name", frame 5 ends the file.
        bool MoveNext() override {
            const auto set = [&](const std::string& name, const std::string& value, std::int32_t id) {
                if (Handler->IsAttributeNameRequested(&name) &&
                    Handler->IsAttributeValueRequested(&name, &value)) {
                    Handler->HandleAttributeValue(&name, &value, {E(id)});
                }
                Handler->HandleAttributeSetFinished(&name);
            };
            ++Frame;
            if (Frame == 1) {
                set("Type", "Pump A", 1);
            } else if (Frame == 3) {
                set("Name", "Pump B", 2);
            }
            // The fifth call returns false and ends the reading. Frames 2 and 4 read nothing,
            // which leaves a gap in which the hits of the set before could be reported.
            return Frame < 5;
        }
        std::shared_ptr<model::IDeserializeHandler> Handler;
        int Frame = 0;
    };
    auto worker = std::make_shared<AttributeSetRepositoryMatchWorker>(
        Services(), Parse("pump*"), std::vector<std::string>{"Type", "Name"}, Report,
        AttributeSource::Default);
    auto file = std::make_shared<File>();
    SearchDownloadCoordinator coordinator({}, nullptr);
    coordinator.Init(worker, {file}, 2);
    core::Routine run = coordinator.Execute();
    // Pairs each report with the file's frame at the moment it was first noticed. Starting at
    // seen.size() records every report once.
    std::vector<std::pair<int, std::string>> seen;
    // The body runs only after a step that leaves the routine unfinished. A report made in the
    // very last step would therefore be in Reported but not in seen, and the comparison below
    // would fail.
    while (run.Step()) {
        for (std::size_t i = seen.size(); i < Reported.size(); ++i) {
            seen.emplace_back(file->Frame, Reported[i]->Name);
        }
    }
    ASSERT_EQ(Reported.size(), 2u);
    // Each set is reported within the frame that read it: "Type" at frame 1 and "Name" at frame 3,
    // both before frame 5 ends the file.
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "Type"}, {3, "Name"}}));
}

// A search given up while its matching job waits for a worker or runs takes the job with it.
TEST_F(MatchWorkersTest, AWorkerThatGoesStopsItsMatchingJob) {
    LookupResult values;
    values[E(1)].insert({"Type", "Pump A"});
    // Worker and routine live outside the lambdas because start creates them and destroy releases
    // them, once for each of the two helpers.
    std::shared_ptr<CombinedSearchMatchWorker> worker;
    std::optional<core::Routine> routine;
    auto start = [&] {
        worker = std::make_shared<CombinedSearchMatchWorker>(
            Services(), Parse("*pump*"), std::vector<std::string>{"Type"}, Report, AttributeSource::Default);
        worker->RemainingDataProvidersToProcess = 1;
        routine.emplace(
            worker->ProcessDownloadResult(std::make_shared<ChangeableAttributeLookupGroupProvider>(values)));
        // A few steps get the routine going without running it to its end, so there is still a job
        // to stop when destroy is called.
        for (int i = 0; i < 3; ++i) {
            routine->Step();
        }
    };
    auto destroy = [&] {
        // The routine was created by a member function of the worker, so it goes first and the
        // worker after it.
        routine.reset();
        worker.reset();
    };
    testing::DestroyWhileQueued(start, destroy);
    testing::DestroyWhileRunning(
        start, [&] { routine->Step(); }, destroy);
}

// Element 1 meets the two clauses with two different values and element 4 with a single one.
// Element 2 has nothing for "*valve*". Element 3 would need its "Other" value, so it drops out as
// well.
TEST_F(MatchWorkersTest, ElementByElementEveryClauseNeedsOneOfTheElementsValues) {
    auto worker = std::make_shared<CombinedSearchMatchWorker>(
        Services(), Parse("*pump*&*valve*"), std::vector<std::string>{"Type", "Name", "Kind"}, Report,
        AttributeSource::Default);
    LookupResult values;
    const auto add = [&](std::int32_t id, std::vector<std::pair<std::string, std::string>> pairs) {
        auto& table = values[E(id)];
        for (const auto& [name, value] : pairs) {
            table.insert({name, value});
        }
    };
    // The lower-case "name" is deliberate input: its hit is expected below under "Name", the
    // spelling in the worker's list.
    add(1, {{"Type", "Pump A"}, {"name", "Valve 1"}});
    add(2, {{"Type", "Pump B"}, {"Name", "Pipe"}});
    add(3, {{"Type", "Valve"}, {"Other", "pump"}});  // "Other" is not searched
    add(4, {{"Type", "Pump-Valve"}});
    // One provider result is expected, so the worker is ready after the single call below.
    worker->RemainingDataProvidersToProcess = 1;
    RunToCompletion(
        worker->ProcessDownloadResult(std::make_shared<ChangeableAttributeLookupGroupProvider>(values)));
    EXPECT_TRUE(worker->IsReady());
    // The categories are examined only after OnFinish, which closes the search for this worker.
    worker->OnFinish();
    std::map<std::string, Collections> byName;
    for (const auto& category : Reported) {
        byName[category->Name] = Contents(*category);
    }
    // "Kind" is searched too, but its value "Rotating" contains neither term, so only two
    // categories remain.
    EXPECT_EQ(byName.size(), 2u);
    // "Pump-Valve" is accepted by both clauses and still lists element 4 once. The two equal maps
    // are the two runs, which find the same here.
    EXPECT_EQ(byName["Type"],
              (Collections{{{"Pump A", {1}}, {"Pump-Valve", {4}}}, {{"Pump A", {1}}, {"Pump-Valve", {4}}}}));
    EXPECT_EQ(byName["Name"], (Collections{{{"Valve 1", {1}}}, {{"Valve 1", {1}}}}));

    // The custom values join the element's values: "Rotating" is held by no lookup group.
    Reported.clear();
    // Elements 1, 2 and 4 all have a type that starts with "Pump" and so count as "Rotating", but
    // only element 1 also has "Pump A". The custom value is therefore reported for element 1
    // alone.
    auto custom = std::make_shared<CombinedSearchMatchWorker>(Services(), Parse("rotating&pump a"),
                                                              std::vector<std::string>{"Type", "Kind"},
                                                              Report, AttributeSource::Default);
    RunToCompletion(
        custom->ProcessDownloadResult(std::make_shared<ChangeableAttributeLookupGroupProvider>(values)));
    custom->OnFinish();
    ASSERT_EQ(Reported.size(), 2u);
    EXPECT_EQ(Reported[0]->Name, "Type");
    EXPECT_EQ(Contents(*Reported[1]), (Collections{{{"Rotating", {1}}}, {{"Rotating", {1}}}}));
    // This worker takes its values from lookup groups only; asking it for a reader's handler is an
    // error.
    EXPECT_THROW(custom->CreateDeserializationHandler(), base::NotSupportedError);
}

// Per run: key -> value -> elements.
using RunHits = std::vector<std::map<std::string, std::map<std::string, std::set<std::int32_t>>>>;

// Brings the reports into the shape of the expected answer. Values are folded to upper case and
// ids kept in sets, so neither spelling nor order nor repetition affects the comparison. Empty
// collections leave no entry.
RunHits Gathered(const std::vector<std::shared_ptr<SearchCategory>>& reported, std::size_t runs) {
    RunHits hits(runs);
    for (const auto& category : reported) {
        for (const auto& collection : category->SearchValueCollections.GetCollectionEntries()) {
            // A loose collection goes to entry 1, so runs has to be at least 2 whenever one is
            // reported.
            const std::size_t run = collection.UsedSearchMode() == SearchMode::Loose ? 1 : 0;
            for (const auto& [value, elements] : collection.Values()) {
                for (const auto& e : elements) {
                    hits[run][category->Name][core::Utf8::ToUpperInvariant(value)].insert(e.Id());
                }
            }
        }
    }
    return hits;
}

TEST_F(MatchWorkersTest, BothWorkersAgreeWithABruteForceReadingOfGeneratedValues) {
    const std::vector<std::string> keys{"Type", "Name", "Size"};
    const std::vector<std::string> vocabulary{"P-101", "p101", "Pump A", "valve",  "X-12",
                                              "7.5 m", "12",   "P 101",  "Valve B"};
    const std::vector<std::string> terms{"p-101", "pump*", ">= 10", "valve", "x?12", "*"};
    // The fixed seed makes every execution go through the same twenty rounds, so a failure can be
    // repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // Elements with a random value (or none) per key.
        std::map<std::int32_t, std::map<std::string, std::string>> elements;
        for (std::int32_t id = 0; id < 30; ++id) {
            for (const auto& key : keys) {
                // One draw in four leaves the key without a value. An element that misses all
                // three keys does not appear in the map at all.
                if (random() % 4 != 0) {
                    elements[id][key] = vocabulary[random() % vocabulary.size()];
                }
            }
        }
        std::string text = terms[random() % terms.size()];
        const bool combined = random() % 2 == 0;
        // Adds up to two more terms. The index stops before the last entry, so "*" can only be the
        // first term.
        for (std::size_t n = random() % 3; n > 0; --n) {
            text += (combined ? "&" : "|") + terms[random() % (terms.size() - 1)];
        }
        const auto configuration = Parse(text);
        const std::size_t runs = configuration.SearchRuns.size();

        // The brute-force answer, clause by clause.
        RunHits expected(runs);
        // Under And, an element contributes its accepted values only if each clause accepted at
        // least one of them. For "p-101&valve", an element with "P-101" and "valve" gives both
        // values, while one with "P-101" alone gives none. Otherwise each accepted value counts by
        // itself.
        for (std::size_t r = 0; r < runs; ++r) {
            const auto& clauses = configuration.SearchRuns[r].MatchClauses;
            for (const auto& [id, values] : elements) {
                std::vector<std::pair<std::string, std::string>> accepted;
                bool all = true;
                for (const auto& clause : clauses) {
                    bool any = false;
                    for (const auto& [key, value] : values) {
                        if (clause->IsMatch()(value)) {
                            // Two clauses may accept the same value and add the pair twice; the
                            // sets filled below absorb that.
                            accepted.emplace_back(key, value);
                            any = true;
                        }
                    }
                    all = all && any;
                }
                if (configuration.CombineType == SearchConfiguration::CombineTypes::And && !all) {
                    continue;
                }
                for (const auto& [key, value] : accepted) {
                    expected[r][key][core::Utf8::ToUpperInvariant(value)].insert(id);
                }
            }
        }

        Reported.clear();
        // The parser's combine type decides, not the drawn flag: a text of one term has no
        // operator, whatever was drawn.
        if (configuration.CombineType == SearchConfiguration::CombineTypes::And) {
            LookupResult values;
            for (const auto& [id, pairs] : elements) {
                auto& table = values[E(id)];
                for (const auto& [key, value] : pairs) {
                    table.insert({key, value});
                }
            }
            CombinedSearchMatchWorker worker(Services(), configuration, keys, Report,
                                             AttributeSource::Default);
            RunToCompletion(worker.ProcessDownloadResult(
                std::make_shared<ChangeableAttributeLookupGroupProvider>(values)));
            worker.OnFinish();
        } else {
            AttributeSetRepositoryMatchWorker worker(Services(), configuration, keys, Report,
                                                     AttributeSource::Default);
            auto handler = worker.CreateDeserializationHandler();
            // This worker reads by attribute, so the elements' values are turned round into one
            // set per key, from value to elements, and replayed through the handler.
            for (const auto& key : keys) {
                AttributeValueDictionary set;
                for (const auto& [id, pairs] : elements) {
                    if (const auto it = pairs.find(key); it != pairs.end()) {
                        set[it->second].push_back(E(id));
                    }
                }
                ReplayAttributeSet(AttributeSet(key, std::move(set)), *handler);
            }
            RunToCompletion(worker.ProcessDownloadResult(nullptr));
        }
        for (auto& run : expected) {
            std::erase_if(run, [](const auto& entry) { return entry.second.empty(); });
        }
        // The search text is printed on failure, which identifies the round that went wrong.
        EXPECT_EQ(Gathered(Reported, runs), expected) << text;
    }
}

}  // namespace
}  // namespace qzr::attributes
