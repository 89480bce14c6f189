// Searches of the demo plant from the typed text to categories, the elements no category holds, and the
// managers acting on a picked category: stepping, showing only its hits, dropping an older search, and the
// P&ID sheets' way of opening drawings.
#include "attributes/search/SearchManagers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <set>

#include "attributes/AttributeInstaller.h"
#include "attributes/search/SamplePlantTestSupport.h"
#include "attributes/search/SearchJobs.h"
#include "core/jobs/ExecutionController.h"
#include "core/text/Utf8.h"
#include "model/schema/DrawingElement.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

using Ids = std::set<std::int32_t>;

// As a set of numbers, the result compares regardless of order and repetition; the source of an
// element is dropped.
Ids IdsOf(const std::vector<ElementIdentifier>& elements) {
    Ids ids;
    for (const auto& e : elements) {
        ids.insert(e.Id());
    }
    return ids;
}

// Holding gives the expected result by a plain loop over the plant's data, so the tests don't
// check the search against itself. Run drives a manager through a whole search and checks what it
// holds afterwards.
class SearchOfThePlant : public test::SamplePlantTest {
protected:
    // The elements with some attribute value equal to `value` (any case), read straight from the plant.
    Ids Holding(const std::string& value) const {
        Ids ids;
        for (const auto& object : Plant.Objects) {
            for (const auto& a : object.Attributes) {
                // Compares whole values, so "beam" counts "Beam" but not a longer value that
                // merely contains it.
                if (core::Utf8::EqualsIgnoreCase(a.Value, value)) {
                    ids.insert(Element(object).Id());
                }
            }
        }
        return ids;
    }
    // Runs a search on the manager until it has finished.
    std::vector<std::shared_ptr<SearchCategory>> Run(SearchManager& manager, const std::string& text) {
        std::vector<std::shared_ptr<SearchCategory>> reported;
        bool finished = false;
        manager.StartSearch(
            text, [&](std::shared_ptr<SearchCategory> c) { reported.push_back(std::move(c)); },
            [&] { finished = true; }, nullptr);
        // The callbacks refer to locals of this method, so it pumps the executor until the finish
        // is reported and returns only then.
        EXPECT_TRUE(Package.Env.RunUntil([&] { return finished; })) << text;
        // The manager lets go of the search before it calls the finished callback.
        EXPECT_FALSE(manager.CurrentSearch());
        // Compares pointers: the manager holds the very objects it reported, in the same order.
        EXPECT_EQ(manager.SearchCategories(), reported);
        return reported;
    }
};

TEST_F(SearchOfThePlant, APlainSearchReportsItsCategoriesThenTheUnmatchedElements) {
    DefaultSearchManager manager(*ViewSelection, nullptr, OpenModelSearchServices(Package.Env.Executor));
    const auto reported = Run(manager, "beam");
    // At least one category with matches, and the unmatched one after it.
    ASSERT_GE(reported.size(), 2u);
    const auto& type =
        *std::find_if(reported.begin(), reported.end(), [](const auto& c) { return c->Name == "Type"; });
    // The value keeps the plant's spelling, although the text was typed in lower case.
    EXPECT_EQ(type->SearchValueCollections.GetCollectionEntries()[0].Values().begin()->first, "Beam");
    EXPECT_EQ(type->AttributeSource, SearchTypes::Default);
    Ids matched;
    // Stops one short of the end, because the last category is the unmatched one: of four
    // reported, the first three are merged.
    for (std::size_t i = 0; i + 1 < reported.size(); ++i) {
        // Only standard collections count here, as they alone decide which elements are left
        // unmatched.
        const auto standard = reported[i]->SearchValueCollections.GetMergedIds(SearchMode::Standard);
        const auto ids = IdsOf(standard);
        matched.insert(ids.begin(), ids.end());
        EXPECT_GE(reported[i]->SortOrder, 0);
    }
    EXPECT_EQ(matched, Holding("beam"));
    const auto& unmatched = *reported.back();
    EXPECT_EQ(unmatched.Name, SearchCategory::Unmatched());
    // Minus one sets it apart from the matched categories, whose order was checked to be zero or
    // more.
    EXPECT_EQ(unmatched.SortOrder, -1);
    EXPECT_TRUE(unmatched.DropdownDisabled);
    EXPECT_EQ(unmatched.SearchValueCollections.Count(), 1);
    EXPECT_EQ(unmatched.SearchValueCollections.Item(0, nullptr)->AttributeKey, "NULL");
    const auto rest = IdsOf(unmatched.SearchValueCollections.GetMergedIds());
    // The sizes add up to the number of stored elements, and the loop below finds no element on
    // both sides. Together they show that the two sets split the plant without gap or overlap.
    EXPECT_EQ(rest.size() + matched.size(), static_cast<std::size_t>(Package.Storage().ElementsCount()));
    for (auto id : matched) {
        EXPECT_FALSE(rest.contains(id));
    }

    // Joined by "&", the same search reports its categories only; and a mixed text nothing at all.
    const auto combined = Run(manager, "beam&IPE*");
    ASSERT_FALSE(combined.empty());
    EXPECT_NE(combined.back()->Name, SearchCategory::Unmatched());
    // Compares sizes only: a second condition joined by "&" can narrow the elements holding "beam"
    // but not add to them.
    EXPECT_TRUE(IdsOf(combined.front()->SearchValueCollections.GetMergedIds(SearchMode::Standard)).size() <=
                Holding("beam").size());
    // Mixing "&" and "|" yields no category, yet Run still expects the search to report its
    // finish.
    EXPECT_TRUE(Run(manager, "beam&a|b").empty());
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).size() <= 1);  // the mixed text's message

    // A manager of the 3D model that does not ask for the unmatched elements gets the categories only.
    class CategoriesOnly final : public SearchManager {
    public:
        // Searches the same source as the 3D manager but leaves IncludeUnmatchedCategory at the
        // base class's false, which is the one difference that matters here.
        explicit CategoriesOnly(core::ExecutionController& executor)
            : SearchManager(AttributeSource::Default, nullptr, OpenModelSearchServices(executor)) {}
        void SelectActiveCategory() override {}
        void FitSelection(const SearchResultItem&) override {}

    protected:
        void SelectAndFit(const ElementIdentifier&) override {}
    } categoriesOnly(Package.Env.Executor);
    const auto plain = Run(categoriesOnly, "beam");
    // Exactly one category fewer than the first search reported: the unmatched one.
    EXPECT_EQ(plain.size() + 1, reported.size());
    for (const auto& category : plain) {
        EXPECT_NE(category->Name, SearchCategory::Unmatched());
    }
}

// A manager that records the hits it is asked to show.
class RecordingManager final : public SorviPidSearchManager {
public:
    // Without a camera controller, and with SelectAndFit replaced, stepping can be tested without
    // a viewer. SelectActiveCategory and FitSelection remain those of the P&ID manager.
    explicit RecordingManager(core::ExecutionController& executor)
        : SorviPidSearchManager(nullptr, OpenModelSearchServices(executor)) {}
    // Puts a category in place as if a search had reported it, so that no job has to run.
    void Hold(std::shared_ptr<SearchCategory> category) { _searchCategories.push_back(std::move(category)); }
    std::vector<std::int32_t> Shown;

protected:
    void SelectAndFit(const ElementIdentifier& id) override { Shown.push_back(id.Id()); }
};

std::shared_ptr<SearchCategory> CategoryOf(
    const std::string& name, std::vector<std::int32_t> ids,
    model::elements::ElementSource source = model::elements::ElementSource::ThreeD) {
    SearchValueCollection collection(SearchMode::Standard);
    for (auto id : ids) {
        // Each id gets a value of its own: id 4 becomes the single element of "v4". An empty list
        // gives a category without hits.
        collection["v" + std::to_string(id)].Add({id, source});
    }
    return std::make_shared<SearchCategory>(name, std::move(collection), SearchTypes::SorviPid, false);
}

// A search of one model attribute parses its set whole and keeps it: the next search of it replays the
// kept set, and both find what a search of several attributes, which streams their file, finds there.
TEST_F(SearchOfThePlant, AOneAttributeSearchKeepsItsSetAndFindsWhatAStreamedSearchFinds) {
    // Builds the configuration by hand, past the parsing of typed text, so that the attribute keys
    // can be chosen freely. The result maps each reported category's name to its ids; a name is
    // missing when nothing was reported under it.
    const auto search = [&](std::vector<std::string> keys, const std::string& term) {
        SearchConfiguration configuration;
        SearchRun run;
        run.ValueCollectionDisplayType = SearchMode::UseWildcards;
        run.MatchClauses.push_back(std::make_shared<const MatchClause>(
            SearchMode::UseWildcards, std::make_shared<const NameSet>(), term));
        configuration.SearchRuns.push_back(std::move(run));
        std::map<std::string, Ids> found;
        auto query = std::make_shared<SearchQuery>(
            OpenModelSearchServices(Package.Env.Executor), std::move(keys), std::move(configuration),
            [&](std::shared_ptr<SearchCategory> category) {
                for (const auto& id : category->SearchValueCollections.GetMergedIds()) {
                    found[category->Name].insert(id.Id());
                }
            },
            ProgressCallback{}, AttributeSource::Default);
        Package.Run(query);
        return found;
    };
    // A reference, so the lookup in the loop sees the sets kept by the searches run in the
    // meantime.
    auto& kept = Package.Keys->ParsedSets();
    // The last term is there for the case without a match, where no category may be reported.
    for (const std::string term : {"*1*", "p-*", "nothing*"}) {
        SCOPED_TRACE(term);
        // Two keys make this the streamed search; its "Tag" part is the yardstick for the two
        // searches of one key.
        const auto streamed = search({"Tag", "Type"}, term);
        const auto first = search({"Tag"}, term);
        // Shows that the set is kept by now, so the search that follows can replay it.
        ASSERT_NE(kept.Find(AttributeSource::Default, "Tag"), nullptr);
        const auto again = search({"Tag"}, term);
        // A search without a match has no "Tag" entry, and at() would throw on it; an empty set
        // stands in.
        const Ids expected = streamed.contains("Tag") ? streamed.at("Tag") : Ids{};
        EXPECT_EQ(first.contains("Tag") ? first.at("Tag") : Ids{}, expected);
        EXPECT_EQ(again, first);
        // One key can give one category at most, and none if nothing matched.
        EXPECT_EQ(first.size(), expected.empty() ? 0u : 1u);
    }
    // And what the plant itself holds.
    Ids withOne;
    for (const auto& object : Plant.Objects) {
        for (const auto& a : object.Attributes) {
            // What "*1*" means, in plain code: the tag contains the digit at some position.
            if (a.Key == "Tag" && a.Value.find('1') != std::string::npos) {
                withOne.insert(Element(object).Id());
            }
        }
    }
    // Keeps the last comparison from passing on two empty sets.
    ASSERT_FALSE(withOne.empty());
    EXPECT_EQ(search({"Tag"}, "*1*").at("Tag"), withOne);
}

TEST(SearchManagerTest, SteppingCyclesThroughTheActiveHits) {
    // Only there to build the services; this test queues no job.
    core::ExecutionController executor;
    RecordingManager manager(executor);
    manager.Hold(CategoryOf("Tag", {1, 2, 3}));
    manager.Hold(CategoryOf("Empty", {}));
    manager.FocusNext();
    EXPECT_TRUE(manager.Shown.empty()) << "no active category";
    // The category passed in has no elements, yet the held "Tag" with its three hits becomes
    // active, as the next line checks.
    manager.SetActiveCategory(CategoryOf("Tag", {}), std::nullopt);  // another search's category of that name
    ASSERT_EQ(manager.ActiveSearchCategory(), manager.SearchCategories()[0]);
    std::vector<std::int32_t> indices;
    for (int i = 0; i < 4; ++i) {
        manager.FocusNext();
        indices.push_back(manager.CurrentElementIndex());
    }
    // The fourth step wraps round: after index 2, the last of three hits, comes index 0 again.
    EXPECT_EQ(manager.Shown, (std::vector<std::int32_t>{1, 2, 3, 1}));
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 1, 2, 0}));
    manager.Shown.clear();
    // Picking the active category again sets the index back to -1, so stepping backwards starts
    // from the end and not from where the loop above stopped.
    manager.SetActiveCategory(manager.SearchCategories()[0], std::nullopt);
    EXPECT_EQ(manager.CurrentElementIndex(), -1);
    for (int i = 0; i < 4; ++i) {
        manager.FocusPrevious();
    }
    // From -1 the first step back lands on the last hit. The indices run 2, 1, 0, 2, which is why
    // the index is 2 in the end.
    EXPECT_EQ(manager.Shown, (std::vector<std::int32_t>{3, 2, 1, 3}));
    EXPECT_EQ(manager.CurrentElementIndex(), 2);

    manager.Shown.clear();
    manager.SetActiveCategory(manager.SearchCategories()[1], std::nullopt);
    // Without hits the step returns before the index is touched.
    manager.FocusNext();
    EXPECT_TRUE(manager.Shown.empty());
    EXPECT_EQ(manager.CurrentElementIndex(), -1);
    // A category that equals none of the held ones clears the active one instead of leaving the
    // previous choice in place.
    manager.SetActiveCategory(CategoryOf("Unknown", {1}), std::nullopt);
    EXPECT_FALSE(manager.ActiveSearchCategory());
    manager.SetActiveCategory(nullptr, std::nullopt);
    EXPECT_FALSE(manager.ActiveSearchCategory());
    manager.EndSearch();
    EXPECT_TRUE(manager.SearchCategories().empty());
}

TEST(SearchTest, TheUnmatchedCategoryHoldsWhatNoStandardCollectionHolds) {
    std::vector<ElementIdentifier> all;
    for (std::int32_t i = 0; i < 100; ++i) {
        all.emplace_back(i, model::elements::ElementSource::ThreeD);
    }
    // Puts the ids from `from` up to but not including `to` under a single value, in one
    // collection of the given mode.
    const auto category = [](std::int32_t from, std::int32_t to, SearchMode mode) {
        SearchValueCollection collection(mode);
        for (std::int32_t i = from; i < to; ++i) {
            collection["v"].Add({i, model::elements::ElementSource::ThreeD});
        }
        auto c = std::make_shared<SearchCategory>("Tag", std::nullopt, SearchTypes::Default, false);
        c->SearchValueCollections.Add(std::move(collection));
        return c;
    };
    // 30 found by a standard run, 50 more only loosely: 70 stay unmatched.
    const auto unmatched = Search::GenerateUnmatchedCategory(
        {category(0, 30, SearchMode::Standard), category(30, 80, SearchMode::Loose)}, all,
        SearchTypes::Default, "U");
    ASSERT_TRUE(unmatched);
    EXPECT_EQ(unmatched->Name, "U");
    EXPECT_EQ(unmatched->SortOrder, -1);
    EXPECT_TRUE(unmatched->DropdownDisabled);
    // The first entry is preselected, and the dropdown that would change it is disabled.
    EXPECT_EQ(unmatched->CurrentDropdownSelectionIndex, 0);
    EXPECT_EQ(unmatched->SearchValueCollections.GetCollectionEntries()[0].UsedSearchMode(),
              SearchMode::UseWildcards);
    ASSERT_TRUE(unmatched->SearchValueCollections.FirstValueWithKey("NULL"));
    // Ids 0 to 29 are matched by the standard collection. Ids 30 to 79 lie in a loose one, which
    // doesn't count as a match, so they stay with 80 to 99: 50 and 20 make 70.
    EXPECT_EQ(unmatched->SearchValueCollections.FirstValueWithKey("NULL")->size(), 70u);
    // With all hundred ids matched there is no category, rather than an empty one.
    EXPECT_FALSE(Search::GenerateUnmatchedCategory({category(0, 100, SearchMode::Standard)}, all,
                                                   SearchTypes::Default, "U"));
    // Elements listed out of order, one of them twice, stay in their order, each once.
    const std::vector<ElementIdentifier> shuffled{{95, model::elements::ElementSource::ThreeD},
                                                  {5, model::elements::ElementSource::ThreeD},
                                                  {90, model::elements::ElementSource::ThreeD},
                                                  {95, model::elements::ElementSource::ThreeD}};
    // Of 95, 5, 90 and 95, the 5 lies in the matched range and the second 95 repeats the first,
    // which leaves 95 and 90 in the order listed.
    const auto few = Search::GenerateUnmatchedCategory({category(0, 30, SearchMode::Standard)}, shuffled,
                                                       SearchTypes::Default, "U");
    ASSERT_TRUE(few);
    EXPECT_EQ(few->SearchValueCollections.FirstValueWithKey("NULL")->Elements(),
              (std::vector<ElementIdentifier>{shuffled[0], shuffled[2]}));
}

// Stands in for the P&ID viewer: it groups hits by a fixed rule and records what the manager asks
// for, without opening anything.
class FakeViews final : public ISorviPidSearchViews {
public:
    DrawingHits GetRelatedDrawings(const std::vector<ElementIdentifier>& hits) override {
        DrawingHits groups;
        for (const auto& hit : hits) {
            // Hits 1–3 lie in the first drawing, every other in one of its own.
            const std::size_t index = hit.Id() <= 3 ? 0 : static_cast<std::size_t>(hit.Id());
            // Creates the drawings up to the index needed: id 7 needs eight of them, numbered 0 to
            // 7. They are kept between calls, so the same id leads to the same drawing object each
            // time.
            while (drawings.size() <= index) {
                auto drawing = std::make_shared<model::SerializationModel::DrawingElement>();
                drawing->FileName = "sheet" + std::to_string(drawings.size());
                drawings.push_back(drawing);
            }
            auto found = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& g) { return g.first == drawings[index]; });
            if (found == groups.end()) {
                groups.emplace_back(drawings[index], std::vector<ElementIdentifier>{});
                // Adding to the vector may move its contents, so the iterator is taken anew
                // instead of being used as it was.
                found = groups.end() - 1;
            }
            found->second.push_back(hit);
        }
        return groups;
    }
    void SetSelection(const DrawingHits& groups) override { selectedGroups = groups.size(); }
    void AskOpenRelated(const std::vector<ElementIdentifier>&, const std::string& message) override {
        asked.push_back(message);
    }
    void Open(const std::vector<Drawing>& opened, bool explicitFit) override {
        openedCount = opened.size();
        fitted = explicitFit;
    }
    void SelectObjectsAndOpenPid(const std::vector<ElementIdentifier>& ids, bool) override {
        zoomedTo = ids.size();
    }

    std::vector<Drawing> drawings;
    std::size_t selectedGroups = 0;
    std::vector<std::string> asked;
    std::size_t openedCount = 0;
    bool fitted = false;
    std::size_t zoomedTo = 0;
};

TEST(SorviPidSearchManagerTest, HitsInMoreThanFiveDrawingsAskBeforeOpening) {
    FakeViews views;
    // Registered by address, so `views` has to outlive the registration, which the last line of
    // the test ends.
    core::InstanceLocator::RegisterInstance<ISorviPidSearchViews>(&views, false);
    core::ExecutionController executor;
    RecordingManager manager(executor);
    // Id 1 falls into the first drawing and 4 to 7 into one each, which makes exactly five: the
    // most that are opened without asking.
    manager.Hold(CategoryOf("Five", {1, 4, 5, 6, 7}));
    // One drawing more than the limit.
    manager.Hold(CategoryOf("Six", {1, 4, 5, 6, 7, 8}));
    // Three hits in one drawing, the case in which FitSelection zooms.
    manager.Hold(CategoryOf("One", {1, 2, 3}));
    manager.SetActiveCategory(manager.SearchCategories()[0], std::nullopt);
    manager.SelectActiveCategory();
    EXPECT_EQ(views.openedCount, 5u);
    EXPECT_TRUE(views.fitted);
    EXPECT_TRUE(views.asked.empty());
    // The row is empty, which doesn't matter to this manager: it works on the active category,
    // whose hits lie in five drawings.
    manager.FitSelection({});
    EXPECT_EQ(views.zoomedTo, 0u) << "hits in several drawings";

    manager.SetActiveCategory(manager.SearchCategories()[1], std::nullopt);
    // Still 5 from the first category; without the reset the check for 0 below would fail.
    views.openedCount = 0;
    manager.SelectActiveCategory();
    // The hits are selected in their drawings even though none of these has been opened.
    EXPECT_EQ(views.selectedGroups, 6u);
    EXPECT_EQ(views.openedCount, 0u);
    EXPECT_EQ(views.asked,
              std::vector<std::string>{
                  "Search results are located in {0} drawing(s). Do you want them to be opened?"});

    manager.SetActiveCategory(manager.SearchCategories()[2], std::nullopt);
    manager.FitSelection({});
    // Counts the hits passed on, not the drawings.
    EXPECT_EQ(views.zoomedTo, 3u);
    core::InstanceLocator::UnregisterInstance<ISorviPidSearchViews>(&views);
}

TEST_F(SearchOfThePlant, ANewSearchDropsTheOlderOneAndShowOnlyHidesEverythingElse) {
    DefaultSearchManager manager(*ViewSelection, nullptr, OpenModelSearchServices(Package.Env.Executor));
    std::vector<std::string> firstNames;
    bool firstFinished = false;
    // Nothing pumps the executor before Run starts the next search, so this one is superseded
    // before it has reported anything.
    manager.StartSearch(
        "column", [&](std::shared_ptr<SearchCategory> c) { firstNames.push_back(c->Name); },
        [&] { firstFinished = true; }, nullptr);
    const auto reported = Run(manager, "beam");
    // Run has pumped the executor until the second search finished, and neither a category nor the
    // finish of the first got through.
    EXPECT_TRUE(firstNames.empty());
    EXPECT_FALSE(firstFinished);
    ASSERT_FALSE(reported.empty());

    const auto type =
        *std::find_if(reported.begin(), reported.end(), [](const auto& c) { return c->Name == "Type"; });
    manager.SetActiveCategory(type, std::string("Beam"));
    // `type` is the object the manager holds, so the value set through the manager shows up here.
    EXPECT_EQ(type->AttributeValue, "Beam");
    manager.ShowOnlyActiveCategory();
    const auto hits = IdsOf(type->ActiveElementHits());
    EXPECT_EQ(hits, Holding("beam"));
    std::size_t enabled = 0;
    for (const auto& element : Package.Elements->AllThreeDElements()) {
        if (Package.Elements->GetEnabled(element)) {
            ++enabled;
            // Each enabled element is a hit; with the equal count after the loop, the enabled
            // elements are exactly the hits.
            EXPECT_TRUE(hits.contains(element.Id()));
        }
    }
    EXPECT_EQ(enabled, hits.size());
    manager.ShowHiddenObjects();
    for (const auto& element : Package.Elements->AllThreeDElements()) {
        EXPECT_TRUE(Package.Elements->GetEnabled(element));
    }
    // An aborted search finishes with what it has.
    bool finished = false;
    // The callback for categories may be null; the manager still collects them.
    manager.StartSearch(
        "pipe", nullptr, [&] { finished = true; }, nullptr);
    // Aborting doesn't change the search's number, so its finish still arrives, unlike that of a
    // search replaced by a newer one.
    EXPECT_TRUE(manager.AbortSearch());
    EXPECT_TRUE(Package.Env.RunUntil([&] { return finished; }));
    // The finish has cleared the current search, so there is nothing left to abort.
    EXPECT_FALSE(manager.AbortSearch());
}

}  // namespace
}  // namespace qzr::attributes
