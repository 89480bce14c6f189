/*
 * Runs short scripts of edits, undos and redos against a small in-memory sketch and compares what
 * the sketch then holds. An edit changes the scene first and then hands the state after it to
 * SaveChanges; undo and redo go the other way, from the history through CheckRestore to Restore,
 * which writes the scene. The table of cases covers short scripts, and the single tests after it
 * cover the history limit, the change set ids across views and the button callback.
 */
#include "sketches/undo/SketchUnRedoManager.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qzr::sketches::undo {
namespace {

using model::elements::ElementSource;

// Not a BaseDescriptor, so the manager's steps that decompose and compose containers are compiled
// out here; a container is just the ContainerId carried by each entry.
struct TestDescriptor {
    std::string Name;
};

ElementIdentifier Sketch(int id) {
    return ElementIdentifier(id, ElementSource::Sketch);
}

// A sketch of named items, each maybe in a container; an item whose name starts with '!' cannot be built.
class TestSketch : public ISketchRestorer<TestDescriptor> {
public:
    struct Item {
        std::string Name;
        std::optional<ElementIdentifier> Container;
    };
    // Ordered by id, which makes the result of Text independent of the order in which items were
    // built.
    std::map<int, Item> Items;
    int Restores = 0;

    std::optional<std::string> CheckRestore(const std::vector<Entry>& entries,
                                            const std::vector<ElementIdentifier>&) const override {
        // Looks at every entry before anything is built: the manager takes the step back in the
        // history on an error and relies on the scene being untouched.
        for (const Entry& entry : entries) {
            if (entry.Data->Name.starts_with('!')) {
                return "Sketch item " + entry.Id.ToString() + " cannot be built";
            }
        }
        return std::nullopt;
    }

    std::vector<ElementIdentifier> Restore(const std::vector<Entry>& entries,
                                           const std::vector<ElementIdentifier>& deleted) override {
        ++Restores;
        for (const ElementIdentifier& id : deleted) {
            Items.erase(id.Id());
        }
        std::vector<ElementIdentifier> built;
        for (const Entry& entry : entries) {
            // Assigning over an item that is still there replaces both its name and its container,
            // which stands for deleting and building it again.
            Items[entry.Id.Id()] = Item{entry.Data->Name, entry.ContainerId};
            built.push_back(entry.Id);
        }
        return built;
    }

    Entry State(int id) const {
        // Throws when the item does not exist. The name is copied into a descriptor of its own, so
        // later edits of the scene cannot reach a state already stored.
        const Item& item = Items.at(id);
        return Entry{item.Container, std::make_shared<const TestDescriptor>(TestDescriptor{item.Name}),
                     Sketch(id)};
    }

    // "1:a 2:b@1": each item with its container.
    std::string Text() const {
        std::ostringstream text;
        for (const auto& [id, item] : Items) {
            text << (text.tellp() > 0 ? " " : "") << id << ':' << item.Name;
            if (item.Container) {
                text << '@' << item.Container->Id();
            }
        }
        return text.str();
    }
};

// One view: its sketch, its history of at most `length` change sets, and its undo manager.
struct TestView {
    // Manager keeps references to History and Scene, so both are declared before it and live as
    // long as it does.
    explicit TestView(int length = 50) : History(length), Manager(History, Scene) {}
    TestSketch Scene;
    SnapshotManager<TestDescriptor> History;
    SketchUnRedoManager<TestDescriptor> Manager;
    std::vector<std::string> Errors;

    // Runs one step of a script: "create 1 a", "create 2 b@1", "load 1 a", "rename 1 b", "delete 1",
    // "move 2 1" (into container 1), "undo", "redo".
    void Run(const std::string& step) {
        std::istringstream words(step);
        std::string verb, name;
        int id = 0;
        // "undo" and "redo" have no further words; id then stays 0 and name empty, and their
        // branch reads neither.
        words >> verb >> id >> name;
        if (verb == "undo" || verb == "redo") {
            UnRedoResult result = verb == "undo" ? Manager.Undo() : Manager.Redo();
            if (result.Error) {
                Errors.push_back(*result.Error);
            }
            return;
        }
        if (verb == "delete") {
            Scene.Items.erase(id);
            // A deletion is recorded by identifier alone; the state to bring back is the one the
            // history already holds from an earlier step.
            Manager.SaveChanges({}, {Sketch(id)}, false);
            return;
        }
        if (verb == "move") {
            Scene.Items[id].Container = Sketch(std::stoi(name));
        } else {
            // "b@1" gives the name "b" and container 1. Without '@' the whole word is the name and
            // the container is left alone, so a rename keeps the item where it is.
            auto at = name.find('@');
            auto& item = Scene.Items[id];
            item.Name = name.substr(0, at);
            if (at != std::string::npos) {
                item.Container = Sketch(std::stoi(name.substr(at + 1)));
            }
        }
        // The state is taken after the edit. Only "load" passes initData: while no change set
        // exists, its states become base states, so a second load in a row still leaves nothing to
        // undo.
        Manager.SaveChanges({Scene.State(id)}, {}, verb == "load");
    }
};

struct UndoCase {
    const char* name;
    std::vector<std::string> steps;
    std::string scene;
    bool canUndo;
    bool canRedo;
    int errors;
};

class UndoScriptTest : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoScriptTest, TheSketchAfterTheStepsIsTheExpectedOne) {
    const UndoCase& c = GetParam();
    TestView view;
    for (const std::string& step : c.steps) {
        view.Run(step);
    }
    EXPECT_EQ(view.Scene.Text(), c.scene);
    EXPECT_EQ(view.Manager.CanUndo(), c.canUndo);
    EXPECT_EQ(view.Manager.CanRedo(), c.canRedo);
    EXPECT_EQ(static_cast<int>(view.Errors.size()), c.errors);
}

// Each case gives the steps, the expected scene, whether undo and redo are possible, and the
// number of errors. With "create 1 !a", "rename 1 b" and two undos, each undo tries to build "!a",
// fails and is taken back: the scene stays "1:b", undo remains possible and two errors are
// counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoScriptTest,
    ::testing::Values(
        UndoCase{"NothingToUndo", {"undo", "redo"}, "", false, false, 0},
        UndoCase{"UndoingACreationDeletesTheItem", {"create 1 a", "undo"}, "", false, true, 0},
        UndoCase{"RedoBuildsItAgainWithItsIdentifier", {"create 1 a", "undo", "redo"}, "1:a", true, false, 0},
        UndoCase{
            "UndoingAnEditGivesTheFormerState", {"create 1 a", "rename 1 b", "undo"}, "1:a", true, true, 0},
        UndoCase{"ALoadedSketchCannotBeUndone", {"load 1 a", "load 2 b", "undo"}, "1:a 2:b", false, false, 0},
        UndoCase{"OneEditAfterALoadUndoesToTheLoadedState",
                 {"load 1 a", "rename 1 b", "undo"},
                 "1:a",
                 false,
                 true,
                 0},
        UndoCase{"UndoingADeletionBringsTheItemBackIntoItsContainer",
                 {"create 5 c", "create 1 a@5", "delete 1", "undo"},
                 "1:a@5 5:c",
                 true,
                 true,
                 0},
        UndoCase{"RedoingADeletionDeletesAgain",
                 {"create 5 c", "create 1 a@5", "delete 1", "undo", "redo"},
                 "5:c",
                 true,
                 false,
                 0},
        UndoCase{"UndoingAMoveIntoAContainerTakesItOut",
                 {"create 5 c", "create 1 a", "move 1 5", "undo"},
                 "1:a 5:c",
                 true,
                 true,
                 0},
        UndoCase{"AnEditAfterUndosMakesRedoImpossible",
                 {"create 1 a", "rename 1 b", "rename 1 c", "undo", "undo", "rename 1 d", "redo"},
                 "1:d",
                 true,
                 false,
                 0},
        UndoCase{"UndoAfterANewEditGoesBackToTheStateBeforeIt",
                 {"create 1 a", "rename 1 b", "undo", "rename 1 d", "undo"},
                 "1:a",
                 true,
                 true,
                 0},
        UndoCase{"ARedoThatCannotBeBuiltLeavesTheSketchAsItWas",
                 {"create 1 a", "rename 1 !b", "undo", "redo"},
                 "1:a",
                 true,
                 true,
                 1},
        UndoCase{"AfterAFailedRedoTheHistoryStillUndoesInOrder",
                 {"create 1 a", "rename 1 !b", "undo", "redo", "undo"},
                 "",
                 false,
                 true,
                 1},
        UndoCase{"AnUndoThatCannotBeBuiltLeavesTheSketchAsItWas",
                 {"create 1 !a", "rename 1 b", "undo", "undo"},
                 "1:b",
                 true,
                 false,
                 2},
        UndoCase{"ARedoAtTheEndDoesNothing", {"create 1 a", "undo", "redo", "redo"}, "1:a", true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The creation and 50 renames make 51 change sets, one more than the default limit of 50. Dropping
// the creation keeps its state as the base of item 1, so the last undo ends at "e0" instead of
// deleting the item.
TEST(SketchUnRedoManagerTest, FiftyOneEditsLeaveFiftyUndoSteps) {
    TestView view;
    view.Run("create 1 e0");
    for (int i = 1; i <= 50; ++i) {
        view.Run("rename 1 e" + std::to_string(i));
    }
    int undos = 0;
    while (view.Manager.CanUndo()) {
        EXPECT_FALSE(view.Manager.Undo().Error);
        ++undos;
    }
    EXPECT_EQ(undos, 50);
    // The oldest state left is the one the dropped change set recorded.
    EXPECT_EQ(view.Scene.Text(), "1:e0");
    // With nothing left to undo, the step returns an empty result before it touches the history or
    // the scene.
    EXPECT_TRUE(view.Manager.Undo().Recreated.empty());
    for (int i = 0; i < 50; ++i) {
        view.Manager.Redo();
    }
    EXPECT_EQ(view.Scene.Text(), "1:e50");
    EXPECT_FALSE(view.Manager.CanRedo());
}

// Ten creations with a limit of 3 leave the change sets of items 7, 8 and 9. Three undos delete
// those items, while 0 to 6 can no longer be undone and stay.
TEST(SketchUnRedoManagerTest, OldStatesGoWithTheirChangeSets) {
    TestView view(3);
    for (int i = 0; i < 10; ++i) {
        view.Run("create " + std::to_string(i) + " a");
    }
    EXPECT_EQ(view.History.ChangeSetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        view.Manager.Undo();
    }
    EXPECT_EQ(view.Scene.Text(), "0:a 1:a 2:a 3:a 4:a 5:a 6:a");
}

// The counter is shared by all histories of the process, so the test compares ids only with each
// other and with 0, never with fixed numbers that would depend on which tests ran before.
TEST(SketchUnRedoManagerTest, ChangeSetIdsGrowAcrossViews) {
    TestView first;
    TestView second;
    first.Run("create 1 a");
    const auto firstId = first.History.CurrentChangeSetId();
    second.Run("create 1 a");
    EXPECT_GT(firstId, 0);
    EXPECT_GT(second.History.CurrentChangeSetId(), firstId);
    first.Run("create 2 a");
    EXPECT_GT(first.History.CurrentChangeSetId(), second.History.CurrentChangeSetId());
}

TEST(SketchUnRedoManagerTest, ButtonsFollowWhatCanBeDoneAndEveryRecordMarksTheViewChanged) {
    TestView view;
    std::vector<std::string> states;
    // Notes one text per callback, a capital letter meaning possible: "Ur" is undo possible, redo
    // not.
    view.Manager.ButtonsChanged = [&] {
        states.push_back(std::string(view.Manager.CanUndo() ? "U" : "u") +
                         (view.Manager.CanRedo() ? "R" : "r"));
    };
    EXPECT_FALSE(view.Manager.IsDirty());
    // An action with no entries stores no change set, yet it marks the view as changed and fires
    // the callback, which gives the first "ur".
    view.Manager.SaveChanges({}, {}, false);
    EXPECT_TRUE(view.Manager.IsDirty());
    view.Run("create 1 a");
    view.Run("undo");
    view.Run("redo");
    EXPECT_EQ(states, (std::vector<std::string>{"ur", "Ur", "uR", "Ur"}));
}

}  // namespace
}  // namespace qzr::sketches::undo
