// An animation as a user makes it in the editor: "Create animation" opens the editor, "Add camera" adds
// the camera's rows, the mouse drags a key along the timeline and double-clicks another one in, a typed
// value goes into the key at the playhead, play runs the result on the frame clock, undo takes the last
// edit back, a double click on the header names a time stamp, and the animation is saved through the
// file chooser.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/panel/AttributesViewController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/FloatingTextEntry.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimatedCameraController.h"
#include "tools/animation/AnimationElements.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/ui/AnimationCurveView.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/ui/AnimationTimestampButtons.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;
using animation::AnimationParameter;
using shell::testing::FramesUntil;
using shell::testing::ShellHost;

class NoObjects final : public animation::IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid&) const override { return std::nullopt; }
    void SetFillColor(std::int64_t, const std::optional<math::types::Color32>&) override {}
};

// What a window without a model animates: the animated camera alone.
class CameraScene final : public animation::IAnimationScene {
public:
    core::Guid SketchIdentifier() const override { return _sketch; }
    std::string SketchDisplayName() const override { return "Model"; }
    std::vector<animation::IAnimatableItem*> Selection() const override { return {}; }
    void Select(const std::vector<animation::IAnimatableItem*>&) override {}
    animation::IAnimatableItem* FindItem(const core::Guid& uid) const override { return _camera.Find(uid); }
    animation::IAnimatableItem* CreateCameraItem() override {
        return _camera.AddCamera(core::Guid::NewGuid());
    }
    void DeleteItem(animation::IAnimatableItem* item) override { _camera.Remove(item); }
    std::array<double, 6> MainCameraPlace() const override { return _camera.MainCameraPlace(); }
    void RestoreItems(const animation::AnimationConfiguration& configuration) override {
        _camera.RestoreCameras(configuration);
    }

private:
    core::Guid _sketch = core::Guid::NewGuid();
    animation::AnimatedCameraController _camera{nullptr};
};

AnimationParameter* Row(AnimationEditorPanel& panel, const std::string& attribute) {
    for (const auto& parameter : panel.Controller()->Parameters()) {
        if (parameter->AttributeName() == attribute) {
            return parameter.get();
        }
    }
    return nullptr;
}

// The middle of a row of the timeline at a time (seconds).
QPoint At(AnimationEditorPanel& panel, const AnimationParameter& row, double seconds) {
    auto* view = panel.TimelineView();
    const float position =
        panel.Controller()->Timeline().PositionByTime(core::TimeSpan::FromSeconds(seconds));
    for (const auto& drawn : view->Rows()) {
        if (drawn.Entry == row.Entry) {
            return {view->XOf(position), drawn.Rect.center().y()};
        }
    }
    return {-1, -1};
}

TEST(AnimationEditorUiTest, KeysSetByMousePlayAndAreSaved) {
    const fs::path root =
        fs::temp_directory_path() / ("qzr_animation_editor_ui_" + std::to_string(::getpid()));
    fs::create_directories(root);
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(root / "settings.json"));
    platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
    ShellHost host(1200, 700);
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(std::make_shared<NoObjects>());
    manager->SetScene(std::make_shared<CameraScene>());
    auto chooser = std::make_shared<shell::FileChooserManager>();
    core::InstanceLocator::RegisterInstance<shell::FileChooserManager>(chooser, false);
    core::InstanceLocator::RegisterInstance<animation::AnimationPersistenceManager>(manager, false);
    QMainWindow main;
    main.resize(1200, 700);
    AnimationPlayerPanel* player = InstallAnimationPlayer(main, host.commands);
    AnimationEditorPanel* panel = InstallAnimationEditor(main, host.commands);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_FALSE(panel->isVisible());

    host.commands.Execute(interaction::UIID::CreateAnimation);
    ASSERT_TRUE(panel->isVisible());
    auto* controller = panel->Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(FramesUntil(
        host, [&] { return manager->CurrentConfiguration().get() == &controller->Configuration(); }));

    QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
    EXPECT_FALSE(panel->Button("AddCamera")->isVisible());
    AnimationParameter* x = Row(*panel, "Position X");
    AnimationParameter* y = Row(*panel, "Position Y");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // The camera's item row comes collapsed: a click on its branch mark opens it.
    QTreeWidgetItem* cameraRow = panel->TreeItem(x->TreeViewItem->Stem);
    ASSERT_NE(cameraRow, nullptr);
    EXPECT_FALSE(cameraRow->isExpanded());
    const QRect label = panel->Tree()->visualItemRect(cameraRow);
    QTest::mouseClick(panel->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(label.left() - panel->Tree()->indentation() / 2, label.center().y()));
    ASSERT_TRUE(cameraRow->isExpanded());
    host.Frame();

    // Drag the end key of Position X's first animation from 0 s to 10 s.
    animation::AnimateBase* element = x->TargetAnimations().front();
    auto* view = panel->TimelineView();
    const QPoint from = At(*panel, *x, 0);
    const QPoint to = At(*panel, *x, 10);
    ASSERT_GE(from.y(), 0);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NEAR(std::stod(element->Dur()), 10.0, 0.2);
    EXPECT_EQ(element->Begin(), "0s");

    // The playhead to the end key; a typed value goes into that key.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(to.x(), 5));
    QLineEdit* field = panel->ValueField(x);
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, "25");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(element->Values, "0;25");

    // A second key by a double click in the middle of the animation.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, At(*panel, *x, 5));
    ASSERT_EQ(x->Entry->Keyframes.size(), 3U);
    EXPECT_EQ(std::count(element->Values.begin(), element->Values.end(), ';'), 2);
    const std::string xValues = element->Values;  // undo and redo below make new elements
    // The transition curves of Position X: two rising segments; the time frame reset fits them.
    QTest::mouseClick(panel->Button("CurvesMode"), Qt::LeftButton);
    ASSERT_TRUE(panel->Button("ResetTimeFrame")->isVisible());
    EXPECT_FALSE(panel->Button("ZoomIn")->isVisible());
    ASSERT_EQ(controller->CurveEditor().Lines().size(), 2U);
    EXPECT_FALSE(controller->CurveEditor().Lines()[1].Inverted);
    QTest::mouseClick(panel->Button("ResetTimeFrame"), Qt::LeftButton);
    EXPECT_EQ(controller->Timeline().StartTime(), core::TimeSpan());
    EXPECT_NEAR(controller->Timeline().EndTime().TotalSeconds(), std::stod(element->Dur()), 1e-3);
    QTest::mouseClick(panel->Button("CurvesMode"), Qt::LeftButton);
    EXPECT_TRUE(panel->Button("ZoomIn")->isVisible());
    // A double click on Position Y, which has no animation at 5 s, starts one there.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, At(*panel, *y, 5));
    ASSERT_EQ(y->TargetAnimations().size(), 2U);

    // Play from the start: the camera's value runs from 0 to 25.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(At(*panel, *x, 0).x(), 5));
    EXPECT_EQ(x->AttributeProvider->Value(), "0");
    QTest::mouseClick(panel->Button("PlayPause"), Qt::LeftButton);
    EXPECT_EQ(panel->Button("PlayPause")->text(), "Pause");
    bool between = false;
    ASSERT_TRUE(FramesUntil(host, [&] {
        const double value = std::stod(x->AttributeProvider->Value().value_or("0"));
        between = between || (value > 1.0 && value < 24.0);
        return panel->Button("PlayPause")->text() == "Play";
    }));
    EXPECT_TRUE(between);
    EXPECT_EQ(x->AttributeProvider->Value(), "25");
    EXPECT_EQ(field->text(), "25.00");

    // Undo takes Position Y's new animation back, redo brings it again.
    ASSERT_TRUE(panel->Button("Undo")->isEnabled());
    QTest::mouseClick(panel->Button("Undo"), Qt::LeftButton);
    EXPECT_EQ(y->TargetAnimations().size(), 1U);
    QTest::mouseClick(panel->Button("Redo"), Qt::LeftButton);
    EXPECT_EQ(y->TargetAnimations().size(), 2U);

    // A time stamp named in the floating entry where the header was double-clicked.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(At(*panel, *x, 5).x(), 5));
    auto* entry = view->findChild<QLineEdit*>();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(FramesUntil(host, [&] { return entry->hasFocus(); }));
    QTest::keyClicks(entry, "Halfway");
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(controller->Configuration().Timestamps.contains("Halfway"));
    EXPECT_NEAR(controller->Configuration().Timestamps.at("Halfway").TotalSeconds(), 5.0, 0.2);

    // Save through the file chooser.
    QTest::mouseClick(panel->Button("Save"), Qt::LeftButton);
    shell::FileBrowser* browser = chooser->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    browser->FilenameInput->setFocus();
    QTest::keyClicks(browser->FilenameInput, "camera");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    ASSERT_TRUE(FramesUntil(host, [&] { return fs::exists(root / "camera.qzrac"); }));
    {
        animation::AnimationPersistenceManager reader(std::make_shared<NoObjects>());
        reader.Load((root / "camera.qzrac").string());
        const auto& loaded = *reader.CurrentConfiguration();
        ASSERT_TRUE(loaded.ResolvedAnimations.Animations.contains("AnimatedCamera"));
        EXPECT_TRUE(loaded.Timestamps.contains("Halfway"));
        ASSERT_EQ(loaded.Sketches.size(), 1U);
    }

    // Over to the player and back: the editor shows the animation's rows again, the camera's under its
    // variant.
    QTest::mouseClick(panel->Button("SwitchToPlayer"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(player->isVisible());
    EXPECT_TRUE(player->EndTimeDisplay()->text().startsWith("00:09") ||
                player->EndTimeDisplay()->text().startsWith("00:10"))
        << player->EndTimeDisplay()->text().toStdString();  // where the dragged key was let go
    EXPECT_TRUE(player->PlayPause()->isEnabled());
    QTest::mouseClick(player->EditButton(), Qt::LeftButton);
    EXPECT_FALSE(player->isVisible());
    ASSERT_TRUE(panel->isVisible());
    ASSERT_NE(panel->Controller(), nullptr);
    x = Row(*panel, "Position X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->TreeViewItem->Stem->Name, "Camera");
    EXPECT_EQ(x->TargetAnimations().front()->Values, xValues);

    QTest::mouseClick(panel->Button("Close"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(manager->CurrentConfiguration(), nullptr);

    core::InstanceLocator::UnregisterInstance<animation::AnimationPersistenceManager>(manager.get());
    core::InstanceLocator::UnregisterInstance<shell::FileChooserManager>(chooser.get());
    host.commands.Clear();
    fs::remove_all(root);
}

// A transition made eased with the calculation mode's choice, in the curves mode: its handle is dragged with
// the mouse and sets the key spline (undo takes it back), the wheel zooms the time window about the pointer
// and the middle button pans it.
TEST(AnimationEditorUiTest, ACurvesHandleDraggedSetsTheKeySplineAndTheWheelZoomsAboutThePointer) {
    ShellHost host(1200, 700);
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(std::make_shared<NoObjects>());
    manager->SetScene(std::make_shared<CameraScene>());
    core::InstanceLocator::RegisterInstance<animation::AnimationPersistenceManager>(manager, false);
    QMainWindow main;
    main.resize(1200, 700);
    AnimationEditorPanel* panel = InstallAnimationEditor(main, host.commands);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    host.commands.Execute(interaction::UIID::CreateAnimation);
    ASSERT_TRUE(panel->isVisible());
    auto* controller = panel->Controller();
    ASSERT_NE(controller, nullptr);
    QTest::mouseClick(panel->Button("AddCamera"), Qt::LeftButton);
    AnimationParameter* x = Row(*panel, "Position X");
    ASSERT_NE(x, nullptr);
    // One transition of Position X from 0 to 40 over 10 s (its keys as the timeline's tests set them), made
    // eased by choosing "Spline" while the playhead is in it.
    auto* element = dynamic_cast<animation::Animate*>(x->TargetAnimations().front());
    ASSERT_NE(element, nullptr);
    element->SetDurText("10s");
    element->Values = "0;40";
    element->KeyTimes = "0;1";
    controller->SelectParameter(x);
    panel->Refresh(false);
    QComboBox* calcMode = panel->CalcMode();
    ASSERT_TRUE(calcMode->isEnabled()) << "the playhead is in the transition";
    calcMode->setFocus();
    QTest::keyClick(calcMode, Qt::Key_Down);
    ASSERT_EQ(element->CalcMode, animation::CalcMode::Spline);
    ASSERT_EQ(element->KeySplines, ".5 0 .5 1");
    QTest::mouseClick(panel->Button("CurvesMode"), Qt::LeftButton);
    QTest::mouseClick(panel->Button("ResetTimeFrame"), Qt::LeftButton);
    AnimationCurveView* curves = panel->Curves();
    ASSERT_NE(curves, nullptr);
    ASSERT_TRUE(curves->isVisible());
    ASSERT_EQ(controller->CurveEditor().Lines().size(), 1U);
    ASSERT_TRUE(controller->CurveEditor().Lines()[0].IsCurve);

    // The left handle, drawn half way along the segment at its bottom, dragged to a quarter of the way and
    // three quarters up.
    const QPointF handle = curves->HandlePoint(0, 1);
    const QPointF from = curves->Map(0, 0);
    const QPointF to = curves->Map(10, 40);
    EXPECT_NEAR(handle.x(), from.x() + 0.5 * (to.x() - from.x()), 1.0);
    EXPECT_NEAR(handle.y(), from.y(), 1.0);
    const QPoint target(static_cast<int>(std::lround(from.x() + 0.25 * (to.x() - from.x()))),
                        static_cast<int>(std::lround(from.y() + 0.75 * (to.y() - from.y()))));
    QTest::mousePress(curves, Qt::LeftButton, Qt::NoModifier, handle.toPoint());
    QTest::mouseMove(curves, (handle.toPoint() + target) / 2);
    QTest::mouseMove(curves, target);
    QTest::mouseRelease(curves, Qt::LeftButton, Qt::NoModifier, target);
    std::istringstream spline(element->KeySplines);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(spline >> x1 >> y1 >> x2 >> y2) << element->KeySplines;
    EXPECT_NEAR(x1, 0.25, 0.02) << element->KeySplines;
    EXPECT_NEAR(y1, 0.75, 0.02) << element->KeySplines;
    EXPECT_NEAR(x2, 0.5, 1e-6) << "the other handle stays";
    EXPECT_NEAR(y2, 1.0, 1e-6);
    ASSERT_TRUE(panel->Button("Undo")->isEnabled());
    QTest::mouseClick(panel->Button("Undo"), Qt::LeftButton);
    element = dynamic_cast<animation::Animate*>(x->TargetAnimations().front());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->KeySplines, ".5 0 .5 1") << "undo takes the drag back";
    EXPECT_EQ(element->CalcMode, animation::CalcMode::Spline);

    // The wheel over 2.5 s zooms in: a shorter window, 2.5 s still under the pointer.
    const auto seconds = [&](double fraction) {
        const auto& timeline = controller->Timeline();
        const double start = timeline.StartTime().TotalSeconds();
        return start + fraction * (timeline.EndTime().TotalSeconds() - start);
    };
    const double window = seconds(1) - seconds(0);
    const QPointF over(curves->Map(2.5, 20).x(), curves->height() / 2.0);
    const double fraction = over.x() / curves->width();
    QWheelEvent wheel(over, curves->mapToGlobal(over), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(curves, &wheel);
    EXPECT_LT(seconds(1) - seconds(0), window * 0.99) << "zoomed in";
    EXPECT_NEAR(seconds(fraction), 2.5, 0.05) << "about the pointer";
    // A middle-button drag to the right moves the window earlier: the picture follows the pointer.
    const double start = seconds(0);
    const QPoint grab(curves->width() / 2, curves->height() / 2);
    QTest::mousePress(curves, Qt::MiddleButton, Qt::NoModifier, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(100, 0)),
                     curves->mapToGlobal(QPointF(grab + QPoint(100, 0))), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(curves, &move);
    QTest::mouseRelease(curves, Qt::MiddleButton, Qt::NoModifier, grab + QPoint(100, 0));
    EXPECT_LT(seconds(0), start - 0.01) << "panned";

    panel->Close();
    core::InstanceLocator::UnregisterInstance<animation::AnimationPersistenceManager>(manager.get());
    host.commands.Clear();
}

class OneItemScene final : public animation::IAnimationScene {
public:
    core::Guid SketchIdentifier() const override { return sketch; }
    std::string SketchDisplayName() const override { return "Sketch"; }
    std::vector<animation::IAnimatableItem*> Selection() const override { return {&item}; }
    void Select(const std::vector<animation::IAnimatableItem*>&) override {}
    animation::IAnimatableItem* FindItem(const core::Guid& uid) const override {
        return uid == item.Uid() ? &item : nullptr;
    }
    animation::IAnimatableItem* CreateCameraItem() override { return nullptr; }
    void DeleteItem(animation::IAnimatableItem*) override {}
    std::array<double, 6> MainCameraPlace() const override { return {}; }
    core::Guid sketch = core::Guid::NewGuid();
    mutable animation::AnimatableItem item{core::Guid::NewGuid(), "Pump"};
};

// The editor in a window of its own over one item with these attributes, opened once shown.
struct OneItemEditor {
    explicit OneItemEditor(const std::vector<std::pair<std::string, std::string>>& attributes) {
        for (const auto& [key, value] : attributes) {
            scene->item.Attributes().Set(key, value);
        }
        main.resize(1000, 600);
        panel = InstallAnimationEditor(main, host.commands);
        main.show();
    }
    bool Open() {
        if (!QTest::qWaitForWindowExposed(&main)) {
            return false;
        }
        panel->Open(manager, scene);
        return panel->isVisible();
    }
    ShellHost host{1000, 600};
    std::shared_ptr<animation::AnimationPersistenceManager> manager =
        std::make_shared<animation::AnimationPersistenceManager>(std::make_shared<NoObjects>());
    std::shared_ptr<OneItemScene> scene = std::make_shared<OneItemScene>();
    QMainWindow main;
    AnimationEditorPanel* panel = nullptr;
};

TEST(AnimationEditorUiTest, ADroppedAttributeRowBecomesARowAndATruthValueAtAKeyIsSwitched) {
    OneItemEditor editor(std::vector<std::pair<std::string, std::string>>{{"Height", "5"}});
    ASSERT_TRUE(editor.Open());
    AnimationEditorPanel* panel = editor.panel;
    auto& scene = editor.scene;

    QMimeData data;
    data.setData(attributes::AttributeRowMimeType, R"({"Key":"Height","Value":"5","Source":1})");
    auto* view = panel->TimelineView();
    const QPoint at(view->width() / 2, view->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    AnimationParameter* height = Row(*panel, "Height");
    ASSERT_NE(height, nullptr);
    EXPECT_TRUE(height->TargetAnimations().empty());  // no initial values for a dropped row
    ASSERT_NE(panel->ValueField(height), nullptr);
    EXPECT_EQ(panel->ValueField(height)->text(), "5.00");
    EXPECT_EQ(scene->item.Name(), "Pump");
    // A truth value at a key is switched by a double click on its field.
    scene->item.Attributes().Set("Deactivated", std::string("False"));
    panel->Controller()->AddSketchItem(&scene->item);
    AnimationParameter* flag = Row(*panel, "Deactivated");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Type(), animation::ValueTypes::Boolean);
    panel->Controller()->SelectParameter(flag);
    QTest::mouseClick(panel->Button("AddKeyframe"), Qt::LeftButton);
    ASSERT_EQ(flag->TargetAnimations().size(), 1U);
    EXPECT_EQ(flag->TargetAnimations().front()->Values, "False;False");
    QLineEdit* field = panel->ValueField(flag);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "False");
    // Two clicks in a row, as the window system delivers them (each press; the double-click event Qt adds
    // after the second press is not needed).
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(flag->TargetAnimations().front()->Values, "True;True");
    EXPECT_EQ(flag->AttributeProvider->Value(), "True");
    EXPECT_EQ(field->text(), "True");
    // Other data is refused.
    QMimeData text;
    text.setText("Height");
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    panel->Close();
    editor.host.commands.Clear();
}

// Over a value at a key the field's cursor tells how the value changes: a number is dragged sideways
// (0.1 a pixel, 1 with Shift), a truth value is clicked.
TEST(AnimationEditorUiTest, AValueAtAKeyIsDraggedOnItsFieldAndASwitchShowsTheClickCursor) {
    OneItemEditor editor({{"Height", "5"}, {"Deactivated", "False"}});
    ASSERT_TRUE(editor.Open());
    AnimationEditorPanel* panel = editor.panel;
    panel->Controller()->AddSketchItem(&editor.scene->item);
    AnimationParameter* height = Row(*panel, "Height");
    AnimationParameter* flag = Row(*panel, "Deactivated");
    ASSERT_NE(height, nullptr);
    ASSERT_NE(flag, nullptr);
    const auto enter = [](QLineEdit* field) {
        QEnterEvent event(QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)),
                          field->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(field, &event);
        return field->cursor().shape();
    };
    const auto drag = [](QLineEdit* field, int pixels, Qt::KeyboardModifiers keys) {
        QTest::mousePress(field, Qt::LeftButton, keys, QPoint(10, 5));
        const QPointF to(10 + pixels, 5);
        QMouseEvent move(QEvent::MouseMove, to, field->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(field, &move);
        QTest::mouseRelease(field, Qt::LeftButton, keys, QPoint(10 + pixels, 5));
    };
    panel->Controller()->SelectParameter(height);
    if (!height->Input->Highlighted()) {
        QTest::mouseClick(panel->Button("AddKeyframe"), Qt::LeftButton);
    }
    ASSERT_TRUE(height->Input->Highlighted());
    QLineEdit* field = panel->ValueField(height);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(enter(field), Qt::SizeHorCursor);
    struct Case {
        Qt::KeyboardModifiers Keys;
        int Pixels;
        const char* Shown;
    };
    for (const Case& c : {Case{Qt::NoModifier, 20, "7.00"}, Case{Qt::ShiftModifier, -3, "4.00"},
                          Case{Qt::ControlModifier | Qt::ShiftModifier, 1, "14.00"}}) {
        SCOPED_TRACE(c.Shown);
        drag(panel->ValueField(height), c.Pixels, c.Keys);
        EXPECT_EQ(panel->ValueField(height)->text().toStdString(), c.Shown);
    }
    EXPECT_EQ(height->AttributeProvider->Value(), "14") << "the key takes the dragged value";

    panel->Controller()->SelectParameter(flag);
    QTest::mouseClick(panel->Button("AddKeyframe"), Qt::LeftButton);
    QLineEdit* flagField = panel->ValueField(flag);
    ASSERT_NE(flagField, nullptr);
    EXPECT_EQ(enter(flagField), Qt::PointingHandCursor) << "a switch is clicked, not dragged";
    drag(flagField, 30, Qt::NoModifier);
    EXPECT_EQ(panel->ValueField(flag)->text(), "False");
    panel->Close();
    editor.host.commands.Clear();
}

// The automatic delay dragged sideways on its label: 0.01 s a pixel, a tenth with Shift.
TEST(AnimationEditorUiTest, DraggingTheDelayLabelStepsTheDelay) {
    ShellHost host(1000, 600);
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(std::make_shared<NoObjects>());
    auto scene = std::make_shared<OneItemScene>();
    QMainWindow main;
    main.resize(1000, 600);
    AnimationEditorPanel* panel = InstallAnimationEditor(main, host.commands);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    panel->Open(manager, scene);
    auto* handle = panel->findChild<QLabel*>("MagicKeyframeDelayDrag");
    auto* field = panel->findChild<QLineEdit*>("MagicKeyframeDelay");
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "5 s");
    const auto drag = [handle](int pixels, Qt::KeyboardModifiers keys) {
        const QPoint from(2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, keys, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(pixels, 0)),
                         handle->mapToGlobal(QPointF(from + QPoint(pixels, 0))), Qt::NoButton, Qt::LeftButton,
                         keys);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, keys, from + QPoint(pixels, 0));
    };
    drag(50, Qt::NoModifier);
    EXPECT_EQ(field->text(), "5.5 s");
    drag(-20, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "3.5 s");
    EXPECT_DOUBLE_EQ(panel->Controller()->MagicKeyframeDelay.Seconds(), 3.5);
    panel->Close();
    host.commands.Clear();
}

// "Add time stamp" dragged onto the timeline's header asks there for a name and makes the time stamp where
// it was let go; let go off the timeline, it makes nothing. The new marker dragged onto "Delete time
// stamp" is deleted.
TEST(AnimationEditorUiTest, ATimeStampIsDraggedInFromItsButtonAndOntoTheDeleteButton) {
    ShellHost host(1200, 600);
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(std::make_shared<NoObjects>());
    auto scene = std::make_shared<OneItemScene>();
    QMainWindow main;
    main.resize(1200, 600);
    AnimationEditorPanel* panel = InstallAnimationEditor(main, host.commands);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    panel->Open(manager, scene);
    auto* controller = panel->Controller();
    auto* trigger = panel->TimestampTrigger();
    auto* deleter = panel->Deleter();
    AnimationTimelineView* view = panel->TimelineView();
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(deleter, nullptr);
    ASSERT_TRUE(trigger->isVisible() && deleter->isVisible());
    const auto& stamps = controller->Configuration().Timestamps;

    // A press on `from`, a move and a release at `to` (a point of `target`), as one drag.
    const auto drag = [](QWidget* from, QWidget* target, const QPoint& to) {
        const QPoint start(from->width() / 2, from->height() / 2);
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, start);
        const QPoint end = from->mapFromGlobal(target->mapToGlobal(to));
        for (const QPoint& at : {(start + end) / 2, end}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(from->mapToGlobal(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(from, &move);
        }
        QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, end);
    };

    // Let go over the tree: nothing is made and nothing stays highlighted.
    drag(trigger, panel->Tree()->viewport(), QPoint(10, 10));
    EXPECT_TRUE(stamps.empty());
    EXPECT_FALSE(controller->Timeline().SnapIndicator().has_value());
    EXPECT_EQ(view->findChild<QLineEdit*>(), nullptr);
    EXPECT_FALSE(controller->TimestampDragged());

    // Let go on the header at the middle: the name is asked for there.
    const QPoint middle(view->XOf(0.5F), 5);
    drag(trigger, view, middle);
    auto* entry = view->findChild<QLineEdit*>();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(FramesUntil(host, [&] { return entry->hasFocus(); }));
    EXPECT_FALSE(trigger->isEnabled()) << "no second drag while the name is typed";
    QTest::keyClicks(entry, "Valve opens");
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(stamps.contains("Valve opens"));
    EXPECT_NEAR(stamps.at("Valve opens").TotalSeconds(),
                controller->Timeline().TimeByPosition(0.5F).TotalSeconds(), 0.5);
    EXPECT_TRUE(trigger->isEnabled());

    // The marker taken from the header and let go on "Delete time stamp".
    const QPoint marker(view->XOf(controller->Timeline().PositionByTime(stamps.at("Valve opens"))), 8);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, marker);
    EXPECT_TRUE(controller->TimestampDragged());
    const QPoint onDeleter = view->mapFromGlobal(deleter->mapToGlobal(deleter->rect().center()));
    QMouseEvent move(QEvent::MouseMove, QPointF(onDeleter), QPointF(view->mapToGlobal(onDeleter)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, onDeleter);
    EXPECT_FALSE(stamps.contains("Valve opens"));
    EXPECT_FALSE(controller->TimestampDragged());
    panel->Close();
    host.commands.Clear();
}

// The window builds the editor before a model is opened, and the opening brings the GUI state: the
// editor's keys go to the state there is when the editor opens and closes.
TEST(AnimationEditorUiTest, TheEditorSetsItsKeysInTheGuiStateThatCameAfterIt) {
    shell::testing::App();
    // The window's command table, made with the window before any model.
    shell::CommandTable commands{nullptr};
    QMainWindow main;
    main.resize(1000, 600);
    ASSERT_EQ(core::GuiStateHandler::Instance(), nullptr);
    AnimationEditorPanel* panel = InstallAnimationEditor(main, commands);
    ShellHost host(1000, 600);
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(std::make_shared<NoObjects>());
    manager->SetScene(std::make_shared<OneItemScene>());
    core::InstanceLocator::RegisterInstance<animation::AnimationPersistenceManager>(manager, false);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    commands.Execute(interaction::UIID::CreateAnimation);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(host.guiState.GetValue<bool>(core::ConfigKey::AnimationActive));
    EXPECT_TRUE(host.guiState.GetValue<bool>(core::ConfigKey::EditingAnimation));
    QTest::mouseClick(panel->Button("Close"), Qt::LeftButton);
    EXPECT_FALSE(host.guiState.GetValue<bool>(core::ConfigKey::AnimationActive));
    EXPECT_FALSE(host.guiState.GetValue<bool>(core::ConfigKey::EditingAnimation));
    core::InstanceLocator::UnregisterInstance<animation::AnimationPersistenceManager>(manager.get());
}

}  // namespace
}  // namespace qzr::tools
