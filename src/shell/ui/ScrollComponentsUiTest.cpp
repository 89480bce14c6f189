/*
 * Drives the panels' scroll helpers and small controls with Qt events, direct calls and scene
 * frames, then reads back scroll bars, sizes, icons and texts. Each test builds its own ShellHost,
 * whose canvas is the parent of the widgets and whose frames advance the scene components by 0.1 s
 * apiece. The scrolling tests share List, and run pending events before they rely on a scroll
 * bar's range.
 */
#include "shell/ui/ScrollComponents.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// A scroll area over `rows` entries of `rowHeight` pixels, named "Row <i>" unless given names.
QScrollArea* List(QWidget* parent, int rows, int rowHeight, int height,
                  const std::vector<QString>& names = {}) {
    auto* area = new QScrollArea(parent);
    area->setGeometry(0, 0, 200, height);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QWidget(content);
        row->setObjectName(i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)]
                                                              : QString("Row %1").arg(i));
        row->setFixedHeight(rowHeight);
        layout->addWidget(row);
    }
    // The area is not resizable, so it gives the content its size hint here, once: the rows must
    // already be in the layout. With no margins or spacing the content is exactly rows * rowHeight
    // high, which the expected positions below count on.
    area->setWidget(content);
    area->show();
    return area;
}

TEST(ScrollComponentsUiTest, TheMiddleButtonDragsTheViewAndTheRightButtonDoesNot) {
    ShellHost host;
    QScrollArea* area = List(host.canvas, 50, 20, 200);
    new MiddleScrollRect(area);
    QApplication::processEvents();
    QWidget* viewport = area->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(50, 150));
    QTest::mouseMove(viewport, QPoint(50, 50));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    QTest::mousePress(viewport, Qt::MiddleButton, {}, QPoint(50, 150));
    // Built by hand so that the move reports the middle button as held; its own button is NoButton
    // because a move changes none. The pointer goes from y 150 to 50, so the content follows it up
    // and the bar ends at 100.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(area->verticalScrollBar()->value(), 100);
}

TEST(ScrollComponentsUiTest, ALetterJumpsToTheFirstEntryStartingWithIt) {
    ShellHost host;
    std::vector<QString> names;
    for (int i = 0; i < 100; ++i) {
        // Entries 0 to 38 start with "a" and entry 39 is the first with "M", so a jump that took
        // any later match would miss the expected position.
        names.push_back(i < 39 ? QString("a%1").arg(i) : QString("M%1").arg(i));
    }
    QScrollArea* area = List(host.canvas, 100, 20, 200, names);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* jump = new ScrollViewKeyboardHighlight(area, area->widget());
    jump->ElementHeight = 20;
    QApplication::processEvents();
    // Read from the viewport because a frame may take a few pixels of the 200.
    const double h = area->viewport()->height();
    QTest::keyClick(area, Qt::Key_M);
    // Entry 39 starts at 780 of 2000 pixels and the bar's range is 2000 - h; dividing both by the
    // row height gives this quotient, about 0.433 for h = 200. The tolerance covers the bar's
    // whole-pixel values.
    EXPECT_NEAR(ScrollProxy::Position(area->verticalScrollBar()), 39.0 / (100.0 - h / 20.0), 0.002);
    EXPECT_FALSE(jump->Jump('z'));
}

TEST(ScrollComponentsUiTest, ScrollViewsFollowEachOtherBothWays) {
    ShellHost host;
    QScrollArea* a = List(host.canvas, 50, 20, 200);
    QScrollArea* b = List(host.canvas, 100, 20, 200);
    // The contents are 1000 and 2000 pixels high, so the two bars have different ranges. Half way
    // is about 400 in the first and 900 in the second: passing on pixels instead of fractions
    // would leave the second near 0.22.
    new ScrollProxy(a, {b});
    QApplication::processEvents();
    ScrollProxy::SetPosition(a->verticalScrollBar(), 0.5);
    EXPECT_NEAR(ScrollProxy::Position(b->verticalScrollBar()), 0.5, 0.01);
    ScrollProxy::SetPosition(b->verticalScrollBar(), 1.0);
    EXPECT_NEAR(ScrollProxy::Position(a->verticalScrollBar()), 1.0, 0.01);
}

TEST(ScrollComponentsUiTest, TheFitterReturnsToTheStartOneFrameLater) {
    ShellHost host;
    QScrollArea* area = List(host.canvas, 50, 20, 200);
    QApplication::processEvents();
    area->verticalScrollBar()->setValue(300);
    auto* fitter = engine::SceneObject::Create("Fitter")->AddComponent<ScrollRectFitter>(area);
    host.Frame();
    fitter->AdjustScrollArea();
    // The call itself must not move the view; the return to the start shows only after further
    // frames have run.
    EXPECT_EQ(area->verticalScrollBar()->value(), 300);
    host.Frames(2);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST(ScrollComponentsUiTest, WheelStepsZoomByTheFactorUpToTheLastStep) {
    ShellHost host;
    auto* target = new QWidget(host.canvas);
    target->resize(10, 20);
    ScrollZoom zoom(host.canvas, target);
    // One step more than the last, to show that the eleventh is dropped. The width is then 10 *
    // 1.5^10 = 576.65, rounded to 577.
    for (int i = 0; i < 11; ++i) {
        zoom.OnScroll(1);
    }
    EXPECT_EQ(zoom.CurrentStep(), 10);
    EXPECT_EQ(target->width(), std::lround(10 * std::pow(1.5, 10)));
    // Twenty steps back from step 10 stop at step 0, which has to restore the first size exactly,
    // without rounding left over from the larger ones.
    zoom.OnScroll(-20);
    EXPECT_EQ(target->size(), QSize(10, 20));
}

TEST(ScrollComponentsUiTest, AHeldButtonFiresOnceUntilPressedAnew) {
    ShellHost host;
    auto* button = new QPushButton("Hold", host.canvas);
    button->show();
    int fired = 0;
    auto* timer =
        engine::SceneObject::Create("Timer")->AddComponent<ButtonPressedTimer>(button, 1.0, [&] { ++fired; });
    QTest::mousePress(button, Qt::LeftButton);
    host.Frames(10);  // one second: not yet more than TriggerAfter
    EXPECT_EQ(fired, 0);
    // The held time is now 1.2 s, past the limit of 1.0 s.
    host.Frames(2);
    EXPECT_EQ(fired, 1);
    // Two more seconds without a release: the same press must not fire again.
    host.Frames(20);
    EXPECT_EQ(fired, 1);
    QTest::mouseRelease(button, Qt::LeftButton);
    // Starts the second press by calling the handler directly; its 12 frames are again 1.2 s.
    timer->OnPointerDown();
    host.Frames(12);
    EXPECT_EQ(fired, 2);
}

TEST(ScrollComponentsUiTest, SmallWidgetsShowTheirPictureTextAndTurn) {
    ShellHost host;
    auto* button = new QPushButton(host.canvas);
    auto* toggle = new UiToggle(button);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    new ToggleSprites(toggle, button, QIcon(red), QIcon(blue));
    // The toggle is still off, so the second icon shows, and it does so before any change of
    // state: the constructor has to apply the current one.
    EXPECT_EQ(button->icon().pixmap(8, 8).toImage().pixelColor(1, 1), QColor(Qt::blue));
    toggle->SetIsOn(true);
    EXPECT_EQ(button->icon().pixmap(8, 8).toImage().pixelColor(1, 1), QColor(Qt::red));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("Licence text");
    // The file stays open, so its text must leave the write buffer before a second reader opens it
    // by name. The file is removed when `file` goes out of scope, after the frames below.
    file.flush();
    auto* label = new QLabel(host.canvas);
    engine::SceneObject::Create("Text")->AddComponent<LoadTextFromResource>(label, file.fileName());
    float angle = 0;
    auto* rotator =
        engine::SceneObject::Create("Busy")->AddComponent<AutoRotator>([&](float a) { angle = a; });
    host.Frames(2);
    EXPECT_EQ(label->text(), "Licence text");
    // Measured instead of assumed, so the check does not depend on how far the first two frames
    // turned it. The fmod covers a wrap: from 0.8, three frames lead to 0.1.
    const float start = rotator->Phase();
    host.Frames(3);  // 0.3 s: 108 degrees further, clockwise
    EXPECT_NEAR(rotator->Phase(), std::fmod(start + 0.3F, 1.0F), 1e-4F);
    EXPECT_NEAR(angle, -360.0F * std::fmod(start + 0.3F, 1.0F), 1e-2F);

    auto* gone = engine::SceneObject::Create("AndroidOnly");
    // The flags are changed after the component is added and before a frame runs. The expectations
    // hold on a platform other than Android, where Others decides and Android has no effect.
    gone->AddComponent<PlatformDependendElement>()->Others = false;
    auto* kept = engine::SceneObject::Create("Everywhere");
    kept->AddComponent<PlatformDependendElement>()->Android = false;
    host.Frames(2);
    // Looked up by name, since the frames may have destroyed what `gone` points to.
    EXPECT_EQ(host.scene.Find("AndroidOnly"), nullptr);
    EXPECT_NE(host.scene.Find("Everywhere"), nullptr);
}

}  // namespace
}  // namespace qzr::shell
