// The animation editor in the main window: "Create animation" opens it, "Add camera" puts the animated
// camera where the view is and the view pulls back from it, a typed position moves the view's camera
// there, and an item of an open sketch animated in the editor plays in the player with the camera flying
// along its path.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>

#include "app/ui/ProgramAnimationScene.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "core/services/InstanceLocator.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/RenderController.h"
#include "platform/settings/MiscDataRepository.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/items/SketchItem.h"
#include "sketches/ui/SketchViewsController.h"
#include "testing/core/TestClock.h"
#include "tools/animation/AnimatedCameraController.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/ui/AnimationTreeViews.h"
#include "tools/ui/CameraPreview.h"

namespace qzr::app {
namespace {

TEST(AnimationEditorWindowUiTest, TheAnimatedCameraMovesTheViewsCamera) {
    test::SampleWindowRun run("qzr-animation-editor-ui");
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(run.Commands().Has(interaction::UIID::CreateAnimation));
    run.Commands().Execute(interaction::UIID::CreateAnimation);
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

    run.Commands().Execute(interaction::UIID::CreateAnimation);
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

double EngineeringX(const math::types::Vector3& scene) {
    return math::Extensions::ToLargeEngineeringCoordinates(scene).X;
}

// A box of an open sketch is added to a new animation with the camera; on each one's Position X row the
// end key is dragged from 0 s to 6 s and a new value typed into it. The player plays the result on a test
// clock: the box moves, the view's camera flies along its path, and the sketch's history is untouched.
TEST(AnimationEditorWindowUiTest, ASketchItemAndTheCameraAnimatedInTheEditorPlayInThePlayer) {
    test::SampleWindowRun run("qzr-animation-sketch-ui");
    run.WaitUntilLoaded();
    auto click = [&run](const char* name) {
        auto* button = run.Window().findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible() && button->isEnabled(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    };
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    auto* open = run.Window().findChild<QAbstractButton*>("OpenSketchMode");
    if (open == nullptr || !open->isVisible()) {
        click("HeaderGeneral");
    }
    click("OpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    sketches::SketchView& sketch = *views->Current();
    auto& eye = run.MainCamera();
    sketches::items::SketchItem* box = sketch.CreateItemFromMenu(sketches::items::SketchItemType::Cube,
                                                                 eye.Position() + eye.Forward() * 12.0F);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return sketch.ViewSnapshotManager.ChangeSetCount() == 1; }));
    const double boxStart = EngineeringX(box->transform().position());
    sketch.SelectExclusive(*box);
    ASSERT_TRUE(run.RunUntil([&] { return sketch.SelectedSketchItems().size() == 1; }));

    run.Commands().Execute(interaction::UIID::CreateAnimation);
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->Controller() != nullptr; }))
        << panel->Status()->text().toStdString();
    auto* manager = core::InstanceLocator::Resolve<tools::animation::AnimationPersistenceManager>();
    ASSERT_NE(manager, nullptr);
    auto* scene = dynamic_cast<ProgramAnimationScene*>(manager->Scene().get());
    ASSERT_NE(scene, nullptr);
    auto row = [&](const core::Guid& item) -> tools::animation::AnimationParameter* {
        for (const auto& parameter : panel->Controller()->Parameters()) {
            if (parameter->AttributeName() == "Position X" && parameter->ElementUid == item.ToString()) {
                return parameter.get();
            }
        }
        return nullptr;
    };

    // The selected box: its rows under the sketch's name.
    QTest::mouseClick(panel->Button("AddSketchItem"), Qt::LeftButton);
    tools::animation::AnimationParameter* boxX = row(box->Uid);
    ASSERT_NE(boxX, nullptr) << "the box's Position X row";
    EXPECT_EQ(boxX->SketchName, sketch.DisplayName);
    EXPECT_NEAR(std::stod(boxX->AttributeProvider->Value().value_or("nan")), boxStart, 0.01);

    // The camera at the view's place; the view pulls back from it and ends looking at it.
    const math::types::Vector3 cameraPlace = eye.CameraContainer().position();
    QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
    tools::animation::AnimatedCameraController& camera = scene->Camera();
    ASSERT_NE(camera.CameraSketchItem(), nullptr);
    EXPECT_TRUE(camera.Flying());
    const auto end = camera.FlyEnd(*camera.ItemPlace(*camera.CameraSketchItem()));
    ASSERT_TRUE(run.RunUntil([&] {
        return !camera.Flying() && (eye.CameraContainer().position() - end.Position).magnitude() < 0.05F;
    }));
    EXPECT_GT((eye.CameraContainer().position() - cameraPlace).magnitude(), 3.0F) << "pulled back";
    const math::types::Vector3 toItem = (cameraPlace - eye.CameraContainer().position()).normalized();
    EXPECT_GT(math::types::Vector3::Dot(eye.Forward(), toItem), 0.99F) << "looking at the camera item";
    tools::animation::AnimationParameter* cameraX = row(camera.CameraSketchItem()->Uid());
    ASSERT_NE(cameraX, nullptr);
    const double cameraStart = std::stod(cameraX->AttributeProvider->Value().value_or("nan"));

    // Two keys on a row: the end key dragged from 0 s to 6 s, the playhead put there, a value typed in.
    auto* timeline = panel->TimelineView();
    auto at = [&](const tools::animation::AnimationParameter& parameter, double seconds) {
        const float position =
            panel->Controller()->Timeline().PositionByTime(core::TimeSpan::FromSeconds(seconds));
        for (const auto& drawn : timeline->Rows()) {
            if (drawn.Entry == parameter.Entry) {
                return QPoint(timeline->XOf(position), drawn.Rect.center().y());
            }
        }
        return QPoint(-1, -1);
    };
    auto keyRow = [&](tools::animation::AnimationParameter& parameter, double value) {
        QTreeWidgetItem* stem = panel->TreeItem(parameter.TreeViewItem->Stem);
        ASSERT_NE(stem, nullptr);
        stem->setExpanded(true);
        panel->Tree()->scrollToItem(panel->TreeItem(parameter.TreeViewItem));
        ASSERT_TRUE(run.RunUntil([&] { return at(parameter, 0).y() >= 0; })) << parameter.ElementName;
        if (parameter.Entry->Keyframes.empty()) {
            QTest::mouseDClick(timeline, Qt::LeftButton, Qt::NoModifier, at(parameter, 0));
        }
        const QPoint from = at(parameter, 0);
        const QPoint to = at(parameter, 6);
        QTest::mousePress(timeline, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(timeline, (from + to) / 2);
        QTest::mouseMove(timeline, to);
        QTest::mouseRelease(timeline, Qt::LeftButton, Qt::NoModifier, to);
        QTest::mouseClick(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(to.x(), 5));
        QLineEdit* field = panel->ValueField(&parameter);
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, QString::number(value, 'f', 2));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_EQ(parameter.TargetAnimations().size(), 1U);
        double duration = 0.0;
        ASSERT_TRUE(parameter.TargetAnimations().front()->TryGetAnimationDurationInSeconds(duration));
        EXPECT_NEAR(duration, 6.0, 0.2);
    };
    keyRow(*boxX, boxStart + 5.0);
    keyRow(*cameraX, cameraStart + 5.0);
    // The creation and the typed value are steps; what the editor showed while it was used is none.
    const int steps = sketch.ViewSnapshotManager.ChangeSetCount();
    EXPECT_LE(steps, 2);

    // The player from the start, on a clock of quarter seconds a frame.
    QTest::mouseClick(panel->Button("SwitchToPlayer"), Qt::LeftButton);
    auto* player =
        dynamic_cast<tools::AnimationPlayerPanel*>(run.Window().findChild<QDockWidget*>("AnimationPlayer"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return player->isVisible() && player->Controller() != nullptr; }));
    testing::TestClock clock;
    QTest::mouseClick(player->PlayPause(), Qt::LeftButton);
    ASSERT_TRUE(player->Controller()->IsPlaying());
    bool boxBetween = false;
    bool cameraBetween = false;
    ASSERT_TRUE(run.RunUntil([&] {
        clock.Advance(0.25);
        const double boxNow = EngineeringX(box->transform().position());
        const double cameraNow = EngineeringX(eye.CameraContainer().position());
        boxBetween = boxBetween || (boxNow > boxStart + 0.5 && boxNow < boxStart + 4.5);
        cameraBetween = cameraBetween || (cameraNow > cameraStart + 0.5 && cameraNow < cameraStart + 4.5);
        return !player->Controller()->IsPlaying();
    }));
    EXPECT_TRUE(boxBetween) << "the box moves on its way";
    EXPECT_TRUE(cameraBetween) << "the camera flies along its path";
    EXPECT_NEAR(EngineeringX(box->transform().position()), boxStart + 5.0, 0.02);
    EXPECT_TRUE(run.RunUntil([&] {
        return std::abs(EngineeringX(eye.CameraContainer().position()) - (cameraStart + 5.0)) < 0.05;
    }));
    EXPECT_EQ(sketch.ViewSnapshotManager.ChangeSetCount(), steps) << "playing is no edit of the sketch";
}

// The editor's own road: "Add camera", the view moved, "Camera to here", "Add keyframe from changes"
// records the move as a second key; the editor's Play flies the view's camera from the first place to the
// second (from the start when the playhead stands at the end); "Save animation" asks for a file and writes
// it.
TEST(AnimationEditorWindowUiTest, AKeyFromTheCamerasChangesPlaysAsAFlightAndIsSaved) {
    test::SampleWindowRun run("qzr-animation-magic-ui");
    run.WaitUntilLoaded();
    run.Commands().Execute(interaction::UIID::CreateAnimation);
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->Controller() != nullptr; }));
    auto* manager = core::InstanceLocator::Resolve<tools::animation::AnimationPersistenceManager>();
    ASSERT_NE(manager, nullptr);
    tools::animation::AnimatedCameraController* camera = manager->Scene()->CameraControl();
    ASSERT_NE(camera, nullptr);
    auto& eye = run.MainCamera();

    QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !camera->Flying(); }));
    tools::animation::AnimationParameter* x = nullptr;
    for (const auto& parameter : panel->Controller()->Parameters()) {
        if (parameter->AttributeName() == "Position X") {
            x = parameter.get();
        }
    }
    ASSERT_NE(x, nullptr);
    const double first = std::stod(x->AttributeProvider->Value().value_or("nan"));

    // The view moved 8 m along x (as a drag in the view would), then the camera put there.
    eye.SetPosition(eye.Position() + math::types::Vector3(8.0F, 0.0F, 0.0F));
    run.Frames(2);
    const double second = EngineeringX(eye.CameraContainer().position());
    QTest::mouseClick(panel->Button("CamToHere"), Qt::LeftButton);
    ASSERT_NEAR(std::stod(x->AttributeProvider->Value().value_or("nan")), second, 0.01);
    ASSERT_TRUE(run.RunUntil([&] { return !camera->Flying(); }));

    QTest::mouseClick(panel->Button("AddMagic"), Qt::LeftButton);
    ASSERT_EQ(x->TargetAnimations().size(), 1U);
    const tools::animation::AnimateBase& flight = *x->TargetAnimations().front();
    EXPECT_NE(flight.Values.find(';'), std::string::npos) << flight.Values;
    double duration = 0.0;
    ASSERT_TRUE(flight.TryGetAnimationDurationInSeconds(duration));
    EXPECT_GT(duration, 0.5) << "the change lasts the delay";
    ASSERT_NE(x->Entry, nullptr);
    EXPECT_EQ(x->Entry->Keyframes.size(), 2U) << "a second key on the row";

    // Play from the end starts from the beginning and flies the view's camera along the way.
    testing::TestClock clock;
    QTest::mouseClick(panel->Button("PlayPause"), Qt::LeftButton);
    ASSERT_TRUE(panel->Controller()->IsPlaying());
    EXPECT_EQ(panel->Button("PlayPause")->text(), "Pause");
    bool between = false;
    ASSERT_TRUE(run.RunUntil([&] {
        clock.Advance(0.1);
        const double now = EngineeringX(eye.CameraContainer().position());
        between = between || (std::min(first, second) + 0.5 < now && now < std::max(first, second) - 0.5);
        return !panel->Controller()->IsPlaying();
    }));
    EXPECT_TRUE(between) << "the view's camera flies between the two places";
    EXPECT_TRUE(run.RunUntil(
        [&] { return std::abs(EngineeringX(eye.CameraContainer().position()) - second) < 0.05; }));
    EXPECT_EQ(panel->Button("PlayPause")->text(), "Play");

    // The menu's "Save animation": the file chooser, a typed name, the file and a word where it went.
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    ASSERT_TRUE(run.Commands().Has(interaction::UIID::SaveAnimationFile));
    run.Commands().Execute(interaction::UIID::SaveAnimationFile);
    shell::FileBrowser* browser = run.WaitForFileBrowser();
    ASSERT_NE(browser, nullptr) << "Save animation asks where";
    QTest::keyClicks(browser->FilenameInput, "flight");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const auto saved =
        run.Root /
        ("flight." + shared::ContainerFileTypes::Shared()[shared::FeatureTypes::AnimationConfiguration]);
    ASSERT_TRUE(run.RunUntil([&] {
        return std::filesystem::exists(saved) && std::filesystem::file_size(saved) > 0;
    })) << saved;
    EXPECT_TRUE(panel->Status()->text().contains(QString::fromStdString(saved.filename().string())))
        << panel->Status()->text().toStdString();
}

// The editor's bar at the window sizes of a laptop and a desktop, in English and in German: the bar wraps
// so that every control lies inside the window (the window does not grow past its size), and its texts are
// those of the language.
TEST(AnimationEditorWindowUiTest, EveryControlOfTheBarIsInReachAndInTheLanguage) {
    struct Case {
        const char* language;
        QSize window;
        const char* addMagic;
        const char* addCamera;
        const char* saveTip;
        const char* title;
        const char* playerEdit;
    };
    const Case cases[] = {
        {"en",
         {1920, 1080},
         "Add keyframe from changes",
         "Add camera",
         "Save animation",
         "Animation editor",
         "Edit"},
        {"de",
         {1280, 800},
         "Schlüsselbild aus Änderungen hinzufügen",
         "Kamera hinzufügen",
         "Animation speichern",
         "Animationseditor",
         "Bearbeiten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        shell::TranslationManager::SetLanguage(c.language);
        {
            test::SampleWindowRun run(std::string("qzr-animation-bar-ui-") + c.language);
            run.WaitUntilLoaded();
            run.Window().resize(c.window);
            run.Commands().Execute(interaction::UIID::CreateAnimation);
            auto* panel = dynamic_cast<tools::AnimationEditorPanel*>(
                run.Window().findChild<QDockWidget*>("AnimationEditor"));
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->Controller() != nullptr; }));
            QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
            run.Frames(3);
            EXPECT_LE(run.Window().width(), c.window.width()) << "the bar does not widen the window";
            QWidget* bar = panel->Button("Close")->parentWidget();
            int shown = 0;
            for (QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!control->isVisible()) {
                    continue;
                }
                ++shown;
                const QRect place(control->mapTo(&run.Window(), QPoint(0, 0)), control->size());
                EXPECT_TRUE(run.Window().rect().contains(place))
                    << control->objectName().toStdString() << " at " << place.x() << "," << place.y() << " "
                    << place.width() << "x" << place.height();
                const QRect inPanel(control->mapTo(panel, QPoint(0, 0)), control->size());
                EXPECT_TRUE(panel->rect().contains(inPanel)) << control->objectName().toStdString();
            }
            EXPECT_GT(shown, 20);
            EXPECT_EQ(panel->Button("AddMagic")->text().toStdString(), c.addMagic);
            EXPECT_EQ(panel->Button("CamToHere")->isVisible(), true);
            EXPECT_EQ(panel->Button("Save")->toolTip().toStdString(), c.saveTip);
            EXPECT_EQ(panel->windowTitle().toStdString(), c.title);
            // The player's texts too.
            auto* player = run.Window().findChild<QDockWidget*>("AnimationPlayer");
            ASSERT_NE(player, nullptr);
            ASSERT_NE(player->findChild<QPushButton*>("Edit"), nullptr);
            EXPECT_EQ(player->findChild<QPushButton*>("Edit")->text().toStdString(), c.playerEdit);
            QTest::mouseClick(panel->Button("Close"), Qt::LeftButton);
            EXPECT_EQ(panel->Button("AddCamera")->text().toStdString(), c.addCamera);
            // With no animation open the menu's "Save animation" says so.
            run.Commands().Execute(interaction::UIID::SaveAnimationFile);
            EXPECT_EQ(run.Window().statusBar()->currentMessage().toStdString(),
                      shell::ScriptLocalization::Animation_Editor::TXT_NothingToSave());
        }
        shell::TranslationManager::SetLanguage("en");
    }
}

// The share of a picture's left three quarters (the view's cube stands right, its status line below)
// that shows something other than the background of its top left corner.
double PlantShare(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QColor background = image.pixelColor(2, 2);
    const QRect area(0, 0, image.width() * 3 / 4, image.height() * 9 / 10);
    const int plant = test::SampleWindowRun::CountPixels(
        image,
        [&](const QColor& c) {
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                       std::abs(c.blue() - background.blue()) >
                   60;
        },
        area);
    return static_cast<double>(plant) / (area.width() * area.height());
}

// "Add camera" fades the camera's preview in: the plant from where the camera stands, not from where the
// view pulled back to; "Camera to here" puts the camera at the view and the preview shows what the view
// showed there. The "Preview" toggle fades it out again.
TEST(AnimationEditorWindowUiTest, TheCameraPreviewShowsTheCamerasViewAndFades) {
    test::SampleWindowRun run("qzr-animation-preview-ui");
    run.WaitUntilLoaded();
    const auto drawn = [] { return !model::render::RenderController::HasScenePictureToDraw(); };
    run.Commands().Execute(interaction::UIID::CreateAnimation);
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->Controller() != nullptr; }));
    tools::CameraPreview* preview = panel->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(panel->Button("PreviewCamera")->isVisible());
    auto* manager = core::InstanceLocator::Resolve<tools::animation::AnimationPersistenceManager>();
    ASSERT_NE(manager, nullptr);
    auto* camera = manager->Scene()->CameraControl();
    ASSERT_NE(camera, nullptr);
    // A long way back, so that the view after the fly differs plainly from the camera's.
    camera->CameraFlyDirection = {0.0F, 10.0F, -80.0F};

    QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
    EXPECT_TRUE(preview->Shown());
    EXPECT_TRUE(panel->Button("PreviewCamera")->isChecked());
    ASSERT_TRUE(run.RunUntil([&] {
        return preview->isVisible() && !preview->Fade().Fading() && preview->Fade().Opacity() == 1.0F &&
               !preview->Picture().isNull() && !camera->Flying() && drawn();
    })) << "faded in";
    const auto [w, h] = model::render::RenderController::CurrentRenderResolution();
    EXPECT_EQ(preview->Picture().height(), tools::CameraPreview::DefaultHeight);
    EXPECT_NEAR(preview->Picture().width(), tools::CameraPreview::DefaultHeight * static_cast<double>(w) / h,
                1.0);
    const QImage first = preview->Picture();
    const double view = PlantShare(run.ViewPicture());
    EXPECT_GT(PlantShare(first), view * 3.0) << "the camera stands nearer the plant than the view";

    QTest::mouseClick(panel->Button("CamToHere"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return preview->Picture() != first && !camera->Flying(); }));
    EXPECT_NEAR(PlantShare(preview->Picture()), view, view * 0.3) << "the camera now sees what the view saw";

    QTest::mouseClick(panel->Button("PreviewCamera"), Qt::LeftButton);
    EXPECT_FALSE(preview->Shown());
    ASSERT_TRUE(run.RunUntil([&] { return preview->isHidden(); })) << "faded out";
    EXPECT_EQ(preview->Fade().Opacity(), 0.0F);
}

// An animation of a sketch's box alone goes when the sketch's tab is closed: the editor closes with it.
TEST(AnimationEditorWindowUiTest, ClosingTheSketchClosesItsAnimation) {
    test::SampleWindowRun run("qzr-animation-sketch-close-ui");
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    auto* open = run.Window().findChild<QAbstractButton*>("OpenSketchMode");
    if (open == nullptr || !open->isVisible()) {
        auto* general = run.Window().findChild<QAbstractButton*>("HeaderGeneral");
        ASSERT_NE(general, nullptr);
        QTest::mouseClick(general, Qt::LeftButton);
        ASSERT_TRUE(run.RunUntil([&] {
            open = run.Window().findChild<QAbstractButton*>("OpenSketchMode");
            return open != nullptr && open->isVisible();
        }));
    }
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    sketches::SketchView& sketch = *views->Current();
    auto& eye = run.MainCamera();
    sketches::items::SketchItem* box = sketch.CreateItemFromMenu(sketches::items::SketchItemType::Cube,
                                                                 eye.Position() + eye.Forward() * 12.0F);
    ASSERT_NE(box, nullptr);
    sketch.SelectExclusive(*box);
    ASSERT_TRUE(run.RunUntil([&] { return sketch.SelectedSketchItems().size() == 1; }));
    run.Commands().Execute(interaction::UIID::CreateAnimation);
    auto* panel =
        dynamic_cast<tools::AnimationEditorPanel*>(run.Window().findChild<QDockWidget*>("AnimationEditor"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->Controller() != nullptr; }));
    QTest::mouseClick(panel->Button("AddSketchItem"), Qt::LeftButton);
    auto* manager = core::InstanceLocator::Resolve<tools::animation::AnimationPersistenceManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return manager->CurrentConfiguration() != nullptr; }));
    ASSERT_EQ(manager->CurrentConfiguration()->GetAnimationTargetType(),
              tools::animation::AnimationTargetType::Sketch);

    ASSERT_NE(core::InstanceLocator::Resolve<tools::AnimationViewsController>(), nullptr);
    EXPECT_TRUE(tools::AnimationViewsController::IsAnimationActive());
    EXPECT_TRUE(tools::AnimationViewsController::IsEditModeActive());

    shell::TabButtonController::Instance()->CloseTab(sketch.GetTabInfo());
    EXPECT_TRUE(run.RunUntil([&] {
        return manager->CurrentConfiguration() == nullptr && panel->Controller() == nullptr &&
               !panel->isVisible();
    }));
    EXPECT_FALSE(tools::AnimationViewsController::IsAnimationActive());
    EXPECT_FALSE(tools::AnimationViewsController::IsEditModeActive());
}

}  // namespace
}  // namespace qzr::app
