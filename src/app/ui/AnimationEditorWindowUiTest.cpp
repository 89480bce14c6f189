// The animation editor in the main window: "Create animation" opens it, "Add camera" puts the animated
// camera where the view is, and a typed position moves the view's camera there.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>

#include "app/ui/WindowTestSupport.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "interaction/camera/MainCameraController.h"
#include "math/conversions/CoordinateConversions.h"
#include "shell/MenuCommands.h"
#include "tools/ui/AnimationEditorPanel.h"

namespace qzr::app {
namespace {

TEST(AnimationEditorWindowUiTest, TheAnimatedCameraMovesTheViewsCamera) {
    test::SampleWindowRun run("qzr-animation-editor-ui");
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(shell::MenuCommands::Has(interaction::UIID::CreateAnimation));
    shell::MenuCommands::Execute(interaction::UIID::CreateAnimation);
    run.Frames(2);
    ASSERT_TRUE(panel->isVisible()) << panel->Status()->text().toStdString() << " hidden "
                                    << panel->isHidden();
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible(); }));
    ASSERT_NE(panel->Controller(), nullptr) << panel->Status()->text().toStdString();

    const auto eye =
        math::Extensions::ToLargeEngineeringCoordinates(run.MainCamera().CameraContainer().position());
    QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
    tools::animation::AnimationParameter* x = nullptr;
    for (const auto& parameter : panel->Controller()->Parameters()) {
        if (parameter->AttributeName() == "Position X") {
            x = parameter.get();
        }
    }
    ASSERT_NE(x, nullptr);
    EXPECT_NEAR(std::stod(x->AttributeProvider->Value().value_or("nan")), eye.X, 0.01);

    // A new value in the field: the camera item moves, and the view's camera with it.
    panel->TreeItem(x->TreeViewItem->Stem)->setExpanded(true);
    QLineEdit* field = panel->ValueField(x);
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, std::to_string(static_cast<int>(eye.X) + 5).c_str());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] {
        const auto now =
            math::Extensions::ToLargeEngineeringCoordinates(run.MainCamera().CameraContainer().position());
        return std::abs(now.X - (static_cast<int>(eye.X) + 5)) < 0.05;
    }));
    QTest::mouseClick(panel->Button("Close"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace qzr::app
