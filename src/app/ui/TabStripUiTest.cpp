// The tab strip as a user meets it in a narrow window: sketches opened one after another from the side
// menu scroll in the strip instead of widening the window; arrow buttons come at both ends, the tab in
// front is in sight, the back arrow brings the 3D tab back to be clicked, and the arrows go when the
// tabs fit again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <string>

#include "app/ui/WindowTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::app {
namespace {

class TabStripUiTest : public ::testing::Test {
protected:
    template <typename W = QAbstractButton>
    W* Find(const char* name) {
        return run.Window().findChild<W*>(name);
    }
    // A part of the window's own tab strip: other strips (the search panel's result heads) have arrows and
    // a scroll area of the same names.
    template <typename W>
    W* InStrip(const char* name) {
        QWidget* strip = Find<QWidget>("TabStrip");
        return strip != nullptr ? strip->findChild<W*>(name) : nullptr;
    }
    void Click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible() && button->isEnabled(); }))
            << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    }
    // The strip's tab label of that caption.
    QPushButton* Tab(const QString& caption) {
        for (QPushButton* label : Find<QWidget>("TabStrip")->findChildren<QPushButton*>("Label")) {
            if (label->text() == caption) {
                return label;
            }
        }
        return nullptr;
    }
    // Whether the tab of that caption is seen whole in the strip.
    bool Seen(const QString& caption) {
        const QWidget* viewport = InStrip<QScrollArea>("TabStripScroll")->viewport();
        const QPushButton* label = Tab(caption);
        return label != nullptr && label->isVisible() &&
               viewport->rect().contains(QRect(label->mapTo(viewport, QPoint(0, 0)), label->size()));
    }
    static QString Front() {
        return QString::fromStdString(shell::TabButtonController::Instance()->ActiveTab()->Text());
    }

    test::SampleWindowRun run{"qzr-tab-strip-ui"};
};

TEST_F(TabStripUiTest, ManyOpenTabsScrollInTheStripInsteadOfWideningTheWindow) {
    run.WaitUntilLoaded();
    const QString threeD = Front();
    run.Window().resize(640, 600);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().width() <= 640; }));
    auto* back = InStrip<QToolButton>("TabStripBack");
    auto* forward = InStrip<QToolButton>("TabStripForward");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);

    // Sketches from the side menu, each in a tab of its own in front, until the strip is full.
    if (Find("OpenSketchMode") == nullptr || !Find("OpenSketchMode")->isVisible()) {
        Click(Find("HeaderGeneral"));
    }
    Click(Find("OpenSketchMode"));
    ASSERT_TRUE(run.RunUntil([&] { return Front() == "Sketch (1)"; })) << Front().toStdString();
    EXPECT_FALSE(forward->isVisible()) << "two tabs fit";
    int sketches = 1;
    while (!forward->isVisible() && sketches < 20) {
        Click(Find("SketchMenuOpenSketchMode"));
        const QString next = QString("Sketch (%1)").arg(++sketches);
        ASSERT_TRUE(run.RunUntil([&] { return Front() == next; })) << Front().toStdString();
    }
    ASSERT_TRUE(forward->isVisible()) << sketches << " sketches";
    EXPECT_TRUE(back->isVisible());
    // The window kept its width and can still be as narrow.
    EXPECT_LE(run.Window().width(), 640);
    EXPECT_LE(run.Window().minimumSizeHint().width(), 640);
    // The newest tab, in front, is in sight at the strip's end; the 3D tab is scrolled out of it.
    const QString newest = Front();
    EXPECT_TRUE(run.RunUntil([&] { return Seen(newest); })) << newest.toStdString();
    EXPECT_FALSE(Seen(threeD));
    EXPECT_FALSE(forward->isEnabled()) << "at the end";

    // The back arrow scrolls the first tabs into sight; a click on the 3D tab brings the model back.
    for (int click = 0; click < 4 * sketches && back->isEnabled(); ++click) {
        QTest::mouseClick(back, Qt::LeftButton);
    }
    EXPECT_TRUE(Seen(threeD));
    EXPECT_FALSE(back->isEnabled()) << "at the start";
    EXPECT_TRUE(forward->isEnabled());
    ASSERT_NE(Tab(threeD), nullptr);
    QTest::mouseClick(Tab(threeD), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return Front() == threeD; })) << Front().toStdString();
    // Switching to the newest sketch again scrolls it back into sight.
    shell::TabButtonController* tabs = shell::TabButtonController::Instance();
    for (const shell::TabInfo& tab : tabs->OpenTabs()) {
        if (tab.TabName == newest.toStdString()) {
            tabs->SwitchTo(tab);
        }
    }
    EXPECT_TRUE(run.RunUntil([&] { return Front() == newest && Seen(newest); })) << Front().toStdString();

    // The sketches closed, the tabs fit again and the arrows go.
    for (const shell::TabInfo& tab : tabs->OpenTabs()) {
        if (tab.TabViewType == shell::TabViewType::Sketch) {
            tabs->CloseTab(tab);
            run.Frames(2);
        }
    }
    EXPECT_TRUE(run.RunUntil([&] { return !forward->isVisible() && !back->isVisible(); }));
}

}  // namespace
}  // namespace qzr::app
