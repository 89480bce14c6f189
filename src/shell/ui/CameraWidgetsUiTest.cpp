/*
 * Checks the clip range slider without the rest of the camera menu: its scale, what a moved handle
 * writes, and how a handle follows the state. The fixture puts two sliders and two labels in a
 * window that is not shown, sets a limit of 100 and stores both distances before the test body
 * runs.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/CameraWidgets.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

class CameraWidgetsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::App();
        core::UnitSystemConverter::SetUnit(core::UnitType::m);
        window = std::make_unique<QWidget>();
        lower = new QSlider(Qt::Horizontal, window.get());
        upper = new QSlider(Qt::Horizontal, window.get());
        nearDisplay = new QLabel(window.get());
        farDisplay = new QLabel(window.get());
        slider = engine::SceneObject::Create("Range")->AddComponent<ClippingPlaneRangeSlider>(
            lower, upper, nearDisplay, farDisplay, [this] { return &gui; });
        slider->UpperLimit = 100;
        gui.Set(core::ConfigKey::NearClipPlane, 25.0F);
        gui.Set(core::ConfigKey::FarClipPlane, 400.0F);
        // This frame runs the component's Start, which reads the limit and the stored distances,
        // so both have to be set before it.
        engine::Application::Frame(nullptr);
    }

    // The slider's source hands out this object's address; as the first member it is destroyed
    // after the scene and the window.
    core::GuiStateHandler gui;
    engine::Scene scene;
    std::unique_ptr<QWidget> window;
    QSlider* lower = nullptr;
    QSlider* upper = nullptr;
    QLabel* nearDisplay = nullptr;
    QLabel* farDisplay = nullptr;
    ClippingPlaneRangeSlider* slider = nullptr;
};

TEST_F(CameraWidgetsUiTest, TheClipRangeSliderUsesASquareRootScale) {
    // sqrt(25 / 100) * 100 = 50.
    EXPECT_EQ(lower->value(), 50) << "a near distance of 25 of 100";
    EXPECT_EQ(upper->value(), 100) << "a distance above the limit puts the handle at the limit";
    EXPECT_EQ(gui.GetValue<float>(core::ConfigKey::FarClipPlane), 400.0F) << "showing writes nothing back";

    // The user moves the lower handle to 10: the near distance becomes 1.
    lower->setFocus();
    lower->setValue(10);
    EXPECT_FLOAT_EQ(gui.GetValue<float>(core::ConfigKey::NearClipPlane), 1.0F);
    // Moving the lower handle writes both keys, so the 400 becomes the 100 of the upper handle.
    EXPECT_FLOAT_EQ(gui.GetValue<float>(core::ConfigKey::FarClipPlane), 100.0F);
    EXPECT_EQ(nearDisplay->text().toStdString(), "1");
    EXPECT_EQ(farDisplay->text().toStdString(), "100");

    // A value from elsewhere moves its handle only.
    gui.Set(core::ConfigKey::NearClipPlane, 64.0F);
    // sqrt(64 / 100) * 100 = 80.
    EXPECT_EQ(lower->value(), 80);
    EXPECT_FLOAT_EQ(gui.GetValue<float>(core::ConfigKey::NearClipPlane), 64.0F);
    EXPECT_FLOAT_EQ(gui.GetValue<float>(core::ConfigKey::FarClipPlane), 100.0F);
}

}  // namespace
}  // namespace qzr::shell
