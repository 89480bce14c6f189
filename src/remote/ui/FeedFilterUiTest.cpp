/*
 * Tests the filter row and the grid that sizes its cells by width. The parser and the width
 * formula are checked as plain functions over tables of cases; the widgets are shown in real
 * windows and driven by simulated keys, clicks and resizes. The widget tests call `App` before
 * making a widget and wait for the window to be exposed before they send input or read geometry.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "remote/ui/DynamicGridLayout.h"
#include "remote/ui/FilterProperty.h"
#include "remote/ui/RemoteUiTestSupport.h"

namespace qzr::remote::ui {
namespace {

using testing::App;

constexpr auto kText = PropertyType::Text;
constexpr auto kInteger = PropertyType::Integer;
constexpr auto kDecimal = PropertyType::Decimal;
constexpr auto kDate = PropertyType::Date;

// Only name and kind are set; the other fields of the property keep their defaults.
workflow::TemplateProperty Property(const char* name, PropertyType type) {
    workflow::TemplateProperty property;
    property.Name = name;
    property.Type = type;
    return property;
}

// One input of `ParseFilterText` with its result; an `Expected` of `{}` is the null value that
// stands for text that does not parse.
struct ParseCase {
    PropertyType Type;
    const char* Locale;
    const char* Text;
    LooseValue Expected;
};

TEST(FilterPropertyUiTest, TheTextOfARowBecomesAValueOfItsPropertysKind) {
    // The offset is in seconds, so 3600 is UTC+01:00 and 12:00 local time becomes 11:00 UTC.
    const QTimeZone plusOne(3600);
    const core::DateTime utc(2021, 3, 4, 11, 0, 0, core::DateTimeKind::Utc);
    const std::vector<ParseCase> cases = {
        {kDate, "de_DE", "2021-03-04 12:00:00", utc},  // local time at UTC+01:00, the form of every culture
        {kDate, "en_US", "2021-03-04", {}},            // the time is part of the form
        {kDate, "en_US", "04.03.2021 12:00:00", {}},
        {kInteger, "en_US", "1,234", std::int32_t{1234}},
        {kInteger, "en_US", "-7", std::int32_t{-7}},
        {kInteger, "en_US", "3000000000", {}},  // beyond 32 bits
        {kInteger, "en_US", "seven", {}},
        {kDecimal, "de_DE", "2,5", workflow::Decimal{2.5}},
        {kDecimal, "en_US", "2.5", workflow::Decimal{2.5}},
        {kText, "en_US", "  Pump 7 ", std::string("  Pump 7 ")},
        {PropertyType::Unknown, "en_US", "any", std::string("any")},
        {static_cast<PropertyType>(42), "en_US", "12", std::string("12")},  // a kind this program does not know
    };
    for (const auto& c : cases) {
        const auto value = ParseFilterText(c.Type, QString::fromLatin1(c.Text),
                                           QLocale(QString::fromLatin1(c.Locale)), plusOne);
        // The message names kind, locale and text, as the loop would otherwise not tell which case
        // failed.
        EXPECT_EQ(value, c.Expected) << static_cast<int>(c.Type) << " " << c.Locale << " " << c.Text;
    }
}

TEST(FilterPropertyUiTest, ARowReadsWhatTheUserTypedAndPicked) {
    App();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* date = new FilterProperty(Property("Due date", kDate), {}, &window);
    // A fixed zone keeps the expected UTC time independent of the machine's own time zone.
    date->Zone = QTimeZone(3600);
    auto* codes = new FilterProperty(Property("State", PropertyType::CodeList),
                                     {{3, "Open"}, {7, "Waiting for parts"}, {9, "Closed"}}, &window);
    column->addWidget(date);
    column->addWidget(codes);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(date->Name(), "Due date");
    // A row has either a text field or a dropdown, and the other pointer stays null.
    EXPECT_EQ(date->Dropdown, nullptr);
    QTest::keyClicks(date->Text, "2021-03-04 12:00:00");
    EXPECT_EQ(date->GetValue(), LooseValue(core::DateTime(2021, 3, 4, 11, 0, 0, core::DateTimeKind::Utc)));

    ASSERT_NE(codes->Dropdown, nullptr);
    EXPECT_EQ(codes->Text, nullptr);
    EXPECT_EQ(codes->GetValue(), LooseValue{});  // nothing picked yet
    codes->Dropdown->setFocus();
    QTest::keyClicks(codes->Dropdown, "Wait");
    EXPECT_EQ(codes->GetValue(), LooseValue{});  // a search is not a pick
    // The search lists the entries holding the typed text; the user takes the first.
    auto* found = codes->Dropdown->completer()->popup();
    // The popup opens through the event loop some time after the typing, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return found->isVisible(); }, 5000));
    // Only "Waiting for parts" contains "Wait"; the other two entries are filtered out.
    EXPECT_EQ(codes->Dropdown->completer()->completionCount(), 1);
    // The keys go to the popup, not the dropdown: Down highlights the first match and Return
    // accepts it.
    QTest::keyClick(found, Qt::Key_Down);
    QTest::keyClick(found, Qt::Key_Return);
    EXPECT_EQ(codes->Dropdown->currentText(), "Waiting for parts");
    // The value is the entry's id, 7, not its position in the list, 1.
    EXPECT_EQ(codes->GetValue(), LooseValue(std::int32_t{7}));

    // The comparison picked in the row, and one set from outside, show in both places.
    codes->ModeField->setCurrentIndex(codes->ModeField->findText(">"));
    EXPECT_EQ(codes->Mode, FilterOperator::Bigger);
    codes->SetFilterMode(1);
    EXPECT_EQ(codes->ModeField->currentText(), "<");
    // 5 lies outside the operators' range, so the call is ignored and the earlier comparison
    // stays.
    codes->SetFilterMode(5);
    EXPECT_EQ(codes->Mode, FilterOperator::Smaller);
}

TEST(FilterPropertyUiTest, TheRemoveButtonRaisesTheRowsEvent) {
    App();
    FilterProperty row(Property("Note", kText), {});
    std::vector<FilterProperty*> removed;
    auto token = row.OnRemoveFilter.Subscribe([&](FilterProperty& r) { removed.push_back(&r); });
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QTest::mouseClick(row.RemoveButton, Qt::LeftButton);
    // Comparing addresses proves that the event passes the row itself, and that one click raises
    // it once.
    EXPECT_EQ(removed, std::vector<FilterProperty*>{&row});
    row.OnRemoveFilter.Unsubscribe(token);
}

TEST(DynamicGridLayoutUiTest, CellsAreOneColumnUpToTheMaximumWidthAndTwoBeyond) {
    // The limit itself still counts as one column: 150 gives 150 - 5 = 145, while 151 gives 75.5 -
    // 5 = 70.5. A width of 0 gives -5, since the formula does not clamp; `Place` does.
    const std::vector<std::pair<float, float>> cases = {{150, 145}, {151, 70.5F}, {300, 145}, {0, -5}};
    for (const auto& [width, cell] : cases) {
        EXPECT_FLOAT_EQ(GridCellWidth(width, 5, 150), cell) << width;
    }
}

TEST(DynamicGridLayoutUiTest, TheCellsFollowTheGridsWidth) {
    App();
    QWidget grid;
    grid.resize(140, 200);
    // The layout object is a child of the grid and is destroyed with it, as are the cells.
    auto* layout = new DynamicGridLayout(&grid);
    std::vector<QWidget*> cells;
    for (int i = 0; i < 3; ++i) {
        cells.push_back(new QWidget(&grid));
        layout->AddCell(cells.back());
    }
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(layout->Columns(), 1);
    // One column at width 140: 140 - 5 = 135.
    EXPECT_EQ(cells[0]->width(), 135);
    grid.resize(300, 200);
    // The resize reaches the event filter through the event loop, hence the wait. Beyond 150 the
    // width is halved: 300 / 2 - 5 = 145.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cells[0]->width() == 145; }, 5000));
    EXPECT_EQ(layout->Columns(), 2);
    // Two cells side by side, the third below the first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cells[1]->x() > cells[0]->x(); }, 5000));
    EXPECT_EQ(cells[2]->x(), cells[0]->x());
    EXPECT_GT(cells[2]->y(), cells[0]->y());
}

}  // namespace
}  // namespace qzr::remote::ui
