#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/BaseMultiViewsController.h"
#include "shell/ui/CyclicLoadingIndicator.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/GenericTabButtonController.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/PopupDialog.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

TEST(PopupWindowsUiTest, TheInputBoxReportsTheTypedTextAndCanRefuseCancel) {
    ShellHost host;
    InputBoxManager boxes;
    std::vector<std::pair<std::string, InputBoxManager::ButtonType>> answers;
    auto record = [&](const std::string& text, InputBoxManager::ButtonType b) {
        answers.emplace_back(text, b);
    };

    // The last argument turns the Cancel button off for this box; the checks below rely on that,
    // both for the hidden button and for the click on the background.
    InputBoxUIHandler* box = boxes.Show("Name of the view", "New view", "View 1", record, false);
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Name of the view"));
    EXPECT_FALSE(box->CancleButton->isVisible());
    EXPECT_TRUE(box->InputField->hasFocus());
    // The point (3, 3) lies near the corner of the background, away from the box's controls, so
    // this click tests the backdrop itself.
    QTest::mouseClick(box->Background, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));  // no cancel: stays
    EXPECT_TRUE(answers.empty());
    box->InputField->setText("North side");
    QTest::mouseClick(box->OkButton, Qt::LeftButton);
    host.Frame();
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Name of the view"));

    // This box gets no callback, so its cancel must leave the list as it was. The final count of
    // two covers this: one answer from the first box, one from the third.
    box = boxes.Show("Again");
    host.Frame();
    EXPECT_TRUE(box->CancleButton->isVisible());
    box->OnCancel();  // the default action does nothing
    box = boxes.Show("Third", "Message", "typed", record);
    host.Frame();
    QTest::mouseClick(box->CancleButton, Qt::LeftButton);
    // No frame runs between the click and this call, so the handler object must still exist after
    // it has answered. A second answer would raise the count to three.
    box->OnClick();  // already answered
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0], std::make_pair(std::string("North side"), InputBoxManager::ButtonType::OK));
    EXPECT_EQ(answers[1], std::make_pair(std::string("typed"), InputBoxManager::ButtonType::Cancel));
}

TEST(PopupWindowsUiTest, AppendOrReplaceAsksWithItsLabelsAndClosesSilently) {
    ShellHost host;
    AppendOrReplaceOptionMessageManager manager;
    std::vector<AppendOrReplaceOption> answers;
    auto* window = manager.Show(AppendOrReplaceLabeling::LoadMarkups,
                                [&](AppendOrReplaceOption o) { answers.push_back(o); });
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Load markups"));
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Append to existing markups"));
    QTest::mouseClick(window->AppendButton, Qt::LeftButton);
    // Close comes before any frame has passed, so the window may still be on its way out. It must
    // not add an answer to the Append already given.
    manager.Close();  // answered already: nothing
    EXPECT_EQ(answers, std::vector<AppendOrReplaceOption>{AppendOrReplaceOption::Append});

    manager.Show(AppendOrReplaceLabeling::LoadLinks, [&](AppendOrReplaceOption o) { answers.push_back(o); });
    host.Frame();
    manager.Close();
    host.Frame();
    // The count is still the one from the first window, which shows that Close dismisses the
    // second without calling its callback.
    EXPECT_EQ(answers.size(), 1U);
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Load link file"));
}

TEST(PopupWindowsUiTest, APopupFadesInAndGoesAfterFadingOut) {
    ShellHost host;
    auto* window = new QLabel("Saved", host.canvas);
    window->show();
    auto* popup = engine::SceneObject::Create("Popup")->AddComponent<PopupDialog>(window);
    popup->SetFullscreen();
    // One short step leaves the fade unfinished: the popup already covers the canvas, but its
    // opacity is still below 1.
    host.Frame(0.1);
    EXPECT_EQ(window->geometry(), host.canvas->rect());
    EXPECT_LT(popup->Animator.Opacity(), 1.0F);
    host.Frames(3);
    EXPECT_FLOAT_EQ(popup->Animator.Opacity(), 1.0F);
    // QPointer turns null when the label is destroyed, so the last check proves that the window is
    // deleted after the fade and not merely hidden.
    QPointer<QLabel> alive = window;
    popup->Hide();
    host.Frames(4);
    EXPECT_TRUE(alive.isNull());
}

TEST(PopupWindowsUiTest, TheCyclicIndicatorTurnsOnceInTwoSecondsWhileActive) {
    ShellHost host;
    auto* indicator =
        engine::SceneObject::Create("Indicator")->AddComponent<CyclicLoadingIndicator>(host.canvas);
    host.Frame(0.5);
    EXPECT_FLOAT_EQ(indicator->AlphaThresthold, 0.0F);  // inactive: still
    ASSERT_NE(indicator->Parent, nullptr);
    ASSERT_NE(indicator->TargetImage, nullptr);
    // The mask's pixels that are not fully transparent form the ring. Their number is the measure
    // for the shares below, and with more than 100 of them the tolerance of a tenth is at least 10
    // pixels.
    int ring = 0;
    for (int y = 0; y < indicator->MaskTexture.height(); ++y) {
        for (int x = 0; x < indicator->MaskTexture.width(); ++x) {
            ring += qAlpha(indicator->MaskTexture.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    ASSERT_GT(ring, 100);
    // The picture on the indicator's label once the worker has computed it for the threshold of now.
    auto shownPixels = [&] {
        // The deadline bounds the wait so that a computation that hangs cannot block the test for
        // good. When it passes, the pixels on the label at that time are counted and the
        // expectations decide.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Settled when a frame after a finished computation starts no other (the threshold's is shown).
        while (std::chrono::steady_clock::now() < deadline) {
            // A frame of length zero lets the indicator start or take over a computation without
            // moving the threshold, so the count belongs to the value checked just before.
            host.Frame(0.0);
            if (!indicator->Computing()) {
                host.Frame(0.0);
                if (!indicator->Computing()) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const QImage image =
            indicator->TargetImage->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        int shown = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                shown += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        return shown;
    };
    indicator->IndicatorActive = true;
    // One second of a two second turn moves the threshold from 0 to 0.5, which leaves about half
    // of the ring visible.
    host.Frame(1.0);
    EXPECT_NEAR(indicator->AlphaThresthold, 0.5F, 1e-4F);
    EXPECT_NEAR(shownPixels(), ring / 2, ring / 10);
    // Another 1.2 seconds add 0.6 to 0.5, giving 1.1, which wraps to 0.1. The visible share falls
    // as the threshold grows, so about nine tenths of the ring shows, above the bound of eight
    // tenths.
    host.Frame(1.2);
    EXPECT_NEAR(indicator->AlphaThresthold, 0.1F, 1e-4F);  // wrapped
    EXPECT_GT(shownPixels(), ring * 8 / 10);
    EXPECT_LE(shownPixels(), ring) << "outside the ring nothing shows";
}

// A view of a tab for the views-per-tab controller.
class TestTabView final : public engine::Component, public ITabView {
public:
    std::string DisplayName() const override { return name; }
    void Deactivate() override { log->push_back("deactivate " + name); }
    void Activate() override { log->push_back("activate " + name); }
    TabInfo GetTabInfo() const override { return TabInfo(TabViewType::Report, name); }
    std::string name;
    // Belongs to the ReportViews that made the view. It has to be set before the first Activate or
    // Deactivate, as both write through it unchecked.
    std::vector<std::string>* log = nullptr;
};

// Names its views from a counter and gives them all its own log, so entries from different views
// and from the controller stand in one list in the order they happened.
class ReportViews final : public BaseMultiViewsController<TestTabView> {
public:
    ReportViews() : BaseMultiViewsController("Prefabs/Test/ReportView") {}
    std::vector<std::string> log;
    int next = 0;

protected:
    void OnCreateViewInternal(TestTabView* view) override {
        view->name = "Report " + std::to_string(++next);
        view->log = &log;
    }
    void OnRemoveViewInternal(TestTabView* view) override { log.push_back("removed " + view->name); }
};

TEST(PopupWindowsUiTest, ViewsPerTabAreMadeSwitchedAndRemoved) {
    ShellHost host;
    // The path is the one ReportViews passes to its base class, and it must be registered before
    // the first CreateView. The root carries the TestTabView component that the controller works
    // with.
    engine::Templates::Register("Prefabs/Test/ReportView", [](engine::SceneObject* parent) {
        engine::SceneObject* root = engine::SceneObject::Create("View", parent);
        root->AddComponent<TestTabView>();
        return root;
    });
    auto* views = engine::SceneObject::Create("Reports")->AddComponent<ReportViews>();
    TestTabView* first = views->CreateView();
    TestTabView* second = views->CreateView();
    // The template made the object as "View"; the controller has since renamed it after the view's
    // display name.
    EXPECT_EQ(first->sceneObject().name(), "Report 1");
    EXPECT_EQ(first->sceneObject().parent(), &views->sceneObject());
    EXPECT_EQ(views->Current(), second);
    views->SwitchTo(first->GetTabInfo());
    // Switching to the view that is already current activates it again without a deactivate, hence
    // the two equal entries in a row in the expected log.
    views->SwitchTo(first->GetTabInfo());
    views->Remove(first->GetTabInfo());
    // Removing the current view does not promote the remaining one: Report 2 stays open, but
    // nothing is current until the next switch. The log shows no deactivate for the removed view
    // either.
    EXPECT_EQ(views->Current(), nullptr);
    EXPECT_EQ(views->GetOpenViews(), std::vector<TestTabView*>{second});
    views->Remove(TabInfo(TabViewType::Report, "Report 9"));  // only logged
    EXPECT_EQ(views->log,
              (std::vector<std::string>{"activate Report 1", "deactivate Report 1", "activate Report 2",
                                        "deactivate Report 2", "activate Report 1", "activate Report 1",
                                        "removed Report 1"}));
}

TEST(PopupWindowsUiTest, AMessageOpensItsViewInATabThatFollowsTheTab) {
    ShellHost host;
    auto messages = std::make_shared<core::MessageManager>();
    // The controller is not handed the message manager, so the locator is the link between the
    // two. It is registered before the tabs and the controller are made.
    core::InstanceLocator::RegisterInstance(messages, false);
    auto* strip = new QWidget(host.window.get());
    new QHBoxLayout(strip);
    auto* tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(
        strip, testing::MessageBoxes());
    engine::Templates::Register("Prefabs/Test/QrView", [](engine::SceneObject* parent) {
        return engine::SceneObject::Create("QrView", parent);
    });
    auto* canvas = new QWidget(host.canvas);
    auto* controller = engine::SceneObject::Create("Qr")->AddComponent<GenericTabButtonController>(
        "QR", core::MessageType::QRDecodeView, TabViewType::QRDecodeView, canvas, "Prefabs/Test/QrView");
    int opened = 0;
    int closed = 0;
    controller->TabOpened = [&] { ++opened; };
    controller->TabClosed = [&] { ++closed; };
    host.Frame();
    // isVisibleTo asks whether the canvas would show if host.canvas did, so the answer does not
    // depend on the window really being on screen.
    EXPECT_FALSE(canvas->isVisibleTo(host.canvas));

    messages->Send(core::MessageType::QRDecodeView, true);
    host.Frames(2);
    ASSERT_NE(controller->ViewInstance(), nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(tabs->IsActiveTab(TabViewType::QRDecodeView));
    EXPECT_TRUE(controller->IsActive());
    EXPECT_TRUE(canvas->isVisibleTo(host.canvas));

    tabs->SwitchTo3DTab();
    host.Frames(2);
    EXPECT_FALSE(controller->IsActive());
    // Leaving the tab only deactivates the view. The instance is kept, and the next message brings
    // the same tab back.
    EXPECT_FALSE(controller->ViewInstance()->activeSelf());
    messages->Send(core::MessageType::QRDecodeView, true);  // open already: switches back
    host.Frames(2);
    EXPECT_TRUE(controller->ViewInstance()->activeSelf());
    EXPECT_EQ(tabs->OpenTabs().size(), 1U);

    // The tab is identified by its type and name together, so "QR" must match the name given to
    // the controller. Closing, unlike switching away, destroys the view and reports TabClosed
    // once.
    tabs->CloseTab(TabInfo(TabViewType::QRDecodeView, "QR"));
    host.Frames(3);
    EXPECT_EQ(controller->ViewInstance(), nullptr);
    EXPECT_EQ(closed, 1);
    // The locator is reached through static calls and outlives this test, so the entry is taken
    // out to keep it from reaching later tests.
    core::InstanceLocator::UnregisterInstance(messages.get());
}

}  // namespace
}  // namespace qzr::shell
