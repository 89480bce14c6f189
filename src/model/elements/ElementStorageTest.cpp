/*
 * Checks element storage and its GUID index against small tables whose right answers can be worked
 * out by hand, and the index also against a plain map on large random ones. A builder collects
 * element, part and level rows and hands them to a storage; the tests then act mostly through
 * handles, which are made from an element id and show the state kept in that storage. The fixture
 * writes down every property change the storage raises, so a test can compare the events with the
 * changes that took effect. That list is not cleared between steps, so the event counts add up
 * over a whole test.
 */
#include "model/elements/ElementStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace qzr::model::elements {
namespace {

using math::types::Bounds;
using math::types::Color32;
using math::types::Vector3;
using model::streaming::NodeIdentifier;
using model::streaming::NodeType;
using model::streaming::PartIdentifier;
using model::streaming::PartInfoData;
using model::streaming::PartLodInfo;

const Color32 kRed{255, 0, 0, 255};
const Color32 kBlue{0, 0, 255, 255};
const Color32 kGreen{0, 255, 0, 255};

// Different values of n give different GUIDs, and the fixed last byte keeps the result from being
// all zeros even for n = 0.
core::Guid GuidOf(std::uint8_t n) {
    core::Guid::Bytes bytes{};
    bytes[0] = n;
    bytes[15] = 0xAA;
    return core::Guid(bytes);
}

// Filled by position in the tests, as in {7, kBlue}, so the order of the two fields matters.
struct PartSpec {
    std::int32_t aspect;
    Color32 color;
};

// Builds the tables the octree loader builds: elements in order, each element's parts contiguous, one
// level per part whose node id is 100 + the part's row.
class ModelBuilder {
public:
    // Part p's box is one unit wide at (p, 0, 0) unless `boxes` gives it one.
    ModelBuilder& Element(std::uint8_t guid, const std::vector<PartSpec>& parts,
                          const std::vector<Bounds>& boxes = {}) {
        // Both numbers are taken before anything is appended: the id is the row this element is
        // about to get, and start is the row of its first part. In the fixture, element 1 gets id
        // 1 and start 3, because element 0 has already put three parts in the table.
        const auto id = static_cast<std::int32_t>(_elements.size());
        const auto start = static_cast<std::int32_t>(_parts->size());
        for (std::size_t p = 0; p < parts.size(); ++p) {
            PartInfoData row;
            // A part is identified by its position within its element, which starts again at 0 for
            // each element, and not by its row in the part table.
            row.PartIdentifier =
                PartIdentifier(ElementIdentifier(id, ElementSource::ThreeD), static_cast<int>(p));
            // The second argument of Bounds is the full size, so the default box of part 0 reaches
            // from -0.5 to 0.5 in x. Boxes may be given for the first parts only; the rest get the
            // default.
            row.Bounds =
                p < boxes.size() ? boxes[p] : Bounds(Vector3(static_cast<float>(p), 0, 0), Vector3(1, 1, 1));
            row.Aspect = parts[p].aspect;
            // Level 0 is the only level of a part here, so asking for level 1 is an error.
            row.MaxLod = 0;
            row.DefaultColor = parts[p].color;
            row.NodeType = NodeType::Mesh;
            // The sizes of both tables must be read before their rows are pushed. With one level
            // per part the two tables grow in step, so the part in row 4 has its level in row 4
            // too, with node id 104.
            row.LodInfoStartIndex = static_cast<std::int32_t>(_lods->size());
            _lods->push_back(PartLodInfo(12, 100 + static_cast<std::int32_t>(_parts->size())));
            _parts->push_back(row);
        }
        // An element without parts still gets a start, the row where the next part would go; its
        // count of 0 is what says that it owns none.
        _elements.emplace_back(GuidOf(guid), start, static_cast<std::int32_t>(parts.size()), u'/');
        return *this;
    }

    // Use a builder for one Build only: the element rows are moved out of it, while the part table
    // is passed on as a shared pointer, so parts added later would show up in a storage that is
    // already built.
    std::unique_ptr<ElementStorage> Build(std::optional<std::int32_t> simplePhysicalAspect = std::nullopt) {
        return std::make_unique<ElementStorage>(std::move(_elements), _parts, _lods, simplePhysicalAspect,
                                                std::nullopt);
    }

private:
    std::vector<ElementData> _elements;
    std::shared_ptr<std::vector<PartInfoData>> _parts = std::make_shared<std::vector<PartInfoData>>();
    std::shared_ptr<std::vector<PartLodInfo>> _lods = std::make_shared<std::vector<PartLodInfo>>();
};

// Three elements that cover the main colour cases: element 0 has three parts of one default
// colour, two of them with aspect 7; element 1 has two parts of different colours and none with
// aspect 7; element 2 has no parts. The storage's simple physical aspect is 7.
class ElementStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = ModelBuilder()
                      .Element(1, {{3, kRed}, {7, kRed}, {7, kRed}})
                      .Element(2, {{3, kRed}, {4, kBlue}})
                      .Element(3, {})
                      .Build(7);
        // Subscribed after the build, so the list starts with the first change that a test makes.
        storage->OnElementPropertyChanged.Subscribe(
            [this](ElementProperties handle, ElementPropertyChangedEventArgs args) {
                // The list has no lock. Handlers run on the thread that makes the change, so a
                // test may change states from one thread only.
                events.emplace_back(handle.Index(), args.PropertyName);
            });
    }

    // Makes a new handle on each call. The state lives in the storage, so a change made through
    // one handle is seen through any other handle of the same element.
    ElementProperties Element(std::int32_t id) {
        return storage->GetElementProperties(ElementIdentifier(id, ElementSource::ThreeD));
    }

    std::unique_ptr<ElementStorage> storage;
    std::vector<std::pair<std::int32_t, ElementPropertyName>> events;
};

TEST_F(ElementStorageTest, NewElementsAreShownUnselectedOutOfSceneAndUncoloured) {
    EXPECT_EQ(storage->ElementsCount(), 3);
    EXPECT_TRUE(storage->IsInitialized());
    for (std::int32_t id = 0; id < 3; ++id) {
        const auto element = Element(id);
        EXPECT_TRUE(element.GetEnabled());
        EXPECT_FALSE(element.GetIsSelected());
        EXPECT_FALSE(element.IsInScene());
        EXPECT_EQ(element.Id(), ElementIdentifier(id, ElementSource::ThreeD));
        EXPECT_EQ(element.Uid(), GuidOf(static_cast<std::uint8_t>(id + 1)));
    }
    // All three parts are red by default, so the element has a common colour although nothing has
    // been overridden.
    EXPECT_EQ(Element(0).GetFilledColor(), kRed);
    EXPECT_FALSE(Element(0).GetExtendedFilledColor().IsAnyPartOverridden);
    EXPECT_EQ(Element(1).GetFilledColor(), std::nullopt);  // defaults differ
    EXPECT_EQ(Element(2).GetFilledColor(), std::nullopt);  // no parts
    EXPECT_FALSE(Element(0).GetOverriddenPartColor(1).has_value());
    // The unit boxes at x = 0, 1 and 2 together reach from -0.5 to 2.5.
    EXPECT_EQ(Element(0).Bounds().min().x, -0.5F);
    EXPECT_EQ(Element(0).Bounds().max().x, 2.5F);
    // Reading colours and boxes, even when a colour summary has to be worked out for it, raises no
    // event.
    EXPECT_TRUE(events.empty());
}

TEST(ElementStorageBoundsTest, AnElementsBoxIsTheUnionOfItsOwnPartsBoxes) {
    // Boxes away from the origin with centres that floats cannot hold exactly, so that a union started
    // from an empty box, or one taken in another order, would differ.
    const std::vector<Bounds> three = {Bounds({10.1F, 20.2F, 30.3F}, {1, 2, 3}),
                                       Bounds({14.7F, 21.1F, 39.9F}, {0.5F, 0.25F, 4}),
                                       Bounds({13.3F, 18.1F, 30.05F}, {2, 2, 2})};
    const Bounds lone({-7.3F, 0.45F, 1e4F}, {0.1F, 0.3F, 0.7F});
    const std::vector<Bounds> far = {Bounds({1000, 1000, 1000}, {1, 1, 1}),
                                     Bounds({-1000, -1000, -1000}, {1, 1, 1})};
    const auto storage = ModelBuilder()
                             .Element(1, {{0, kRed}, {0, kRed}, {0, kRed}}, three)
                             .Element(2, {{0, kRed}}, {lone})
                             .Element(3, {})
                             .Element(4, {{0, kRed}, {0, kRed}}, far)
                             .Build();
    const auto box = [&](std::int32_t id) {
        return storage->GetElementProperties(ElementIdentifier(id, ElementSource::ThreeD)).Bounds();
    };
    const auto same = [](const Bounds& actual, const Bounds& expected) {
        const auto text = [](const Bounds& box) {
            // Nine significant digits tell any two different floats apart, so a failure that comes
            // from the last bit still shows in the message.
            return box.center.ToString("G9") + " +- " + box.extents.ToString("G9");
        };
        EXPECT_TRUE(actual.Equals(expected)) << text(actual) << " != " << text(expected);
    };

    // What the loader's one pass gave: the first box, grown by each next one in part order.
    Bounds onePass = three[0];
    onePass.Encapsulate(three[1]);
    onePass.Encapsulate(three[2]);
    same(box(0), onePass);
    // The edges come from different parts: the lowest x is 10.1 - 0.5 = 9.6 from the first, the
    // highest x is 14.7 + 0.25 = 14.95 from the second, and the lowest y is 18.1 - 1 = 17.1 from
    // the third. Leaving out any part would move at least one edge.
    EXPECT_NEAR(box(0).min().x, 9.6F, 1e-5F);
    EXPECT_NEAR(box(0).max().x, 14.95F, 1e-5F);
    EXPECT_NEAR(box(0).min().y, 17.1F, 1e-5F);
    EXPECT_NEAR(box(0).max().y, 21.225F, 1e-5F);
    EXPECT_NEAR(box(0).min().z, 28.8F, 1e-5F);
    EXPECT_NEAR(box(0).max().z, 41.9F, 1e-5F);

    same(box(1), lone);  // the part's own box, not one rebuilt from its corners
    // An element without parts has the default box.
    same(box(2), Bounds());
    Bounds wide = far[0];
    wide.Encapsulate(far[1]);
    same(box(3), wide);
    // Extents are half sizes: the two boxes reach from -1000.5 to 1000.5 on each axis, which gives
    // 1000.5.
    EXPECT_EQ(storage->GetBounds(3).extents, Vector3(1000.5F, 1000.5F, 1000.5F));
}

TEST_F(ElementStorageTest, FlagsAndTheLoadedCountRaiseOneEventPerEffectiveChange) {
    auto element = Element(1);
    // Elements start out enabled, so this sets what is already there and must stay silent.
    element.SetEnabled(true);
    EXPECT_TRUE(events.empty());
    element.SetIsSelected(true);
    element.SetIsSelected(true);
    element.SetIsSelected(false);
    element.SetEnabled(false);
    EXPECT_FALSE(Element(1).GetEnabled());
    EXPECT_TRUE(Element(0).GetEnabled());

    // Being in the scene means having at least one loaded part. The count goes 0, 1, 2, 1, 0, and
    // only the steps from 0 to 1 and from 1 to 0 change the answer, so four calls raise two
    // events.
    element.IncreaseLoadedPartsCount();
    element.IncreaseLoadedPartsCount();
    EXPECT_TRUE(element.IsInScene());
    element.DecreaseLoadedPartsCount();
    EXPECT_TRUE(element.IsInScene());
    element.DecreaseLoadedPartsCount();
    EXPECT_FALSE(element.IsInScene());

    const std::vector<std::pair<std::int32_t, ElementPropertyName>> expected = {
        {1, ElementPropertyName::IsSelected}, {1, ElementPropertyName::IsSelected},
        {1, ElementPropertyName::Enabled},    {1, ElementPropertyName::IsInScene},
        {1, ElementPropertyName::IsInScene},
    };
    EXPECT_EQ(events, expected);
}

// The model hierarchy reads a new plant's shown states on a worker while the user may already hide or
// select elements on the main thread; a state read there is the old or the new one, never a torn byte
// (the ThreadSanitizer build checks that the reads and writes do not race).
TEST_F(ElementStorageTest, StatesReadOnAWorkerWhileTheMainThreadSetsThemAreWholeStates) {
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> reads{0};
    // A plain integer is enough: the reader writes it once before it ends, and it is read here
    // only after join.
    std::int64_t statesSeen = 0;
    std::thread reader([&] {
        std::int64_t seen = 0;
        while (!stop.load(std::memory_order_acquire)) {
            for (std::int32_t id = 0; id < 3; ++id) {
                seen += static_cast<std::int64_t>(storage->GetEnabled(id)) + storage->GetIsSelected(id);
            }
            reads.fetch_add(1, std::memory_order_release);
        }
        statesSeen = seen;
    });
    // Waits until the reader has finished one full pass. Otherwise all the writes below could be
    // over before the thread had started, and nothing would overlap.
    while (reads.load(std::memory_order_acquire) == 0) {
        std::this_thread::yield();
    }
    for (int round = 0; round < 2000; ++round) {
        Element(round % 3).SetEnabled(round % 2 == 0);
        Element((round + 1) % 3).SetIsSelected(round % 4 < 2);
    }
    // Waits for two more passes, because the first to finish may have begun before the last write;
    // the second has begun after it.
    const std::int64_t seenBefore = reads.load(std::memory_order_acquire);
    while (reads.load(std::memory_order_acquire) < seenBefore + 2) {
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    reader.join();
    // A pass reads two flags of three rows and so adds 6 at most. The number of passes is final
    // here, since the reader has been joined.
    EXPECT_LE(statesSeen, reads.load() * 6);
    // The last rounds that set each element: shown by round 1998 (0), hidden by 1999 (1) and 1997 (2);
    // selected by 1997 (0), not selected by 1998 (1) and 1999 (2).
    const std::vector<std::pair<bool, bool>> expected = {{true, true}, {false, false}, {false, false}};
    for (std::int32_t id = 0; id < 3; ++id) {
        EXPECT_EQ(std::make_pair(Element(id).GetEnabled(), Element(id).GetIsSelected()), expected[id]) << id;
    }
}

// The storage must hold the new state before the event is raised, or a handler that reads the
// handle would act on the old one.
TEST_F(ElementStorageTest, HandlersSeeTheNewValueAlready) {
    bool seen = false;
    storage->OnElementPropertyChanged.Subscribe(
        [&seen](ElementProperties handle, ElementPropertyChangedEventArgs) {
            seen = handle.GetIsSelected();
        });
    Element(0).SetIsSelected(true);
    EXPECT_TRUE(seen);
}

// Calls the storage directly, which gives back only what has been kept for a row. A handle would
// work out a missing summary, so element 0 would answer red there and not nullopt.
TEST_F(ElementStorageTest, ColourSummariesAreKeptForTheirOwnRowsOnly) {
    // Clearing before any summary was kept keeps none.
    storage->SetFilledColor(1, std::nullopt);
    for (std::int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(storage->GetFilledColor(row), std::nullopt) << row;
    }
    storage->SetFilledColor(1, FilledColor{kBlue, true});
    // A kept summary without a common colour is not the same as no summary: the outer optional
    // says whether one is kept, the inner one whether the parts agree on a colour.
    storage->SetFilledColor(2, FilledColor{std::nullopt, false});
    EXPECT_EQ(storage->GetFilledColor(0), std::nullopt);
    ASSERT_TRUE(storage->GetFilledColor(1).has_value());
    EXPECT_EQ(storage->GetFilledColor(1)->Color, kBlue);
    EXPECT_TRUE(storage->GetFilledColor(1)->IsAnyPartOverridden);
    ASSERT_TRUE(storage->GetFilledColor(2).has_value());
    EXPECT_EQ(storage->GetFilledColor(2)->Color, std::nullopt);
    // Dropping the summary of row 1 must leave that of row 2 in place.
    storage->SetFilledColor(1, std::nullopt);
    EXPECT_EQ(storage->GetFilledColor(1), std::nullopt);
    EXPECT_TRUE(storage->GetFilledColor(2).has_value());
    // The other fields of the rows are left as they were.
    EXPECT_TRUE(Element(1).GetEnabled());
    EXPECT_EQ(storage->GetPartsCount(1), 2);
    EXPECT_EQ(storage->GetUid(1), GuidOf(2));
}

TEST_F(ElementStorageTest, FillingWithTheColourAllPartsShowChangesNothing) {
    // No overrides are stored when the parts already show the wanted colour, so the parts still
    // count as not overridden afterwards.
    Element(0).SetFilledColor(kRed);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Element(0).GetOverriddenPartColor(0).has_value());

    Element(0).SetFilledColor(std::nullopt);  // nothing is overridden
    EXPECT_TRUE(events.empty());
}

TEST_F(ElementStorageTest, FillingOverridesEveryPartAndClearingRemovesEveryOverride) {
    auto element = Element(1);
    // The first part is red by default but gets an override as well, because the second is blue
    // and the element as a whole does not yet show red.
    element.SetFilledColor(kRed);
    for (int part = 0; part < 2; ++part) {
        EXPECT_EQ(element.GetOverriddenPartColor(part), kRed);
        bool overridden = false;
        EXPECT_EQ(element.GetCurrentPartColor(part, overridden), kRed);
        EXPECT_TRUE(overridden);
    }
    const FilledColor summary = element.GetExtendedFilledColor();
    EXPECT_EQ(summary.Color, kRed);
    EXPECT_TRUE(summary.IsAnyPartOverridden);

    element.SetFilledColor(std::nullopt);
    EXPECT_FALSE(element.GetOverriddenPartColor(0).has_value());
    EXPECT_EQ(element.GetCurrentPartColor(1), kBlue);
    // Without the overrides the parts show red and blue again, so there is no common colour.
    EXPECT_EQ(element.GetFilledColor(), std::nullopt);

    // One event for the fill and one for the clearing, however many parts each of them touched.
    const std::vector<std::pair<std::int32_t, ElementPropertyName>> expected = {
        {1, ElementPropertyName::Color}, {1, ElementPropertyName::Color}};
    EXPECT_EQ(events, expected);
}

TEST_F(ElementStorageTest, AspectAndPartColoursRaiseOnlyWhenAnOverrideChanges) {
    auto element = Element(0);
    // No part has aspect 99, so nothing changes and nothing is raised.
    element.SetAspectColor(99, kBlue);
    EXPECT_TRUE(events.empty());

    // Matches parts 1 and 2, which together raise one event; part 0 has aspect 3 and keeps its
    // default.
    element.SetAspectColor(7, kBlue);
    EXPECT_FALSE(element.GetOverriddenPartColor(0).has_value());
    EXPECT_EQ(element.GetOverriddenPartColor(1), kBlue);
    EXPECT_EQ(element.GetOverriddenPartColor(2), kBlue);
    EXPECT_EQ(element.GetFilledColor(), std::nullopt);  // the cached summary was dropped
    element.SetAspectColor(7, kBlue);
    EXPECT_EQ(events.size(), 1U);

    // Now all three parts show blue. A summary still kept from before this call would go on saying
    // that there is no common colour.
    element.SetPartColor(0, kBlue);
    EXPECT_EQ(element.GetFilledColor(), kBlue);
    element.SetPartColor(0, kBlue);
    EXPECT_EQ(events.size(), 2U);

    Element(2).SetAspectColor(7, kBlue);  // no parts
    EXPECT_EQ(events.size(), 2U);
}

TEST_F(ElementStorageTest, PartColoursNeedOneColourPerPart) {
    auto element = Element(0);
    const std::vector<std::optional<Color32>> two = {kGreen, kGreen};
    // EXPECT_THROW checks only the type of the error, so the inner handler compares the message
    // and throws the error on.
    EXPECT_THROW(
        {
            try {
                element.SetPartColors(two);
            } catch (const base::ArgumentOutOfRangeError& error) {
                EXPECT_STREQ(error.what(), "Colors must have the same length as parts count");
                throw;
            }
        },
        base::ArgumentOutOfRangeError);
    // The length is checked before any part is coloured, so a refused call leaves no part changed.
    EXPECT_FALSE(element.GetOverriddenPartColor(0).has_value());
    EXPECT_TRUE(events.empty());

    // An empty entry stands for no override: part 1 goes on showing its default colour. The whole
    // list raises one event, and giving the same list again raises none.
    const std::vector<std::optional<Color32>> three = {kGreen, std::nullopt, kBlue};
    element.SetPartColors(three);
    EXPECT_EQ(element.GetOverriddenPartColor(0), kGreen);
    EXPECT_FALSE(element.GetOverriddenPartColor(1).has_value());
    EXPECT_EQ(element.GetCurrentPartColor(2), kBlue);
    element.SetPartColors(three);
    EXPECT_EQ(events.size(), 1U);
}

TEST(ElementStoragePrimaryColourTest, FirstPartOfTheSimplePhysicalAspectElseLastElseFirst) {
    const Color32 a{1, 1, 1, 255};
    const Color32 b{2, 2, 2, 255};
    const Color32 c{3, 3, 3, 255};
    auto withAspect = ModelBuilder()
                          .Element(1, {{3, a}, {7, b}, {7, c}})
                          .Element(2, {{3, a}, {4, b}})
                          .Element(3, {})
                          .Build(7);
    const auto element = [&](ElementStorage& s, int id) {
        return s.GetElementProperties(ElementIdentifier(id, ElementSource::ThreeD));
    };
    // Element 0 has two parts with aspect 7 and the first of them, b, counts. Element 1 has none,
    // so its last part counts, which is b too. Element 2 has no part to take a colour from and
    // throws.
    EXPECT_EQ(element(*withAspect, 0).CalculateCurrentPrimaryColor(), b);
    EXPECT_EQ(element(*withAspect, 1).CalculateCurrentPrimaryColor(), b);
    EXPECT_THROW(element(*withAspect, 2).CalculateCurrentPrimaryColor(), base::InvalidOperationError);

    // An override changes the current primary colour but not the default one, which still comes
    // from the same part.
    element(*withAspect, 0).SetPartColor(1, kGreen);
    EXPECT_EQ(element(*withAspect, 0).CalculateCurrentPrimaryColor(), kGreen);
    EXPECT_EQ(element(*withAspect, 0).CalculateDefaultPrimaryColor(), b);

    // When the storage has no simple physical aspect the first part counts, and not the last.
    auto withoutAspect = ModelBuilder().Element(1, {{3, a}, {7, b}, {7, c}}).Build();
    EXPECT_EQ(element(*withoutAspect, 0).CalculateCurrentPrimaryColor(), a);
}

TEST_F(ElementStorageTest, LookupsByGuidKnowOnlyTheModelsElements) {
    // Kept in a variable because the walk below is lazy and reads these GUIDs as it goes.
    const std::vector<core::Guid> uids = {GuidOf(1), GuidOf(77), GuidOf(3)};
    std::vector<ElementIdentifier> valid;
    for (const auto& id : storage->GetOnlyValidElementStorageIdentifiers(uids)) {
        valid.push_back(id);
    }
    EXPECT_EQ(valid,
              (std::vector<ElementIdentifier>{{0, ElementSource::ThreeD}, {2, ElementSource::ThreeD}}));

    ElementProperties handle;
    EXPECT_FALSE(storage->TryGetElementProperties(GuidOf(77), handle));
    EXPECT_EQ(handle.Index(), -1);
    ASSERT_TRUE(storage->TryGetElementProperties(GuidOf(2), handle));
    EXPECT_EQ(handle.Index(), 1);

    ElementIdentifier identifier;
    EXPECT_FALSE(storage->TryGetElementStorageIdentifier(GuidOf(77), identifier));
    EXPECT_EQ(identifier, ElementIdentifier::Empty);

    {
        // The cursor stands before its first identifier until MoveNext is called.
        auto cursor = storage->GetElementStorageIdentifier(GuidOf(3));
        ASSERT_TRUE(cursor->MoveNext());
        EXPECT_EQ(cursor->Current(), ElementIdentifier(2, ElementSource::ThreeD));
        EXPECT_FALSE(cursor->MoveNext());
    }
    std::vector<core::Guid> guids;
    for (const auto& uid : storage->ElementGuids()) {
        guids.push_back(uid);
    }
    EXPECT_EQ(guids, (std::vector<core::Guid>{GuidOf(1), GuidOf(2), GuidOf(3)}));
    std::vector<std::int32_t> handles;
    for (const auto& element : storage->AllElementProperties()) {
        handles.push_back(element.Index());
    }
    EXPECT_EQ(handles, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(ElementStorageGuidsTest, ARepeatedGuidNamesItsLastRowAndIsListedOnceInFirstOrder) {
    auto storage = ModelBuilder().Element(5, {}).Element(6, {}).Element(5, {}).Element(7, {}).Build();
    ElementIdentifier identifier;
    ASSERT_TRUE(storage->TryGetElementStorageIdentifier(GuidOf(5), identifier));
    // GUID 5 is carried by rows 0 and 2, and the later row wins.
    EXPECT_EQ(identifier, ElementIdentifier(2, ElementSource::ThreeD));
    std::vector<core::Guid> guids;
    for (const auto& uid : storage->ElementGuids()) {
        guids.push_back(uid);
    }
    EXPECT_EQ(guids, (std::vector<core::Guid>{GuidOf(5), GuidOf(6), GuidOf(7)}));
    std::vector<std::int32_t> ids;
    for (const auto& id : storage->Ids()) {
        ids.push_back(id.Id());
    }
    // The same order as the GUIDs above, but each GUID gives its last row: GUID 5 comes first
    // because of row 0 and yet yields 2.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 1, 3}));
    // Rows then stand for GUIDs no longer one to one.
    EXPECT_FALSE(storage->GuidsAreUnique());
    EXPECT_TRUE(ModelBuilder().Element(5, {}).Element(6, {}).Build()->GuidsAreUnique());
}

TEST(ElementStorageGuidsTest, RowsOfAGuidTableFollowItsPositionsAndAChangedTableIsLookedUpAgain) {
    auto storage = ModelBuilder().Element(5, {}).Element(6, {}).Element(5, {}).Element(7, {}).Build();
    std::vector<core::Guid> table = {GuidOf(7), GuidOf(9), GuidOf(5), GuidOf(6)};
    const auto rows = storage->RowsOfGuidTable(table);
    // One entry for each position: GUID 7 is in row 3, GUID 9 is not in the model, GUID 5 is named
    // by its last row 2, and GUID 6 is in row 1.
    EXPECT_EQ(*rows, (std::vector<std::int32_t>{3, -1, 2, 1}));
    // Compares the pointers and not the contents: the second call must give back the very table
    // that the first one made.
    EXPECT_EQ(storage->RowsOfGuidTable(table), rows);
    // The same table with other GUIDs in place, and a table of another size.
    table[0] = GuidOf(6);
    // Address and size are the same as before, so only the sample of GUIDs can show that the table
    // has changed.
    EXPECT_EQ(*storage->RowsOfGuidTable(table), (std::vector<std::int32_t>{1, -1, 2, 1}));
    table.push_back(GuidOf(7));
    EXPECT_EQ(*storage->RowsOfGuidTable(table), (std::vector<std::int32_t>{1, -1, 2, 1, 3}));
    EXPECT_TRUE(storage->RowsOfGuidTable({})->empty());
}

TEST(ElementGuidIndexTest, FindsEveryRowOfALargeTableOfCountedGuids) {
    std::vector<ElementData> rows;
    for (std::uint64_t i = 0; i < 100'000; ++i) {
        // These GUIDs differ only in the low bits of one half, so the index has to spread keys
        // that are almost alike.
        rows.emplace_back(core::Guid::FromHalves(0x0123'4567'89ab'0000ULL + i, 42), 0, 0, u'/');
    }
    const ElementGuidIndex index(rows);
    EXPECT_EQ(index.FirstRowsInOrder(), nullptr);
    EXPECT_LE(index.SlotCount(), 4 * rows.size());
    // Steps through the table in strides of 997, which checks 101 rows.
    for (std::size_t i = 0; i < rows.size(); i += 997) {
        EXPECT_EQ(index.Find(rows, rows[i].Uid), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(index.Find(rows, core::Guid::FromHalves(1, 2)), -1);
    // An index made without rows must answer that a GUID is unknown, and not look into a table it
    // does not have.
    EXPECT_EQ(ElementGuidIndex().Find({}, rows[0].Uid), -1);
}

// Every look-up against a plain map of GUID to its last row, at sizes on both sides of the powers of two
// where the row bits grow and the tag bits shrink, at fills up to the largest, with repeated GUIDs and
// GUIDs that are not in the table; a table of 2^20 rows leaves 12 tag bits, so there rows whose hashes
// share slot and tag with another (and tags of all ones and of zero) are met many times.
TEST(ElementGuidIndexTest, FindsWhatAMapOfGuidToLastRowFinds) {
    struct Case {
        std::size_t rows;
        std::uint64_t repeatEvery;  // 0: every GUID its own
    };
    // Several sizes lie right at a fill of 0.6: 0.6 of 1024 slots is 614.4, so 614 rows fit and
    // 615 do not; 39321 and 629145 are the last to fit 2^16 and 2^20 slots.
    const Case cases[] = {
        {1, 0},     {2, 0},     {3, 1},     {4, 0},      {5, 2},        {9, 0},
        {614, 0},   {615, 0},   {1023, 0},  {1024, 3},   {1025, 0},     {39321, 0},
        {65535, 0}, {65536, 7}, {65537, 0}, {629145, 0}, {1u << 20, 0}, {(1u << 20) - 1, 5}};
    // The fixed seed gives the same tables on every run, so a failure can be repeated.
    std::mt19937_64 random(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<ElementData> rows;
        std::unordered_map<core::Guid, std::int32_t> last;
        std::vector<std::int32_t> firsts;
        rows.reserve(c.rows);
        for (std::size_t row = 0; row < c.rows; ++row) {
            core::Guid uid = core::Guid::FromHalves(random(), random());
            // With repeatEvery 2, rows 1 and 3 of five copy the GUID of an earlier row; with 1,
            // every row after the first does. Row 0 is left out because it has no earlier row, and
            // random() % 0 is undefined.
            if (c.repeatEvery != 0 && row > 0 && row % c.repeatEvery == c.repeatEvery - 1) {
                uid = rows[random() % row].Uid;
            }
            // Must come before the row is stored in the map; afterwards the GUID would always be
            // found and no first row would be noted.
            if (!last.contains(uid)) {
                firsts.push_back(static_cast<std::int32_t>(row));
            }
            last[uid] = static_cast<std::int32_t>(row);
            rows.emplace_back(uid, 0, 0, u'/');
        }
        const ElementGuidIndex index(rows);
        // Filled to 3/5 at most, a table needs 5/3 slots per row, and rounding up to a power of
        // two can double that at most. The 6 leaves room for the smallest tables: for one row the
        // limit is 16 / 3, so 5 slots.
        EXPECT_LE(index.SlotCount() * 3, c.rows * 5 * 2 + 6);
        if (c.rows == 629145) {
            EXPECT_EQ(index.SlotCount(), 1u << 20);  // 0.6 full
        }
        // As many first rows as rows means that no GUID is repeated; the index then keeps no list
        // of them.
        if (firsts.size() == c.rows) {
            EXPECT_EQ(index.FirstRowsInOrder(), nullptr);
        } else {
            ASSERT_NE(index.FirstRowsInOrder(), nullptr);
            EXPECT_EQ(*index.FirstRowsInOrder(), firsts);
        }
        std::vector<core::Guid> asked;
        std::vector<std::int32_t> expected;
        for (const ElementData& row : rows) {
            asked.push_back(row.Uid);
            // For a repeated GUID this is the last row that carries it, which need not be the row
            // it was taken from.
            expected.push_back(last.at(row.Uid));
        }
        for (std::size_t i = 0; i < std::min<std::size_t>(c.rows, 100'000); ++i) {
            const core::Guid absent = core::Guid::FromHalves(random(), random());
            asked.push_back(absent);
            // A random GUID might still happen to be in the table, so the map decides what is
            // expected.
            expected.push_back(last.contains(absent) ? last.at(absent) : -1);
        }
        std::vector<std::int32_t> found(asked.size());
        // The look-up of many GUIDs at once and the single one below are separate calls, so both
        // are compared with the map.
        index.FindAll(rows, asked, found);
        EXPECT_EQ(found, expected);
        // Counts the wrong answers and checks the sum once, so a broken index gives one failure
        // and not up to a million.
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            wrong += index.Find(rows, asked[i]) != expected[i] ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(ElementStorageTest, IdentifiersFromOutsideTheTableAreRefused) {
    // With three elements, 3 is the first id past the end; -1 is the index that a handle has after
    // a failed look-up.
    EXPECT_THROW(storage->GetElementProperties(ElementIdentifier(3, ElementSource::ThreeD)),
                 base::ArgumentOutOfRangeError);
    EXPECT_THROW(storage->GetElementProperties(ElementIdentifier(-1, ElementSource::ThreeD)),
                 base::ArgumentOutOfRangeError);
}

TEST_F(ElementStorageTest, PartsAreReadThroughThePartTable) {
    const auto element = Element(1);
    EXPECT_EQ(element.PartsCount(), 2);
    EXPECT_EQ(element.GetPartAspect(1), 4);
    EXPECT_EQ(element.GetDefaultPartColor(1), kBlue);
    // The default box of part 1 has its centre at x = 1, whichever element the part belongs to.
    EXPECT_EQ(element.GetPartBounds(1).center.x, 1.0F);
    EXPECT_EQ(element.GetPartInfo(1).PartIdentifier(),
              PartIdentifier(ElementIdentifier(1, ElementSource::ThreeD), 1));
    // Element 1's parts are rows 3 and 4 of the part table.
    EXPECT_EQ(element.GetPartNodeIdentifier(1, 0), NodeIdentifier(104, NodeType::Mesh, 0));
    // The part has level 0 only, so level 1 must be refused; reading on in the level table would
    // reach past this part's own levels.
    EXPECT_THROW(element.GetPartNodeIdentifier(1, 1), base::ArgumentError);
}

}  // namespace
}  // namespace qzr::model::elements
