/*
 * Checks with synthetic wheel events and focus changes that a page and the table inside it hand
 * the wheel to each other, and that a focused row is scrolled into view. Wheel sends its event
 * synchronously, so positions can be read right after it. A host frame comes first in both tests,
 * to let the layouts give the scroll bars their ranges.
 */
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "shell/ui/ScrollViews.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// A delta of 120 is one notch of a common wheel; negative values scroll down.
void Wheel(QWidget* target, int delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Has no parent: the layout or scroll area that receives it takes ownership. A minimum height lets
// a resizable area widen it but not squeeze it to the viewport, so there is something to scroll.
QWidget* Tall(int height) {
    auto* content = new QWidget;
    content->setMinimumHeight(height);
    return content;
}

TEST(ScrollViewsUiTest, TheWheelGoesToThePageUntilItsBottomThenToTheTableAndBackFromTheTablesTop) {
    ShellHost host(600, 600);
    auto* page = new QScrollArea(host.canvas);
    page->setGeometry(0, 0, 300, 300);
    auto* pageContent = new QWidget;
    auto* layout = new QVBoxLayout(pageContent);
    layout->addWidget(Tall(400));
    auto* table = new CustomScrollRect;
    table->setFixedHeight(200);
    table->setWidget(Tall(1000));
    table->setWidgetResizable(true);
    layout->addWidget(table);
    page->setWidget(pageContent);
    page->setWidgetResizable(true);
    page->show();
    // A child of the page, yet on the stack: declared after host, it is destroyed first and leaves
    // its parent before the page goes.
    DragEventForwarderWorkaround forwarder(page, table);
    host.Frame();

    // Down over the table: the page moves first.
    for (int i = 0; i < 40 && VerticalNormalizedPosition(page) > 0; ++i) {
        Wheel(table->viewport(), -120);
    }
    EXPECT_DOUBLE_EQ(VerticalNormalizedPosition(page), 0.0);
    EXPECT_DOUBLE_EQ(VerticalNormalizedPosition(table), 1.0);
    // The forwarder checks positions before it passes an event on, so control changes with the
    // first notch after the page has reached its bottom, not with the one that took it there.
    Wheel(table->viewport(), -120);
    EXPECT_TRUE(forwarder.InnerHasControl());
    Wheel(table->viewport(), -120);
    EXPECT_LT(VerticalNormalizedPosition(table), 1.0) << "the table scrolls once the page is at its end";
    // Back up: the table to its top, then the page.
    for (int i = 0; i < 60 && VerticalNormalizedPosition(table) < 1; ++i) {
        Wheel(table->viewport(), 120);
    }
    // The notch that brought the table to its top must not have moved the page as well.
    EXPECT_DOUBLE_EQ(VerticalNormalizedPosition(page), 0.0);
    Wheel(table->viewport(), 120);
    EXPECT_FALSE(forwarder.InnerHasControl());
    Wheel(table->viewport(), 120);
    EXPECT_GT(VerticalNormalizedPosition(page), 0.0);
}

TEST(ScrollViewsUiTest, AFocusedRowBelowTheViewScrollsToAThirdOfItsHeightAboveTheLowerEdge) {
    // Content 1000, view 200, at the top; a row 40 high centred 300 below the top.
    const double position = EventSensitiveScrollRect::TargetPosition(1000, 200, 1.0, 300, 40);
    // The view's lower edge then lies at 300 + 20 + 0.3 * 40 = 332 from the top.
    EXPECT_NEAR((1.0 - position) * 800 + 200, 332, 1e-9);
    // The row spans 80 to 120 within a view of 0 to 200. The position is returned untouched, so
    // exact equality is right.
    EXPECT_EQ(EventSensitiveScrollRect::TargetPosition(1000, 200, 1.0, 100, 40), 1.0) << "inside: unchanged";

    ShellHost host(600, 600);
    auto* view = new QScrollArea(host.canvas);
    view->setGeometry(0, 0, 300, 200);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    std::vector<QLineEdit*> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(new QLineEdit(content));
        layout->addWidget(rows.back());
    }
    view->setWidget(content);
    view->setWidgetResizable(true);
    view->show();
    new EventSensitiveScrollRect(view);
    host.Frame();
    // Row 12 lies below the 200 pixel view. Only the focus change is made here; the scrolling has
    // to come from the application's focusChanged signal.
    rows[12]->setFocus();
    host.Frame();
    const QRect row(rows[12]->mapTo(view->viewport(), QPoint(0, 0)), rows[12]->size());
    EXPECT_GE(row.top(), 0);
    EXPECT_LE(row.bottom(), view->viewport()->height());
}

}  // namespace
}  // namespace qzr::shell
