// The Tools menu's isolation-plan dialog as a user fills it, against the stand-in of the plan server: what
// it refuses before anything is sent, a plan opened from the server into the object tree, a new plan
// created in the tree, and a refused opening that keeps the dialog open with its reason.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/CommandTable.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "tools/plans/IsolationPlanManager.h"
#include "tools/plans/IsolationPlanServerTestSupport.h"
#include "tools/ui/IsolationPlanDialog.h"
#include "trees/IsolationPlans.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;

// Drives the dialog with simulated key strokes and mouse clicks, then checks what it tells the
// user and what became of the plans. SetUp puts one serialised plan in the server's folder and
// installs the dialog, Show opens it through the menu command, and Type and Told fill its fields
// and read its message. Opening a plan waits for replies, so those tests run env until a condition
// holds, while refused input and creation are checked straight after the click. The server's
// request log shows in each test what was sent.
class IsolationPlanDialogUiTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    trees::ObjectTypeRegistry kinds;
    void SetUp() override {
        trees::RegisterBaseObjectTypes(kinds);
        ASSERT_TRUE(server.Started()) << "the plan server did not start";
        // The server's copy of plan p7, as the client would have uploaded it.
        const trees::IsolationPlan stored("Line 20 isolation");
        std::vector<std::uint8_t> bytes;
        stored.ToPersistence().ToContainer()->Serialize(bytes);
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before a request can ask for it.
        std::ofstream(server.Folder() / "p7.container", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        window.resize(400, 300);
        window.show();
        // The plans come from a callback that reads plansShown when called, so a test can take
        // them away or give them back while the dialog is open.
        InstallIsolationPlanDialog(
            window, [this] { return plansShown ? &plans : nullptr; }, commands);
    }
    // Runs while the fixture's members still exist, and empties the process-wide locator before
    // the next test starts.
    void TearDown() override { core::InstanceLocator::ClearAll(); }

    // The dialog as the Tools menu's command shows it.
    IsolationPlanDialog* Show() {
        commands.Execute(interaction::UIID::OpenIsolationPlan);
        // A dialog that is missing or hidden comes back as null, which the tests assert on before
        // they use it.
        auto* dialog = window.findChild<IsolationPlanDialog*>("IsolationPlanDialog");
        return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
    }
    static void Type(QLineEdit* field, const std::string& text) {
        // Key clicks add to the text already there, and the server address stays in the dialog
        // between two showings, so the field is emptied first.
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(text));
    }
    static std::string Told(const IsolationPlanDialog& dialog) {
        return dialog.Message()->text().toStdString();
    }

    // Widgets need a QApplication, so this stands ahead of window in the order of construction.
    QApplication& application = shell::testing::App();
    testing::RequestTestEnvironment env;
    trees::TreeManager tree{"Plant", kinds};
    trees::SaveLoadManager projects{tree};
    IsolationPlanManager plans{{[this]() -> platform::IMessageBoxService* { return &env.MessageBoxes; },
                                [this] { return &projects; }, [this] { return &tree; }}};
    bool plansShown = true;
    shell::CommandTable commands{nullptr};
    test::IsolationPlanServer server{fs::temp_directory_path() /
                                     ("qzr_plans_dialog_" + std::to_string(::getpid()))};
    // Declared last and so destroyed first: the dialog inside it goes while the plans, commands
    // and server still exist.
    QWidget window;
};

TEST_F(IsolationPlanDialogUiTest, RefusesWhatWouldLeakTheTokenOrBendTheAddressBeforeAnythingIsSent) {
    plansShown = false;
    IsolationPlanDialog* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Isolation plan");
    EXPECT_EQ(dialog->Token()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->ApiKey()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(Told(*dialog), "Isolation plans are opened once a model is loaded.");

    plansShown = true;
    // Rows with BASE get the address of the running server, which is known only at run time. A
    // blank inside an identifier is refused for creation too, and a name made of one space counts
    // as no name.
    const struct {
        const char* Server;
        const char* Plan;
        const char* Name;
        QPushButton* (IsolationPlanDialog::*Button)() const;
        std::string Told;
    } cases[] = {
        {"http://plans.example.com", "p7", "", &IsolationPlanDialog::OpenButton,
         "The server http://plans.example.com is refused: only https, or http to this computer, is used."},
        {"BASE", "../p7", "", &IsolationPlanDialog::OpenButton,
         "A plan identifier is made of letters, digits, \".\", \"_\" and \"-\"."},
        {"BASE", "p 7", "Tank", &IsolationPlanDialog::CreateButton,
         "A plan identifier is made of letters, digits, \".\", \"_\" and \"-\"."},
        {"BASE", "p8", " ", &IsolationPlanDialog::CreateButton, "A new plan needs a name."},
    };
    for (const auto& c : cases) {
        Type(dialog->Server(), c.Server == std::string("BASE") ? server.Base() : c.Server);
        // Token and key are filled in for each row, so that the refusal must come from the
        // address, the identifier or the name.
        Type(dialog->Token(), "secret-token");
        Type(dialog->ApiKey(), "key-7");
        Type(dialog->PlanId(), c.Plan);
        Type(dialog->PlanName(), c.Name);
        QTest::mouseClick((dialog->*c.Button)(), Qt::LeftButton);
        EXPECT_EQ(Told(*dialog), c.Told) << c.Server << " " << c.Plan;
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(server.Requests(), "");
    EXPECT_TRUE(tree.DocumentRoot()->Children().empty());
}

TEST_F(IsolationPlanDialogUiTest, OpensAPlanFromTheServerIntoTheTreeAndCreatesANewOneThere) {
    IsolationPlanDialog* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    Type(dialog->Server(), server.Base());
    Type(dialog->Token(), "secret-token");
    Type(dialog->ApiKey(), "key-7");
    // Blanks around the identifier are dropped: the requests below ask for p7.
    Type(dialog->PlanId(), " p7 ");
    QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
    // The click returns before the server's reply is handled, so the button can be seen disabled
    // while the opening is under way.
    EXPECT_FALSE(dialog->OpenButton()->isEnabled()) << "one opening at a time";
    ASSERT_TRUE(env.RunUntil([&] { return !dialog->isVisible(); }));
    const auto opened = plans.Plan("p7");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Name(), "Line 20 isolation");
    EXPECT_EQ(opened->Parent(), tree.DocumentRoot());
    // The lock is asked for before the container, and the log keeps that order.
    EXPECT_EQ(server.Requests(), "GET /api/QZR/Lock/p7\nGET /api/QZR/Container/p7\n");
    EXPECT_TRUE(dialog->Token()->text().isEmpty() && dialog->ApiKey()->text().isEmpty())
        << "the secrets leave the dialog with it";
    EXPECT_EQ(dialog->Server()->text().toStdString(), server.Base());

    // Shown again: a new plan is made in the tree, nothing is sent until it is saved.
    ASSERT_EQ(Show(), dialog);
    Type(dialog->Token(), "secret-token");
    Type(dialog->ApiKey(), "key-7");
    Type(dialog->PlanId(), "new-1");
    Type(dialog->PlanName(), "Tank T-3");
    // Creation finishes within the click, so no waiting is needed before the checks.
    QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const auto created = plans.Plan("new-1");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Name(), "Tank T-3");
    EXPECT_EQ(tree.DocumentRoot()->Children().size(), 2U);
    EXPECT_EQ(server.Requests(), "GET /api/QZR/Lock/p7\nGET /api/QZR/Container/p7\n");
}

TEST_F(IsolationPlanDialogUiTest, ARefusedOpeningKeepsTheDialogWithItsReason) {
    IsolationPlanDialog* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    Type(dialog->Server(), server.Base());
    Type(dialog->Token(), "wrong-token");
    Type(dialog->ApiKey(), "key-7");
    Type(dialog->PlanId(), "p7");
    QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
    // The dialog stays visible after a refusal, so the end of the attempt is recognised by the
    // button being enabled again.
    ASSERT_TRUE(env.RunUntil([&] { return dialog->OpenButton()->isEnabled(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Told(*dialog), "The plan p7 could not be opened.");
    EXPECT_EQ(plans.Plan("p7"), nullptr);
    ASSERT_FALSE(env.MessageBoxes.Errors.empty());
    EXPECT_EQ(env.MessageBoxes.Errors.back(), "[" + server.Base() + "]: Unauthorized");
    // The refusal came with the lock request, so the container was never asked for.
    EXPECT_EQ(server.Requests(), "GET /api/QZR/Lock/p7\n");
}

}  // namespace
}  // namespace qzr::tools
