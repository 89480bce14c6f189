/*
 * Drives SketchHiddenObjects against a small in-memory model and checks what it leaves there. The
 * fake keeps each part's own colour apart from its override, so the tests can tell a removed
 * override from one that merely repeats the own colour. One test takes a single set through
 * hiding, showing half transparent, full restoring and the release of one object. The other
 * replaces the hidden set by a recorded one, as undo and redo do.
 */
#include "sketches/edit/SketchHiddenObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qzr::sketches::edit {
namespace {

using math::types::Color32;
using model::elements::ElementSource;

// Two model objects: one of two parts (the second coloured by the user), one of a single part.
class FakeModel final : public IModelObjects {
public:
    // Own and Override must have the same length, since both are indexed by the same part number
    // without a check.
    struct Object {
        std::vector<Color32> Own;
        std::vector<std::optional<Color32>> Override;
        bool Enabled = true;
    };
    // Object 1 begins with part 0 uncoloured and part 1 overridden at alpha 100, so halving has to
    // start from the override there and not from the part's own alpha of 255.
    std::map<int, Object> Objects{
        {1, {{{10, 20, 30, 200}, {40, 50, 60, 255}}, {std::nullopt, Color32{1, 2, 3, 100}}}},
        {2, {{{70, 80, 90, 255}}, {std::nullopt}}},
    };

    // The one lookup that accepts an unknown id, answering with no value. The other methods use
    // at(), which throws for an id such as 7, so the tests also show that such an object is left
    // alone.
    std::optional<std::int32_t> PartsCount(const ElementIdentifier& id) const override {
        const auto found = Objects.find(id.Id());
        return found == Objects.end() ? std::nullopt
                                      : std::optional<std::int32_t>(static_cast<int>(found->second.Own.size()));
    }
    Color32 CurrentPartColor(const ElementIdentifier& id, std::int32_t part) const override {
        const Object& object = Objects.at(id.Id());
        return object.Override[part].value_or(object.Own[part]);
    }
    std::optional<Color32> PartColorOverride(const ElementIdentifier& id, std::int32_t part) const override {
        return Objects.at(id.Id()).Override[part];
    }
    void SetPartColorOverride(const ElementIdentifier& id, std::int32_t part,
                              const std::optional<Color32>& color) override {
        // An empty colour removes the override, after which CurrentPartColor falls back to the
        // part's own colour.
        Objects.at(id.Id()).Override[part] = color;
    }
    void SetEnabled(const ElementIdentifier& id, bool enabled) override { Objects.at(id.Id()).Enabled = enabled; }
};

ElementIdentifier Model(int id) {
    return ElementIdentifier(id, ElementSource::ThreeD);
}

TEST(SketchHiddenObjectsTest, HiddenObjectsAreOffShownHalfTransparentOnceAndComeBackWithTheirColours) {
    FakeModel model;
    SketchHiddenObjects hidden(model);
    // Copied before anything is hidden; the later comparisons need the overrides as they were at
    // the start.
    const FakeModel before = model;
    hidden.HideItems({Model(1), Model(2), Model(7)});
    EXPECT_EQ(hidden.HiddenList(), (std::vector<ElementIdentifier>{Model(1), Model(2), Model(7)}))
        << "an unknown object is kept in the set";
    EXPECT_FALSE(model.Objects[1].Enabled);
    EXPECT_FALSE(model.Objects[2].Enabled);

    // "Show deleted objects", twice: half the alpha they had, not a quarter.
    for (int time = 0; time < 2; ++time) {
        hidden.ChangeHiddenItemVisibility(true, false);
        EXPECT_TRUE(model.Objects[1].Enabled);
        EXPECT_EQ(model.Objects[1].Override[0], (Color32{10, 20, 30, 100}));
        EXPECT_EQ(model.Objects[1].Override[1], (Color32{1, 2, 3, 50}));
        // Half of 255 is 127.5, and 128 is expected, so the halved alpha is rounded up here.
        EXPECT_EQ(model.Objects[2].Override[0], (Color32{70, 80, 90, 128}));
    }
    hidden.ChangeHiddenItemVisibility(false, false);
    EXPECT_FALSE(model.Objects[1].Enabled);

    // The sketch goes behind another tab: every object as it was, the set kept.
    hidden.ChangeHiddenItemVisibility(true, true);
    for (const auto& [id, object] : before.Objects) {
        EXPECT_TRUE(model.Objects[id].Enabled);
        // Compares the optionals themselves: part 0 of object 1 must have no override again, not
        // an override equal to its own colour.
        EXPECT_EQ(model.Objects[id].Override, object.Override) << id;
    }
    EXPECT_EQ(hidden.Hidden().size(), 3U);

    // Restoring one object takes it out of the set.
    hidden.ChangeHiddenItemVisibility(true, false);
    hidden.Restore3dObject({Model(2)});
    EXPECT_EQ(hidden.HiddenList(), (std::vector<ElementIdentifier>{Model(1), Model(7)}));
    EXPECT_EQ(model.Objects[2].Override, before.Objects.at(2).Override);
    EXPECT_TRUE(model.Objects[2].Enabled);
}

TEST(SketchHiddenObjectsTest, AnUndoStepMakesTheHiddenSetTheRecordedOne) {
    struct Case {
        const char* Name;
        std::vector<int> Before;
        std::vector<int> Recorded;
        std::vector<bool> EnabledAfter;  // objects 1 and 2
    };
    // In the swapped case object 1 is hidden and the record holds only 2, so 1 must be enabled and
    // 2 disabled by the same call.
    const std::vector<Case> cases{
        {"hiding undone", {1, 2}, {}, {true, true}},
        {"hiding redone", {}, {1}, {false, true}},
        {"one swapped for the other", {1}, {2}, {true, false}},
        {"nothing changes", {2}, {2}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new model and set for each case, so no enabled flag carries over from the case before.
        FakeModel model;
        SketchHiddenObjects hidden(model);
        std::vector<ElementIdentifier> before;
        for (int id : c.Before) {
            before.push_back(Model(id));
        }
        hidden.HideItems(before);
        std::vector<ElementIdentifier> recorded;
        for (int id : c.Recorded) {
            recorded.push_back(Model(id));
        }
        hidden.RestoreTo(recorded);
        EXPECT_EQ(hidden.HiddenList(), recorded);
        EXPECT_EQ(model.Objects[1].Enabled, c.EnabledAfter[0]);
        EXPECT_EQ(model.Objects[2].Enabled, c.EnabledAfter[1]);
    }
}

}  // namespace
}  // namespace qzr::sketches::edit
