// Panels of the side menu on the sample plant: the aspects group, one check box per aspect, sorted by
// name, that shows and hides the aspect in the 3D view and follows "Hide all" and "Show all"; the day
// start's calendar; the sheets' pan switch; the views and additional objects groups.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "app/SetupTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/AspectController.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::app {
namespace {

// The tests drive one sample window, opened once for the suite and reached through a static
// pointer. They find the menu's widgets by object name, click them, let frames run, and then
// compare the widgets with what stands behind them: the aspect controller, a key in the GUI state,
// or the picture drawn in the view. What a test leaves in the window, such as an open group, a key
// or a hidden aspect, is still there for the next one, since SetUp resets just the selection. A
// new test must therefore set up the state it relies on.
class SidePanelsUiTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the plant is loaded a single time and the tests can look
    // for menu widgets straight away.
    static void SetUpTestSuite() {
        shared = new test::SampleWindowRun("qzr-side-panels-ui");
        shared->WaitUntilLoaded();
    }
    // The suite owns the window through a raw pointer, so it has to be deleted here, after the
    // last test.
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    // The selection is the program's own: an earlier test of the program may have left one.
    void SetUp() override {
        shared->ViewSelection().ClearSelection();
        // Gives the window frames to react to the cleared selection before the test body starts.
        shared->Frames(2);
    }
    static inline test::SampleWindowRun* shared = nullptr;
};

TEST_F(SidePanelsUiTest, TheAspectBoxesShowAndHideTheirAspectsInTheView) {
    test::SampleWindowRun& run = *shared;
    auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>();
    ASSERT_NE(aspects, nullptr);
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderAspects");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);

    // Looks the boxes up again on each call, so no pointer is kept across a rebuild of the list. A
    // missing list gives no boxes, which the comparison of the names below reports.
    const auto boxes = [&] {
        QWidget* list = run.Window().findChild<QWidget*>("AspectList");
        return list != nullptr ? list->findChildren<QCheckBox*>() : QList<QCheckBox*>();
    };
    std::vector<std::string> names;
    for (QCheckBox* box : boxes()) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isChecked());
        names.push_back(box->text().toStdString());
    }
    // Compares number, names and order at once. It also catches an empty list, for which the loop
    // above would have checked nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"Equipment", "Piping", "Structure"}));

    // The view cube and the minimap lie over the picture; the plant's picture is read without them.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::CommonViews, false);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ShowMiniMap, false);
    auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    auto& store =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    // Draws the view anew and counts what of the plant shows in it. The order matters: the update
    // is forced, the program settles, frames run, and the camera and the image are read last, so
    // that both describe the same state.
    const auto picture = [&] {
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        run.RunUntil([] { return core::InstanceLocator::Resolve<app::Setup>()->IsSettled(); });
        run.Frames(3);
        const engine::Camera& camera = *run.MainCamera().CameraComponent();
        const QImage image = run.Window().grab().toImage();
        // The image covers the whole window, so the view's own corner is the offset of its pixels
        // in it.
        const QPoint origin = run.View().mapTo(&run.Window(), QPoint(0, 0));
        const int height = run.View().height();
        // The reader counts rows from the bottom, the image from the top. With a height of 600, y
        // = 0 reads row 599 of the view and y = 599 reads row 0.
        const auto pixel = [&](int x, int y) {
            const QColor c = image.pixelColor(origin.x() + x, origin.y() + height - 1 - y);
            return math::types::Color32(static_cast<std::uint8_t>(c.red()),
                                        static_cast<std::uint8_t>(c.green()),
                                        static_cast<std::uint8_t>(c.blue()), 255);
        };
        return test::ReadPlantPicture(pixel, run.View().width(), height, camera, *octree, store);
    };
    const test::PlantPicture all = picture();
    // Without hits in the first picture, the later checks for an empty and a restored picture
    // would prove nothing.
    ASSERT_GT(all.Hit, 1);

    // Unchecking every box takes the whole plant out of the picture.
    for (QCheckBox* box : boxes()) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));  // on the mark
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    // The controller must agree with the boxes, not just the marks on the screen.
    for (const std::int32_t id : aspects->GetAllAspects()) {
        EXPECT_FALSE(aspects->IsAspectEnabled(id));
    }
    // The picture is taken again until the plant is gone. The last one is kept outside the wait,
    // so that on a timeout the expectation below reports how much was still drawn.
    test::PlantPicture none = picture();
    run.RunUntil([&] {
        none = picture();
        return none.Plant == 0;
    });
    EXPECT_EQ(none.Plant, 0) << "no part of a hidden aspect is drawn";

    // "Show all" elsewhere checks every box again, and the plant comes back.
    aspects->SetAllAspectStates(true);
    run.Frames(2);
    for (QCheckBox* box : boxes()) {
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }
    test::PlantPicture back = picture();
    run.RunUntil([&] {
        back = picture();
        // The number of hits is comparable with the first picture because the test leaves the
        // camera and the window's size alone.
        return back.Hit == all.Hit;
    });
    EXPECT_EQ(back.Hit, all.Hit);

    // One aspect off from the controller unchecks its box alone.
    aspects->SetAspectState(aspects->GetAspectValue("Piping"), false);
    run.Frames(1);
    for (QCheckBox* box : boxes()) {
        EXPECT_EQ(box->isChecked(), box->text() != "Piping") << box->text().toStdString();
    }
}

// The group's own buttons act on the open package's aspects, which the menu was handed when it was built.
TEST_F(SidePanelsUiTest, TheAspectGroupsHideAllAndShowAllButtonsSwitchEveryAspect) {
    test::SampleWindowRun& run = *shared;
    auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>();
    ASSERT_NE(aspects, nullptr);
    auto* hide = run.Window().findChild<QAbstractButton*>("HideAllAspects");
    auto* show = run.Window().findChild<QAbstractButton*>("ShowAllAspects");
    ASSERT_NE(hide, nullptr);
    ASSERT_NE(show, nullptr);
    // An earlier test may have left the group open, so the header is clicked only if the button is
    // hidden.
    if (!hide->isVisible()) {
        QTest::mouseClick(run.Window().findChild<QAbstractButton*>("HeaderAspects"), Qt::LeftButton);
        ASSERT_TRUE(run.RunUntil([&] { return hide->isVisible(); }));
    }
    // True if the aspects all have the given state, and so also true for either state when there
    // are none.
    const auto all = [&](bool enabled) {
        for (const std::int32_t id : aspects->GetAllAspects()) {
            if (aspects->IsAspectEnabled(id) != enabled) {
                return false;
            }
        }
        return true;
    };
    // With one aspect off, the first wait for "all shown" cannot be met before the button has done
    // its work. For the same reason the clicks alternate, and the last one leaves the aspects
    // shown for the tests that follow.
    aspects->SetAspectState(aspects->GetAspectValue("Piping"), false);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_TRUE(run.RunUntil([&] { return all(true); })) << "every aspect shown";
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(run.RunUntil([&] { return all(false); })) << "every aspect hidden";
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_TRUE(run.RunUntil([&] { return all(true); }));
}

TEST_F(SidePanelsUiTest, TheDayStartOpensTheCalendarAndTheChosenDayGoesIntoItsKey) {
    test::SampleWindowRun& run = *shared;
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderCamera");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);
    auto* button = run.Window().findChild<QAbstractButton*>("DayNightCycleStartTime");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    run.Frames(2);
    auto* calendar = run.Window().findChild<QCalendarWidget*>("Calendar");
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    // The calendar's rectangle is mapped to the window, because the image is of the whole window.
    EXPECT_TRUE(shell::testing::DrawsSomething(
        run.Window().grab().toImage(),
        QRect(calendar->mapTo(&run.Window(), QPoint(0, 0)), calendar->size())));
    calendar->setSelectedDate(QDate(2026, 6, 21));
    QAbstractButton* save = nullptr;
    // More than one button may carry this object name; the visible one belongs to the open
    // calendar.
    for (QPushButton* candidate : run.Window().findChildren<QPushButton*>("Save")) {
        if (candidate->isVisible()) {
            save = candidate;
        }
    }
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    run.Frames(2);
    const auto stored =
        core::GuiStateHandler::Instance()->GetValue<std::string>(core::ConfigKey::DayNightCycleStartTime);
    // Just the day is compared; the time after the "T" is left open.
    EXPECT_TRUE(stored.starts_with("2026-06-21T")) << stored;
}

TEST_F(SidePanelsUiTest, TheViewsAndAdditionalObjectsGroupsAndThePanSwitchAreInTheMenus) {
    test::SampleWindowRun& run = *shared;
    // The groups open one at a time.
    const auto open = [&](const char* name) {
        auto* header = run.Window().findChild<QAbstractButton*>(name);
        ASSERT_NE(header, nullptr) << name;
        QTest::mouseClick(header, Qt::LeftButton);
        run.Frames(2);
    };
    open("HeaderViews");
    EXPECT_TRUE(run.Window().findChild<QWidget*>("ViewsPanel")->isVisible());
    EXPECT_TRUE(run.Window().findChild<QAbstractButton*>("SaveSettings")->isVisible());
    EXPECT_TRUE(run.Window().findChild<QAbstractButton*>("LoadSettings")->isVisible());
    open("HeaderAvatars");
    EXPECT_TRUE(run.Window().findChild<QWidget*>("AvatarList")->isVisible());
    // The sheets' pan switch writes its key; the pan handler keeps it.
    auto* pan = run.Window().findChild<QAbstractButton*>("SorviPidPanMode");
    ASSERT_NE(pan, nullptr);
    // click() works on the button directly, so the switch need not be in sight as it would for a
    // mouse event.
    pan->click();
    run.Frames(1);
    EXPECT_TRUE(core::GuiStateHandler::Instance()->GetValue<bool>(core::ConfigKey::SorviPidPanMode));
    // The second click checks the way back and leaves the key off in the shared window.
    pan->click();
    run.Frames(1);
    EXPECT_FALSE(core::GuiStateHandler::Instance()->GetValue<bool>(core::ConfigKey::SorviPidPanMode));
}

}  // namespace
}  // namespace qzr::app
