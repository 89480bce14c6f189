// A message box another program asks for: shown in the window with the buttons the request names, and
// the command answered with the number of the button the user clicked, as a user meets it (real widgets,
// clicked with QTest).

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/commands/ApiResult.h"
#include "api/controller/ApiController.h"
#include "api/controller/ViewerStub.h"
#include "shell/Texts.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::api {
namespace {

using shell::testing::ShellHost;
using shell::testing::ShowsText;

// Writes each answer down as one line: the error type's number, the message, then the data as JSON
// or "-" when there is none. A click on the second button reads `0 OK {"MessageCallback":2}`.
class Answers final : public ICallbackHandler {
public:
    bool ResultCallback(ErrorType type, const std::optional<std::string>& message, std::int64_t,
                        const core::OrderedJson* data, bool) override {
        // Taken here and in Results, which returns a copy, so an answer may arrive on another
        // thread while the test is polling.
        const std::lock_guard lock(_lock);
        _results.push_back(std::to_string(static_cast<int>(type)) + " " + message.value_or("") + " " +
                           (data != nullptr ? data->dump() : std::string("-")));
        return true;
    }
    std::vector<std::string> Results() const {
        const std::lock_guard lock(_lock);
        return _results;
    }

private:
    mutable std::mutex _lock;
    std::vector<std::string> _results;
};

class MessageCallbackUiTest : public ::testing::Test {
protected:
    MessageCallbackUiTest() {
        // The service is looked up through this function and stays owned by the fixture.
        viewer.Services.MessageBoxes = [this] { return &service; };
        controller.Start();
    }

    // Pastes `record`, which must be a complete JSON object, into a command and returns without
    // waiting. The handler is shared with the controller, so the test can read the answer whenever
    // it comes.
    std::shared_ptr<Answers> Ask(const std::string& record) {
        auto answers = std::make_shared<Answers>();
        controller.ExecuteCommandFromWebClient(
            R"({"Command":"GetMessageCallback","RequestId":9,"AdditionalParameters":{"GetMessageCallback":)" +
                record + "}}",
            answers);
        return answers;
    }
    // The box on the screen once it shows; null when none shows in time.
    shell::DialogBackground* ShownBox() {
        // Draws up to 200 frames until a visible box turns up. Whichever box is visible is taken,
        // so a test has to answer one box before it asks for the next.
        shell::DialogBackground* shown = nullptr;
        for (int frame = 0; frame < 200 && shown == nullptr; ++frame) {
            host.Frame();
            for (auto* box : host.canvas->findChildren<shell::DialogBackground*>()) {
                if (box->isVisible()) {
                    shown = box;
                }
            }
        }
        return shown;
    }
    // Collects the texts in the fixed order OkButton, YesButton, NoButton, which is also the order
    // of the answers 1, 2 and 3; hidden buttons are left out.
    std::vector<std::string> VisibleButtons(shell::DialogBackground& box) {
        std::vector<std::string> texts;
        for (const char* name : {"OkButton", "YesButton", "NoButton"}) {
            auto* button = box.findChild<QPushButton*>(name);
            if (button != nullptr && button->isVisible()) {
                texts.push_back(button->text().toStdString());
            }
        }
        return texts;
    }
    // Returns false after 200 frames instead of failing here, so the caller's assertion can name
    // the case.
    bool Answered(const Answers& answers) {
        for (int frame = 0; frame < 200 && answers.Results().empty(); ++frame) {
            host.Frame();
        }
        return !answers.Results().empty();
    }

    // Order matters in these members: service is built from boxes and controller from viewer.
    // Destruction runs backwards, so the controller goes first, while the viewer and the message
    // service it was given still exist.
    ShellHost host;
    shell::MessageBoxManager boxes;
    shell::PlatformMessageBoxService service{boxes};
    // A viewer with a loaded model and nothing else: the message commands need no more.
    ViewerStub viewer;
    ApiController controller{viewer};
};

// Each case asks for a box, compares its visible buttons, clicks and compares the answer.
TEST_F(MessageCallbackUiTest, TheCommandAnswersWithTheButtonTheUserClicked) {
    struct Case {
        std::string record;
        std::vector<std::string> buttons;
        // The button clicked by its object name; none: a click beside the box.
        const char* click;
        // The number follows the button's place, not its object name or text. With three buttons,
        // OkButton reads Yes, YesButton reads No and NoButton reads Cancel, so a click on NoButton
        // answers 3.
        std::string answer;
    };
    const std::vector<Case> cases{
        // Only the second of the custom buttons has a text: it alone shows, and answers 2.
        {R"({"Message":"Pump P-101 is due","TitleType":0,"CustomTitle":"Maintenance",)"
         R"("ButtonType":0,"CustomTextButton2":"Later"})",
         {"Later"},
         "YesButton",
         R"({"MessageCallback":2})"},
        // A click beside the box counts as the first button, shown or not.
        {R"({"Message":"Pump P-101 is due","TitleType":0,"CustomTitle":"Maintenance",)"
         R"("ButtonType":0,"CustomTextButton2":"Later"})",
         {"Later"},
         nullptr,
         R"({"MessageCallback":1})"},
        {R"({"Message":"Open the sheet?","TitleType":1,"ButtonType":3})",
         {shell::Localize("ModelSelection/LoadModel/TXT_Yes"),
          shell::Localize("ModelSelection/LoadModel/TXT_No"),
          shell::Localize("Resources/Prefabs/UI/AttributeConditionPopup/TXT_Cancel")},
         "NoButton",
         R"({"MessageCallback":3})"},
        {R"({"Message":"Saved","TitleType":2,"ButtonType":1})",
         {shell::Localize("Resources/Prefabs/UI/AttributeConditionPopup/TXT_OK")},
         "OkButton",
         R"({"MessageCallback":1})"},
    };
    for (const Case& c : cases) {
        const auto answers = Ask(c.record);
        shell::DialogBackground* box = ShownBox();
        ASSERT_NE(box, nullptr) << c.record;
        // Expected texts come from Localize where the box uses built-in ones, so the comparison
        // doesn't depend on the language.
        EXPECT_EQ(VisibleButtons(*box), c.buttons) << c.record;
        // The command waits for the user.
        host.Frames(3);
        // Three frames with the box open give an answer sent too early the chance to show up.
        EXPECT_TRUE(answers->Results().empty()) << c.record;
        if (c.click != nullptr) {
            QTest::mouseClick(box->findChild<QPushButton*>(c.click), Qt::LeftButton);
        } else {
            // The point (3, 3) is in the top left corner of the background widget, away from the
            // box it surrounds.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        }
        ASSERT_TRUE(Answered(*answers)) << c.record;
        // Comparing the whole list also catches a second answer that has arrived by now.
        EXPECT_EQ(answers->Results(), std::vector<std::string>{"0 OK " + c.answer}) << c.record;
    }
    // The title of the request shows with its box.
    const auto titled = Ask(R"({"Message":"Check the valve","TitleType":3,"ButtonType":2})");
    shell::DialogBackground* box = ShownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(ShowsText(
        box, QString::fromStdString(shell::Localize("UIScripts/MessageBox/MessageBoxManager/TXT_Error"))));
    EXPECT_TRUE(ShowsText(box, "Check the valve"));
    QTest::mouseClick(box->findChild<QPushButton*>("YesButton"), Qt::LeftButton);
    ASSERT_TRUE(Answered(*titled));
    EXPECT_EQ(titled->Results(), std::vector<std::string>{R"(0 OK {"MessageCallback":2})"});
}

// A bad request is answered with error type 1 and a message, without waiting for a user. The final
// "-" in the expected lines is the mark Answers writes for missing data, not part of the message.
TEST_F(MessageCallbackUiTest, ARequestWithoutItsRecordOrWithAnUnknownKindShowsNothing) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"Command":"GetMessageCallback","RequestId":9})",
         R"(1 GetMessageCallback needs its parameter record "GetMessageCallback" -)"},
        {R"({"Command":"GetMessageCallback","RequestId":9,"AdditionalParameters":)"
         R"({"GetMessageCallback":{"Message":"m","TitleType":7,"ButtonType":1}}})",
         "1 Unknown title type 7 -"},
        {R"({"Command":"GetMessageCallback","RequestId":9,"AdditionalParameters":)"
         R"({"GetMessageCallback":{"Message":"m","TitleType":1,"ButtonType":4}}})",
         "1 Unknown button type 4 -"},
    };
    // These commands are sent as they stand, since Ask would add the record that the first case
    // leaves out. The other two go beyond the kinds used above, where titles and buttons run from
    // 0 to 3.
    for (const auto& [message, answer] : cases) {
        auto answers = std::make_shared<Answers>();
        controller.ExecuteCommandFromWebClient(message, answers);
        ASSERT_TRUE(Answered(*answers)) << message;
        EXPECT_EQ(answers->Results(), std::vector<std::string>{answer}) << message;
    }
    for (auto* box : host.canvas->findChildren<shell::DialogBackground*>()) {
        // A hidden box may exist, so the check is for visibility and not for an empty list.
        EXPECT_FALSE(box->isVisible());
    }
}

}  // namespace
}  // namespace qzr::api
