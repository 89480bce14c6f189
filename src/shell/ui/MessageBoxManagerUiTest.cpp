/*
 * Opens message boxes on a test window, clicks and types into them as a user would, and checks
 * what is drawn, what has the focus and which answer reaches the caller. The fixture gives each
 * test a fresh host and manager, and the callbacks made by Record and RecordInput append to
 * vectors that the test then compares. Boxes are opened on MessageBoxManager directly or through
 * PlatformMessageBoxService, which hands back platform results instead of button numbers. Opening
 * a box or clicking in it is followed by host.Frame() before the widgets are looked at again.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;
using testing::ShowsText;

class MessageBoxTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the manager goes before the host and does not
    // outlive the window its boxes were put on.
    ShellHost host;
    MessageBoxManager boxes;
    std::vector<int> answers;
    std::vector<std::string> texts;

    // Stores the answer as its number, so tests compare plain vectors: 1 is OK, 2 Yes, 3 No and -1
    // None. Each call appends, so a box that answered twice would show up as an extra entry.
    CloseAction Record() {
        return [this](ButtonType b) { answers.push_back(static_cast<int>(b)); };
    }
    CloseInputAction RecordInput() {
        return [this](ButtonType b, const std::string& text) {
            answers.push_back(static_cast<int>(b));
            texts.push_back(text);
        };
    }
    // Runs a frame after the click so that the answer has been handled when the test goes on. The
    // box may be deleted by then, so w must not be used afterwards.
    void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        host.Frame();
    }
};

TEST_F(MessageBoxTest, YesNoBoxShowsItsTextsAndReportsTheButtonThenCloses) {
    MessageBoxUIHandler* box = boxes.Show("Delete <b>all</b> markups?", "Question",
                                          MessageBoxButtonLayout::YesNo, Record(), ButtonType::No);
    host.Frame();
    // Watched: the answer may delete the box with its background at once.
    QPointer<QWidget> background = box->Background;
    EXPECT_TRUE(background->isVisible());
    EXPECT_EQ(background->geometry(), host.canvas->rect()) << "the background covers the canvas";
    EXPECT_TRUE(ShowsText(host.window.get(), "Delete <b>all</b> markups?")) << "shown as plain text";
    EXPECT_TRUE(ShowsText(host.window.get(), "Question"));
    EXPECT_TRUE(box->YesButton.button()->isVisible());
    EXPECT_TRUE(box->NoButton.button()->isVisible());
    EXPECT_FALSE(box->OkButton.button()->isVisible());
    EXPECT_TRUE(box->NoButton.button()->hasFocus()) << "the preselected button has the focus";
    const QImage shot = host.Grab();
    // The button's own position is relative to its parent, so it is mapped to the window, whose
    // coordinates the screenshot uses.
    const QRect yes(box->YesButton.button()->mapTo(host.window.get(), QPoint(0, 0)),
                    box->YesButton.button()->size());
    EXPECT_TRUE(testing::DrawsSomething(shot, yes));
    // Dimmed background: a corner of the canvas is darker than the bare window.
    EXPECT_LT(qGray(shot.pixel(2, 2)), qGray(host.window->palette().window().color().rgb()));

    Click(box->YesButton.button());
    // Yes was clicked although No was preselected: the click decides, and it is reported once, as
    // 2.
    EXPECT_EQ(answers, std::vector<int>{2});
    // Straight after the answer the background may be deleted or just hidden, and either counts as
    // closed. One frame later no background may be left under the canvas.
    EXPECT_TRUE(background.isNull() || !background->isVisible());
    host.Frame();
    EXPECT_TRUE(host.canvas->findChildren<DialogBackground*>().empty()) << "the window is gone";
}

// Code below the user interface asks through the platform's service and gets the platform's answers.
TEST_F(MessageBoxTest, ThePlatformServiceOpensBoxesAndMapsTheirAnswers) {
    PlatformMessageBoxService service(boxes);
    std::vector<platform::MessageBoxResult> results;
    service.ShowYesNo("Open 6 drawings?", "Question", platform::MessageBoxResult::No,
                      platform::MessageBoxResult::No,
                      [&](platform::MessageBoxResult r) { results.push_back(r); });
    host.Frame();
    // The test gets no handler from the service, so it finds the box among the canvas's children
    // and its buttons by their object names.
    auto windows = host.canvas->findChildren<DialogBackground*>();
    ASSERT_EQ(windows.size(), 1U);
    EXPECT_TRUE(ShowsText(host.window.get(), "Open 6 drawings?"));
    QPushButton* no = windows[0]->findChild<QPushButton*>("NoButton");
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(no->hasFocus()) << "the preselected answer has the focus";
    Click(no);
    EXPECT_EQ(results, std::vector<platform::MessageBoxResult>{platform::MessageBoxResult::No});

    // Just a text is passed; the title that must appear is MessageBoxManager::Error.
    service.ShowError("The search text is not valid.");
    host.Frame();
    EXPECT_TRUE(ShowsText(host.window.get(), "The search text is not valid."));
    EXPECT_TRUE(ShowsText(host.window.get(), MessageBoxManager::Error));
    QPushButton* ok = nullptr;
    // A closed background can stay among the canvas's children until it is deleted, so the button
    // is taken from the window that is visible. If there is none, ok stays null and the ASSERT
    // stops the test before the click.
    for (auto* window : host.canvas->findChildren<DialogBackground*>()) {
        if (window->isVisible()) {
            ok = window->findChild<QPushButton*>("OkButton");
        }
    }
    ASSERT_NE(ok, nullptr);
    Click(ok);

    // A titled message with one OK button tells when it closes.
    int closed = 0;
    service.ShowMessage("Restart the viewer.", "Model changed", [&] { ++closed; });
    host.Frame();
    EXPECT_TRUE(ShowsText(host.window.get(), "Restart the viewer."));
    EXPECT_TRUE(ShowsText(host.window.get(), "Model changed"));
    QPushButton* close = nullptr;
    for (auto* window : host.canvas->findChildren<DialogBackground*>()) {
        if (window->isVisible()) {
            close = window->findChild<QPushButton*>("OkButton");
            EXPECT_EQ(window->findChild<QPushButton*>("NoButton")->isVisible(), false);
        }
    }
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(closed, 0);
    Click(close);
    EXPECT_EQ(closed, 1);
}

// A request names its focused button and the answer of a click beside the box, and its texts may follow
// the language while the box is open.
TEST_F(MessageBoxTest, ARequestFocusesItsButtonAndItsTextsFollowTheLanguage) {
    PlatformMessageBoxService service(boxes);
    std::vector<platform::MessageBoxResult> results;
    const auto record = [&](platform::MessageBoxResult r) { results.push_back(r); };
    using Boxes = ScriptLocalization::UIScripts_MessageBox_MessageBoxManager;
    // The language is set by a static call, not per box, so the test starts from English and
    // returns to it at the end. Otherwise later tests would look for English texts in German
    // boxes.
    TranslationManager::SetCurrentLanguage("English");
    const std::string englishTitle = Boxes::TXT_Warning();

    platform::MessageBoxRequest message;
    message.text = "Three files were read.";
    // This passes the text function itself, not its result, so the box can call it again after a
    // language change. message.text is a finished string with nothing to look up anew.
    message.localizedTitle = &Boxes::TXT_Warning;
    message.preselected = platform::MessageBoxResult::Ok;
    message.onClosed = record;
    service.Show(std::move(message));
    host.Frame();
    auto windows = host.canvas->findChildren<DialogBackground*>();
    ASSERT_EQ(windows.size(), 1U);
    QPushButton* ok = windows[0]->findChild<QPushButton*>("OkButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_FALSE(windows[0]->findChild<QPushButton*>("YesButton")->isVisible());
    EXPECT_TRUE(ok->hasFocus()) << "the preselected OK takes the focus, so Enter answers it";
    EXPECT_TRUE(ShowsText(host.window.get(), QString::fromStdString(englishTitle)));
    TranslationManager::SetCurrentLanguage("German");
    host.Frame();
    const std::string germanTitle = Boxes::TXT_Warning();
    // The two titles must differ, or the checks below could not tell a title that followed the
    // language from one that stayed.
    EXPECT_NE(germanTitle, englishTitle);
    EXPECT_TRUE(ShowsText(host.window.get(), QString::fromStdString(germanTitle))) << "the title follows";
    EXPECT_FALSE(ShowsText(host.window.get(), QString::fromStdString(englishTitle)));
    EXPECT_TRUE(ShowsText(host.window.get(), "Three files were read.")) << "a fixed text stays";
    TranslationManager::SetCurrentLanguage("English");
    // The button found before the language changes is still the one to click, so the box has to
    // renew its texts in place instead of building new widgets.
    Click(ok);
    EXPECT_EQ(results, std::vector<platform::MessageBoxResult>{platform::MessageBoxResult::Ok});

    // A question whose text is a term's and whose click beside the box answers No.
    results.clear();
    platform::MessageBoxRequest question;
    question.localizedText = &Boxes::TXT_RenameBoxMessage;
    question.title = "Question";
    question.buttons = platform::MessageBoxRequest::Buttons::YesNo;
    question.preselected = platform::MessageBoxResult::No;
    question.cancelButton = platform::MessageBoxResult::No;
    question.onClosed = record;
    service.Show(std::move(question));
    host.Frame();
    for (auto* window : host.canvas->findChildren<DialogBackground*>()) {
        if (window->isVisible()) {
            EXPECT_TRUE(window->findChild<QPushButton*>("NoButton")->hasFocus());
            EXPECT_FALSE(window->findChild<QPushButton*>("OkButton")->isVisible());
        }
    }
    EXPECT_TRUE(ShowsText(host.window.get(), "Enter the new name"));
    TranslationManager::SetCurrentLanguage("German");
    host.Frame();
    EXPECT_TRUE(ShowsText(host.window.get(), "Neuen Namen eingeben")) << "the question follows";
    TranslationManager::SetCurrentLanguage("English");
    for (auto* window : host.canvas->findChildren<DialogBackground*>()) {
        if (window->isVisible()) {
            // The event is sent to the background widget itself and not to the box lying on it, so
            // it counts as a click beside the box and yields cancelButton.
            Click(window);
        }
    }
    EXPECT_EQ(results, std::vector<platform::MessageBoxResult>{platform::MessageBoxResult::No});
}

TEST_F(MessageBoxTest, ButtonsReportTheirValuesAndTheBackgroundTheCancelButton) {
    struct Case {
        MessageBoxButtonLayout layout;
        ButtonType cancel;
        const char* click;  // a button's object name, "" for the background, "Escape" for that key
        int expected;
    };
    // The second row names OK as the cancel button but clicks No, and the clicked button's 3 wins.
    // The third row clicks the background and gets its cancel button No, again 3. The fourth has
    // no cancel button, yet the click still reports None as -1.
    const Case cases[] = {
        {MessageBoxButtonLayout::OK, ButtonType::OK, "OkButton", 1},
        {MessageBoxButtonLayout::YesNo, ButtonType::OK, "NoButton", 3},
        {MessageBoxButtonLayout::YesNo, ButtonType::No, "", 3},
        {MessageBoxButtonLayout::OK, ButtonType::None, "", -1},
        {MessageBoxButtonLayout::YesNo, ButtonType::No, "Escape", 3},
    };
    for (const Case& c : cases) {
        // Emptied for each round, so the comparison below sees the answer of this box alone.
        answers.clear();
        MessageBoxUIHandler* box = boxes.Show("m", "t", c.layout, Record(), ButtonType::Yes, c.cancel);
        host.Frame();
        if (std::string(c.click) == "Escape") {
            // On the preselected button, which has the focus.
            QTest::keyClick(box->Background->findChild<QPushButton*>("YesButton"), Qt::Key_Escape);
            host.Frame();
        } else if (*c.click) {
            Click(box->Background->findChild<QPushButton*>(c.click));
        } else {
            // A point near the background's corner keeps the click away from the box.
            QTest::mouseClick(box->Background, Qt::LeftButton, {}, QPoint(3, 3));
            host.Frame();
        }
        EXPECT_EQ(answers, std::vector<int>{c.expected}) << c.click;
    }
}

TEST_F(MessageBoxTest, CustomThreeButtonsShowOnlyTheGivenTexts) {
    // The three texts belong to OkButton, YesButton and NoButton in that order, and an empty text
    // hides its button. The answer follows the position, not the text: "Third" sits on NoButton
    // and reports 3.
    MessageBoxUIHandler* box = boxes.ShowCustomThreeButtons("m", "t", "", "", "Third", Record());
    host.Frame();
    EXPECT_FALSE(box->OkButton.button()->isVisible());
    EXPECT_FALSE(box->YesButton.button()->isVisible());
    EXPECT_TRUE(ShowsText(host.window.get(), "Third"));
    Click(box->NoButton.button());
    EXPECT_EQ(answers, std::vector<int>{3});

    answers.clear();
    // Three empty texts leave no button at all, so Button2, which is YesButton, cannot take the
    // focus and the background is what remains to click. No cancel button is named here, and that
    // click reports 1.
    box = boxes.ShowCustomThreeButtons("m", "t", "", "", "", Record(), ButtonType::Button2);
    host.Frame();
    EXPECT_EQ(QApplication::focusWidget() == box->YesButton.button(), false)
        << "a hidden preselected button takes no focus";
    QTest::mouseClick(box->Background, Qt::LeftButton, {}, QPoint(3, 3));
    host.Frame();
    EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(MessageBoxTest, ProgressBoxHasNoButtonAndShowsRoundedPercent) {
    MessageBoxUIHandler* box = boxes.Show("Exporting", "Export", MessageBoxButtonLayout::Progress);
    host.Frame();
    EXPECT_FALSE(box->OkButton.button()->isVisible());
    EXPECT_FALSE(box->YesButton.button()->isVisible());
    EXPECT_FALSE(box->NoButton.button()->isVisible());
    EXPECT_EQ(box->ProgressText->text(), "0%");
    // The first two values are exact halves and show that a half goes to the even number: 0.125 is
    // 12.5 percent and gives 12, 0.375 is 37.5 and gives 38. The last two lie outside 0 to 1 and
    // are held at its ends.
    const std::pair<float, const char*> steps[] = {
        {0.125F, "12%"}, {0.375F, "38%"}, {1.5F, "100%"}, {-1.0F, "0%"}};
    for (const auto& [value, text] : steps) {
        box->SetProgress(value);
        EXPECT_EQ(box->ProgressText->text(), text);
    }
    // The loop ended at -1.0, so a value above the range is set once more: the scale must stop at
    // 1.0 and the bar at its maximum.
    box->SetProgress(1.5F);
    EXPECT_FLOAT_EQ(box->progressScale(), 1.0F);
    EXPECT_EQ(box->Progressbar->value(), box->Progressbar->maximum());
    EXPECT_TRUE(ShowsText(host.window.get(), "100%"));
    box->Close();
    host.Frame();
    EXPECT_TRUE(answers.empty()) << "Close calls no action";
}

TEST_F(MessageBoxTest, TextInputReportsConfirmAndCancelWithTheTypedText) {
    MessageBoxUIHandler* box = boxes.ShowTextInput("Name the view", "Save view", "View 1", RecordInput());
    host.Frame();
    EXPECT_TRUE(box->InputText->hasFocus());
    EXPECT_EQ(box->InputText->text(), "View 1");
    // The field opens with "View 1" in it; clearing it first leaves just the typed text to be
    // reported.
    box->InputText->clear();
    QTest::keyClicks(box->InputText, "North area");
    Click(box->YesButton.button());
    box = boxes.ShowTextInput("Name the view", "Save view", "x", RecordInput());
    host.Frame();
    // Canceling reports the field's text too: the untouched "x" comes back together with 3.
    QTest::mouseClick(box->Background, Qt::LeftButton, {}, QPoint(3, 3));
    host.Frame();
    EXPECT_EQ(answers, (std::vector<int>{2, 3}));
    EXPECT_EQ(texts, (std::vector<std::string>{"North area", "x"}));
}

TEST_F(MessageBoxTest, RequestFormResolvesTypesAndRejectsUnknownOnes) {
    shared::ApiModel::GetMessageCallback request;
    request.Message = "Continue?";
    request.TitleType = shared::ApiModel::TitleType::Warning;
    request.ButtonType = shared::ApiModel::ButtonType::YesNo;
    // Show writes the resolved texts back into the request, which is why they can be read from it
    // below: TitleType::Warning becomes the title "Warning". The YesNo form fills the first two
    // button positions and leaves the third text empty, so NoButton is hidden and YesButton is the
    // request's second button.
    MessageBoxUIHandler* box = boxes.Show(request, Record());
    host.Frame();
    EXPECT_EQ(request.CustomTitle, "Warning");
    EXPECT_EQ(request.CustomTextButton3, "");
    EXPECT_FALSE(box->NoButton.button()->isVisible());
    Click(box->YesButton.button());
    EXPECT_EQ(answers, std::vector<int>{2}) << "the second button reports 2";

    // The cast puts a value into the field that the form does not know. The call must throw
    // without leaving a window behind, which the empty canvas confirms after a frame.
    request.ButtonType = static_cast<shared::ApiModel::ButtonType>(7);
    EXPECT_THROW(boxes.Show(request, Record()), base::ArgumentOutOfRangeError);
    host.Frame();
    EXPECT_TRUE(host.canvas->findChildren<DialogBackground*>().empty());
}

TEST_F(MessageBoxTest, ACloseActionThatOpensABoxGetsANewWindowOverTheClosingOne) {
    // Set from inside the first box's close action, so the second box is opened while the first is
    // still closing. If it reused that window, it would vanish along with it.
    MessageBoxUIHandler* second = nullptr;
    MessageBoxUIHandler* first = boxes.Show("first", "t", MessageBoxButtonLayout::OK,
                                            [&](ButtonType) { second = boxes.ShowInfo("second"); });
    host.Frame();
    Click(first->OkButton.button());
    ASSERT_NE(second, nullptr);
    host.Frame();
    const auto windows = host.canvas->findChildren<DialogBackground*>();
    ASSERT_EQ(windows.size(), 1U);
    EXPECT_TRUE(ShowsText(host.window.get(), "second"));
    EXPECT_FALSE(ShowsText(host.window.get(), "first"));
}

}  // namespace
}  // namespace qzr::shell
