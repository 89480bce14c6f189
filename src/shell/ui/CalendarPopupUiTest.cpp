/*
 * Drives the calendar popup through its widgets on an 800 by 600 host canvas, clicking the buttons
 * and the date field with simulated mouse events. The first test calls the manager directly and
 * watches the two callbacks; the second goes through a CalendarShower and reads the result from
 * the field's text. Both run a host frame after opening a popup and after each button click,
 * before they look at the outcome.
 */
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

TEST(CalendarPopupUiTest, SaveReturnsThePresetOrTheClickedDayAndASecondPopupIsRefused) {
    ShellHost host(800, 600);
    CalendarManager manager;
    std::vector<core::DateTime> chosen;
    int cancelled = 0;
    const core::DateTime preset(2026, 3, 14, 9, 30, 0);
    CalendarUIHandler* popup =
        manager.Show([&](core::DateTime d) { chosen.push_back(d); }, preset, {}, [&] { ++cancelled; });
    ASSERT_NE(popup, nullptr);
    host.Frame();
    EXPECT_TRUE(popup->calendar.Month->isVisible());
    EXPECT_TRUE(popup->calendar.Time->isVisible());
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), popup->Panel->geometry()));
    // The refused call leaves the open popup alone: the Save click below still reaches the first
    // callback.
    EXPECT_EQ(manager.Show([](core::DateTime) {}), nullptr) << "one popup at a time";
    QTest::mouseClick(popup->SaveButton, Qt::LeftButton);
    host.Frame();
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_EQ(chosen[0], preset);

    // A day picked on the month view, then Cancel: the cancel callback alone.
    popup = manager.Show([&](core::DateTime d) { chosen.push_back(d); }, preset, {}, [&] { ++cancelled; });
    ASSERT_NE(popup, nullptr);
    host.Frame();
    popup->calendar.Month->setSelectedDate(QDate(2026, 3, 20));
    // Only the day changes; the preset's 9:30 is kept.
    EXPECT_EQ(popup->CurrentValue(), core::DateTime(2026, 3, 20, 9, 30, 0));
    QTest::mouseClick(popup->CancelButton, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(cancelled, 1);
    // Still the one date from the Save above.
    EXPECT_EQ(chosen.size(), 1U);
    EXPECT_EQ(manager.Current(), nullptr);
}

TEST(CalendarPopupUiTest, ADateFieldOpensOnItsDateOrTodayAndGetsTheChosenDayInItsFormat) {
    ShellHost host(800, 600);
    auto manager = std::make_shared<CalendarManager>();
    auto* field = new QLineEdit(host.canvas);
    field->setGeometry(10, 10, 200, 24);
    field->show();
    engine::SceneObject::Create("DateField", nullptr)->AddComponent<CalendarShower>(field, *manager);

    // Month 13 makes the first text no date, so the calendar falls back to today. The second round
    // sets its own text, so the day written by the first has no effect on it.
    for (const char* text : {"2026-13-01", "2025-07-04"}) {
        field->setText(text);
        QTest::mouseClick(field, Qt::LeftButton);
        host.Frame();
        CalendarUIHandler* popup = manager->Current();
        ASSERT_NE(popup, nullptr) << text;
        EXPECT_FALSE(popup->calendar.Time->isVisible()) << "dates only";
        const QDate expected = std::string(text) == "2026-13-01" ? QDate::currentDate() : QDate(2025, 7, 4);
        EXPECT_EQ(popup->calendar.Month->selectedDate(), expected) << text;
        popup->calendar.Month->setSelectedDate(QDate(2025, 8, 9));
        QTest::mouseClick(popup->SaveButton, Qt::LeftButton);
        host.Frame();
        EXPECT_EQ(field->text(), "2025-08-09");
    }
}

}  // namespace
}  // namespace qzr::shell
