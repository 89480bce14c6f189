// The day and night cycle as a user meets it: a start day and time chosen in the camera menu's calendar
// turn the sun, a speed typed into the menu's field runs the simulated time on; a saved view brings back the
// start time and speed it was saved with.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "interaction/views/ViewsManager.h"
#include "model/render/DayNightCycle.h"

namespace qzr::app {
namespace {

using core::DateTime;
using model::render::DayNightCycle;

TEST(DayNightCycleUiTest, TheSpeedFieldRunsTheSunAndASavedViewBringsTheTimeBack) {
    test::SampleWindowRun run("qzr-daynight-ui");
    run.WaitUntilLoaded();
    DayNightCycle* cycle = core::InstanceLocator::Resolve<DayNightCycle>();
    ASSERT_NE(cycle, nullptr);
    engine::Light* sun = engine::RenderSettings::sun();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(cycle->TimeMultiplier(), 0.0);
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 12, 13, 18, 600, core::DateTimeKind::Utc));
    const math::types::Vector3 before = sun->transform().forward();

    auto* header = run.Window().findChild<QAbstractButton*>("HeaderCamera");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(3);

    // The menu's "Day start" opens the calendar on the cycle's start; the day and time saved there start
    // the day, taken as universal time.
    auto* dayStart = run.Window().findChild<QAbstractButton*>("DayNightCycleStartTime");
    ASSERT_NE(dayStart, nullptr);
    ASSERT_TRUE(dayStart->isVisible());
    QTest::mouseClick(dayStart, Qt::LeftButton);
    run.Frames(3);
    QCalendarWidget* calendar = nullptr;
    for (auto* shown : run.Window().findChildren<QCalendarWidget*>("Calendar")) {
        calendar = shown->isVisible() ? shown : calendar;
    }
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2000, 9, 22));
    calendar->setSelectedDate(QDate(2001, 6, 21));
    auto* time = calendar->parentWidget()->findChild<QTimeEdit*>("Time");
    ASSERT_NE(time, nullptr);
    time->setTime(QTime(6, 0, 0));
    auto* save = calendar->parentWidget()->findChild<QPushButton*>("Save");
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(cycle->StartTime(), DateTime(2001, 6, 21, 6, 0, 0, core::DateTimeKind::Utc));
    EXPECT_EQ(cycle->CurrentTime(), cycle->StartTime());
    const math::types::Vector3 atSix = sun->transform().forward();
    EXPECT_GT(math::types::Vector3::Distance(before, atSix), 0.05F);

    auto* field = run.Window().findChild<QLineEdit*>("DayNightCycleTimeMultiplier");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "3600");
    QTest::keyClick(field, Qt::Key_Return);
    run.Frames(2);
    EXPECT_EQ(cycle->TimeMultiplier(), 3600.0);
    EXPECT_EQ(
        core::GuiStateHandler::Instance()->GetValue<double>(core::ConfigKey::DayNightCycleTimeMultiplier),
        3600.0);

    // An hour a second: the sun moves on.
    const DateTime start = cycle->CurrentTime();
    ASSERT_TRUE(run.RunUntil([&] { return cycle->CurrentTime().Subtract(start).TotalMinutes() > 30.0; }));
    const math::types::Vector3 after = sun->transform().forward();
    EXPECT_GT(math::types::Vector3::Distance(atSix, after), 0.05F);

    // A saved view keeps the start and the speed and puts them back.
    const DateTime morning(2001, 3, 1, 7, 0, 0, core::DateTimeKind::Utc);
    cycle->SetStartTime(morning);
    cycle->SetTimeMultiplier(0.0);
    const auto view = interaction::views::ViewsManager::CaptureView(nullptr, {});
    cycle->SetStartTime(DateTime(2001, 3, 1, 20, 0, 0, core::DateTimeKind::Utc));
    cycle->SetTimeMultiplier(60.0);
    auto* views = core::InstanceLocator::Resolve<interaction::views::ViewsManager>();
    ASSERT_NE(views, nullptr);
    views->ApplyView(view, false);
    EXPECT_EQ(cycle->StartTime(), morning);
    EXPECT_EQ(cycle->CurrentTime(), morning);
    EXPECT_EQ(cycle->TimeMultiplier(), 0.0);
    EXPECT_EQ(field->text().toStdString().substr(0, 1), "0");
}

}  // namespace
}  // namespace qzr::app
