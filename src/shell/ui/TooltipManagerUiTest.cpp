/*
 * Checks the tooltip service and its triggers against a pointer position that the test supplies,
 * so the real mouse has no part in it. The first test builds its own manager and calls Show
 * directly. The second goes through a trigger, which finds its manager in the instance locator, so
 * a test-owned one is registered there for the time of the test. Time passes only through the
 * host's frames; enter and leave events are sent by hand.
 */
#include "shell/ui/TooltipManager.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"
#include "shell/Texts.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// The program's tooltip service with a pointer the test puts where it says (it stands in for one a
// shell started by another test registered).
class ScopedTooltips {
public:
    // A manager that is already registered has to go first, so that triggers resolve this one. It
    // is not put back afterwards.
    ScopedTooltips() {
        if (auto* registered = core::InstanceLocator::Resolve<TooltipManager>()) {
            core::InstanceLocator::UnregisterInstance(registered);
        }
        core::InstanceLocator::RegisterInstance(_own, false);
        manager = _own.get();
    }
    ~ScopedTooltips() { core::InstanceLocator::UnregisterInstance(_own.get()); }
    QPoint at{0, 0};
    TooltipManager* manager = nullptr;

private:
    // The callback captures `this` and reads `at` on each call, so a test moves the pointer by
    // assigning to `at`.
    std::shared_ptr<TooltipManager> _own = std::make_shared<TooltipManager>([this] { return at; });
};

TEST(TooltipUiTest, ShowsBelowRightOfThePointerKeptOnScreenUntilThePointerMoves) {
    ShellHost host(640, 480);
    QPoint pointer{0, 0};
    TooltipManager tooltips([&pointer] { return pointer; });
    tooltips.Hide();  // before any Show: nothing happens
    EXPECT_EQ(tooltips.View(), nullptr);

    pointer = {100, 100};
    tooltips.Show("Fit the view", QPoint(100, 380));
    host.Frame();
    TooltipView* view = tooltips.View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Shown());
    // The point given to Show counts y from the bottom: 480 - 380 = 100 from the top. The view
    // then sits 3 pixels right of and 20 below that point.
    EXPECT_EQ(view->ImageRect->pos(), QPoint(103, 120));
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Fit the view"));

    pointer = {101, 100};
    host.Frame();
    EXPECT_FALSE(view->Shown());

    // At the right edge: shifted left by what sticks out, one frame after it was shown.
    tooltips.Show("A tooltip text long enough to stick out", QPoint(630, 380));
    // The width is taken before the shifting frame, to prove that the view is moved and not
    // squeezed.
    const int width = view->ImageRect->width();
    host.Frame();
    // QRect::right() is left + width - 1, hence the + 1 to get the outer edge.
    EXPECT_EQ(view->ImageRect->geometry().right() + 1, 640);
    EXPECT_EQ(view->ImageRect->width(), width);
    EXPECT_TRUE(view->Shown());
}

TEST(TooltipUiTest, ATriggerShowsItsTextAfterResting) {
    ShellHost host(640, 480);
    ScopedTooltips scoped;
    auto* button = new QPushButton("3D", host.canvas);
    button->setGeometry(20, 20, 80, 30);
    button->show();
    auto* trigger = new TooltipTrigger(button, "The 3D view");
    EXPECT_EQ(TooltipTrigger::Of(button), trigger);

    scoped.at = {40, 30};
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    host.Frame(0.2);
    host.Frame(0.2);
    // Two frames of 0.2 are too short a rest, four are enough. The view does not exist before the
    // first tooltip is shown.
    EXPECT_EQ(scoped.manager->View(), nullptr);
    host.Frame(0.2);
    host.Frame(0.2);
    ASSERT_NE(scoped.manager->View(), nullptr);
    EXPECT_TRUE(scoped.manager->View()->Shown());
    EXPECT_EQ(scoped.manager->View()->tooltipText->text(), "The 3D view");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // sendEvent delivers at once, so the tooltip is gone without another frame. The view object
    // stays and is only hidden.
    EXPECT_FALSE(scoped.manager->View()->Shown());

    // Moving while waiting ends the wait without a tooltip.
    QApplication::sendEvent(button, &enter);
    host.Frame(0.2);
    scoped.at = {45, 30};
    host.Frames(8);
    EXPECT_FALSE(scoped.manager->View()->Shown());
}

TEST(TooltipUiTest, ATranslatedTriggerFollowsTheLanguage) {
    testing::App();
    TranslationManager::SetLanguage("en");
    QWidget control;
    auto* trigger = new TooltipTrigger(&control);
    new TooltipTranslate(trigger, "LeftMenu/SketchMode/TXT_Fit");
    EXPECT_EQ(trigger->text, "Fit");
    TranslationManager::SetLanguage("de");
    EXPECT_EQ(trigger->ShownText(), "Einpassen");
    // "-" names no text to look up, so the last text stays.
    trigger->TranslatedText = "-";
    EXPECT_EQ(trigger->ShownText(), "Einpassen");
    trigger->TranslatedText = "Markup/TT_Undo";
    EXPECT_EQ(trigger->ShownText(), "Rückgängig");
    // The language is shared by the whole program, so it is set back to the one this test began
    // with.
    TranslationManager::SetLanguage("en");
    EXPECT_EQ(trigger->ShownText(), "Undo");
}

}  // namespace
}  // namespace qzr::shell
