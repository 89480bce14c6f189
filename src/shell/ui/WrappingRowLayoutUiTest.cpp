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

    struct Case {
        const char* name;
        int width;
        bool oneRow;
    };
    for (const Case& c : {Case{"wide", row->sizeHint().width() + 10, true},
                          Case{"least", row->minimumSize().width(), false}}) {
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

}  // namespace
}  // namespace qzr::shell
