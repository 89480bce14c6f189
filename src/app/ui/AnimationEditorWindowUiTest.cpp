// The animation editor in the main window: "Create animation" opens it, "Add camera" puts the animated
// camera where the view is, and a typed position moves the view's camera there.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>

#include "app/ui/WindowTestSupport.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "core/services/InstanceLocator.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "shell/MenuCommands.h"
#include "tools/poi/PointsOfInterest.h"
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

// A point of interest added to the animation: clicking its row in the editor's tree selects it in the
// scene.
TEST(AnimationEditorWindowUiTest, ClickingAPointsRowSelectsThePointInTheScene) {
    test::SampleWindowRun run("qzr-animation-editor-selection-ui");
    run.WaitUntilLoaded();
    auto* points = core::InstanceLocator::Resolve<tools::PointOfInterestController>();
    ASSERT_NE(points, nullptr);
    ASSERT_NE(points->Selection(), nullptr);
    auto click = [&run](const char* name) {
        auto* button = run.Window().findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(3);
    };
    click("HeaderMeasure");
    click("CreatePointOfInterest");
    ASSERT_EQ(points->Points().size(), 1u);
    tools::PointOfInterest* point = points->Points().front();
    const QPoint middle(run.View().width() / 2, run.View().height() / 2);
    QTest::mouseMove(&run.View(), middle);
    run.Frames(3);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, middle);
    ASSERT_TRUE(run.RunUntil([&] { return !point->Placing(); }));
    const auto selected = [&] {
        const auto& elements = points->Selection()->SelectedElements();
        return elements.contains(point);
    };
    points->Selection()->SetSelection(point, interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(selected());

    shell::MenuCommands::Execute(interaction::UIID::CreateAnimation);
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->Controller() != nullptr; }));
    QTest::mouseClick(panel->Button("AddSketchItem"), Qt::LeftButton);
    const tools::animation::ItemTree* row = nullptr;
    for (const tools::animation::ItemTree* item : panel->Controller()->Data()) {
        if (item->SketchItem != nullptr && item->Parameter != nullptr) {
            row = item;
        }
    }
    ASSERT_NE(row, nullptr) << "the point's row";
    const tools::animation::ItemTree* sketch = row->Stem;
    ASSERT_NE(sketch, nullptr);

    // The sketch row is selected first, then the scene's selection is cleared.
    auto clickRow = [&](const tools::animation::ItemTree* item) {
        QTreeWidgetItem* widget = panel->TreeItem(item);
        ASSERT_NE(widget, nullptr) << item->Name;
        QTreeWidget* tree = widget->treeWidget();
        const QRect place = tree->visualItemRect(widget);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
    };
    clickRow(sketch);
    points->Selection()->ClearSelection();
    ASSERT_FALSE(selected());
    clickRow(row);
    EXPECT_TRUE(run.RunUntil([&] { return selected(); })) << "the row's click selects the point";
    EXPECT_EQ(panel->Controller()->SelectedParameter(), row->Parameter);

    // And back: with the sketch row current, the point selected in the scene makes its row current.
    clickRow(sketch);
    ASSERT_EQ(panel->Tree()->currentItem(), panel->TreeItem(sketch));
    points->Selection()->ClearSelection();
    ASSERT_FALSE(selected());
    points->Selection()->SetSelection(point, interaction::SelectOperation::Exclusive);
    EXPECT_TRUE(run.RunUntil([&] { return panel->Tree()->currentItem() == panel->TreeItem(row); }))
        << "the point's row is current";
    EXPECT_EQ(panel->Controller()->SelectedParameter(), row->Parameter);

    QTest::mouseClick(panel->Button("Close"), Qt::LeftButton);
}

}  // namespace
}  // namespace qzr::app
