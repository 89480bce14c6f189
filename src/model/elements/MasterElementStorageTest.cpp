/*
 * Tests the registry against a real model storage of two elements and fakes for the five other
 * sources, then the GUID manager on top of a registry. The fakes give ids by position, hold their
 * records in the open and, for scene objects, log the calls made by id, so a test can check both
 * the answer and whether the storage was asked at all. The first six tests use the fixture's
 * registry; the last two build their own, one to leave storages out and one to register it after
 * the manager exists.
 */
#include "model/elements/MasterElementStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/GuidManager.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::model::elements {
namespace {

using math::types::Bounds;
using math::types::Color32;
using math::types::Vector3;
using Drawing = IDrawingElementStorage::Drawing;

// Two GUIDs made here are equal exactly when n is equal, so a test can name an element by a small
// number. The fixed last byte keeps GuidOf(0) from being the all-zero GUID.
core::Guid GuidOf(std::uint8_t n) {
    core::Guid::Bytes bytes{};
    bytes[0] = n;
    bytes[15] = 0x55;
    return core::Guid(bytes);
}

// Each call makes a new object, and drawings are compared by pointer below, so two drawings of the
// same name count as different sheets.
Drawing MakeDrawing(const char* name) {
    SerializationModel::DrawingElement drawing;
    drawing.FileName = name;
    drawing.DisplayName = name;
    return std::make_shared<const SerializationModel::DrawingElement>(drawing);
}

const Color32 kRed{255, 0, 0, 255};
const Color32 kGrey{128, 128, 128, 255};

// Stands for the storages of the user's own objects: one record per id, and a log of what the registry
// asked of it.
class FakeSceneStorage final : public ISceneObjectElementStorage {
public:
    struct Record {
        core::Guid uid;
        Bounds bounds;
        bool enabled = true;
        std::optional<Color32> color;
    };
    explicit FakeSceneStorage(ElementSource source) : _source(source) {}

    // The new record's position is its id: the first object of each fake gets 0, the second 1.
    // Records must not be removed, or later ids would point at the wrong object. All start in
    // grey, so a change to red shows.
    ElementIdentifier Add(const core::Guid& uid, const Bounds& bounds) {
        records.push_back({uid, bounds, true, kGrey});
        return ElementIdentifier(static_cast<std::int32_t>(records.size() - 1), _source);
    }

    std::vector<Record> records;
    // Names of the calls made by id, in the order they came; Ids and the lookups by GUID are not
    // logged.
    std::vector<std::string> calls;

    core::Guid GetUid(std::int32_t id) override { return At(id, "GetUid").uid; }
    Bounds GetBounds(std::int32_t id) override { return At(id, "GetBounds").bounds; }
    bool GetEnabled(std::int32_t id) override { return At(id, "GetEnabled").enabled; }
    void SetEnabled(std::int32_t id, bool value) override { At(id, "SetEnabled").enabled = value; }
    void SetFilledColor(std::int32_t id, const std::optional<Color32>& color) override {
        At(id, "SetFilledColor").color = color;
    }
    std::optional<Color32> GetFilledColor(std::int32_t id) override { return At(id, "GetFilledColor").color; }
    std::optional<Color32> CalculateCurrentPrimaryColor(std::int32_t id) override {
        return At(id, "CalculateCurrentPrimaryColor").color;
    }

    ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(const core::Guid& uid) override {
        return ElementIdentifierEnumerator::Create(*this, uid);
    }
    // No test looks up scene objects by GUID, so the fake reports none; with a count of 0 the
    // interface's InternalFindElements gives Empty and never asks for a value.
    std::int32_t InternalGetElementCount(const core::Guid&) override { return 0; }
    ElementIdentifier InternalGetValueAt(const core::Guid&, std::int32_t) override {
        return ElementIdentifier::Empty;
    }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    base::Generator<ElementIdentifier> Ids() const override {
        for (std::size_t i = 0; i < records.size(); ++i) {
            co_yield ElementIdentifier(static_cast<std::int32_t>(i), _source);
        }
    }
    bool IsInitialized() const override { return true; }

private:
    // Logs before the lookup, so even a call with an id out of range leaves its name; at() then
    // throws std::out_of_range.
    Record& At(std::int32_t id, const char* call) {
        calls.emplace_back(call);
        return records.at(static_cast<std::size_t>(id));
    }
    ElementSource _source;
};

class FakeDrawingStorage final : public IDrawingElementStorage {
public:
    explicit FakeDrawingStorage(ElementSource source) : _source(source) {}

    ElementIdentifier Add(const core::Guid& uid, const Drawing& drawing) {
        records.emplace_back(uid, drawing);
        return ElementIdentifier(static_cast<std::int32_t>(records.size() - 1), _source);
    }
    std::vector<std::pair<core::Guid, Drawing>> records;

    core::Guid GetUid(std::int32_t id) override { return records.at(static_cast<std::size_t>(id)).first; }
    Drawing GetSorviPid(std::int32_t id) override { return records.at(static_cast<std::size_t>(id)).second; }
    bool TryGetElementStorageIdentifier(const core::Guid& uid, const Drawing& drawing,
                                        ElementIdentifier& identifier) override {
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Both parts must match. The drawing is compared by shared_ptr identity, not by file
            // name, and the first match in order of adding wins.
            if (records[i].first == uid && records[i].second == drawing) {
                identifier = ElementIdentifier(static_cast<std::int32_t>(i), _source);
                return true;
            }
        }
        // A miss overwrites the output, as the interface asks, so a caller can't mistake an old
        // identifier for a hit.
        identifier = ElementIdentifier::Empty;
        return false;
    }

    ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(const core::Guid& uid) override {
        return ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const core::Guid&) override { return 0; }
    ElementIdentifier InternalGetValueAt(const core::Guid&, std::int32_t) override {
        return ElementIdentifier::Empty;
    }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    base::Generator<ElementIdentifier> Ids() const override {
        for (std::size_t i = 0; i < records.size(); ++i) {
            co_yield ElementIdentifier(static_cast<std::int32_t>(i), _source);
        }
    }
    bool IsInitialized() const override { return true; }

private:
    ElementSource _source;
};

// Two model elements of one grey part each.
std::shared_ptr<ElementStorage> MakeModel() {
    // Part i belongs to element i: element 0 has GuidOf(10) and its box centred at x = 0, element
    // 1 has GuidOf(11) and its box centred at x = 1. Both parts have aspect 3, which the colour
    // tests address.
    auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>(2);
    auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
    std::vector<ElementData> rows;
    for (std::int32_t i = 0; i < 2; ++i) {
        (*parts)[static_cast<std::size_t>(i)].DefaultColor = kGrey;
        (*parts)[static_cast<std::size_t>(i)].Aspect = 3;
        (*parts)[static_cast<std::size_t>(i)].Bounds =
            Bounds(Vector3(static_cast<float>(i), 0, 0), Vector3::one);
        rows.emplace_back(GuidOf(static_cast<std::uint8_t>(10 + i)), i, 1, u'/');
    }
    return std::make_shared<ElementStorage>(std::move(rows), parts, lods, std::nullopt, std::nullopt);
}

// GoogleTest builds a new fixture for each test, so records, colours and logs don't carry over.
class MasterElementStorageTest : public ::testing::Test {
protected:
    std::shared_ptr<ElementStorage> model = MakeModel();
    std::shared_ptr<FakeDrawingStorage> pid = std::make_shared<FakeDrawingStorage>(ElementSource::SorviPid);
    std::shared_ptr<FakeSceneStorage> sketch = std::make_shared<FakeSceneStorage>(ElementSource::Sketch);
    std::shared_ptr<FakeDrawingStorage> pidSketch =
        std::make_shared<FakeDrawingStorage>(ElementSource::SorviPidSketch);
    std::shared_ptr<FakeSceneStorage> spraying = std::make_shared<FakeSceneStorage>(ElementSource::Spraying);
    std::shared_ptr<FakeSceneStorage> points =
        std::make_shared<FakeSceneStorage>(ElementSource::PointOfInterest);
    // Declared after the storages because members are initialized in order of declaration and the
    // registry copies their pointers; placed earlier, it would read members not yet constructed.
    // The inner braces follow the order of OwnStorages.
    MasterElementStorage registry{model, pid, {sketch, pidSketch, spraying, points}};

    Drawing sheetA = MakeDrawing("A");
    Drawing sheetB = MakeDrawing("B");
};

TEST_F(MasterElementStorageTest, EachOperationServesOnlyTheSourcesOfItsTable) {
    // Each fake's first record gets id 0, so these identifiers differ only in their source and a
    // failure can't come from the index.
    const ElementIdentifier ids[] = {
        ElementIdentifier(0, ElementSource::ThreeD),
        sketch->Add(GuidOf(1), Bounds()),
        pid->Add(GuidOf(2), sheetA),
        pidSketch->Add(GuidOf(3), sheetA),
        spraying->Add(GuidOf(4), Bounds()),
        points->Add(GuidOf(5), Bounds()),
        ElementIdentifier(0, ElementSource::Unknown),
        ElementIdentifier(0, static_cast<ElementSource>(9)),
    };
    // Per operation, whether it serves ThreeD, Sketch, SorviPid, SorviPidSketch, Spraying, PointOfInterest,
    // Unknown and an undefined source, in that order.
    struct Row {
        const char* name;
        std::function<void(const ElementIdentifier&)> call;
        std::vector<bool> serves;
    };
    // The lambdas drop the result: here only throwing or not counts. SetAspectColor is listed as
    // serving scene objects although it changes nothing in them, because it accepts their source.
    const std::vector<Row> table = {
        {"GetUid", [&](const auto& id) { registry.GetUid(id); }, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"GetBounds", [&](const auto& id) { registry.GetBounds(id); }, {1, 1, 0, 0, 1, 1, 0, 0}},
        {"GetEnabled", [&](const auto& id) { registry.GetEnabled(id); }, {1, 1, 0, 0, 1, 1, 0, 0}},
        {"SetEnabled", [&](const auto& id) { registry.SetEnabled(id, true); }, {1, 1, 0, 0, 1, 1, 0, 0}},
        {"GetSorviPid", [&](const auto& id) { registry.GetSorviPid(id); }, {0, 0, 1, 1, 0, 0, 0, 0}},
        {"SetFilledColor",
         [&](const auto& id) { registry.SetFilledColor(id, std::nullopt); },
         {1, 1, 0, 0, 1, 1, 0, 0}},
        {"SetAspectColor",
         [&](const auto& id) { registry.SetAspectColor(id, 3, std::nullopt); },
         {1, 1, 0, 0, 1, 1, 0, 0}},
        {"GetFilledColor", [&](const auto& id) { registry.GetFilledColor(id); }, {1, 1, 0, 0, 1, 1, 0, 0}},
        {"CalculateCurrentPrimaryColor",
         [&](const auto& id) { registry.CalculateCurrentPrimaryColor(id); },
         {1, 1, 0, 0, 1, 1, 0, 0}},
    };
    // Nine operations by eight sources give 72 cases. The EXPECT macros, unlike ASSERT, let the
    // loop go on, so one run shows every wrong cell.
    for (const auto& row : table) {
        for (std::size_t i = 0; i < std::size(ids); ++i) {
            if (row.serves[i]) {
                EXPECT_NO_THROW(row.call(ids[i])) << row.name << " " << ids[i].ToString();
            } else {
                EXPECT_THROW(row.call(ids[i]), base::ArgumentOutOfRangeError)
                    << row.name << " " << ids[i].ToString();
            }
        }
    }
    // The GUID tells the storages apart: id 0 is GuidOf(2) among the sheet elements but GuidOf(3)
    // among the items drawn on sheets.
    EXPECT_EQ(registry.GetUid(ids[2]), GuidOf(2));
    EXPECT_EQ(registry.GetSorviPid(ids[3]), sheetA);
}

TEST_F(MasterElementStorageTest, ModelElementsAreChangedThroughTheirHandles) {
    const ElementIdentifier element(1, ElementSource::ThreeD);
    std::vector<ElementPropertyName> events;
    model->OnElementPropertyChanged.Subscribe([&](ElementProperties, ElementPropertyChangedEventArgs args) {
        events.push_back(args.PropertyName);
    });

    EXPECT_EQ(registry.GetUid(element), GuidOf(11));
    EXPECT_EQ(registry.GetBounds(element).center.x, 1.0F);
    registry.SetEnabled(element, false);
    EXPECT_FALSE(registry.GetEnabled(element));
    EXPECT_EQ(registry.GetFilledColor(element), kGrey);
    registry.SetFilledColor(element, kRed);
    EXPECT_EQ(registry.CalculateCurrentPrimaryColor(element), kRed);
    // The element's one part has aspect 3, so clearing that aspect's colour removes the red and
    // the part's default grey shows again.
    registry.SetAspectColor(element, 3, std::nullopt);
    EXPECT_EQ(registry.GetFilledColor(element), kGrey);
    EXPECT_EQ(events,
              (std::vector<ElementPropertyName>{ElementPropertyName::Enabled, ElementPropertyName::Color,
                                                ElementPropertyName::Color}));
    EXPECT_THROW(registry.GetUid(ElementIdentifier(2, ElementSource::ThreeD)), base::ArgumentOutOfRangeError);
}

TEST_F(MasterElementStorageTest, OwnObjectsAnswerThroughTheirStorage) {
    const auto item = sketch->Add(GuidOf(1), Bounds(Vector3(5, 5, 5), Vector3::one));
    EXPECT_EQ(registry.GetBounds(item).center, Vector3(5, 5, 5));
    registry.SetFilledColor(item, kRed);
    EXPECT_EQ(sketch->records[0].color, kRed);
    // Drops the entries of the calls above; the empty log afterwards proves that SetAspectColor
    // never reached the storage.
    sketch->calls.clear();
    registry.SetAspectColor(item, 3, kGrey);
    EXPECT_TRUE(sketch->calls.empty());
    EXPECT_EQ(sketch->records[0].color, kRed);
}

TEST_F(MasterElementStorageTest, SceneElementsAreTheModelThenSketchItemsThenPoints) {
    const auto collect = [](base::Generator<ElementIdentifier> ids) {
        std::vector<ElementIdentifier> out;
        for (const auto& id : ids) {
            out.push_back(id);
        }
        return out;
    };
    EXPECT_EQ(collect(registry.AllThreeDElements()), collect(model->Ids()));

    // Points are added before sketch items, so the expected order can only come from the registry.
    // The spraying and the sheet element must not show up.
    points->Add(GuidOf(5), Bounds());
    sketch->Add(GuidOf(1), Bounds());
    spraying->Add(GuidOf(4), Bounds());
    pid->Add(GuidOf(2), sheetA);
    EXPECT_EQ(collect(registry.AllThreeDElements()),
              (std::vector<ElementIdentifier>{{0, ElementSource::ThreeD},
                                              {1, ElementSource::ThreeD},
                                              {0, ElementSource::Sketch},
                                              {0, ElementSource::PointOfInterest}}));
}

TEST_F(MasterElementStorageTest, GuidsAndBoundsOfManyIdentifiersKeepTheirOrder) {
    const std::vector<ElementIdentifier> none;
    EXPECT_EQ(registry.GetUids(none).begin(), registry.GetUids(none).end());

    // The sources are mixed out of registry order, so the result shows that the walk follows the
    // list: GUIDs 5, 10, 2.
    const std::vector<ElementIdentifier> mixed = {
        points->Add(GuidOf(5), Bounds()), {0, ElementSource::ThreeD}, pid->Add(GuidOf(2), sheetA)};
    std::vector<core::Guid> uids;
    for (const auto& uid : registry.GetUids(mixed)) {
        uids.push_back(uid);
    }
    EXPECT_EQ(uids, (std::vector<core::Guid>{GuidOf(5), GuidOf(10), GuidOf(2)}));

    // The P&ID element has no bounds: the walk fails when it reaches it, after the others.
    int boxes = 0;
    EXPECT_THROW(
        {
            for (const auto& box : registry.GetBounds(mixed)) {
                (void)box;
                ++boxes;
            }
        },
        base::ArgumentOutOfRangeError);
    EXPECT_EQ(boxes, 2);
}

TEST_F(MasterElementStorageTest, DrawingLookupsAskTheSheetElementsFirst) {
    // GUID 7 is on sheet A in both storages, and both entries have id 0; the source in the
    // identifier shows which storage answered.
    const auto sheetElement = pid->Add(GuidOf(7), sheetA);
    pidSketch->Add(GuidOf(7), sheetA);
    const auto drawnItem = pidSketch->Add(GuidOf(8), sheetB);

    ElementIdentifier found;
    ASSERT_TRUE(registry.TryGetElementStorageIdentifier(GuidOf(7), sheetA, found));
    EXPECT_EQ(found, sheetElement);
    // The sheet storage misses first and sets found to Empty; the sketch storage then fills in its
    // own identifier.
    ASSERT_TRUE(registry.TryGetElementStorageIdentifier(GuidOf(8), sheetB, found));
    EXPECT_EQ(found, drawnItem);
    // The GUID is known, but on sheet B only; found still holds the last hit and must be reset.
    EXPECT_FALSE(registry.TryGetElementStorageIdentifier(GuidOf(8), sheetA, found));
    EXPECT_EQ(found, ElementIdentifier::Empty);
}

TEST(MasterElementStorageSetupTest, NeedsTheModelAndReportsStoragesNotHandedIn) {
    EXPECT_THROW(MasterElementStorage(nullptr, nullptr), base::ArgumentNullError);
    const MasterElementStorage registry(MakeModel(), nullptr);
    EXPECT_THROW(registry.GetUid(ElementIdentifier(0, ElementSource::Sketch)), base::InvalidOperationError);
    EXPECT_THROW(registry.GetSorviPid(ElementIdentifier(0, ElementSource::SorviPid)),
                 base::InvalidOperationError);
    // The source is judged before the storage: GetBounds does not serve SorviPid, so it gives the
    // out-of-range error even though that storage is missing as well.
    EXPECT_THROW(registry.GetBounds(ElementIdentifier(0, ElementSource::SorviPid)),
                 base::ArgumentOutOfRangeError);
    ElementIdentifier found;
    // With both drawing storages null the lookup is a plain miss, not an error.
    EXPECT_FALSE(registry.TryGetElementStorageIdentifier(GuidOf(1), nullptr, found));
    int count = 0;
    for (const auto& id : registry.AllThreeDElements()) {
        (void)id;
        ++count;
    }
    EXPECT_EQ(count, 2);
}

TEST_F(MasterElementStorageTest, TheGuidManagerNeverHandsOutAModelGuidAndRecordsSketchGuidsOnly) {
    testing::ScopedLogCapture log;
    GuidManager manager;
    const core::Guid modelGuid = GuidOf(10);
    EXPECT_EQ(manager.GetSource(modelGuid), GuidManager::Source::NotInUse) << "no registry yet";
    // The manager finds the model once the registry is registered.
    auto registry = std::make_shared<MasterElementStorage>(model, pid);
    // This registry hides the fixture's member of the same name. Registering it runs the manager's
    // observer, which points the manager at the model's storage.
    core::InstanceLocator::RegisterInstance(registry, true);
    EXPECT_EQ(manager.GetSource(modelGuid), GuidManager::Source::Default);
    EXPECT_FALSE(manager.Register(modelGuid, GuidManager::Source::Sketch));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Guid already in use by 3d: " + modelGuid.ToString()), 1);

    const core::Guid free = GuidOf(99);
    EXPECT_TRUE(manager.Register(free, GuidManager::Source::Default));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "No need to register guid in Default"), 1);
    EXPECT_EQ(manager.GetSource(free), GuidManager::Source::NotInUse) << "nothing recorded";
    // This is the first call to write to the manager's map; the Default one above returned before
    // reaching it.
    EXPECT_TRUE(manager.Register(free, GuidManager::Source::Sketch));
    EXPECT_TRUE(manager.Register(free, GuidManager::Source::Sketch)) << "already the sketch's";
    EXPECT_EQ(manager.GetSource(free), GuidManager::Source::Sketch);

    const core::Guid fresh = manager.NewGuid(GuidManager::Source::Sketch);
    EXPECT_EQ(manager.GetSource(fresh), GuidManager::Source::Sketch);
    EXPECT_NE(fresh, modelGuid);
    // The locator is reached through static calls, so an instance left in it could be found by
    // later tests in the same process.
    core::InstanceLocator::UnregisterInstance(registry.get());
}

}  // namespace
}  // namespace qzr::model::elements
