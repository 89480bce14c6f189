/*
 * Exercises the sketch's undo history through a small model of a sheet, whose edits change a plain
 * map first and are then recorded in the manager. Undo and redo come back through the callback the
 * manager was built with, so the tests compare the map with the expected contents after a step. A
 * counter on the `Changed` callback shows when the buttons would be refreshed. Other tests cover
 * rejected and empty recordings, the limit of 50 steps, and the positioned list with no sheet at
 * all.
 */
#include "pid/sketch/SketchUndoHistory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pid/sketch/SketchUndoManager.h"

namespace qzr::pid::sketch {
namespace {

using model::elements::ElementSource;
using Manager = SketchUnRedoManager<std::string>;
using Descriptor = Manager::Descriptor;

ElementIdentifier Item(int n) {
    return ElementIdentifier(n, ElementSource::SorviPidSketch);
}
Descriptor State(int n, std::string value) {
    return Descriptor{Item(n), std::move(value), std::nullopt};
}

// A sheet as the history sees it: item -> saved form; steps applied as the editing controller does.
struct Sheet {
    std::map<int, std::string> items;
    int buttonChanges = 0;
    // The callback holds `this`, so a Sheet must stay where it was built: the manager of a copy
    // would still write into the first one's map.
    Manager manager{[this](const Manager::Step& step) {
        for (const auto& id : step.Delete) {
            items.erase(id.Id());
        }
        for (const auto& d : step.Restore) {
            items[d.Id.Id()] = d.Value;
        }
    }};
    Sheet() {
        manager.Changed = [this] { ++buttonChanges; };
    }
    void Edit(int n, std::string value) {
        // The map needs its copy before `value` is moved into the record. Recording doesn't call
        // the step callback, so without this line the sheet would lack the edit.
        items[n] = value;
        manager.AddModify({State(n, std::move(value))}, {});
    }
    void Delete(int n) {
        items.erase(n);
        manager.AddModify({}, {Item(n)});
    }
};

TEST(SketchUndoHistoryTest, CreateMoveDeleteUndoneAndRedoneStepByStep) {
    Sheet sheet;
    sheet.items[9] = "loaded";  // came with the sketch, never recorded
    sheet.Edit(1, "made");
    sheet.Edit(1, "moved");
    // The first recording of item 9 is its moved form. The history never learns of "loaded", so
    // undoing this step removes the item and can't put "loaded" back.
    sheet.Edit(9, "loaded moved");
    sheet.Delete(1);
    EXPECT_EQ(sheet.items, (std::map<int, std::string>{{9, "loaded moved"}}));

    // (what the sheet holds after each undo)
    const std::vector<std::map<int, std::string>> back = {
        {{1, "moved"}, {9, "loaded moved"}},
        {{1, "moved"}},  // the first recording of an item undone: it goes
        {{1, "made"}},
        {},
    };
    for (const auto& expected : back) {
        ASSERT_TRUE(sheet.manager.CanUndo());
        sheet.manager.Undo();
        EXPECT_EQ(sheet.items, expected);
    }
    EXPECT_FALSE(sheet.manager.CanUndo());
    const int changes = sheet.buttonChanges;
    sheet.manager.Undo();
    EXPECT_EQ(sheet.buttonChanges, changes) << "nothing to undo does nothing";
    // The last entry of `back` is the sheet as it stands now, so the walk starts one before it.
    // The fourth redo, after the loop, repeats the deletion of item 1.
    for (auto expected = back.rbegin() + 1; expected != back.rend(); ++expected) {
        sheet.manager.Redo();
        EXPECT_EQ(sheet.items, *expected);
    }
    sheet.manager.Redo();
    EXPECT_EQ(sheet.items, (std::map<int, std::string>{{9, "loaded moved"}}));
    EXPECT_FALSE(sheet.manager.CanRedo());
}

TEST(SketchUndoHistoryTest, ARecordingAfterUndoDropsTheRedoStepsButAnEmptyOneKeepsThem) {
    Sheet sheet;
    sheet.Edit(1, "a");
    sheet.Edit(1, "b");
    sheet.Edit(1, "c");
    sheet.manager.Undo();
    sheet.manager.Undo();
    ASSERT_TRUE(sheet.manager.CanRedo());
    // Nothing usable: no items, only the empty identifier, no deleted ones.
    sheet.manager.AddModify({}, {});
    sheet.manager.AddModify({Descriptor{ElementIdentifier::Empty, "x", std::nullopt}}, {});
    EXPECT_TRUE(sheet.manager.CanRedo());
    EXPECT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 3);

    sheet.Edit(1, "d");
    EXPECT_FALSE(sheet.manager.CanRedo());
    // Three steps less the two undone ones plus "d" makes 2, and the undo below goes from "d"
    // straight to "a".
    EXPECT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 2);
    sheet.manager.Undo();
    EXPECT_EQ(sheet.items.at(1), "a");
}

TEST(SketchUndoHistoryTest, TwoStatesOfOneIdentifierFailBeforeAnythingIsStored) {
    Sheet sheet;
    sheet.Edit(1, "a");
    EXPECT_THROW(sheet.manager.AddModify({State(2, "x"), State(2, "y")}, {}), base::ArgumentError);
    EXPECT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 1);
    EXPECT_EQ(sheet.manager.Snapshots().History(Item(2)), nullptr);
}

TEST(SketchUndoHistoryTest, AnInitialRecordingIsOneStepOfStatesOnly) {
    Sheet sheet;
    sheet.Edit(1, "a");
    sheet.items[2] = "line";
    sheet.items[3] = "text";
    const int changes = sheet.buttonChanges;
    sheet.manager.AddInitialModify({State(2, "line"), State(3, "text")});
    EXPECT_EQ(sheet.buttonChanges, changes + 1) << "the buttons follow";
    ASSERT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 2);
    // Both items share one step, so a single undo removes the two of them and leaves item 1 from
    // the step before.
    sheet.manager.Undo();
    EXPECT_EQ(sheet.items, (std::map<int, std::string>{{1, "a"}})) << "states recorded first go on undo";
    sheet.manager.Redo();
    EXPECT_EQ(sheet.items, (std::map<int, std::string>{{1, "a"}, {2, "line"}, {3, "text"}}));
    sheet.manager.AddInitialModify({});
    EXPECT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 2) << "nothing to record, no step";
    EXPECT_THROW(sheet.manager.AddInitialModify({State(4, "x"), State(4, "y")}), base::ArgumentError);
    EXPECT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 2);
}

TEST(SketchUndoHistoryTest, TheOldestStepGoesBeyondTheLimitAndLeavesItsStatesAsStartingStates) {
    Sheet sheet;
    sheet.Edit(1, "made");  // step 1: made in the step that will be dropped
    sheet.Edit(2, "first");
    // Steps 1 and 2 plus these 49 make 51, one over the default length of 50, so step 1 is
    // dropped.
    for (int i = 0; i < 49; ++i) {
        sheet.Edit(2, "edit " + std::to_string(i));
    }
    EXPECT_EQ(sheet.manager.Snapshots().ChangeSetCount(), 50);
    // The first 49 undos walk item 2 back to "first", and the fiftieth takes back the step that
    // made it.
    for (int i = 0; i < 50; ++i) {
        sheet.manager.Undo();
    }
    EXPECT_FALSE(sheet.manager.CanUndo());
    EXPECT_EQ(sheet.items, (std::map<int, std::string>{{1, "made"}}))
        << "undoing step 2, which made item 2, takes it away; item 1 stays as the dropped step left it";

    // Clearing keeps only each item's latest state.
    Sheet other;
    other.Edit(1, "a");
    other.Edit(1, "b");
    other.Edit(3, "c");
    other.manager.ClearAllChangeset();
    EXPECT_EQ(other.manager.Snapshots().ChangeSetCount(), 0);
    EXPECT_FALSE(other.manager.CanUndo());
    ASSERT_NE(other.manager.Snapshots().History(Item(1)), nullptr);
    EXPECT_EQ(other.manager.Snapshots().History(Item(1))->Count(), 1);
    EXPECT_EQ(other.manager.Snapshots().History(Item(1))->Current()->Value->Value, "b");
    other.Edit(1, "d");
    other.manager.Undo();
    EXPECT_EQ(other.items.at(1), "b") << "the starting state is restored";
}

TEST(SketchUndoHistoryTest, ChangeSetIdsGrowAcrossViews) {
    Sheet one;
    Sheet two;
    one.Edit(1, "a");
    two.Edit(1, "a");
    // The edits alternate between the sheets: if each manager counted from the same start, both
    // first ids would be equal and the comparison would fail.
    one.Edit(1, "b");
    const auto& first = one.manager.Snapshots().History(Item(1))->Entries();
    const auto& second = two.manager.Snapshots().History(Item(1))->Entries();
    EXPECT_LT(first[0].ChangeSetId, second[0].ChangeSetId);
    EXPECT_LT(second[0].ChangeSetId, first[1].ChangeSetId);
}

TEST(SketchUndoHistoryTest, PositionedListRefusesToMovePastItsEnds) {
    ListWithPosition<int> list;
    EXPECT_THROW(list.Backward(), base::InvalidOperationError);
    list.AddAndMove(1);
    list.AddAndMove(2);
    EXPECT_THROW(list.Forward(), base::InvalidOperationError);
    EXPECT_EQ(*list.Backward(), 1);
    list.ClearAfterCurrent();
    EXPECT_EQ(list.Count(), 1);
    // Asking for more than the list holds empties it, and the position falls to -1 because no
    // entry is current.
    list.RemoveFirst(5);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentPosition(), -1);
}

}  // namespace
}  // namespace qzr::pid::sketch
