/*
 * Drives the bound controls through real Qt widgets and a ShellHost, in both directions: a user's
 * change has to reach the store, and a change of the store has to reach the widget. Each control
 * is added to a scene object and configured through its public fields before the first host frame,
 * because that frame starts it. The store's events are reached without a handler instance, so a
 * test that subscribes to them unsubscribes before the locals its handler captured go out of
 * scope. The last test covers TriStateToggle on its own, without a store.
 */
#include "shell/ui/BoundControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include "core/units/UnitSystemConverter.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TriStateToggle.h"
#include "shell/ui/UiControls.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using core::ConfigKey;
using interaction::UIID;
using testing::ShellHost;

TEST(BoundControlsUiTest, AnInvertedToggleShowsAndWritesTheNegatedKey) {
    ShellHost host;
    host.guiState.Set(ConfigKey::Measure, true);
    auto* box = new QCheckBox("Measure", host.canvas);
    auto* toggle = new UiToggle(box);
    auto* control = engine::SceneObject::Create("Toggle")->AddComponent<ToggleConfigKey>(toggle);
    control->UIID = UIID::Measure;
    control->Inverse = true;
    // The control starts in this frame, so UIID and Inverse have to be set by now.
    host.Frame();
    EXPECT_FALSE(box->isChecked());

    // The key is true, so the box starts unchecked. The click checks it, and the negation of
    // checked, false, is what the key receives.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(host.guiState.Is(ConfigKey::Measure));

    host.guiState.Set(ConfigKey::Measure, true);
    EXPECT_FALSE(box->isChecked());
}

TEST(BoundControlsUiTest, AToggleWithoutMappingIsReportedOnceAndWritesNothing) {
    ShellHost host;
    ::qzr::testing::ScopedLogCapture log;
    auto* toggle = new UiToggle(new QCheckBox(host.canvas));
    // ResetView has no mapped key, which the control can only find out once it starts.
    engine::SceneObject::Create("Toggle")->AddComponent<ToggleConfigKey>(toggle)->UIID = UIID::ResetView;
    // Two frames, so that a report repeated on each frame would be counted twice.
    host.Frames(2);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Toggle type not set [ResetView] or no mapping"), 1);
    // A change after the failed start must not end up under the Unknown key.
    toggle->SetIsOn(true);
    EXPECT_FALSE(host.guiState.Get(ConfigKey::Unknown).HasValue());
}

TEST(BoundControlsUiTest, AToggleCommandRunsItsCommandAlsoWhenTheKeyChangesElsewhere) {
    ShellHost host;
    std::vector<bool> runs;
    host.commands.SetToggle(UIID::ShowOnly, [&](bool on) { runs.push_back(on); });
    auto* box = new QCheckBox("Show only", host.canvas);
    auto* control =
        engine::SceneObject::Create("Toggle")->AddComponent<ToggleCommand>(new UiToggle(box), host.commands);
    control->UIID = UIID::ShowOnly;
    control->SynchronizeConfig = true;
    host.Frame();
    // Starting only brings the toggle in line with the key; it must not run the command.
    EXPECT_TRUE(runs.empty());

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(runs, std::vector<bool>{true});
    EXPECT_FALSE(host.guiState.Is(ConfigKey::ShowOnly));  // the command sets its key itself

    // The click has left the box checked, so a true key changes nothing. The false that follows
    // does uncheck the box, and that change runs the command with false.
    host.guiState.Set(ConfigKey::ShowOnly, true);  // already shown: nothing runs
    EXPECT_EQ(runs.size(), 1U);
    host.guiState.Set(ConfigKey::ShowOnly, false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(runs, (std::vector<bool>{true, false}));
}

TEST(BoundControlsUiTest, ADebouncedSliderWritesOnlyTheLastValueAfterThePause) {
    ShellHost host;
    auto* widget = new QSlider(Qt::Horizontal, host.canvas);
    // A range of 0 to 1000 in 1000 steps makes one widget step worth 1.0, so positions and key
    // values can be compared directly.
    auto* slider = new UiSlider(widget, 0.0F, 1000.0F, 1000);
    auto* control = engine::SceneObject::Create("Slider")->AddComponent<SliderConfigKey>(slider);
    control->UIID = UIID::FarClipPlane;
    control->DebounceTime = 0.5F;
    control->DebouncedSliderInfoText = new QLabel(host.canvas);
    host.guiState.Set(ConfigKey::FarClipPlane, 100.0F);
    host.Frame();
    EXPECT_EQ(widget->value(), 100);

    int writes = 0;
    // Subscribed after the first frame, so the initial 100 is not counted as a write.
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [&](auto&, const auto& e) { writes += e.Key == ConfigKey::FarClipPlane ? 1 : 0; });
    // Ten changes at 0.04 a frame span 0.4 seconds, less than the 0.5 of DebounceTime, so nothing
    // may be written yet.
    for (int i = 1; i <= 10; ++i) {
        widget->setValue(200 + i);
        host.Frame(0.04);
    }
    EXPECT_EQ(writes, 0);
    // The label already shows the pending 210 while the key still holds 100.
    EXPECT_EQ(control->DebouncedSliderInfoText->text(), "210");
    // With no further change these frames outlast the pause, and the ten changes end in a single
    // write.
    host.Frames(6);
    EXPECT_EQ(writes, 1);
    EXPECT_FLOAT_EQ(host.guiState.GetValue<float>(ConfigKey::FarClipPlane), 210.0F);
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token);
}

TEST(BoundControlsUiTest, ALengthFieldShowsAndReadsTheUsersUnit) {
    ShellHost host;
    core::UnitSystemConverter::SetUnit(core::UnitType::mm);
    host.guiState.Set(ConfigKey::VolumeClippingOffset, 1.5);
    auto* field = new QLineEdit(host.canvas);
    auto* control =
        engine::SceneObject::Create("Input")->AddComponent<TextInputItem>(field, host.Store(), nullptr);
    control->UIID = UIID::VolumeClippingOffset;
    control->DataType = TextInputItem::UnderlyingData::Float;
    control->CharacterValidation = TextInputItem::Validation::Decimal;
    control->ConsiderUserUnit = true;
    host.Frame();
    // The key is stored in metres: 1.5 is shown as 1500.00 in millimetres, and a typed 250 is
    // stored as 0.25.
    EXPECT_EQ(field->text(), "1500.00");

    control->SetValue("250");
    EXPECT_DOUBLE_EQ(host.guiState.GetValue<double>(ConfigKey::VolumeClippingOffset), 0.25);
    EXPECT_EQ(field->text(), "250.00");

    // The field follows a change of unit at once, without a frame in between; the stored 0.25
    // stays as it is.
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    EXPECT_EQ(field->text(), "0.25");
    control->SetValue("abc");  // not a number: the key keeps its value, the field the typed text
    EXPECT_DOUBLE_EQ(host.guiState.GetValue<double>(ConfigKey::VolumeClippingOffset), 0.25);
    EXPECT_EQ(field->text(), "abc");
}

TEST(BoundControlsUiTest, AFloatFieldReadsTheCommaAsAGroupSeparator) {
    ShellHost host;
    auto* field = new QLineEdit(host.canvas);
    auto* control =
        engine::SceneObject::Create("Input")->AddComponent<TextInputItem>(field, host.Store(), nullptr);
    control->UIID = UIID::NearClipPlane;
    control->DataType = TextInputItem::UnderlyingData::Float;
    host.Frame();
    // The comma is dropped and not read as a decimal point, so "1,5" becomes 15, and the field is
    // rewritten with two decimals.
    control->SetValue("1,5");
    EXPECT_DOUBLE_EQ(host.guiState.GetValue<double>(ConfigKey::NearClipPlane), 15.0);
    EXPECT_EQ(field->text(), "15.00");
}

TEST(BoundControlsUiTest, AVetoedWriteLeavesTheControlShowingTheStoredValue) {
    ShellHost host;
    // The changing event comes before the value is stored, and setting Abort keeps the old one.
    // Only the two keys used below are vetoed.
    const auto veto =
        core::GuiStateHandler::OnGuiStateChanging().Subscribe([](core::GuiStateChangingEventArgs& e) {
            e.Abort = e.Key == ConfigKey::Measure || e.Key == ConfigKey::SorviPidMaxOpenTabs;
        });
    auto* box = new QCheckBox(host.canvas);
    engine::SceneObject::Create("Toggle")->AddComponent<ToggleConfigKey>(new UiToggle(box))->UIID =
        UIID::Measure;
    auto* field = new QLineEdit(host.canvas);
    auto* input =
        engine::SceneObject::Create("Input")->AddComponent<TextInputItem>(field, host.Store(), nullptr);
    input->UIID = UIID::SorviPidMaxOpenTabs;
    host.Frame();
    // The stored values are read here instead of being written down as constants, so the test does
    // not depend on the defaults.
    const bool before = host.guiState.Is(ConfigKey::Measure);
    const std::string tabsBefore =
        std::to_string(host.guiState.GetValue<std::int32_t>(ConfigKey::SorviPidMaxOpenTabs));

    // The click flips the box before the write is refused, so the control has to set it back
    // itself.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(host.guiState.Is(ConfigKey::Measure), before);
    EXPECT_EQ(box->isChecked(), before);
    input->SetValue("99");
    EXPECT_EQ(field->text().toStdString(), tabsBefore);
    // A veto left in place could go on refusing these keys in later tests.
    core::GuiStateHandler::OnGuiStateChanging().Unsubscribe(veto);
}

TEST(BoundControlsUiTest, TriStateToggleRaisesOnWritesAndNotOnSilentSets) {
    // Qt widgets need an application object, and no ShellHost is created here.
    testing::App();
    const struct {
        std::size_t selected, count;
        CheckState state;
    } ratios[] = {{0, 0, CheckState::Unchecked},
                  {3, 3, CheckState::Checked},
                  {1, 3, CheckState::Mixed},
                  {0, 3, CheckState::Unchecked}};
    // Nothing selected out of nothing counts as Unchecked, although the two numbers are equal as
    // they are for Checked.
    for (const auto& r : ratios) {
        EXPECT_EQ(TriStateToggle::GetStateFromRatio(r.selected, r.count), r.state);
    }

    TriStateToggle toggle;
    std::vector<CheckState> raised;
    toggle.onCheckStateChanged.Subscribe([&](CheckState s) { raised.push_back(s); });
    EXPECT_EQ(toggle.State(), CheckState::Mixed);
    toggle.SetStateSilently(CheckState::Mixed);
    toggle.SetStateSilently(CheckState::Checked);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(toggle.checkBox()->isChecked());
    // The toggle is already Checked from the silent set, yet SetState still raises the event: it
    // reports writes, not only differences.
    toggle.SetState(CheckState::Checked);
    EXPECT_EQ(raised, std::vector<CheckState>{CheckState::Checked});

    // A child of a hidden widget is never visible, so without this the check of MixedStateImage
    // below would pass whatever the state.
    toggle.show();
    // A click on a checked toggle leads to Unchecked; it does not pass through Mixed.
    QTest::mouseClick(toggle.checkBox(), Qt::LeftButton);
    EXPECT_EQ(toggle.State(), CheckState::Unchecked);
    EXPECT_EQ(raised.back(), CheckState::Unchecked);
    EXPECT_FALSE(toggle.MixedStateImage->isVisible());
    EXPECT_TRUE(toggle.BackgroundImage->property("unchecked").toBool());
}

}  // namespace
}  // namespace qzr::shell
