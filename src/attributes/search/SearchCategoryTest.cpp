// Value collections, the paged dropdown over a category's collections, the hits a category stands for,
// and the split of sketch elements by their sketch view.
#include "attributes/search/SearchCategory.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"

namespace qzr::attributes {
namespace {

using model::elements::ElementSource;

ElementIdentifier E(std::int32_t id, ElementSource source = ElementSource::ThreeD) {
    return {id, source};
}

TEST(HitSetTest, ElementsStayInTheirFirstOrderOnceEachWhateverTheirSourceAndNumber) {
    // Few hits are checked in the list, many through the index; reserving ahead changes nothing.
    for (const bool reserve : {false, true}) {
        HitSet hits;
        if (reserve) {
            hits.Reserve(50'000);
        }
        std::vector<ElementIdentifier> expected;
        std::set<std::pair<std::int32_t, int>> seen;
        for (std::int32_t i = 0; i < 20'000; ++i) {
            for (const auto source : {ElementSource::ThreeD, ElementSource::Sketch}) {
                // 7919 shares no factor with 20,000, so the remainders visit each number from 0 to
                // 19,999 once, out of order. Every third step is shifted below zero: i = 1 gives
                // 7919, i = 3 gives 3757 - 20,000 = -16,243. The numbers thus run from -20,000,
                // reached at i = 0, to at most 19,999, which is why the lookup of 20,000 below
                // must fail.
                const auto element = E(i * 7919 % 20'000 - (i % 3 == 0 ? 20'000 : 0), source);
                if (seen.insert({element.Id(), static_cast<int>(element.Source)}).second) {
                    expected.push_back(element);
                }
                hits.Add(element);
                // The numbers themselves never repeat for one source, so this second Add is what
                // tests the refusal of duplicates, at each size the set passes through.
                EXPECT_FALSE(hits.Add(element));
            }
        }
        EXPECT_EQ(hits.Elements(), expected);
        EXPECT_TRUE(hits.Contains(E(-20'000)));
        EXPECT_FALSE(hits.Contains(E(20'000)));
        EXPECT_FALSE(hits.Contains(E(5, ElementSource::Unknown)));
        // The copy must answer lookups from its own contents, not just carry the element list, so
        // its last element is looked up as well.
        const HitSet copy = hits;
        EXPECT_EQ(copy.Elements(), expected);
        EXPECT_TRUE(copy.Contains(expected.back()));
    }
}

TEST(HitSetTest, RangesAddedAtOnceKeepEachElementOnceWhetherInOrderOrNot) {
    // An ascending range is taken as it is; later elements and ranges are still checked against it.
    struct Case {
        std::vector<std::int32_t> First;
        std::vector<std::int32_t> Then;
        std::vector<std::int32_t> Expected;
    };
    std::vector<std::int32_t> many(40);
    for (std::int32_t i = 0; i < 40; ++i) {
        many[static_cast<std::size_t>(i)] = i * 2;
    }
    std::vector<std::int32_t> manyThenOdd = many;
    manyThenOdd.push_back(1);
    // The first case adds to 0, 2, ..., 78 a range holding both ends of it and a repeated 1, so
    // only a single 1 may be appended. The others cover an ascending range followed by a mixed
    // one, a range that is out of order and repeats itself, an ascending one with neighbours
    // alike, and an empty range before the first elements.
    const std::vector<Case> cases{
        {many, {0, 78, 1, 1}, manyThenOdd},
        {{3, 5, 9}, {5, 3, 4}, {3, 5, 9, 4}},
        {{5, 3, 5, 3}, {3}, {5, 3}},
        {{1, 1, 2}, {}, {1, 2}},
        {{}, {7, 7}, {7}},
    };
    for (const auto& c : cases) {
        const auto elements = [](const std::vector<std::int32_t>& ids) {
            std::vector<ElementIdentifier> list;
            for (const auto id : ids) {
                list.push_back(E(id));
            }
            return list;
        };
        HitSet hits;
        hits.AddRange(elements(c.First));
        hits.AddRange(elements(c.Then));
        EXPECT_EQ(hits.Elements(), elements(c.Expected));
        for (const auto id : c.Expected) {
            EXPECT_TRUE(hits.Contains(E(id)));
        }
        EXPECT_FALSE(hits.Contains(E(1000)));
        // An element that came in through a range must also be refused by a single Add, so both
        // ways in have to share the same duplicate check.
        EXPECT_FALSE(hits.Add(E(c.Expected.empty() ? 0 : c.Expected.front())));
    }
    // The same number from two sources is two elements.
    HitSet sources;
    sources.AddRange(std::vector<ElementIdentifier>{E(4), E(4, ElementSource::Sketch)});
    EXPECT_EQ(sources.size(), 2U);
}

TEST(ElementIdentifierSetTest, BitsAndTableHoldTheSameElementsWhereverTheNumbersLie) {
    // A set takes bits once they cost no more than its table, and goes back to the table when an element
    // falls outside them; it answers the same either way.
    struct Case {
        const char* Name;
        // Gives the element for the i-th insertion, so a case can change its pattern at a chosen
        // step, after the set has already grown.
        std::function<ElementIdentifier(std::int32_t)> Element;
        std::int32_t Count;
        // The representation expected after the last insertion; a set may have used bits on the
        // way and still end without them.
        bool BitsAtEnd;
    };
    // In the first case i = 6 and i = 7 both give number 3, from two sources, so 60,000 insertions
    // leave 60,000 elements; the second inserts 20,000 times but keeps 5,000. The far outlier at
    // step 30,000 leaves the set on its table although dense numbers follow. The sparse case
    // multiplies by an odd number modulo a power of two, so its numbers are spread widely and none
    // repeats.
    const std::vector<Case> cases{
        {"dense, two sources",
         [](std::int32_t i) { return E(i / 2, i % 2 ? ElementSource::Sketch : ElementSource::ThreeD); },
         60'000, true},
        {"dense, repeated", [](std::int32_t i) { return E(i % 5'000); }, 20'000, true},
        {"dense, then one far out, then dense again",
         [](std::int32_t i) { return i == 30'000 ? E(1 << 27) : E(i); }, 60'000, false},
        {"dense, then a negative number", [](std::int32_t i) { return i == 9'000 ? E(-3) : E(i); }, 20'000,
         false},
        {"dense, then a source without bits",
         [](std::int32_t i) { return i == 9'000 ? E(7, static_cast<ElementSource>(200)) : E(i); }, 20'000,
         false},
        {"dense, then numbers beyond the bits",
         [](std::int32_t i) { return E(i < 5'000 ? i : (1 << 29) + i); }, 20'000, false},
        {"sparse", [](std::int32_t i) { return E(static_cast<std::int32_t>(i * 100'003LL % (1 << 27))); },
         20'000, false},
        {"descending into the bits", [](std::int32_t i) { return E(40'000 - i); }, 40'001, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ElementIdentifierSet set;
        std::set<std::pair<std::int32_t, int>> expected;
        for (std::int32_t i = 0; i < c.Count; ++i) {
            const auto element = c.Element(i);
            // std::set serves as the reference: both must agree at every step on whether the
            // element was new, so a loss or duplicate during a change of representation shows at
            // the step where it first matters. The step number is printed, and the assertion ends
            // the test there.
            ASSERT_EQ(set.Insert(element),
                      expected.insert({element.Id(), static_cast<int>(element.Source)}).second)
                << i;
        }
        EXPECT_EQ(set.size(), expected.size());
        EXPECT_EQ(set.UsesBits(), c.BitsAtEnd);
        const ElementIdentifierSet copy = set;
        for (const auto& [id, source] : expected) {
            ASSERT_TRUE(set.Contains(E(id, static_cast<ElementSource>(source))));
            ASSERT_TRUE(copy.Contains(E(id, static_cast<ElementSource>(source))));
        }
        // These probes are not simply expected to be missing. The reference set decides for each
        // case, because a case's own numbers may include one of them.
        for (const auto absent : {E(-1), E(70'000), E(1 << 28), E(3, ElementSource::PointOfInterest),
                                  E(std::numeric_limits<std::int32_t>::max())}) {
            EXPECT_EQ(set.Contains(absent),
                      expected.contains({absent.Id(), static_cast<int>(absent.Source)}));
        }
    }
}

// Builds a collection from values and their element numbers, all from the 3D source. An entry
// comes into being with its first number, so a value listed without numbers leaves no entry, and
// values that are the same key share one.
SearchValueCollection Collection(SearchMode mode,
                                 std::vector<std::pair<std::string, std::vector<std::int32_t>>> values) {
    SearchValueCollection collection(mode);
    for (const auto& [value, ids] : values) {
        for (auto id : ids) {
            collection[value].Add(E(id));
        }
    }
    return collection;
}

std::vector<std::int32_t> Ids(const std::vector<ElementIdentifier>& elements) {
    std::vector<std::int32_t> ids;
    for (const auto& e : elements) {
        ids.push_back(e.Id());
    }
    return ids;
}

TEST(SearchValueCollectionTest, ValuesAreOneKeyIgnoringCaseAndEntriesCarryTheirColour) {
    auto collection =
        Collection(SearchMode::Standard, {{"Pump", {1}}, {"PUMP", {2, 1}}, {"apple", {3}}, {"Zed", {4}}});
    ASSERT_EQ(collection.Count(), 3u);
    EXPECT_EQ(collection.Values().begin()->first, "apple");
    EXPECT_EQ(collection.Values().find("pump")->first, "Pump");
    // The order is by key first and by insertion within a key: apple gives 3, then Pump gives 1
    // and 2, then Zed gives 4. "PUMP" adds its hits to the entry "Pump", which keeps its first
    // spelling and holds 1 once.
    EXPECT_EQ(Ids(collection.GetMergedIds()), (std::vector<std::int32_t>{3, 1, 2, 4}));
    EXPECT_FALSE(collection.TextColorHex());

    SearchCategory category("Type", Collection(SearchMode::Loose, {{"<b>x&y", {5}}}), SearchTypes::Default,
                            false);
    EXPECT_EQ(category.SearchValueCollections.GetCollectionEntries()[0].TextColorHex(), "#C8C8C8");
    // The value's own markup characters are made plain before the colour wraps it.
    EXPECT_EQ(category.SearchValueCollections.Item(0, nullptr)->DisplayText,
              "<color=#C8C8C8>&lt;b&gt;x&amp;y</color>");
    EXPECT_EQ(category.SearchValueCollections.Item(0, nullptr)->AttributeKey, "<b>x&y");
    EXPECT_EQ(category.SearchValueCollections.Item(0, nullptr)->Checked, CheckState::Checked);

    DefaultSearchValueCollectionBuilder builder(SearchMode::Standard, "Type");
    builder.GetOrCreateSearchValueCollectionEntry("").Add(E(1));
    builder.GetOrCreateSearchValueCollectionEntry("(EMPTY)").Add(E(2));
    EXPECT_TRUE(builder.TryGetSearchValueCollectionEntry(""));
    EXPECT_FALSE(builder.TryGetSearchValueCollectionEntry("other"));
    const auto finished = builder.Finish();
    ASSERT_EQ(finished.size(), 1u);
    ASSERT_EQ(finished[0].Count(), 1u);
    EXPECT_EQ(finished[0].Values().begin()->first, "(empty)");
    EXPECT_EQ(Ids(finished[0].GetMergedIds()), (std::vector<std::int32_t>{1, 2}));

    // Without any drawing a P&ID builder still gives one (empty) collection.
    const auto pid = SorviPidSearchValueCollectionBuilder(SearchMode::Loose).Finish();
    ASSERT_EQ(pid.size(), 1u);
    EXPECT_EQ(pid[0].Count(), 0u);
}

TEST(SearchValueCollectionTest, KeysOrderByTheirUpperCaseCodePoints) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // of a against b: -1 before, 0 the same key, 1 after
    };
    // "P-12a" against "P-12_" tells upper-case from lower-case comparison: "A" (0x41) sorts before
    // "_" (0x5F), while "a" (0x61) would sort after it. The cases with two-byte UTF-8 letters
    // check that folding reaches beyond ASCII, and that such letters come after "Z".
    const Case cases[] = {
        {"ab", "abc", -1},
        {"Pump", "pUMP", 0},
        {"ABC", "abd", -1},
        {"P-12a", "P-12_", -1},
        {"p-12A", "P-12b", -1},
        {"P-1z", "P-1\xc3\xa4", -1},
        {"x\xc3\xa4", "X\xc3\x84", 0},
        {"x\xc3\xa4", "x\xc3\xb6", -1},
        {"", "a", -1},
        {"same", "same", 0},
    };
    const UpperOrdinalLess less;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Each pair is compared both ways. Keys count as the same only when neither is less than
        // the other, so an order of 0 demands false twice.
        EXPECT_EQ(less(c.a, c.b), c.order < 0);
        EXPECT_EQ(less(c.b, c.a), c.order > 0);
    }
}

TEST(SearchValueCollectionTest, TheDropdownPagesThroughEveryCollection) {
    SearchValueCollectionPagingListWrapper wrapper(SearchTypes::Default);
    wrapper.Add(Collection(SearchMode::Standard, {{"a", {1}}, {"b", {2}}}));
    // The loose values are given as c, d, b but stand in key order, so the whole list reads a, b,
    // b, c, d. "b" is there twice, at index 1 with element 2 and at index 2 with element 5; the
    // lookups by key below must find the first, while paging by index shows both.
    wrapper.Add(std::vector<SearchValueCollection>{
        Collection(SearchMode::Loose, {{"c", {3}}, {"d", {4}}, {"b", {5}}})});
    EXPECT_EQ(wrapper.Count(), 5);
    EXPECT_EQ(wrapper.Item(3, nullptr)->AttributeKey, "c");
    EXPECT_EQ(wrapper.Item(2, nullptr)->AttributeKey, "b");
    EXPECT_FALSE(wrapper.Item(5, nullptr));
    EXPECT_FALSE(wrapper.Item(-1, nullptr));
    EXPECT_EQ(wrapper.IndexOfKey("D"), 4);
    EXPECT_EQ(wrapper.IndexOfKey("b"), 1);
    EXPECT_EQ(wrapper.IndexOfKey("z"), -1);
    EXPECT_TRUE(wrapper.HasKey("c"));
    EXPECT_EQ(Ids(wrapper.FirstValueWithKey("b")->Elements()), std::vector<std::int32_t>{2});
    EXPECT_EQ(wrapper.FirstValueWithKey("z"), nullptr);
    EXPECT_EQ(Ids(wrapper.GetMergedIds(SearchMode::Loose)), (std::vector<std::int32_t>{5, 3, 4}));
    EXPECT_EQ(Ids(wrapper.GetMergedIds()), (std::vector<std::int32_t>{1, 2, 5, 3, 4}));
}

TEST(SearchCategoryTest, ActiveHitsFollowTheSelectedValueTheModesAndTheSource) {
    struct Case {
        const char* name;
        SearchTypes source;
        std::vector<SearchValueCollection> collections;
        std::optional<std::string> attributeValue;
        std::int32_t selection;
        std::vector<std::int32_t> hits;
    };
    // A collection without values still counts as an entry of its mode. It lets the cases check
    // that the search for hits moves on to the loose values instead of stopping at an empty first
    // collection.
    const auto standardEmpty = [] { return Collection(SearchMode::Standard, {}); };
    const auto looseTwo = [] { return Collection(SearchMode::Loose, {{"x", {1}}, {"y", {2}}}); };
    const auto standardOne = [] { return Collection(SearchMode::Standard, {{"s", {9}}}); };
    const auto looseThree = [] {
        return Collection(SearchMode::Loose, {{"x", {1}}, {"y", {2}}, {"z", {3}}});
    };
    std::vector<Case> cases;
    cases.push_back(
        {"loose only, no value", SearchTypes::Default, {standardEmpty(), looseTwo()}, {}, -1, {1, 2}});
    cases.push_back(
        {"loose only, value", SearchTypes::Default, {standardEmpty(), looseTwo()}, "x", -1, {1, 2}});
    cases.push_back({"standard first", SearchTypes::Default, {standardOne(), looseThree()}, {}, -1, {9}});
    cases.push_back(
        {"empty value set", SearchTypes::Default, {standardOne(), looseThree()}, "", -1, {9, 1, 2, 3}});
    // The index runs over s, x, y, z, so 2 picks "y" in the second collection and yields its
    // element 2 alone, although a standard value exists.
    cases.push_back({"picked entry", SearchTypes::Default, {standardOne(), looseThree()}, {}, 2, {2}});
    cases.push_back({"picked first", SearchTypes::Default, {standardOne(), looseThree()}, {}, 0, {9}});
    cases.push_back({"P&ID standard", SearchTypes::SorviPid, {standardOne(), looseThree()}, {}, -1, {9}});
    cases.push_back(
        {"P&ID falls back", SearchTypes::SorviPid, {standardEmpty(), looseTwo()}, {}, -1, {1, 2}});
    for (auto& c : cases) {
        SearchCategory category("Name", std::nullopt, c.source, false);
        category.SearchValueCollections.Add(std::move(c.collections));
        category.AttributeValue = c.attributeValue;
        category.CurrentDropdownSelectionIndex = c.selection;
        EXPECT_EQ(Ids(category.ActiveElementHits()), c.hits) << c.name;
        // Every selection used in the cases lies within the list, so -1 is the only one that may
        // give null here.
        EXPECT_EQ(category.GetHitsOfCurrentSelectedItems() != nullptr, c.selection != -1) << c.name;
    }
    EXPECT_EQ(SearchCategory("a", std::nullopt, 3, SearchTypes::Default, true).CurrentDropdownSelectionIndex,
              0);
    // The two comparisons have different rules: a plain category looks at the name, which is "a"
    // on both sides, whereas a PDF category refuses anything that is not a PDF category itself.
    EXPECT_TRUE(
        SearchCategory("a", std::nullopt, SearchTypes::Default, false)
            .Equals(PdfSearchCategory("f", "a", "p", "d", std::nullopt, SearchTypes::Documents, false)));
    EXPECT_FALSE(PdfSearchCategory("f", "a", "p", "d", std::nullopt, SearchTypes::Documents, false)
                     .Equals(SearchCategory("a", std::nullopt, SearchTypes::Default, false)));
}

class NamedView final : public model::elements::ISketchViewElement {
public:
    explicit NamedView(std::string name) : _name(std::move(name)) {}
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    std::string DisplayName() const override { return _name; }

private:
    std::string _name;
    core::Lifetime _lifetime;
};

class SketchItem final : public model::elements::ISketchItemElement {
public:
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    math::types::Bounds Bounds() const override { return {}; }
    bool IsActive() const override { return true; }
    void SetActive(bool) override {}
    std::optional<math::types::Color> Color() const override { return std::nullopt; }
    void ChangeColor(const std::optional<math::types::Color>&) override {}

private:
    core::Lifetime _lifetime;
};

// A custom attribute that only lends its name "Note" to the key store. It returns no values
// because the test puts the hits into the builder by hand.
class Tag final : public ICustomAttribute {
public:
    Tag() { _definition.Name = "Note"; }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>&,
                                              const ElementIdentifier&) const override {
        return std::nullopt;
    }

private:
    CustomAttributeDefinition _definition;
};

TEST(DefaultSearchValueCollectionBuilderTest, SketchHitsOfCustomAttributesStandByTheirSketchView) {
    auto sketches = std::make_shared<model::elements::SketchElementStorage>();
    model::elements::MasterElementStorage::OwnStorages own;
    own.Sketch = sketches;
    auto registry = std::make_shared<model::elements::MasterElementStorage>(
        std::make_shared<model::elements::ElementStorage>(std::vector<model::elements::ElementData>{},
                                                          nullptr, nullptr, std::nullopt, std::nullopt),
        nullptr, own);
    ChangeableAttributeMasterRepositoryManager changeable;
    AttributeKeyManager keys(changeable);
    auto custom = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
    custom->SetCustomAttributes({std::make_shared<Tag>()});
    custom->SetIsAvailable(true);
    keys[AttributeSource::Default].SetCustomAttributeStore(custom);
    core::InstanceLocator::RegisterInstance(registry, false);
    core::InstanceLocator::RegisterInstance(&keys, false);
    NamedView b("B");
    NamedView a("A");
    SketchItem item;
    // "B" is registered before "A", and its hit is also added first below. The expected order of
    // the split entries, A before B, can therefore not come from registration or from the order of
    // the hits.
    const auto inB = sketches->RegisterNew(&item, &b);
    const auto inA = sketches->RegisterNew(&item, &a);
    const auto model = E(0);
    SearchServices services;
    // The callbacks capture the test's locals by reference, so the services may be used only while
    // the registry and the keys are alive.
    services.Elements = [&] { return registry.get(); };
    services.Keys = [&] { return &keys; };
    const auto context = SearchCollectionContext::Capture(services);

    // Both keys get the same three hits under the same value, so the differing results come from
    // the key alone: "Note" is registered above as a custom attribute, "Type" is not.
    for (const char* key : {"Note", "Type"}) {
        DefaultSearchValueCollectionBuilder builder(SearchMode::Standard, key, context);
        auto& hits = builder.GetOrCreateSearchValueCollectionEntry("X");
        hits.Add(inB);
        hits.Add(model);
        hits.Add(inA);
        SearchCategory category(key, std::nullopt, SearchTypes::Default, false);
        category.SearchValueCollections.Add(builder.Finish());
        const auto& wrapper = category.SearchValueCollections;
        if (std::string(key) == "Note") {
            // The model element makes one collection and each sketch view another. Each holds the
            // single value "X", so the dropdown index equals the collection's position: 0 has no
            // source name, 1 is view A, 2 is view B.
            ASSERT_EQ(wrapper.GetCollectionEntries().size(), 3u);
            EXPECT_EQ(wrapper.Item(0, registry.get())->DisplayText, "X");
            EXPECT_EQ(wrapper.Item(0, registry.get())->AdditionalSourceName, std::nullopt);
            EXPECT_EQ(wrapper.Item(1, registry.get())->DisplayText, "X <color=#66ccff>A</color>");
            EXPECT_EQ(wrapper.Item(2, registry.get())->AdditionalSourceName, "B");
            EXPECT_EQ(wrapper.GetCollectionEntries()[2].GetMergedIds(), std::vector<ElementIdentifier>{inB});
        } else {
            // A model attribute keeps its hits together; the entry names the first sketch element's view.
            ASSERT_EQ(wrapper.GetCollectionEntries().size(), 1u);
            EXPECT_EQ(wrapper.Item(0, registry.get())->DisplayText, "X <color=#66ccff>B</color>");
        }
    }
    // The key manager was registered by the address of a local, so its entry has to be removed
    // before this scope ends; the registry's entry goes too, so that later tests do not find it.
    core::InstanceLocator::UnregisterInstance(&keys);
    core::InstanceLocator::UnregisterInstance(registry.get());
}

}  // namespace
}  // namespace qzr::attributes
