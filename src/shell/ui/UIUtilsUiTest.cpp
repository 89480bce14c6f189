/*
 * Exercises the layout and focus helpers together with the components that size, label, scale and
 * block the canvas. Widgets are placed on the host's canvas and components on scene objects, and a
 * frame lets the components act. Several tests change program-wide settings, such as the forced
 * scaling factor and the length unit, and set them again at the end because they outlive the test.
 */
#include "shell/ui/UIUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "core/messages/MessageManager.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/CanvasRescaler.h"
#include "shell/ui/InputInterceptor.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

TEST(UIUtilsUiTest, APopupStickingOutMovesBackAlongTheAskedAxisOnly) {
    ShellHost host(640, 480);
    auto* popup = new QWidget(host.canvas);
    popup->setGeometry(570, 100, 100, 40);  // 30 pixels beyond the right edge
    UIUtils::EnsureVisibilityOnScreen(Axis::Vertical, popup);
    EXPECT_EQ(popup->pos(), QPoint(570, 100));
    UIUtils::EnsureVisibilityOnScreen(Axis::Horizontal, popup);
    EXPECT_EQ(popup->pos(), QPoint(540, 100));

    // Out on two sides: x goes from -20 to 0, and the bottom at 460 + 40 = 500 is 20 too low, so y
    // goes to 440. Each call corrects its own axis.
    popup->setGeometry(-20, 460, 100, 40);
    UIUtils::EnsureVisibilityOnScreen(Axis::Horizontal, popup);
    UIUtils::EnsureVisibilityOnScreen(Axis::Vertical, popup);
    EXPECT_EQ(popup->pos(), QPoint(0, 440));
    EXPECT_EQ(UIUtils::RectTransformToScreenSpace(popup), QRect(0, 440, 100, 40));

    QWidget lonely;  // no screen above it: nothing moves
    lonely.setGeometry(-50, -50, 10, 10);
    UIUtils::EnsureVisibilityOnScreen(Axis::Horizontal, &lonely);
    EXPECT_EQ(lonely.pos(), QPoint(-50, -50));
}

TEST(UIUtilsUiTest, KeysFromAfarReachTheFocusedTextField) {
    ShellHost host;
    auto* field = new QLineEdit(host.canvas);
    field->setGeometry(10, 10, 200, 24);
    field->show();
    // Showing the field does not focus it, so the event sent next finds no receiver.
    EXPECT_FALSE(UIUtils::IsAnyInputFieldFocused());
    QKeyEvent none(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(UIUtils::SendTextToInputField(none));
    field->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(UIUtils::IsAnyInputFieldFocused());
    for (const QString& letter : {QString("o"), QString("k")}) {
        // The key code is unknown on purpose: the field inserts the text carried by the event.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
        EXPECT_TRUE(UIUtils::SendTextToInputField(key));
    }
    EXPECT_EQ(field->text(), "ok");
    EXPECT_EQ(UIUtils::GetInputFieldAtPosition(field->mapToGlobal(QPoint(5, 5))), field);
    EXPECT_EQ(UIUtils::GetInputFieldAtPosition(host.canvas->mapToGlobal(QPoint(300, 300))), nullptr);
}

TEST(UIUtilsUiTest, DeviceSizesNeedTheirLayoutElement) {
    ShellHost host;
    core::DeviceSpecificSettingsController::SetForcedUIScalingFactor(0.0F);
    auto* sizes =
        engine::SceneObject::Create("Sizes")->AddComponent<DeviceSpecificLayoutElementSize>(nullptr);
    // All five device classes are switched on, so the settings apply whichever class the test
    // machine falls into.
    sizes->_smartphone = sizes->_tablet = sizes->_desktop = sizes->_largeDisplay = sizes->_veryLargeDisplay =
        true;
    ::qzr::testing::ScopedLogCapture log;
    // The log is captured only after the component was added, so the message has to come from this
    // frame.
    host.Frame();
    EXPECT_TRUE(log->Contains("Missing layout element, can't apply settings."));

    auto* element = new QWidget(host.canvas);
    auto* applied =
        engine::SceneObject::Create("Sizes")->AddComponent<DeviceSpecificLayoutElementSize>(element);
    applied->_smartphone = applied->_tablet = applied->_desktop = applied->_largeDisplay =
        applied->_veryLargeDisplay = true;
    // Only the minimum width is given; the other sizes keep their default.
    applied->_minWidth = 120;
    host.Frame();
    EXPECT_EQ(element->minimumWidth(), 120);
    EXPECT_EQ(element->minimumHeight(), 0);  // -1 leaves it unset
}

TEST(UIUtilsUiTest, AUnitLabelFollowsTheLengthUnit) {
    ShellHost host;
    core::UnitSystemConverter::SetUnit(core::UnitType::mm);
    auto* label = new QLabel("Length ", host.canvas);
    engine::SceneObject::Create("Label")->AddComponent<UserDefinedUnitLabel>(label);
    host.Frame();
    EXPECT_EQ(label->text(), "Length [mm]");
    core::UnitSystemConverter::SetUnit(core::UnitType::ft);
    // The label changes together with the unit, without a frame, and the new unit replaces the old
    // one instead of being appended to it.
    EXPECT_EQ(label->text(), "Length [ft]");
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
}

TEST(UIUtilsUiTest, TheRescalerClampsTheTotalFactorAndKeepsThePixelsPerUnit) {
    ShellHost host;
    const struct {
        // The total is device times own factor, held within 0.25 to 5: 0.6 * 0.25 = 0.15 is raised
        // to 0.25, 2 * 10 = 20 is cut to 5, and 1.5 * 1 stays.
        float device, own, total;
    } cases[] = {{0.6F, 0.25F, 0.25F}, {2.0F, 10.0F, 5.0F}, {1.5F, 1.0F, 1.5F}};
    for (const auto& c : cases) {
        core::DeviceSpecificSettingsController::SetForcedUIScalingFactor(c.device);
        CanvasScaler scaler(host.canvas);
        scaler.ReferencePixelsPerUnit = 100.0F;
        auto* rescaler = engine::SceneObject::Create("Canvas")->AddComponent<CanvasRescaler>(&scaler);
        rescaler->ScaleFactor = c.own;
        // Without this the first scaling would wait, as the next test shows, and one frame would
        // not be enough.
        rescaler->ShowDelayed = false;
        float announced = 0.0F;
        rescaler->OnAdjustScaling = [&](float total) { announced = total; };
        host.Frame();
        EXPECT_FLOAT_EQ(rescaler->TotalScalingFactor(), c.total);
        EXPECT_FLOAT_EQ(announced, c.total);
        EXPECT_TRUE(scaler.ConstantPixelSize);
        // The reference has to move against the factor to keep the product at 100: with a factor
        // of 5 it would be 20.
        EXPECT_NEAR(scaler.ScaleFactor() * scaler.ReferencePixelsPerUnit, 100.0F, 1e-3F);
        // The rescaler holds a pointer to the scaler, which ends with this pass of the loop, so
        // the object has to go first and at once.
        engine::DestroyImmediate(&rescaler->sceneObject());
    }
    core::DeviceSpecificSettingsController::SetForcedUIScalingFactor(0.0F);
}

// Runs once with a disabled and once with an enabled canvas. The first frame leaves both hidden
// and sends no message; the second restores the visibility each had, and only the enabled one
// announces its scaling.
TEST(UIUtilsUiTest, TheDelayedFirstScalingHidesAnEnabledCanvasForOneFrameOnly) {
    ShellHost host;
    // The bus the rescaler is handed hears that the scaling changed.
    auto messages = std::make_shared<core::MessageManager>();
    core::Lifetime owner;
    int sent = 0;
    messages->Register<bool>(core::MessageType::CanvasScalingChanged, owner.Token(),
                             [&](const bool&, const core::MessageInfo&) { ++sent; });
    for (bool enabled : {false, true}) {
        sent = 0;
        auto* canvas = new QWidget(host.canvas);
        canvas->setVisible(enabled);
        CanvasScaler scaler(canvas);
        scaler.SetEnabled(enabled);
        engine::SceneObject::Create("Canvas")->AddComponent<CanvasRescaler>(
            &scaler, [bus = messages.get()] { return bus; });
        host.Frame();
        // isVisibleTo asks about the canvas relative to its parent, so the answer does not depend
        // on the window being on screen.
        EXPECT_EQ(canvas->isVisibleTo(host.canvas), false) << enabled;
        EXPECT_EQ(sent, 0);
        host.Frame();
        EXPECT_EQ(canvas->isVisibleTo(host.canvas), enabled);
        EXPECT_EQ(scaler.Enabled(), enabled);
        EXPECT_EQ(sent, enabled ? 1 : 0);
        // Removes the rescaler while its scaler and canvas still exist, and leaves the next pass
        // an empty scene.
        host.scene.Reset();
    }
}

TEST(UIUtilsUiTest, TheBlockerHandsPressesToItsHandlersAndGoesWithItsObject) {
    ShellHost host(640, 480);
    engine::SceneObject::Create("ScreenCanvas");
    InputInterceptor* interceptor = InputInterceptor::Create();
    ASSERT_TRUE(interceptor->Image);
    // The blocker covers the whole canvas, so a press anywhere on it lands there.
    EXPECT_EQ(interceptor->Image->geometry(), host.canvas->rect());
    std::vector<InterceptedPointerEvent> downs;
    interceptor->OnPointerDownHandler = [&](const InterceptedPointerEvent& e) { downs.push_back(e); };
    QTest::mousePress(interceptor->Image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
    QTest::mouseRelease(interceptor->Image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));  // no handler
    // An assertion and not an expectation, because the lines below read the first element.
    ASSERT_EQ(downs.size(), 1U);
    EXPECT_FLOAT_EQ(downs[0].position.x, 10.0F);
    // The handler gets y counted from the bottom: 480 - 30 = 450.
    EXPECT_FLOAT_EQ(downs[0].position.y, 450.0F);
    EXPECT_FALSE(downs[0].WorldPosition.has_value());  // nothing in the view to hit
    // A guarded pointer of the test's own: it turns null when the widget is deleted, and can still
    // be read once the interceptor is gone.
    QPointer<QWidget> image = interceptor->Image;
    engine::Destroy(&interceptor->sceneObject());
    host.Frame();
    EXPECT_TRUE(image.isNull());
}

}  // namespace
}  // namespace qzr::shell
