/*
 * Checks the controller against a fake set of ports that logs each command as a short string, so a
 * test can compare both the resulting state and the exact order of calls. Edit and create modes
 * are covered by parameterised tables; sketch mode, the global workbook engine and the hotkeys
 * have tests of their own. Changing the order of port calls in the controller breaks the tables
 * even when the final state is the same.
 */
#include "sketches/edit/SketchController.h"

#include "shared/spreadsheet/Excel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzr::sketches::edit {
namespace {

using Mode = SketchEditMode;

// Writes down what the controller asks of the view, the cursor and the message bus.
class RecordingPorts : public ISketchControllerPorts {
public:
    // These three are the answers to the permission queries. They start as false, so Move, Scale
    // and Rotate are refused until a test sets them.
    bool Move = false;
    bool Scale = false;
    bool Rotate = false;
    // Commands in the order they arrived. Tests clear it after their setup when only the later
    // calls matter.
    std::vector<std::string> Calls;

    void ClearSelection() override { Calls.emplace_back("clear"); }
    void SetCursorRaycasterEnabled(bool enabled) override {
        Calls.emplace_back(enabled ? "ray on" : "ray off");
    }
    void SetCursorEnabled(bool enabled) override { Calls.emplace_back(enabled ? "cursor on" : "cursor off"); }
    void SetBackgroundCanvasVisible(bool visible) override {
        Calls.emplace_back(visible ? "canvas" : "no canvas");
    }
    void SetViewsVisible(bool visible) override { Calls.emplace_back(visible ? "views" : "no views"); }
    void HandleSketchSelection() override { Calls.emplace_back("handles"); }
    void RequestResponsiveUpdate() override { Calls.emplace_back("redraw"); }
    void SendCreateTypeChanged(CreateType type) override {
        // The enum is logged as its number, so the expected strings depend on the enumerators'
        // values: kNoCreateType appears as "type 0".
        Calls.push_back("type " + std::to_string(static_cast<int>(type)));
    }
    void SendEditModeChanged(SketchEditMode mode) override {
        Calls.push_back("mode " + std::to_string(static_cast<int>(mode)));
    }
    // The const queries answer without adding to Calls, so the expected lists hold commands only.
    bool MoveAllowed() const override { return Move; }
    bool ScaleAllowed() const override { return Scale; }
    bool RotateAllowed() const override { return Rotate; }
    bool IsSelected(const items::SketchItem&) const override { return false; }
    void SelectExclusively(items::SketchItem&) override { Calls.emplace_back("select"); }
    void ItemSelectionChanged(items::SketchItem*) override { Calls.emplace_back("selected"); }
    void DestroyHandles() override { Calls.emplace_back("no handles"); }
};

// One row of the table, filled by position. The three flags stand in the order move, scale,
// rotate, and swapping two of them still compiles. An empty calls list means that the choice is
// refused.
struct EditModeCase {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores; it must also be unique within the suite.
    const char* name;
    Mode start;
    bool move, scale, rotate;
    Mode chosen;
    Mode result;
    std::vector<std::string> calls;
};

class EditModeTest : public ::testing::TestWithParam<EditModeCase> {};

TEST_P(EditModeTest, TheUsersChoiceIsAppliedWhenTheSelectionAllowsIt) {
    const EditModeCase& c = GetParam();
    RecordingPorts ports;
    SketchController controller(ports);
    // SetEditMode skips the permission checks, so a row can start in Move or Scale while its flags
    // forbid that mode. The calls made here are setup and are dropped before the choice under
    // test.
    controller.SetEditMode(c.start);
    ports.Calls.clear();
    ports.Move = c.move;
    ports.Scale = c.scale;
    ports.Rotate = c.rotate;
    const bool applied = controller.OnUserChangedEditMode(c.chosen);
    EXPECT_EQ(controller.EditMode(), c.result);
    // An accepted choice sends at least one create type message, even when the mode stays the
    // same, so an empty list and a refusal always go together.
    EXPECT_EQ(applied, !c.calls.empty());
    EXPECT_EQ(ports.Calls, c.calls);
    // Holds for refused rows too, because no row enters a create mode beforehand.
    EXPECT_EQ(controller.CursorType(), kNoCreateType);
}

// Tracing None to Select: SetEditMode logs "mode 9", "handles" and "redraw", ActivateEditMode adds
// "type 0", and its Select branch adds a second "type 0", "clear" and "ray off". Going from Select
// to Move puts "clear" and "ray on" first, because the leaving step runs before the mode is set.
// With Move chosen in Move, SetEditMode returns early and only "type 0" remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditModeTest,
    ::testing::Values(
        EditModeCase{"RotateRefusedWhenTheSelectionCannotRotate",
                     Mode::None,
                     true,
                     true,
                     false,
                     Mode::Rotate,
                     Mode::None,
                     {}},
        EditModeCase{"ScaleRefused", Mode::Move, true, false, true, Mode::Scale, Mode::Move, {}},
        EditModeCase{"MoveRefused", Mode::Scale, false, true, true, Mode::Move, Mode::Scale, {}},
        EditModeCase{"RotateAllowed",
                     Mode::None,
                     false,
                     false,
                     true,
                     Mode::Rotate,
                     Mode::Rotate,
                     {"mode 3", "handles", "redraw", "type 0"}},
        EditModeCase{"MoveAllowed",
                     Mode::Rotate,
                     true,
                     false,
                     false,
                     Mode::Move,
                     Mode::Move,
                     {"mode 1", "handles", "redraw", "type 0"}},
        EditModeCase{"SelectIsAlwaysAcceptedAndSendsClicksToTheModel",
                     Mode::None,
                     false,
                     false,
                     false,
                     Mode::Select,
                     Mode::Select,
                     {"mode 9", "handles", "redraw", "type 0", "type 0", "clear", "ray off"}},
        EditModeCase{"NoneIsAlwaysAccepted",
                     Mode::Move,
                     false,
                     false,
                     false,
                     Mode::None,
                     Mode::None,
                     {"mode 0", "handles", "redraw", "type 0"}},
        EditModeCase{"LeavingSelectClearsTheSelectionAndGivesClicksBackToTheCursor",
                     Mode::Select,
                     true,
                     false,
                     false,
                     Mode::Move,
                     Mode::Move,
                     {"clear", "ray on", "mode 1", "handles", "redraw", "type 0"}},
        EditModeCase{"TheSameModeSendsOnlyTheCreateType",
                     Mode::Move,
                     true,
                     false,
                     false,
                     Mode::Move,
                     Mode::Move,
                     {"type 0"}},
        EditModeCase{"SelectAgainStaysInSelect",
                     Mode::Select,
                     false,
                     false,
                     false,
                     Mode::Select,
                     Mode::Select,
                     {"type 0", "type 0", "clear", "ray off"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A new controller is already in None, so the call returns at the equality check. The empty list
// also shows that construction itself sends nothing to the ports.
TEST(SketchControllerTest, SettingTheSameEditModeSendsNothing) {
    RecordingPorts ports;
    SketchController controller(ports);
    controller.SetEditMode(Mode::None);
    EXPECT_TRUE(ports.Calls.empty());
}

// One row is a sequence of steps run on a single controller; result is the create type's number
// after the last step, and calls covers all steps together.
struct CreateModeCase {
    const char* name;
    std::vector<int> activated;  // the item kind's number; -1 stands for DeactivateCreateMode
    int result;
    std::vector<std::string> calls;
};

class CreateModeTest : public ::testing::TestWithParam<CreateModeCase> {};

TEST_P(CreateModeTest, TheCursorsTypeAndTheCanvasFollowTheCreateMode) {
    const CreateModeCase& c = GetParam();
    RecordingPorts ports;
    SketchController controller(ports);
    // A negative number cannot be an item kind in this table, which leaves it free to select the
    // other method. Zero still goes through ActivateCreateMode, so the two ways of ending the mode
    // are tested apart.
    for (int type : c.activated) {
        if (type < 0) {
            controller.DeactivateCreateMode();
        } else {
            controller.ActivateCreateMode(static_cast<CreateType>(type));
        }
    }
    EXPECT_EQ(static_cast<int>(controller.CursorType()), c.result);
    EXPECT_EQ(ports.Calls, c.calls);
}

// Ending with 0 and ending with -1 differ by one call. After {100} has logged "clear", "type 100"
// and "canvas", a 0 adds "clear", "type 0" and "no canvas", while -1 adds only "type 0" and "no
// canvas", since DeactivateCreateMode leaves the selection alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateModeTest,
    ::testing::Values(
        CreateModeCase{"ACreateTypeShowsTheCanvas", {100}, 100, {"clear", "type 100", "canvas"}},
        CreateModeCase{"TheSameTypeAgainSendsNoMessageButShowsTheCanvas",
                       {100, 100},
                       100,
                       {"clear", "type 100", "canvas", "clear", "canvas"}},
        CreateModeCase{"NoneHidesTheCanvas",
                       {100, 0},
                       0,
                       {"clear", "type 100", "canvas", "clear", "type 0", "no canvas"}},
        CreateModeCase{
            "DeactivatingEndsIt", {100, -1}, 0, {"clear", "type 100", "canvas", "type 0", "no canvas"}},
        CreateModeCase{"DeactivatingWithoutCreateModeOnlyHidesTheCanvas", {-1}, 0, {"no canvas"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The edit mode is None before and after, so SetEditMode does nothing here. The create type must
// still be reset, which shows that the reset does not depend on a change of edit mode.
TEST(SketchControllerTest, AnEditModeAlwaysEndsTheCreateMode) {
    RecordingPorts ports;
    SketchController controller(ports);
    controller.ActivateCreateMode(CreateType::Platform);
    controller.ActivateEditMode(Mode::None);
    EXPECT_EQ(controller.CursorType(), kNoCreateType);
    EXPECT_EQ(ports.Calls.back(), "type 0");
}

// Both ports follow the flag on each call, the cursor before the views. OnSketchMode has no check
// for an unchanged value, so a repeated call would send both again.
TEST(SketchControllerTest, SketchModeSwitchesTheCursorAndTheViews) {
    RecordingPorts ports;
    SketchController controller(ports);
    controller.OnSketchMode(true);
    EXPECT_TRUE(controller.IsSketchModeActive());
    controller.OnSketchMode(false);
    EXPECT_FALSE(controller.IsSketchModeActive());
    EXPECT_EQ(ports.Calls, (std::vector<std::string>{"cursor on", "views", "cursor off", "no views"}));
}

// Nested scopes fix the order of destruction: second goes while first is still alive.
TEST(SketchControllerTest, WhileAControllerLivesItsWorkbookEngineIsTheGlobalOne) {
    RecordingPorts ports;
    {
        SketchController first(ports);
        ASSERT_NE(first.ExcelObject, nullptr);
        EXPECT_EQ(shared::workbook::Excel::GlobalExcel(), first.ExcelObject);
        {
            SketchController second(ports);
            EXPECT_EQ(shared::workbook::Excel::GlobalExcel(), second.ExcelObject);
        }
        EXPECT_EQ(shared::workbook::Excel::GlobalExcel(), nullptr) << "the last one installed went";
        // Destroying second leaves the global empty instead of bringing back first's engine. It is
        // installed again by hand so that first's destructor finds its own engine there and the
        // last check covers the clearing.
        shared::workbook::Excel::SetGlobalExcel(first.ExcelObject);
    }
    EXPECT_EQ(shared::workbook::Excel::GlobalExcel(), nullptr);
}

// The two misses use keys that exist with the other Ctrl state, which proves that Ctrl is compared
// and not ignored.
TEST(SketchControllerTest, EachKeyHasItsAction) {
    EXPECT_EQ(SketchHotkeys().size(), 8U);
    EXPECT_EQ(FindSketchHotkey('M', false), SketchHotkeyAction::Move);
    EXPECT_EQ(FindSketchHotkey('Z', true), SketchHotkeyAction::Undo);
    EXPECT_EQ(FindSketchHotkey(kDeleteKey, false), SketchHotkeyAction::Delete);
    EXPECT_EQ(FindSketchHotkey('M', true), std::nullopt);
    EXPECT_EQ(FindSketchHotkey('Z', false), std::nullopt);
}

}  // namespace
}  // namespace qzr::sketches::edit
