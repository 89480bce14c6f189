/*
 * Drives the real workflow widgets with simulated clicks and key strokes and checks the texts,
 * visibility and validity they then show. Every test calls App() before it builds a widget,
 * because Qt widgets need a running QApplication. The interface language is state shared by the
 * whole process, so a test that changes it sets English again before it ends. The later tests
 * build a whole PanelController over the registered services, with an AuthenticationManager of
 * their own in place of the program's.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/NativeBrowser.h"
#include "remote/ui/ChatHub.h"
#include "remote/ui/PanelController.h"
#include "remote/ui/RemoteUiTestSupport.h"
#include "remote/ui/WorkflowPanel.h"
#include "remote/ui/WorkflowPanelInstaller.h"
#include "remote/ui/WorkflowPopups.h"
#include "remote/ui/WorkflowProperty.h"
#include "shell/localization/TranslationManager.h"
#include "shell/settings/SettingsTargets.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::remote::ui {
namespace {

using testing::App;

// Gives the panel a fixed size and waits until it is on screen: isVisible() is true only under a
// shown window, and the simulated clicks need widgets that are laid out. It keeps a reference, so
// the panel must outlive it.
struct Shown {
    explicit Shown(WorkflowPanel& panel) : panel(panel) {
        panel.resize(360, 600);
        panel.show();
        // EXPECT rather than ASSERT, since ASSERT returns from the function and does not compile
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    WorkflowPanel& panel;
};

TEST(WorkflowPanelUiTest, TheTogglesSwitchBetweenTheFeedAndTheProperties) {
    App();
    WorkflowPanel panel;
    Shown shown(panel);
    EXPECT_TRUE(panel.FeedPanel->isVisible());
    EXPECT_FALSE(panel.PropertiesPanel->isVisible());
    QTest::mouseClick(panel.ToggleProperties, Qt::LeftButton);
    EXPECT_FALSE(panel.FeedPanel->isVisible());
    EXPECT_TRUE(panel.PropertiesPanel->isVisible());
    // Only the other toggle was clicked, so this shows that the two exclude each other.
    EXPECT_FALSE(panel.ToggleFeed->isChecked());
    QTest::mouseClick(panel.ToggleFeed, Qt::LeftButton);
    EXPECT_TRUE(panel.FeedPanel->isVisible());
    EXPECT_FALSE(panel.PropertiesPanel->isVisible());
}

TEST(WorkflowPanelUiTest, ValidationChecksEveryFieldAndShowsEachOnesState) {
    App();
    WorkflowPanel panel;
    auto count = WorkflowPropertyFactory::Create(workflow::PropertyType::Integer);
    // The field gets its Qt parent before the unique_ptr releases it, so the panel's widget tree
    // owns it from here on and deletes it.
    count->setParent(panel.PropertyPanel);
    auto* countEditor = dynamic_cast<WorkflowInput*>(count.release());
    panel.PropertyPanel->setLayout(new QVBoxLayout());
    panel.PropertyPanel->layout()->addWidget(countEditor);
    Shown shown(panel);
    QTest::mouseClick(panel.ToggleProperties, Qt::LeftButton);
    EXPECT_EQ(panel.Title->Name->text(), "Title *");

    // "twelve" is no integer and the required title is still empty, so two fields fail at once
    // while the empty comment stays valid.
    QTest::keyClicks(countEditor->Input, "twelve");
    EXPECT_FALSE(panel.Validate());
    // Both faults show, not only the first.
    EXPECT_FALSE(panel.Title->ShownValid());
    EXPECT_FALSE(countEditor->ShownValid());
    EXPECT_TRUE(panel.Comment->ShownValid());

    QTest::keyClicks(panel.Title->Input, "Leaking flange");
    // keyClicks types into the text already there; without the clear the field would hold
    // "twelve12" and fail again.
    countEditor->Input->clear();
    QTest::keyClicks(countEditor->Input, "12");
    EXPECT_TRUE(panel.Validate());
    EXPECT_TRUE(panel.Title->ShownValid());
    EXPECT_EQ(panel.Title->GetValue(), std::optional<workflow::LooseValue>(std::string("Leaking flange")));
}

TEST(WorkflowPanelUiTest, TheHeaderAndAddressNameTheOpenTicket) {
    App();
    WorkflowPanel panel;
    EXPECT_EQ(panel.Header->text(), "WORKFLOW");
    // Number 0 stands for a ticket that has none yet, so the header says NEW and TicketAddress
    // below gives an empty address.
    panel.SetHeader(true, 0);
    EXPECT_EQ(panel.Header->text(), "WORKFLOW - NEW");
    panel.SetHeader(true, 42);
    EXPECT_EQ(panel.Header->text(), "WORKFLOW - #42");
    EXPECT_EQ(TicketAddress("https://work.example", 42), "https://work.example/workflows/42");
    EXPECT_EQ(TicketAddress("https://work.example", 0), "");
}

// Sets a language for one test and English again at its end.
struct InLanguage {
    explicit InLanguage(const char* code) { shell::TranslationManager::SetLanguage(code); }
    // Runs also when a failed ASSERT leaves the test early, so the next test still starts in
    // English.
    ~InLanguage() { shell::TranslationManager::SetLanguage("en"); }
};

// The workflow panel opened in German speaks German, every button showing its whole text; picking English
// turns it to English at once, the header of the open ticket included.
TEST(WorkflowPanelUiTest, ThePanelSpeaksTheLanguageChosenAndFollowsAChange) {
    App();
    // Declared before the panel, so the panel is built in German and is destroyed before the
    // language goes back to English.
    InLanguage german("de");
    platform::AuthenticationManager authentication{nullptr};
    QWidget window;
    window.setLayout(new QVBoxLayout());
    PanelController panel(&window, RegisteredWorkflowPanelServices(&authentication));
    window.layout()->addWidget(panel.View());
    window.resize(420, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WorkflowPanel& view = *panel.View();
    QTest::mouseClick(view.ToggleProperties, Qt::LeftButton);

    // One table serves both passes: the German column is checked after opening and the English one
    // after the change, on the same widgets.
    const struct {
        QWidget* widget;
        const char* german;
        const char* english;
    } texts[] = {
        {panel.LoginButton, "Anmelden", "Log in"},
        {panel.NewButton, "Neues Ticket", "New ticket"},
        {panel.SaveButton, "Speichern", "Save"},
        {panel.ResetButton, "Zurücksetzen", "Reset"},
        {panel.BrowserButton, "Im Browser öffnen", "Open in browser"},
        {panel.CloseButton, "Schließen", "Close"},
        {view.ToggleFeed, "Verlauf", "Feed"},
        {view.ToggleProperties, "Eigenschaften", "Properties"},
        {view.Chat->SubmitInput, "Senden", "Send"},
        {view.Title->Name, "Titel *", "Title *"},
        {view.UserName->Name, "Zugewiesen", "Assigned"},
        {view.Location->Name, "Ort", "Location"},
        {view.Stakeholders->Name, "Beteiligte", "Stakeholders"},
        {panel.ContentLoading, "Wird geladen...", "Loading..."},
    };
    // Buttons and labels share no base class with a text(), hence the two casts. The second is not
    // checked for null, so a row may only hold a button or a label.
    const auto textOf = [](const QWidget* widget) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            return button->text().toStdString();
        }
        return qobject_cast<const QLabel*>(widget)->text().toStdString();
    };
    for (const auto& row : texts) {
        EXPECT_EQ(textOf(row.widget), row.german);
        // Only visible buttons are measured, as a hidden one need not have been laid out. A button
        // narrower than its size hint would cut its text.
        if (qobject_cast<const QAbstractButton*>(row.widget) != nullptr && row.widget->isVisible()) {
            EXPECT_GE(row.widget->width(), row.widget->sizeHint().width()) << row.german << " is cut";
        }
    }
    EXPECT_EQ(view.Header->text().toStdString(), "ARBEITSABLAUF");
    EXPECT_EQ(view.Template->Dropdown->itemText(0).toStdString(), "Keine Auswahl");
    EXPECT_EQ(view.Chat->InputField->placeholderText().toStdString(), "Nachricht");
    view.SetHeader(true, 0);
    EXPECT_EQ(view.Header->text().toStdString(), "ARBEITSABLAUF - NEU");
    // The header stays at number 12 from here, so the English header checked below can only come
    // from the language change and not from another SetHeader.
    view.SetHeader(true, 12);
    EXPECT_EQ(view.Header->text().toStdString(), "ARBEITSABLAUF - #12");

    shell::TranslationManager::SetLanguage("en");
    for (const auto& row : texts) {
        EXPECT_EQ(textOf(row.widget), row.english);
    }
    EXPECT_EQ(view.Header->text().toStdString(), "WORKFLOW - #12");
    EXPECT_EQ(view.Template->Dropdown->itemText(0).toStdString(), "No selection");
    EXPECT_EQ(view.Chat->InputField->placeholderText().toStdString(), "Message");
}

// The document viewer's buttons in German.
TEST(WorkflowPanelUiTest, TheDocumentViewerSpeaksGerman) {
    App();
    InLanguage german("de");
    // Lives on the stack and is not closed here: the viewer sets WA_DeleteOnClose, and a close
    // would delete it.
    PdfViewerPopup popup;
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_EQ(popup.PreviousButton->text().toStdString(), "Vorherige Seite");
    EXPECT_EQ(popup.NextButton->text().toStdString(), "Nächste Seite");
    // The close button is a local of the viewer's constructor, not a member, so it is looked up
    // among the child buttons by its text.
    const auto closes = popup.findChildren<QPushButton*>();
    EXPECT_TRUE(std::any_of(closes.begin(), closes.end(), [](const QPushButton* button) {
        return button->text() == QString("Schließen");
    }));
}

// Without a configured server the login says so and where the address is set, in the user's language, and
// nothing is sent anywhere.
TEST(WorkflowPanelUiTest, ALoginWithoutAServerAddressSaysThatNoServerIsConfiguredAndWhereItIsSet) {
    struct Case {
        const char* language;
        const char* status;
        const char* title;
    };
    App();
    qzr::testing::RequestTestEnvironment env;
    shell::settings::SettingsTargets targets;
    core::InstanceLocator::RegisterInstance<shell::settings::SettingsTargets>(&targets, true);
    platform::AuthenticationManager authentication{nullptr};
    std::vector<std::string> opened;
    // Records each address instead of starting a browser; the list staying empty shows that no
    // login page was opened.
    platform::NativeBrowser::SetOpener([&](const std::string& url) { opened.push_back(url); });
    QWidget holder;
    holder.setLayout(new QVBoxLayout());
    // Held by pointer so that the test can destroy the panel before it takes down what the panel
    // uses.
    auto panel = std::make_unique<PanelController>(&holder, RegisteredWorkflowPanelServices(&authentication));
    holder.layout()->addWidget(panel->View());
    holder.resize(400, 600);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    for (const Case& c : {Case{"en", "Login failed: No workflow server is configured.", "Login failed"},
                          Case{"de", "Anmeldung fehlgeschlagen: Es ist kein Workflow-Server eingerichtet.",
                               "Anmeldung fehlgeschlagen"}}) {
        SCOPED_TRACE(c.language);
        shell::TranslationManager::SetLanguage(c.language);
        targets.TavConnection = "";
        targets.TavAuthority = "";
        // Emptied for each language, or the wait below would end at once on the message of the
        // round before.
        env.MessageBoxes.Messages.clear();
        QTest::mouseClick(panel->LoginButton, Qt::LeftButton);
        // The message may come after the click has returned, so Qt's events are processed until a
        // box appears.
        ASSERT_TRUE(env.RunUntil([&] {
            QApplication::processEvents();
            return !env.MessageBoxes.Messages.empty();
        }));
        const std::string status = panel->Status->text().toStdString();
        // rfind with position 0 matches only at the start: the status must begin with this text,
        // and the checks below look for the setting and the file in the rest.
        EXPECT_EQ(status.rfind(c.status, 0), 0u) << status;
        EXPECT_NE(status.find("TavConnection"), std::string::npos) << status;
        EXPECT_NE(status.find("defaultConfig.qzr"), std::string::npos) << status;
        EXPECT_EQ(status.find("\"\""), std::string::npos) << status;
        EXPECT_EQ(env.MessageBoxes.Messages.back().Title, c.title);
        EXPECT_TRUE(opened.empty());
    }
    shell::TranslationManager::SetLanguage("en");
    // The panel goes first, while its settings are still registered. Then the opener is removed,
    // which refers to the local list, and last the local settings object.
    panel.reset();
    platform::NativeBrowser::SetOpener(nullptr);
    core::InstanceLocator::UnregisterInstance<shell::settings::SettingsTargets>(&targets);
}

}  // namespace
}  // namespace qzr::remote::ui
