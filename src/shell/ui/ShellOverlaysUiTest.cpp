/*
 * Drives the status bar, the loading screen and the quit question on a test host whose frames each
 * test runs by hand, so messages, timers and routines are checked after a known number of steps.
 * The three features are reached largely through static functions, whose state outlives a single
 * test. The fixtures therefore set that state up and put it back: messages are cleared, the
 * loading screen is disabled, and the quit handlers and the embedded flag are reset. Results are
 * read back from the widgets, from grabbed pixels and from counters and logs.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <string>
#include <vector>

#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "platform/IBrowserClientServices.h"
#include "shell/Statusbar.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/StatusbarController.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;
using testing::ShowsText;

// The status bar under the canvas, with the tab bar it waits for.
class StatusbarTest : public ::testing::Test {
protected:
    // The controller is made before the tab bar on purpose: the first frame shows that the bar
    // stays hidden without one, and the two frames after the tab bar is added let the controller
    // find it.
    void SetUp() override {
        Statusbar::Clear();
        bar = new QWidget(host.window.get());
        bar->setObjectName("Statusbar");
        auto* layout = new QHBoxLayout(bar);
        text = new QLabel(bar);
        layout->addWidget(text);
        // Rows 380 to 479 of the window, the band that the pixel search for the red line scans.
        bar->setGeometry(0, 380, 640, 100);
        auto* root = engine::SceneObject::Create("Main");
        root->AddComponent<StatusbarController>(bar, text);
        host.Frame();
        EXPECT_TRUE(bar->isHidden()) << "waits for the tab bar, hidden";
        strip = new QWidget(host.window.get());
        strip->setLayout(new QHBoxLayout());
        tabs = root->AddComponent<TabButtonController>(strip, testing::MessageBoxes());
        host.Frames(2);
    }
    void TearDown() override { Statusbar::Clear(); }

    ShellHost host;
    QWidget* bar = nullptr;
    QLabel* text = nullptr;
    QWidget* strip = nullptr;
    TabButtonController* tabs = nullptr;
};

TEST_F(StatusbarTest, ShowsMessagesOnePerLineErrorsInRedAndHidesWhenEmpty) {
    EXPECT_TRUE(bar->isHidden());
    auto loading = Statusbar::Register("Loading octree", std::nullopt);
    auto failed = Statusbar::Register("Cannot read <Data/project.bin> & more", std::nullopt, true);
    auto third = Statusbar::Register("Third", std::nullopt);
    host.Frame();
    EXPECT_TRUE(bar->isVisible());
    const QString html = text->text();
    EXPECT_TRUE(html.startsWith("Loading octree<br>")) << html.toStdString();
    // The message holds signs that mean something in HTML. They must arrive as entities inside the
    // span, or the label would take the path for a tag and drop it.
    EXPECT_TRUE(
        html.contains("<span style=\"color:#FF0000\">Cannot read &lt;Data/project.bin&gt; &amp; more</span>"))
        << "values are escaped, errors red: " << html.toStdString();
    EXPECT_TRUE(html.endsWith("<br>Third"));
    const QImage shot = host.Grab();
    bool red = false;
    for (int y = 380; y < 480 && !red; ++y) {
        for (int x = 0; x < 640 && !red; ++x) {
            const QColor c(shot.pixel(x, y));
            // Loose bounds rather than pure FF0000, since the edges of drawn letters blend with
            // the background.
            red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    EXPECT_TRUE(red) << "the error line is drawn in red";
    // The stored message stays as it was registered; escaping belongs to the label's text alone.
    EXPECT_EQ(Statusbar::GetMessages(false)[1], "Cannot read <Data/project.bin> & more");

    // Disposing a handle takes its message away, and a second dispose of the same handle must do
    // no harm. No frame runs before the checks below, so the bar has to empty and hide within the
    // calls themselves.
    loading->Dispose();
    failed->Dispose();
    third->Dispose();
    third->Dispose();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(text->text().isEmpty());
}

// The handles returned by Register are dropped here and the messages still stay listed, so letting
// go of a handle does not remove its message. The last argument, false, turns the replacing off,
// which leaves two entries that differ in case alone.
TEST_F(StatusbarTest, DuplicatesAreReplacedIgnoringCaseUnlessAskedNotTo) {
    Statusbar::Register("Model saved", std::nullopt);
    Statusbar::Register("MODEL SAVED", std::nullopt);
    EXPECT_EQ(Statusbar::GetMessages(true), std::vector<std::string>{"MODEL SAVED"});
    Statusbar::Register("model saved", std::nullopt, false, false);
    EXPECT_EQ(Statusbar::GetMessages(true), (std::vector<std::string>{"MODEL SAVED", "model saved"}));
}

// Two frames of 2.0 make 4.0 seconds, short of the 5.0 asked for, so the text still shows. The
// next 1.5 brings it to 5.5 and past the limit, and the short frame after it gives the bar one
// more update before the checks.
TEST_F(StatusbarTest, ATimedMessageGoesAfterItsSecondsOfFrameTime) {
    Statusbar::Register("Copied", std::nullopt, 5.0);
    host.Frame(2.0);
    host.Frame(2.0);
    EXPECT_TRUE(ShowsText(bar, "Copied"));
    host.Frame(1.5);
    host.Frame(0.1);
    EXPECT_TRUE(Statusbar::GetMessages(true).empty());
    EXPECT_TRUE(bar->isHidden());
}

class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override { LoadingScreen::CreateLoadingCanvas(host.canvas); }
    // Leaves the static screen disabled, which the event test relies on when it expects Enabled()
    // to be false at its start.
    void TearDown() override { LoadingScreen::SetEnabled(false); }
    ShellHost host;
};

// With four steps each step is worth 0.25. While the number of sub-steps is unknown, the n-th
// fills n/(n+1) of that share: 1/2, 2/3 and 3/4 of 0.25 give 0.125, 0.1667 and 0.1875, so the bar
// moves on without reaching the next step.
TEST_F(LoadingScreenTest, CountsStepsAndSubStepsWithinTheStepsShare) {
    LoadingScreen::SetEnabled(true);
    LoadingScreen::InitialiseSteps(4);
    const float expected[] = {0.125F, 2.0F / 3.0F / 4.0F, 0.1875F};
    for (float value : expected) {
        LoadingScreen::NextSubStep();
        EXPECT_NEAR(LoadingScreen::Progress(), value, 1e-6);
    }
    EXPECT_EQ(LoadingScreen::ExpectedSubSteps(), 4);
    // The step ends at its full share however far its sub-steps came. The three sub-steps just
    // counted become the expected number for the next step, so its first one adds 1/3 of 0.25.
    LoadingScreen::NextStep();
    EXPECT_FLOAT_EQ(LoadingScreen::Progress(), 0.25F);
    EXPECT_EQ(LoadingScreen::ExpectedSubSteps(), 3);
    LoadingScreen::NextSubStep();
    EXPECT_NEAR(LoadingScreen::Progress(), 1.0 / 3.0 / 4.0 + 0.25, 1e-6);
    // The bar counts in thousandths: 0.25 + 0.0833 = 0.3333 shows as 333.
    EXPECT_EQ(LoadingScreen::LoadingBar()->value(), 333);

    // Five steps where four were announced: the total grows to 5, so progress ends at 5/5 and not
    // at 5/4.
    LoadingScreen::InitialiseSteps(4);
    for (int i = 0; i < 5; ++i) {
        LoadingScreen::NextStep();
    }
    EXPECT_EQ(LoadingScreen::AllSteps(), 5);
    EXPECT_FLOAT_EQ(LoadingScreen::Progress(), 1.0F);

    LoadingScreen::SetEnabled(true);
    LoadingScreen::NextSubStep();  // no steps announced: counts against one step
    EXPECT_LE(LoadingScreen::Progress(), 1.0F);
}

TEST_F(LoadingScreenTest, CoversTheScreenWithItsTextAndRaisesItsEventOnChangesOnly) {
    std::vector<bool> events;
    const auto token = LoadingScreen::OnEnabledChanged().Subscribe([&](bool v) { events.push_back(v); });
    EXPECT_FALSE(LoadingScreen::Enabled());
    LoadingScreen::SetEnabled(true);
    LoadingScreen::CancelButton()->show();
    LoadingScreen::SetText("Loading attribute keys");
    LoadingScreen::SetProgress(0.5F);
    host.Frame();
    EXPECT_TRUE(LoadingScreen::Enabled());
    EXPECT_EQ(LoadingScreen::LoadingCanvas()->geometry(), host.canvas->rect());
    EXPECT_TRUE(ShowsText(host.window.get(), "Loading attribute keys"));
    const QImage shot = host.Grab();
    EXPECT_LT(qGray(shot.pixel(5, 5)), 80) << "the overlay darkens the screen";
    QProgressBar* bar = LoadingScreen::LoadingBar();
    EXPECT_EQ(bar->value(), 500);

    // Enabling a screen that is already enabled raises no event, which is why the list below holds
    // one true, yet it still resets the cancel button shown by hand above.
    LoadingScreen::SetEnabled(true);
    EXPECT_FALSE(LoadingScreen::CancelButton()->isVisible()) << "showing again hides the cancel button";
    LoadingScreen::SetEnabled(false);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    // The handler writes to the local list by reference, so it must be gone before the test
    // returns.
    LoadingScreen::OnEnabledChanged().Unsubscribe(token);
}

// The quit road with the message box of the question.
class QuitTest : public ::testing::Test {
protected:
    // The platform's quit is replaced by a counter, so a decided quit can be checked without
    // ending the test program. The getters are called when needed, so a test may set browserClient
    // after the manager is made.
    void SetUp() override {
        CloseMessageManager::SetPlatformQuit([this] { ++quits; });
        manager = engine::SceneObject::Create("Close")->AddComponent<CloseMessageManager>(
            testing::MessageBoxes(), [&] { return &host.executor; }, [this] { return browserClient; });
        host.Frame();
    }
    // The tokens do not say which of the two events they came from, so each is taken off both. The
    // handlers refer to locals of the finished test and must not stay subscribed.
    void TearDown() override {
        for (int t : tokens) {
            CloseMessageManager::UnsubscribeOnApplicationWantsToQuit(t);
            CloseMessageManager::UnsubscribeBeforeApplicationQuit(t);
        }
        CloseMessageManager::SetPlatformQuit({});
        core::Globals::IsEmbeddedWindow = false;
    }
    // Looks in the first visible dialog alone. Null also means that no dialog is open, which the
    // tests use to check that no question was asked.
    QPushButton* Button(const char* name) {
        for (DialogBackground* w : host.canvas->findChildren<DialogBackground*>()) {
            if (w->isVisible()) {
                return w->findChild<QPushButton*>(name);
            }
        }
        return nullptr;
    }

    ShellHost host;
    CloseMessageManager* manager = nullptr;
    // The browser client services the quit road is handed (none: a local user is asked).
    const platform::IBrowserClientServices* browserClient = nullptr;
    int quits = 0;
    std::vector<int> tokens;
};

TEST_F(QuitTest, TheQuestionDecidesNoKeepsTheProgramYesQuitsAfterTheLastWork) {
    std::vector<std::string> log;
    tokens.push_back(CloseMessageManager::SubscribeBeforeApplicationQuit([&]() -> core::Routine {
        log.push_back("saving");
        // The yield stretches the work over more than one frame, so the log tells finished work
        // from work that was merely started.
        co_yield nullptr;
        log.push_back("saved");
    }));
    // False refuses the close but starts the question, which appears with the next frame.
    EXPECT_FALSE(manager->HandleWantsToQuit()) << "the window's close is refused";
    host.Frame();
    ASSERT_NE(Button("NoButton"), nullptr);
    EXPECT_TRUE(ShowsText(host.window.get(), "Do you really want to quit?"));
    EXPECT_TRUE(Button("NoButton")->hasFocus());
    EXPECT_FALSE(manager->HandleWantsToQuit()) << "a second close waits for the open question";
    QTest::mouseClick(Button("NoButton"), Qt::LeftButton);
    host.Frames(3);
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(manager->QuestionRunning());

    manager->TryAskToCloseApplication(true);
    host.Frame();
    QTest::mouseClick(Button("YesButton"), Qt::LeftButton);
    host.Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"saving", "saved"}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(manager->HandleWantsToQuit()) << "once decided, the platform's quit goes through";
}

TEST_F(QuitTest, AQuitDecidedOnOneWindowsRoadLeavesTheNextWindowsRoadAsking) {
    manager->ForceCloseApplication();
    ASSERT_TRUE(FramesUntil(host, [&] { return quits == 1; }));
    EXPECT_TRUE(manager->QuitDecided());
    EXPECT_TRUE(manager->HandleWantsToQuit()) << "this window's close goes through";
    // The decision must go with the component. The counter is static to the quit road and stays at
    // 1, so the last check shows that the No to the second manager added no quit.
    engine::Destroy(&manager->sceneObject());
    host.Frame();

    // The window that comes next (a test after this one, or the start screen's next model) asks again.
    manager = engine::SceneObject::Create("Close")->AddComponent<CloseMessageManager>(
        testing::MessageBoxes(), [&] { return &host.executor; }, [this] { return browserClient; });
    EXPECT_FALSE(manager->QuitDecided());
    EXPECT_FALSE(manager->HandleWantsToQuit()) << "the next window's close is refused until answered";
    host.Frame();
    ASSERT_NE(Button("NoButton"), nullptr);
    QTest::mouseClick(Button("NoButton"), Qt::LeftButton);
    ASSERT_TRUE(FramesUntil(host, [&] { return !manager->QuestionRunning(); }));
    EXPECT_EQ(quits, 1);
}

// A render-streaming instance: only its streaming-only flag matters here.
class StreamingInstance final : public platform::IBrowserClientServices {
public:
    bool HasRemoteControl() const override { return false; }
    bool UseBrowserClientIO() const override { return false; }
    bool IsStreamingOnly() const override { return streamingOnly; }
    bool HandleOpenUrl(const std::string&) override { return false; }
    bool HandleMailTo(const std::string&, const std::string&) override { return false; }
    void ProcessUploadFromClient(std::vector<std::string>, FileSelected) override {}
    void ProcessDownloadToClient(const std::string&, std::vector<std::uint8_t>) override {}
    // Starts false, so a new instance counts as one with a local user, who is asked.
    bool streamingOnly = false;
};

TEST_F(QuitTest, AStreamingOnlyInstanceQuitsWithoutAskingAndOneWithALocalUserAsks) {
    StreamingInstance instance;
    browserClient = &instance;
    EXPECT_FALSE(manager->HandleWantsToQuit());
    host.Frame();
    ASSERT_NE(Button("NoButton"), nullptr) << "a streaming instance with a local user asks";
    QTest::mouseClick(Button("NoButton"), Qt::LeftButton);
    ASSERT_TRUE(FramesUntil(host, [&] { return !manager->QuestionRunning(); }));
    EXPECT_EQ(quits, 0);

    instance.streamingOnly = true;
    manager->HandleWantsToQuit();
    ASSERT_TRUE(FramesUntil(host, [&] { return quits == 1; }));
    EXPECT_EQ(Button("NoButton"), nullptr);
    // The instance is a local of this test, while the manager and its getter live on into
    // TearDown.
    browserClient = nullptr;
}

// The first handler yields five times and the second logs the count it finds. "second at 5" shows
// that the handlers run in turn; run side by side, the second would see a lower count.
TEST_F(QuitTest, SubscribersMayAbortOrAnswerForTheUserOneAfterAnother) {
    int frames = 0;
    std::vector<std::string> log;
    tokens.push_back(CloseMessageManager::SubscribeOnApplicationWantsToQuit(
        [&](ApplicationWantsToQuitEventArgs&) -> core::Routine {
            for (int i = 0; i < 5; ++i) {
                ++frames;
                co_yield nullptr;
            }
            log.push_back("first done");
        }));
    tokens.push_back(CloseMessageManager::SubscribeOnApplicationWantsToQuit(
        [&](ApplicationWantsToQuitEventArgs& e) -> core::Routine {
            log.push_back("second at " + std::to_string(frames));
            e.SkipDefaultMessage = true;
            co_return;
        }));
    manager->HandleWantsToQuit();
    host.Frames(8);
    EXPECT_EQ(log, (std::vector<std::string>{"first done", "second at 5"}));
    EXPECT_EQ(Button("YesButton"), nullptr) << "no question";
    EXPECT_EQ(quits, 1);

    // Takes back the decided quit so the same manager can be asked again. Both earlier handlers
    // are still subscribed, so the second sets SkipDefaultMessage once more and the test shows
    // that Abort outweighs it.
    manager->Reset();
    quits = 0;
    tokens.push_back(CloseMessageManager::SubscribeOnApplicationWantsToQuit(
        [&](ApplicationWantsToQuitEventArgs& e) -> core::Routine {
            e.Abort = true;
            co_return;
        }));
    // The aborting subscriber runs last; the earlier ones run first, then the quit is cancelled.
    manager->HandleWantsToQuit();
    // Enough frames for the first handler's five yields and the handlers after it.
    host.Frames(10);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(Button("YesButton"), nullptr);
}

// An embedded window lets the close through at once. A forced close leaves out the question but
// still runs the work subscribed for before the quit.
TEST_F(QuitTest, EmbeddedWindowsQuitAtOnceAndForceCloseSkipsTheQuestion) {
    core::Globals::IsEmbeddedWindow = true;
    EXPECT_TRUE(manager->HandleWantsToQuit());
    core::Globals::IsEmbeddedWindow = false;
    bool finished = false;
    tokens.push_back(CloseMessageManager::SubscribeBeforeApplicationQuit([&]() -> core::Routine {
        finished = true;
        co_return;
    }));
    manager->ForceCloseApplication();
    host.Frames(3);
    EXPECT_TRUE(finished);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Button("YesButton"), nullptr);
}

// The wait is counted in frame time: 0.1 is short of 0.2 seconds, 0.1 + 0.15 = 0.25 is past it,
// and a short last frame lets the quit go out.
TEST_F(QuitTest, WithoutTheComponentForceCloseStillQuitsAfterAFifthOfASecond) {
    engine::Destroy(&manager->sceneObject());
    host.Frame();
    CloseMessageManager::QuitWithoutShell();
    host.Frame(0.1);
    EXPECT_EQ(quits, 0);
    host.Frame(0.15);
    host.Frame(0.01);
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace qzr::shell
