#include "shell/ui/WrappingRowLayout.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TwoLineButton.h"

namespace qzr::shell {
namespace {

// A window width, and whether the row's widgets are to stand on one row at it.
struct WidthCase {
    const char* name;
    int width;
    bool oneRow;
};

// A row of a slider, a plain button and a button with a long caption that may take two lines, in a
// window as wide as the case asks: a wide window holds them on one row at their preferred widths; at
// the row's least width each stands on a row of its own, the long caption on two lines, and nothing
// reaches past the window's right edge.
TEST(WrappingRowLayoutUiTest, ALongCaptionTakesASecondLineRatherThanWidenTheRow) {
    testing::App();
    auto window = std::make_unique<QWidget>();
    auto* row = new WrappingRowLayout(window.get());
    row->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, window.get());
    auto* plain = new QPushButton("Apply", window.get());
    auto* twoLines = new TwoLineButton([] { return std::string("Reset the interface scale to its default"); },
                                       window.get());
    for (QWidget* widget :
         {static_cast<QWidget*>(slider), static_cast<QWidget*>(plain), static_cast<QWidget*>(twoLines)}) {
        row->addWidget(widget);
    }
    const int oneLine = twoLines->sizeHint().width();
    ASSERT_LT(twoLines->minimumSizeHint().width(), oneLine);
    EXPECT_EQ(row->minimumSize().width(),
              std::max(twoLines->minimumSizeHint().width(), plain->sizeHint().width()))
        << "the least width is that of the widest item at its own least";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    for (const WidthCase& c : {WidthCase{"wide", row->sizeHint().width() + 10, true},
                               WidthCase{"least", row->minimumSize().width(), false}}) {
        SCOPED_TRACE(c.name);
        window->setFixedWidth(c.width);
        window->setFixedHeight(row->heightForWidth(c.width));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == c.width; }));
        row->setGeometry(window->rect());
        EXPECT_EQ(twoLines->y() == slider->y(), c.oneRow);
        EXPECT_EQ(twoLines->text().contains('\n'), !c.oneRow) << twoLines->text().toStdString();
        for (const QWidget* widget :
             {static_cast<QWidget*>(slider), static_cast<QWidget*>(plain), static_cast<QWidget*>(twoLines)}) {
            EXPECT_GE(widget->x(), 0);
            EXPECT_LE(widget->geometry().right(), c.width - 1) << widget->metaObject()->className();
            EXPECT_LE(widget->geometry().bottom(), window->height() - 1) << widget->metaObject()->className();
        }
        for (const QString& line : twoLines->text().split('\n')) {
            EXPECT_LE(twoLines->fontMetrics().horizontalAdvance(line) + 8, twoLines->width())
                << line.toStdString();
        }
    }
}

// A stretch takes its row's spare width, as in a box layout: with room for all, the buttons after it end
// at the right edge; where they do not fit, they go on to the next row, at its start.
TEST(WrappingRowLayoutUiTest, AStretchTakesTheSpareWidthOfItsRow) {
    testing::App();
    auto window = std::make_unique<QWidget>();
    auto* row = new WrappingRowLayout(window.get());
    row->setContentsMargins(0, 0, 0, 0);
    auto* first = new QPushButton("First", window.get());
    auto* second = new QPushButton("Second", window.get());
    auto* last = new QPushButton("Last", window.get());
    row->addWidget(first);
    row->addWidget(second);
    row->AddStretch();
    row->addWidget(last);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int oneRow = row->sizeHint().width();
    for (const WidthCase& c : {WidthCase{"wide", oneRow + 100, true}, WidthCase{"one row", oneRow, true},
                               WidthCase{"too narrow", oneRow - 1, false}}) {
        SCOPED_TRACE(c.name);
        row->setGeometry(QRect(0, 0, c.width, row->heightForWidth(c.width)));
        EXPECT_EQ(first->x(), 0);
        EXPECT_EQ(second->x(), first->geometry().right() + 1 + row->spacing());
        EXPECT_EQ(last->y() == first->y(), c.oneRow);
        if (c.oneRow) {
            EXPECT_EQ(last->geometry().right(), c.width - 1) << "after the stretch, at the right edge";
        } else {
            EXPECT_EQ(last->x(), 0) << "at the start of the second row";
            EXPECT_GT(row->heightForWidth(c.width), row->heightForWidth(oneRow));
        }
    }
}

}  // namespace
}  // namespace qzr::shell
