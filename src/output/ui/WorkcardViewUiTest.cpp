// The work card panel as a user meets it: the picker lists an empty entry and the cards with their due
// dates; choosing a card shows its description, colours the model by its custom attribute, puts its
// attributes first and offers its report; the empty entry clears the choice but keeps the colouring; the
// mail button puts the body on the clipboard and opens a mail address with escaped recipients.

#include "output/ui/WorkcardViewController.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/IBrowserClientServices.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::output {
namespace {

// Puts a real panel into a host window and joins its services to recording members, so the tests
// can compare what the panel asked for after key presses and mouse clicks. ShowReportInModel and
// ShowInformation stay unset, so the panel has to skip them.
class WorkcardViewUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One card with all the fields the panel reads, and below it one with nothing but its
        // work, which shows that the optional parts may be missing.
        WorkCardExcelLine pumps;
        pumps.Work = "Check pumps";
        pumps.Description = "All pumps of unit 3";
        pumps.DueDate = "2024-01-15";
        // Set by hand because the picker builds its entry from the parsed date and not from the
        // DueDate text.
        pumps.DueDateParsed = core::DateTime(2024, 1, 15);
        pumps.Report = "Valves";
        pumps.ColorMode = "State";
        pumps.Attributes = std::vector<std::string>{"Tag", "Size"};
        WorkCardExcelLine undated;
        undated.Work = "Walk round";
        WorkcardViewController::Services services;
        services.ColorBy = [this](const std::string& mode) { colored.push_back(mode); };
        services.SetPriorityAttributes = [this](const std::vector<std::string>& keys) { priority = keys; };
        // Answers with the value knowsReport has at the click, so a test can turn a known report
        // into an unknown one after the panel was built.
        services.GoToReport = [this](const std::string& report) {
            reports.push_back(report);
            return knowsReport;
        };
        services.OpenReportSelection = [this] { ++selections; };
        // There is no "Workcard_Header" here, which makes the panel fall back to its own header
        // text. The recipient holds "?" and "=" on purpose: unescaped, they would add a cc field
        // to the mail address.
        services.Meta = [](const std::string& key) -> std::optional<std::string> {
            if (key == "WorkcardMail_To") {
                return "a@b.de?cc=x@y.de";
            }
            if (key == "WorkcardMail_Subject") {
                return "%workcard% done";
            }
            if (key == "WorkcardMail_Body") {
                return "Hello,";
            }
            return std::nullopt;
        };
        services.ChangesetText = [] { return std::string("Tag P-101: State open -> closed"); };
        services.OpenUrl = [this](const std::string& url) { opened = url; };
        // Reads the member at each call, so a test may set its client after SetUp. Null stands for
        // the desktop.
        services.BrowserClient = [this]() -> platform::IBrowserClientServices* { return browserClient; };
        panel = std::make_unique<WorkcardViewController>(std::vector<WorkCardExcelLine>{pumps, undated},
                                                         services, host.window.get());
        panel->setGeometry(0, 0, 400, 300);
        panel->show();
        host.Frame();
    }

    // Uses keys because setting the index in code would not emit `activated`, and the card would
    // not be applied. Each press moves one entry and applies it, so going from 0 to 2 also applies
    // card 1 on the way. The index must be one the picker has, or the loop does not end.
    void Choose(int index) {
        QComboBox* picker = panel->Picker();
        picker->setFocus();
        while (picker->currentIndex() < index) {
            QTest::keyClick(picker, Qt::Key_Down);
        }
        while (picker->currentIndex() > index) {
            QTest::keyClick(picker, Qt::Key_Up);
        }
        host.Frame();
    }

    // Declared before the panel and so destroyed after it. The panel is a child of this window;
    // destroyed first, it leaves its parent, and the window does not delete it again.
    shell::testing::ShellHost host;
    std::unique_ptr<WorkcardViewController> panel;
    // Keeps every call in order, while `priority` holds the last list only. The number of entries
    // thus shows whether a step coloured the model again.
    std::vector<std::string> colored;
    std::vector<std::string> priority;
    std::vector<std::string> reports;
    bool knowsReport = true;
    int selections = 0;
    std::string opened;
    platform::IBrowserClientServices* browserClient = nullptr;
};

// A streaming instance's browser client that keeps the mails it is handed.
class MailingClient final : public platform::IBrowserClientServices {
public:
    bool HasRemoteControl() const override { return remoteControl; }
    bool UseBrowserClientIO() const override { return true; }
    bool IsStreamingOnly() const override { return false; }
    bool HandleOpenUrl(const std::string&) override { return remoteControl; }
    // Takes a mail only under remote control; otherwise it keeps nothing and returns false, which
    // sends the panel on to OpenUrl.
    bool HandleMailTo(const std::string& mailtoUrl, const std::string& body) override {
        if (!remoteControl) {
            return false;
        }
        mails.emplace_back(mailtoUrl, body);
        return true;
    }
    void ProcessUploadFromClient(std::vector<std::string>, FileSelected) override {}
    void ProcessDownloadToClient(const std::string&, std::vector<std::uint8_t>) override {}

    bool remoteControl = false;
    std::vector<std::pair<std::string, std::string>> mails;
};

TEST_F(WorkcardViewUiTest, ChoosingACardAppliesItAndTheEmptyEntryClearsTheChoice) {
    QComboBox* picker = panel->Picker();
    // The empty entry and the two cards. The check must stop the test on failure, as the entries
    // are read by index next.
    ASSERT_EQ(picker->count(), 3);
    EXPECT_TRUE(picker->itemText(0).isEmpty());
    EXPECT_EQ(picker->itemText(1).toStdString(), "Check pumps (Monday, 15 January 2024)");
    EXPECT_EQ(picker->itemText(2).toStdString(), "Walk round");
    EXPECT_EQ(panel->Header()->text().toStdString(), "Workcard");
    EXPECT_FALSE(panel->GoToModelButton()->isEnabled());

    Choose(1);
    EXPECT_EQ(panel->Description()->text().toStdString(), "All pumps of unit 3");
    EXPECT_EQ(colored, (std::vector<std::string>{"State"}));
    EXPECT_EQ(priority, (std::vector<std::string>{"Tag", "Size"}));
    EXPECT_EQ(panel->ReportButton()->text().toStdString(), "Go to report (Valves)");
    EXPECT_TRUE(panel->GoToModelButton()->isEnabled());
    QTest::mouseClick(panel->ReportButton(), Qt::LeftButton);
    EXPECT_EQ(reports, (std::vector<std::string>{"Valves"}));
    EXPECT_EQ(selections, 0);
    // A report the package does not define leaves the choice to the user.
    knowsReport = false;
    // The service now returns false, so the same click falls through to the report selection.
    QTest::mouseClick(panel->ReportButton(), Qt::LeftButton);
    EXPECT_EQ(selections, 1);

    Choose(0);
    EXPECT_TRUE(panel->Description()->text().isEmpty());
    EXPECT_EQ(panel->ReportButton()->text().toStdString(), "Select a report");
    EXPECT_FALSE(panel->GoToModelButton()->isEnabled());
    EXPECT_FALSE(panel->CurrentSelection().has_value());
    // The colouring stays.
    EXPECT_EQ(colored.size(), 1U);
}

TEST_F(WorkcardViewUiTest, TheMailPutsTheBodyOnTheClipboardAndEscapesTheRecipients) {
    Choose(1);
    QTest::mouseClick(panel->MailButton(), Qt::LeftButton);
    // The mail text, a line break and the changes, exactly as MailOf joins them.
    EXPECT_EQ(platform::Clipboard::FromClipboard(), "Hello,\nTag P-101: State open -> closed");
    // "?" became %3F and "=" %3D, so the recipient stays one address. The URL's body only asks to
    // paste, since the real text is on the clipboard.
    EXPECT_EQ(
        opened,
        "mailto:a@b.de%3Fcc%3Dx@y.de?Subject=Check%20pumps%20done&Body=---%20Please%20paste%20body%20from%20"
        "clipboard%20---");
}

TEST_F(WorkcardViewUiTest, TheMailGoesToTheBrowserClientHoldingRemoteControlWithItsBody) {
    const std::string body = "Hello,\nTag P-101: State open -> closed";
    const std::string mailto = "mailto:a@b.de%3Fcc%3Dx@y.de?Subject=Check%20pumps%20done";
    // Lives on the test's stack; the panel asks for it only during a click on the mail button.
    MailingClient client;
    browserClient = &client;
    Choose(1);
    // Connected clients without remote control: the local user pastes the body into the desktop's mail.
    platform::Clipboard::ToClipboard("before");
    QTest::mouseClick(panel->MailButton(), Qt::LeftButton);
    EXPECT_TRUE(client.mails.empty());
    EXPECT_EQ(platform::Clipboard::FromClipboard(), body);
    // Compares the start only, as the paste request that follows is covered by the test before.
    EXPECT_TRUE(opened.starts_with(mailto + "&Body=")) << opened;

    // The controlling client gets address, subject and body; nothing opens here, the clipboard stays.
    client.remoteControl = true;
    // Cleared, because the URL of the first click would otherwise still be there and hide whether
    // the second one opened something.
    opened.clear();
    // A marker differing from the body, so the last check can tell an untouched clipboard from one
    // written again.
    platform::Clipboard::ToClipboard("before");
    QTest::mouseClick(panel->MailButton(), Qt::LeftButton);
    ASSERT_EQ(client.mails.size(), 1U);
    EXPECT_TRUE(client.mails[0].first.starts_with(mailto)) << client.mails[0].first;
    EXPECT_EQ(client.mails[0].second, body);
    EXPECT_TRUE(opened.empty()) << opened;
    EXPECT_EQ(platform::Clipboard::FromClipboard(), "before");
}

}  // namespace
}  // namespace qzr::output
