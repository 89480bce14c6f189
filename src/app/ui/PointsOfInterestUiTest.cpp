// Points of interest as a user meets them in the main window: the axis-lock toggles of the side menu's
// measuring group carry the axis letters; the group's command starts a new point and the status bar asks for
// a click; the point follows the pointer over the plant and the click puts it on the model, where the picture
// shows its green sphere. The object tree holds it; viewing it there selects it; the project file keeps it,
// and it comes back when the project is opened again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/ui/AddAttributeButton.h"
#include "attributes/ui/AttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/SorviPidView.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/StatusbarController.h"
#include "tools/measuring/MeasureController.h"
#include "tools/poi/PointOfInterestObject.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/ui/MeasureLayer.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/QuickActionsPanel.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app {
namespace {

using interaction::SelectionController;
using math::types::Vector3;
using tools::PointOfInterest;
using tools::PointOfInterestController;

constexpr const char* kPrompt = "Next click determines position of point of interest!";

// The model surface under a point of the view (Qt coordinates) and its element, when an element lies there.
std::optional<std::pair<Vector3, model::elements::ElementIdentifier>> SurfaceHit(test::SampleWindowRun& run,
                                                                                 QPoint at) {
    const double ratio = run.View().devicePixelRatioF();
    const math::types::Vector2 screen(static_cast<float>(at.x() * ratio),
                                      static_cast<float>((run.View().height() - at.y()) * ratio));
    const auto hit = SelectionController::Instance()->GetSelectedElementId(screen);
    if (!hit || (hit->ObjectInfo.ObjectType != interaction::ObjectType::Element &&
                 hit->ObjectInfo.ObjectType != interaction::ObjectType::MeshPart)) {
        return std::nullopt;
    }
    return std::make_pair(hit->Location, hit->ObjectInfo.ElementId);
}

std::optional<Vector3> SurfaceAt(test::SampleWindowRun& run, QPoint at) {
    const auto hit = SurfaceHit(run, at);
    return hit ? std::optional<Vector3>(hit->first) : std::nullopt;
}

// A point of the view near its middle well inside one element of the plant: the pixels around it show
// the same element.
std::optional<QPoint> PlantPoint(test::SampleWindowRun& run) {
    const QPoint middle(run.View().width() / 2, run.View().height() / 2);
    const auto inside = [&](QPoint p) {
        const auto centre = SurfaceHit(run, p);
        if (!centre) {
            return false;
        }
        for (const QPoint d : {QPoint(4, 0), QPoint(-4, 0), QPoint(0, 4), QPoint(0, -4)}) {
            const auto near = SurfaceHit(run, p + d);
            if (!near || !(near->second == centre->second)) {
                return false;
            }
        }
        return true;
    };
    for (int r = 0; r < run.View().height() / 3; r += 5) {
        for (const QPoint step : {QPoint(r, 0), QPoint(-r, 0), QPoint(0, r), QPoint(0, -r)}) {
            if (inside(middle + step)) {
                return middle + step;
            }
        }
    }
    return std::nullopt;
}

std::string StatusText(test::SampleWindowRun& run) {
    auto* bar = run.Window().findChild<QWidget*>("Statusbar");
    auto* label = bar != nullptr ? bar->findChild<QLabel*>() : nullptr;
    // The whole text, which a narrow bar shows cut.
    return label != nullptr && bar->isVisible()
               ? label->property(shell::StatusbarController::WholeTextProperty).toString().toStdString()
               : std::string();
}

void ClickButton(test::SampleWindowRun& run, const char* name) {
    run.ClickShownButton(name);
}

// The object tree panel, opened by its key.
trees::TreePanelController* OpenObjectTree(test::SampleWindowRun& run) {
    run.Window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    run.View().setFocus();
    QTest::keyClick(&run.View(), Qt::Key_T, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    auto* dock = run.Window().findChild<QDockWidget*>("ObjectTreeDock");
    trees::TreePanelController* panel = nullptr;
    const bool shown = dock != nullptr && run.RunUntil([&] {
        panel = qobject_cast<trees::TreePanelController*>(dock->widget());
        return dock->isVisible() && panel != nullptr && panel->Manager() != nullptr;
    });
    return shown ? panel : nullptr;
}

TEST(PointsOfInterestUiTest, APointIsPlacedOnThePlantShownInThePictureAndTheTreeSavedAndOpenedAgain) {
    test::SampleWindowRun run("qzr-points-of-interest-ui");
    run.WaitUntilLoaded();
    PointOfInterestController* controller = core::InstanceLocator::Resolve<PointOfInterestController>();
    ASSERT_NE(controller, nullptr);
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    auto* layer = run.Window().findChild<tools::MeasureLayer*>("MeasureLayer");
    ASSERT_NE(layer, nullptr);
    const auto at = PlantPoint(run);
    ASSERT_TRUE(at.has_value());
    // Where the click goes: a position the pointer has not been at before, inside the element.
    const QPoint target = *at + QPoint(1, 0);
    const Vector3 surface = *SurfaceAt(run, target);
    QTest::mouseMove(&run.View(), *at);
    run.Frames(3);

    // The measuring group's axis-lock toggles show the letters of the axes they lock; a configuration's
    // view-cube labels rename them.
    ClickButton(run, "HeaderMeasure");
    const auto letter = [&](const char* name) {
        auto* toggle = run.Window().findChild<QAbstractButton*>(name);
        return toggle != nullptr ? toggle->text().toStdString() : std::string("?");
    };
    EXPECT_EQ(letter("LockMeasureAxisX") + letter("LockMeasureAxisY") + letter("LockMeasureAxisZ"), "ENU");
    auto* targets = core::InstanceLocator::Resolve<shell::settings::SettingsTargets>();
    ASSERT_NE(targets, nullptr) << "the opened model's settings targets";
    targets->CommonViewsCubeText = "Ost|Hoch|Nord|West|Tief|Süd";
    shell::settings::SettingsController::OnSettingsChanged().Invoke();
    run.Frames(2);
    EXPECT_EQ(letter("LockMeasureAxisX") + letter("LockMeasureAxisY") + letter("LockMeasureAxisZ"), "ONH");
    EXPECT_EQ(core::InstanceLocator::Resolve<tools::MeasureController>()->LabelAxisY, "Hoch");

    // The measuring group's command starts a point; the status bar asks for the click.
    ClickButton(run, "CreatePointOfInterest");
    ASSERT_EQ(controller->Points().size(), 1u);
    PointOfInterest* point = controller->Points().front();
    EXPECT_TRUE(point->Placing());
    EXPECT_NE(StatusText(run).find(kPrompt), std::string::npos) << StatusText(run);
    const auto object = tree->FindObject<tools::PointOfInterestObject>([](const auto&) { return true; });
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Point(), point);
    EXPECT_EQ(object->Parent(), tree->DocumentRoot());

    // The point follows the pointer over the plant; the click leaves it there.
    const Vector3 aside = *SurfaceAt(run, *at + QPoint(3, 0));
    QTest::mouseMove(&run.View(), *at + QPoint(3, 0));
    EXPECT_TRUE(run.RunUntil([&] { return (point->Position() - aside).magnitude() < 0.05F; }))
        << point->Position().ToString() << " for " << aside.ToString();
    QTest::mouseMove(&run.View(), target);
    EXPECT_TRUE(run.RunUntil([&] { return (point->Position() - surface).magnitude() < 0.05F; }))
        << point->Position().ToString() << " for " << surface.ToString();
    EXPECT_TRUE(point->Placing()) << "moving places nothing";
    const Vector3 eyeBefore = run.MainCamera().Position();
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, target);
    ASSERT_TRUE(run.RunUntil([&] { return !point->Placing(); }));
    EXPECT_EQ(run.MainCamera().Position(), eyeBefore) << "a click moves no camera";
    EXPECT_LT((point->Position() - surface).magnitude(), 0.05F) << point->Position().ToString();
    run.Frames(3);
    EXPECT_EQ(StatusText(run).find(kPrompt), std::string::npos) << "the prompt goes with the placement";

    // The picture: the see-through green sphere over the plant where the point is, against the same
    // view with the point hidden.
    // Each picture is asked for at once: a busy machine may otherwise draw a change some frames later.
    const auto picture = [&run] {
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        run.Frames(3);
        return run.Window().grab().toImage();
    };
    run.ViewSelection().ClearSelection();
    QTest::mouseMove(&run.View(), QPoint(5, 5));
    run.Frames(4);
    const QImage shown = picture();
    if (const char* path = std::getenv("QZR_POI_TEST_PICTURE")) {
        shown.save(path);
    }
    point->SetEnabled(false);
    run.Frames(4);
    const QImage hidden = picture();
    point->SetEnabled(true);
    run.Frames(2);
    const auto drawn = layer->ToView(point->Position());
    ASSERT_TRUE(drawn.has_value());
    const QPoint centre = run.View().mapTo(&run.Window(), drawn->toPoint());
    int greener = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor with = shown.pixelColor(centre + QPoint(dx, dy));
            const QColor without = hidden.pixelColor(centre + QPoint(dx, dy));
            greener += (with.green() - with.red()) - (without.green() - without.red()) >= 8 ? 1 : 0;
        }
    }
    EXPECT_GE(greener, 6) << "at " << centre.x() << "," << centre.y() << ": "
                          << shown.pixelColor(centre).name().toStdString() << " over "
                          << hidden.pixelColor(centre).name().toStdString();

    // The object tree panel shows the point's row; viewing it selects the point alone.
    trees::TreePanelController* panel = OpenObjectTree(run);
    ASSERT_NE(panel, nullptr);
    const QModelIndex row = panel->TreeView->Model()->IndexOf(panel->TreeView->FindNode(object.get()));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::EditRole).toString().toStdString(), "Point of Interest");
    tree->RenameObject(object, "Gate valve");
    EXPECT_EQ(point->Name(), "Gate valve");
    tree->ViewObject(object);
    EXPECT_TRUE(run.RunUntil([&] {
        return run.ViewSelection().SelectedObjects() ==
               std::vector<model::elements::ElementIdentifier>{point->Id()};
    }));
    EXPECT_EQ(run.ViewSelection().SelectedObjects(),
              std::vector<model::elements::ElementIdentifier>{point->Id()});
    EXPECT_EQ(point->AttributeStore()->Attributes().at("Name")->Value(), "Gate valve");

    // The attributes panel shows the point's values.
    attributes::AttributesPanel* attributesPanel = run.Window().attributesPanel();
    ASSERT_NE(attributesPanel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        return !attributesPanel->Controller().IsLoading() &&
               !attributesPanel->ListPanel()
                    ->findItems("Position X", Qt::MatchExactly | Qt::MatchRecursive, 0)
                    .isEmpty();
    })) << attributesPanel->MessageText()->text().toStdString()
        << " rows " << attributesPanel->ListPanel()->topLevelItemCount() << " content "
        << attributesPanel->Controller().Content().Rows.size() << " selected "
        << attributesPanel->Controller().CurrentlySelectedObjects().size() << " 3D selection "
        << run.ViewSelection().SelectedObjects().size();
    const auto editor = [&](const char* key) {
        return attributesPanel->ListPanel()->findChild<QLineEdit*>(QString("OwnValue:") + key);
    };
    ASSERT_NE(editor("Position Y"), nullptr);
    ASSERT_NE(editor("Name"), nullptr);
    EXPECT_EQ(editor("Name")->text().toStdString(), "Gate valve");
    const math::Vector3D engineering = math::Extensions::ToLargeEngineeringCoordinates(point->Position());
    EXPECT_EQ(editor("Position X")->text().toStdString(),
              tools::PointOfInterestAttributes::FormatCoordinate(engineering.X));
    // Typing a new north coordinate moves the point there; east and elevation stay.
    const Vector3 start = point->Position();
    editor("Position Y")->setFocus();
    editor("Position Y")->selectAll();
    QTest::keyClicks(editor("Position Y"), QString::number(engineering.Y + 2.5, 'f', 2));
    QTest::keyClick(editor("Position Y"), Qt::Key_Return);
    run.Frames(2);
    EXPECT_NEAR(math::Extensions::ToLargeEngineeringCoordinates(point->Position()).Y, engineering.Y + 2.5,
                0.01);
    EXPECT_NEAR(point->Position().x, start.x, 1e-3F);
    EXPECT_NEAR(point->Position().y, start.y, 1e-3F);

    // The panel's last row gives the point a new attribute of its own, deletable: its name (blanks
    // around it dropped) and value typed in the row's fields and added, it is a row of the point with its
    // editor. A name the point already has changes nothing.
    // The row of the list as it is now (the rows of a list built before may linger, hidden).
    const auto addRow = [&]() -> attributes::AddAttributeButton* {
        attributes::AddAttributeButton* shown = nullptr;
        for (auto* row : attributesPanel->ListPanel()->findChildren<attributes::AddAttributeButton*>()) {
            if (row->isVisible()) {
                if (shown != nullptr) {
                    return nullptr;
                }
                shown = row;
            }
        }
        return shown;
    };
    ASSERT_TRUE(run.RunUntil([&] { return addRow() != nullptr; }));
    QTest::keyClicks(addRow()->AttributeKey, "  Tag ");
    QTest::keyClicks(addRow()->AttributeValue, "V-101");
    QTest::mouseClick(addRow()->AddButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return editor("Tag") != nullptr && addRow() != nullptr; }));
    EXPECT_EQ(editor("Tag")->text().toStdString(), "V-101");
    ASSERT_TRUE(point->AttributeStore()->Attributes().contains("Tag"));
    EXPECT_TRUE(point->AttributeStore()->Attributes().at("Tag")->Deletable());
    QTest::keyClicks(addRow()->AttributeKey, "Name");
    QTest::keyClicks(addRow()->AttributeValue, "Other");
    QTest::keyClick(addRow()->AttributeValue, Qt::Key_Return);
    run.Frames(2);
    EXPECT_EQ(point->AttributeStore()->Attributes().at("Name")->Value(), "Gate valve");

    // Saved in the project file and back from it.
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(projects, nullptr);
    const core::Guid identifier = point->Identifier();
    const Vector3 placed = point->Position();
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_poi_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    controller->RemovePoint(point);
    run.Frames(2);
    EXPECT_TRUE(controller->Points().empty());
    EXPECT_EQ(object->Point(), nullptr);
    tree->RemoveObject(object);
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    std::shared_ptr<tools::PointOfInterestObject> reopened;
    // The point is back in the view once its object is in the tree again.
    ASSERT_TRUE(run.RunUntil([&] {
        reopened = tree->FindObject<tools::PointOfInterestObject>(
            [](const tools::PointOfInterestObject& o) { return o.Point() != nullptr; });
        return reopened != nullptr;
    }));
    PointOfInterest* back = reopened->Point();
    EXPECT_EQ(reopened->Name(), "Gate valve");
    EXPECT_EQ(back->Name(), "Gate valve");
    EXPECT_EQ(back->Identifier(), identifier);
    EXPECT_LT((back->Position() - placed).magnitude(), 1e-3F);
    EXPECT_FALSE(back->Placing());
    tree->ViewObject(reopened);
    EXPECT_TRUE(run.RunUntil([&] {
        return run.ViewSelection().SelectedObjects() ==
               std::vector<model::elements::ElementIdentifier>{back->Id()};
    }));
    EXPECT_EQ(run.ViewSelection().SelectedObjects(),
              std::vector<model::elements::ElementIdentifier>{back->Id()});
}

// On a P&ID sheet the object tree's add button makes a point and the status bar asks for the click; the press
// puts the point where it lies on the sheet, it shows with that sheet only, and viewing it in the tree brings
// the sheet back with the point in the middle.
TEST(PointsOfInterestUiTest, APointIsPlacedOnASheetAndViewingItBringsTheSheetBackAroundIt) {
    test::SampleWindowRun run("qzr-sheet-points-of-interest-ui");
    run.WaitUntilLoaded();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    PointOfInterestController* controller = core::InstanceLocator::Resolve<PointOfInterestController>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(tree, nullptr);
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    engine::Camera* camera = view->SorviPidCamera;
    ASSERT_NE(camera, nullptr);

    // The object tree's add button offers a point while the sheet is in front.
    trees::TreePanelController* panel = OpenObjectTree(run);
    ASSERT_NE(panel, nullptr);
    const QModelIndex root =
        panel->TreeView->Model()->IndexOf(panel->TreeView->FindNode(tree->DocumentRoot().get()));
    ASSERT_TRUE(root.isValid());
    QTest::mouseClick(panel->TreeView->viewport(), Qt::LeftButton, {},
                      panel->TreeView->visualRect(root).center());
    run.Frames(2);
    ASSERT_TRUE(panel->AddButton->isEnabled());
    QAction* option = panel->AddButton->Dropdown()->findChild<QAction*>("AddPointOfInterest");
    ASSERT_NE(option, nullptr);
    option->trigger();
    ASSERT_TRUE(run.RunUntil([&] { return controller->Points().size() == 1; }))
        << "tab " << model::render::RenderController::CurrentTab() << ", tree objects "
        << tree->GetObjectList().size();
    // The new row's name field takes the default name.
    if (auto* editor = panel->TreeView->viewport()->findChild<QLineEdit*>();
        editor != nullptr && editor->isVisible()) {
        QTest::keyClick(editor, Qt::Key_Return);
    }
    run.Frames(2);
    ASSERT_EQ(controller->Points().size(), 1u);
    PointOfInterest* point = controller->Points().front();
    ASSERT_NE(dynamic_cast<tools::SorviPidPointOfInterest*>(point), nullptr);
    EXPECT_TRUE(point->Placing());
    EXPECT_NE(StatusText(run).find(kPrompt), std::string::npos) << StatusText(run);

    const QPoint at(run.View().width() * 2 / 3, run.View().height() / 3);
    const double ratio = run.View().devicePixelRatioF();
    const Vector3 expected =
        camera->ScreenToWorldPoint({static_cast<float>(at.x() * ratio),
                                    static_cast<float>((run.View().height() - at.y()) * ratio), 0.0F});
    QTest::mouseMove(&run.View(), at);
    run.Frames(2);
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(run.RunUntil([&] { return !point->Placing(); }));
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, at);
    run.Frames(3);
    EXPECT_NEAR(point->Position().x, expected.x, 0.5F * camera->orthographicSize() / 100.0F);
    EXPECT_NEAR(point->Position().y, expected.y, 0.5F * camera->orthographicSize() / 100.0F);
    EXPECT_EQ(StatusText(run).find(kPrompt), std::string::npos) << "the prompt goes with the placement";
    auto* renderer = point->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->enabled());
    if (const char* path = std::getenv("QZR_SHEET_POI_TEST_PICTURE")) {
        run.Frames(3);
        run.Window().grab().toImage().save(path);
    }

    // The sheet is zoomed and moved away from the point; in the 3D view the sheet's point is not drawn.
    const auto object = tree->FindObject<tools::PointOfInterestObject>([](const auto&) { return true; });
    ASSERT_NE(object, nullptr);
    core::InstanceLocator::Resolve<pid::SorviPidController>()->ZoomIn();
    run.Frames(3);
    const float zoom = camera->orthographicSize();
    const Vector3 eye = camera->transform().position();
    camera->transform().setPosition({eye.x - 10.0F * zoom, eye.y + 7.0F * zoom, eye.z});
    run.Frames(3);
    if (auto* tabs = core::InstanceLocator::Resolve<pid::ISorviPidTabBar>()) {
        tabs->SwitchTo3DTab();
    }
    run.Frames(5);
    EXPECT_FALSE(renderer->enabled());

    // Viewing it in the tree shows the sheet again, centred on the point at the same zoom.
    tree->ViewObject(object);
    ASSERT_TRUE(run.RunUntil([&] {
        engine::Camera* now =
            core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView() != nullptr
                ? core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView()->SorviPidCamera
                : nullptr;
        return now != nullptr && std::abs(now->transform().position().x - point->Position().x) < 1e-3F &&
               std::abs(now->transform().position().y - point->Position().y) < 1e-3F;
    }));
    run.Frames(3);
    EXPECT_TRUE(renderer->enabled());
}

}  // namespace
}  // namespace qzr::app
