/*
 * Tests the small controls through the events and frames a running shell would give them. A test
 * builds a ShellHost, puts widgets on its canvas or components on scene objects, sends clicks,
 * drags or frames, and then reads the widgets back. Components depend on frames and on the host's
 * clock, so where a test steps a frame or advances the clock is part of what it checks. Callbacks
 * count into local variables, which the expectations read afterwards.
 */
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "shell/ExperimentalFeature.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/SmallControls.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

TEST(SmallControlsUiTest, DraggingANumberFieldAddsTheMovementTimesTheFactorOfTheKeys) {
    ShellHost host;
    auto* handle = new QLabel("<>", host.canvas);
    handle->setGeometry(10, 10, 200, 30);
    handle->show();
    auto* field = new QDoubleSpinBox(host.canvas);
    // The spin box's default maximum is 99.99, which would cut the 200 of the last case, so the
    // range is widened first.
    field->setRange(-10000, 10000);
    field->setDecimals(2);
    InputDragSlider drag(handle, field);
    int finished = 0;
    drag.FinishedUpdatingValue = [&] { ++finished; };
    struct Case {
        Qt::KeyboardModifiers keys;
        double added;
    };
    // The pointer moves from x 50 to x 70, so 20 pixels count: times NORMAL (0.1) gives 2, times
    // LOW (0.01) gives 0.2, times HIGH (1) gives 20 and times VERY_HIGH (10) gives 200.
    for (const Case& c : {Case{Qt::NoModifier, 2}, Case{Qt::ControlModifier, 0.2},
                          Case{Qt::ShiftModifier, 20}, Case{Qt::ControlModifier | Qt::ShiftModifier, 200}}) {
        // Back to 0, since a drag adds to the number already there and the cases would otherwise
        // pile up.
        field->setValue(0);
        QTest::mousePress(handle, Qt::LeftButton, c.keys, QPoint(50, 15));
        // Built by hand because QTest::mouseMove takes no modifier keys. A move names no button as
        // its cause, but lists the left one as held.
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 15), handle->mapToGlobal(QPointF(70, 15)),
                         Qt::NoButton, Qt::LeftButton, c.keys);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, c.keys, QPoint(70, 15));
        EXPECT_NEAR(field->value(), c.added, 1e-9);
    }
    // One call per completed drag, summed over the four cases.
    EXPECT_EQ(finished, 4);
}

TEST(SmallControlsUiTest, ASliderTextShowsItsDecimalsAndATypedValueIsClampedToTheSlider) {
    ShellHost host;
    auto* qslider = new QSlider(Qt::Horizontal, host.canvas);
    auto* slider = new UiSlider(qslider, 0.0F, 2.0F);
    auto* text = new QLabel(host.canvas);
    text->setGeometry(10, 40, 100, 24);
    text->show();
    auto* field = new QLineEdit(host.canvas);
    auto* sync = engine::SceneObject::Create("Value", nullptr)
                     ->AddComponent<SliderInputFieldSynchronizer>(slider, text, field);
    // Set before the first frame, so that the 0.5 is already written with two decimals, as "0.50".
    sync->decimals = 2;
    slider->SetValue(0.5F);
    host.Frame();
    EXPECT_EQ(text->text(), "0.50");
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(sync->Editing());
    field->setText("7");
    // Called directly, in place of the field losing the focus. The typed 7 lies above the slider's
    // 0 to 2 and ends as 2.
    sync->Deselect();
    EXPECT_FLOAT_EQ(slider->Value(), 2.0F);
    // No frame runs after Deselect, so the text has to be rewritten by that call and not by a
    // later update.
    EXPECT_EQ(text->text(), "2.00");
    EXPECT_FALSE(field->isEnabled());
}

TEST(SmallControlsUiTest, ThreeQuickClicksMakeTwoDoubleClicksAndDisabledFeaturesGo) {
    ShellHost host;
    auto* handler = engine::SceneObject::Create("Clicks", nullptr)->AddComponent<DoubleClickHandler>();
    int doubles = 0;
    handler->OnDoubleClick.Subscribe([&](const QMouseEvent*) { ++doubles; });
    for (int i = 0; i < 3; ++i) {
        // The clicks fall 0.1 seconds apart, inside the Delay of 0.3. With a count of 2 expected,
        // the second click closes one pair with the first, and the third another with the second.
        handler->SimulateClick();
        host.Frame(0.1);
    }
    EXPECT_EQ(doubles, 2);

    auto* hvac = engine::SceneObject::Create("Hvac", nullptr);
    hvac->AddComponent<ExperimentalFeature>(ExperimentalFeature::Features::HVAC);
    auto* vr = engine::SceneObject::Create("Vr", nullptr);
    vr->AddComponent<ExperimentalFeature>(ExperimentalFeature::Features::Vr);
    // Asked with no frame in between: adding the component for a feature that is off has to mark
    // its object destroyed at once.
    EXPECT_TRUE(hvac->isDestroyed());
    EXPECT_FALSE(vr->isDestroyed());
    ExperimentalFeature::EnableFeature(ExperimentalFeature::Features::HVAC);
    EXPECT_TRUE(ExperimentalFeature::IsFeatureEnabled(ExperimentalFeature::Features::HVAC));
    // The feature switches are static and belong to no host, so the test turns HVAC off again
    // rather than leave it on for tests that run later.
    ExperimentalFeature::DisableFeature(ExperimentalFeature::Features::HVAC);
    host.Frame();
}

// Frames come only when something changes: clicks are timed by the clock, so two clicks seconds apart in
// one long frame are two single clicks.
TEST(SmallControlsUiTest, TwoClicksFarApartInOneFrameAreNoDoubleClick) {
    ShellHost host;
    auto* handler = engine::SceneObject::Create("Clicks", nullptr)->AddComponent<DoubleClickHandler>();
    int doubles = 0;
    handler->OnDoubleClick.Subscribe([&](const QMouseEvent*) { ++doubles; });
    host.Frame();
    handler->SimulateClick();
    // Moves the clock without running a frame. Timing by frames would see both clicks at the same
    // moment and count a pair; by the clock they are 10 seconds apart, far over 0.3.
    host.clock.Advance(10.0);
    handler->SimulateClick();
    EXPECT_EQ(doubles, 0);
    // The late click was no second click, but it does start a new pair: the next one comes 0.1
    // seconds after it and completes that pair.
    host.clock.Advance(0.1);
    handler->SimulateClick();
    EXPECT_EQ(doubles, 1) << "a quick second click still is one";
}

TEST(SmallControlsUiTest, AnImageToggleShowsItsModeAndGreysOutWhenItCannotBeUsed) {
    ShellHost host;
    auto* button = new QToolButton(host.canvas);
    button->show();
    ImageToggleButton toggle(button);
    toggle.FirstModeTooltip = "Play";
    toggle.SecondModeTooltip = "Pause";
    toggle.ChangeButtonMode(true);
    EXPECT_EQ(button->toolTip(), "Pause");
    toggle.ActivateButton(false);
    EXPECT_FALSE(button->isEnabled());
    // Switched on again to show that greying out can be undone.
    toggle.ActivateButton(true);
    EXPECT_TRUE(button->isEnabled());
}

// A target that takes clicks in the left half of the relaying widget.
class HalfTarget final : public IRelayTarget {
public:
    explicit HalfTarget(QWidget* target) : _target(target) {}
    // The cover in the test below is 100 pixels wide, so a click at x 20 is taken and one at x 80
    // refused.
    bool RelayPointerClick(const QPointF& position) override { return position.x() < 50; }
    QWidget* Target() const override { return _target; }

private:
    QWidget* _target;
};

TEST(SmallControlsUiTest, ARelayPassesTheClicksItsTargetTakesAndThemeAndHandleComponentsApplyOnce) {
    ShellHost host;
    // A button under a cover that would take its clicks.
    auto* below = new QToolButton(host.canvas);
    below->setGeometry(0, 0, 100, 40);
    auto* cover = new QWidget(host.canvas);
    // The same rectangle as the button's, so a place on the cover is also a place on the button
    // when the click is passed on.
    cover->setGeometry(0, 0, 100, 40);
    below->show();
    cover->show();
    cover->raise();
    int clicks = 0;
    QObject::connect(below, &QToolButton::clicked, below, [&] { ++clicks; });
    HalfTarget target(below);
    auto* relay = new EventRelay(cover);
    // A plain pointer to a local object: the target has to live as long as clicks are sent to the
    // cover.
    relay->Target = &target;
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1) << "taken by the target";
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(80, 20));
    EXPECT_EQ(clicks, 1) << "refused by the target";
    QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1) << "a press alone goes nowhere";
    // Ends the press above, so that no half-finished click is left on the cover. The count is not
    // read after this.
    QTest::mouseRelease(cover, Qt::LeftButton, {}, QPoint(20, 20));

    auto* handle = new QWidget(host.canvas);
    handle->setGeometry(0, 120, 4, 30);
    int border = 0;
    auto* object = engine::SceneObject::Create("Handle", nullptr);
    object->AddComponent<TouchDeviceResizingHandle>(handle, [&](int width) { border = width; });
    auto* label = new QLabel("Menu", host.canvas);
    label->show();
    object->AddComponent<MenuButtonTheme>(label);
    // Gives both components the frames in which they start, and the handle's component the chance
    // to be gone, before the results are read.
    host.Frames(2);
    EXPECT_EQ(handle->width(), 10);
    EXPECT_EQ(handle->height(), 30);
    EXPECT_EQ(border, 10);
    EXPECT_EQ(object->GetComponent<TouchDeviceResizingHandle>(), nullptr) << "it removes itself";
    EXPECT_FALSE(label->isVisible());
}

}  // namespace
}  // namespace qzr::shell
