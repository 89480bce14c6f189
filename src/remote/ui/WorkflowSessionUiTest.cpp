/*
 * Plays whole user sessions against a local workflow server and an OpenID provider, with the tree
 * and the workflow panel in one real window. The fixture registers the services, builds both
 * panels and records the addresses the program wants opened in a browser. The tests act through
 * clicks and keys where they can, run the event loop until a visible state is reached, and then
 * compare the panel, the tree and the requests the server recorded. A login has to come before any
 * step that needs tickets.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenCanvas.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/IFileDownloader.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/NativeBrowser.h"
#include "platform/download/FileDownloader.h"
#include "platform/files/FileUtils.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/PanelController.h"
#include "remote/ui/RemoteUiTestSupport.h"
#include "remote/ui/WorkflowPanel.h"
#include "remote/ui/WorkflowPanelInstaller.h"
#include "remote/ui/WorkflowProperty.h"
#include "remote/ui/WorkflowViews.h"
#include "remote/workflow/WorkflowStandInTestSupport.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/core/TempFolder.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/OpenIdProvider.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "trees/FolderObject.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"
#include "trees/ui/TreePanelInstaller.h"

namespace qzr::remote::ui {
namespace {

using qzr::testing::OpenIdProvider;
using workflow::testing::WorkflowServer;

// Holds everything one session needs. Members are destroyed in reverse order of declaration, so
// whatever is handed to another member by reference or address is declared above it.
class WorkflowSessionUiTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    trees::ObjectTypeRegistry kinds;
    void SetUp() override {
        testing::App();
        // Without the provider the tests are skipped, not failed, so that a machine without it can
        // still run the rest.
        if (!OpenIdProvider::Available()) {
            GTEST_SKIP() << "the OpenID provider is not installed (scripts/setup)";
        }
        provider = std::make_unique<OpenIdProvider>();
        ASSERT_TRUE(provider->Running()) << provider->Error();
        server = std::make_unique<WorkflowServer>(std::vector<std::string>{"--issuer", provider->Issuer()});
        ASSERT_TRUE(server->Running());
        // Both addresses are known only once the two servers run, so the settings are filled here,
        // before the panels are built.
        targets.TavConnection = server->Url();
        targets.TavAuthority = provider->Issuer();
        core::InstanceLocator::RegisterInstance<shell::settings::SettingsTargets>(&targets, true);
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(&downloaders, true);
        trees::RegisterBaseObjectTypes(kinds);
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(manager, true);
        core::InstanceLocator::RegisterInstance<trees::SaveLoadManager>(&projects, true);
        core::InstanceLocator::RegisterInstance<trees::ObjectAvailabilityMapping>(availability, true);
        // Replaces the system browser: the address is stored in opened, and the test's own browser
        // then logs in with it.
        platform::NativeBrowser::SetOpener([this](const std::string& url) { opened.push_back(url); });

        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        tree = new trees::TreePanelController(trees::RegisteredTreePanelServices(),
                                              trees::DefaultImageMappings(), window.get());
        row->addWidget(tree);
        auto* holder = new QWidget(window.get());
        holder->setLayout(new QHBoxLayout());
        row->addWidget(holder, 1);
        panel = std::make_unique<PanelController>(holder, RegisteredWorkflowPanelServices(&authentication));
        holder->layout()->addWidget(panel->View());
        tree->Bind(*manager);
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // GoogleTest calls this after a skipped or failed SetUp as well, so the panel and the window
    // may still be null, for which reset does nothing.
    void TearDown() override {
        // The panel goes before the window, because its view is a child in the window's layout and
        // would be deleted with it while the panel still exists.
        panel.reset();
        window.reset();
        // The opener is held statically and captures this fixture, so it must be taken out before
        // the fixture is destroyed.
        platform::NativeBrowser::SetOpener(nullptr);
        platform::NativeBrowser::SetBrowserWaitingForResolve(nullptr);
        // The instances are taken out in the reverse order of their registration, while the
        // members behind them still exist.
        core::InstanceLocator::UnregisterInstance<trees::ObjectAvailabilityMapping>(availability.get());
        core::InstanceLocator::UnregisterInstance<trees::SaveLoadManager>(&projects);
        core::InstanceLocator::UnregisterInstance<trees::TreeManager>(manager.get());
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(&downloaders);
        core::InstanceLocator::UnregisterInstance<shell::settings::SettingsTargets>(&targets);
    }

    // Processes Qt's pending events before each look at the condition, so that clicks, timers and
    // repaints take effect while the requests run. False means that the condition was not reached.
    bool RunUntil(const std::function<bool()>& condition) {
        return env.RunUntil([&] {
            QApplication::processEvents();
            return condition();
        });
    }
    std::vector<std::string> TicketNames() const {
        std::vector<std::string> names;
        for (const auto& child : manager->TavRoot()->Children()) {
            names.push_back(child->Name());
        }
        return names;
    }
    // The rectangle is in viewport coordinates, ready for a click, and is not valid while the
    // parent row is collapsed. Callers therefore expand the parent and wait for isValid().
    QRect RowRect(const trees::ObjectPtr& object) const {
        auto* view = tree->TreeView;
        return view->visualRect(view->Model()->IndexOf(view->FindNode(object.get())));
    }
    // Signs `user` in through the panel's login button and waits for the ticket list.
    void LogIn(const std::string& user) {
        // The click leads to an address in opened, the test browser logs in there and returns the
        // redirect, and the part after its question mark completes the login: "page.html?a=1"
        // hands on "a=1". Meant for one call per test, since opened is not emptied and a second
        // call would not wait for a new address.
        QTest::mouseClick(panel->LoginButton, Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
        const auto redirect =
            browser.Login(opened.back(), provider->Issuer() + "/loginRedirect.html", user, "any");
        ASSERT_TRUE(redirect) << browser.Error();
        platform::AuthenticationManager::FinishAuth(redirect->substr(redirect->find('?') + 1));
        // The list is complete with the server's two tickets, 100 and 101. A failed ASSERT leaves
        // just this helper, so the test itself goes on to its next step.
        ASSERT_TRUE(RunUntil([&] { return manager->TavRoot()->Children().size() == 2; }))
            << panel->Status->text().toStdString();
    }
    // Opens the ticket through the panel and waits until it is loaded and shown.
    std::shared_ptr<workflow::TavTicketObject> OpenTicket(std::int32_t id) {
        env.Executor.StartRoutine(panel->Open(id));
        std::shared_ptr<workflow::TavTicketObject> ticket;
        // The ticket being found is not enough: it may still be loading, or the panel may still
        // show another one. The header is compared too, for example with "WORKFLOW - #101".
        const bool shown = RunUntil([&] {
            ticket = panel->SearchTicket(id);
            return ticket && !ticket->Loading() &&
                   panel->View()->Header->text() == QString("WORKFLOW - #%1").arg(id);
        });
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. Callers
        // check for null instead.
        EXPECT_TRUE(shown) << panel->View()->Header->text().toStdString();
        return shown ? ticket : nullptr;
    }
    // A click on the check box of the list entry showing `label`.
    static void Tick(QListWidget* list, const QString& label) {
        // Exactly one entry may carry the label, otherwise the click could land on the wrong row.
        const auto found = list->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << label.toStdString();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(found[0]);
        // Tells the style that the row has a check box; the rectangle asked for next is that of
        // the box, not of the whole row. Clicking its centre toggles the tick as a user would and
        // so runs the editor's change handler.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Answers in the order of the list, not in the order of ticking, so it cannot show which entry
    // was ticked first.
    static std::vector<std::string> Ticked(const QListWidget* list) {
        std::vector<std::string> labels;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked) {
                labels.push_back(list->item(i)->text().toStdString());
            }
        }
        return labels;
    }
    // The uploaded parts the server read, by file name.
    std::map<std::string, core::OrderedJson> Parts() const {
        // Keyed by file name, so of two uploads with the same name the later one stays.
        std::map<std::string, core::OrderedJson> parts;
        for (auto& request : server->Requests()) {
            if (request["method"] == "PART") {
                parts[request["filename"].get<std::string>()] = request;
            }
        }
        return parts;
    }
    static std::vector<std::string> Names(const trees::ObjectPtr& parent) {
        std::vector<std::string> names;
        for (const auto& child : parent->Children()) {
            names.push_back(child->Name());
        }
        return names;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    // Null both when no editor has the name and when the editor found is a list instead of a text
    // field.
    WorkflowInput* Editor(const std::string& name) const {
        for (auto* editor : panel->Properties()) {
            if (editor->PropertyName == name) {
                return dynamic_cast<WorkflowInput*>(editor);
            }
        }
        return nullptr;
    }

    qzr::testing::RequestTestEnvironment env;
    std::unique_ptr<OpenIdProvider> provider;
    std::unique_ptr<WorkflowServer> server;
    shell::settings::SettingsTargets targets;
    // Stands before downloaders, which is given its address.
    platform::AuthenticationManager authentication{nullptr};
    platform::FileDownloaderFactory downloaders{platform::RegisteredRequestHandlers(), nullptr, nullptr,
                                                &authentication};
    // Built on kinds, and projects in turn on this manager, so the three must keep their order.
    std::shared_ptr<trees::TreeManager> manager = std::make_shared<trees::TreeManager>("Model", kinds);
    trees::SaveLoadManager projects{*manager};
    std::shared_ptr<trees::ObjectAvailabilityMapping> availability =
        std::make_shared<trees::ObjectAvailabilityMapping>(trees::ObjectAvailabilityMapping::Environment{});
    std::unique_ptr<QWidget> window;
    // Owned by the window, its Qt parent; the pointer is not to be used after TearDown has reset
    // the window.
    trees::TreePanelController* tree = nullptr;
    std::unique_ptr<PanelController> panel;
    std::vector<std::string> opened;
    qzr::testing::TestBrowser browser;
};

// Follows one ticket through the whole path: login, filtered list, double click, edited property,
// save and reload. Each part starts from the state the previous one left, so the order of the
// steps matters.
TEST_F(WorkflowSessionUiTest, AUserLogsInFiltersTheListOpensATicketEditsAPropertyAndSavesIt) {
    // The configured server brings the workflow root's row.
    const auto root = manager->TavRoot();
    EXPECT_EQ(root->Name(), "TAV - " + server->Url());
    EXPECT_NE(tree->TreeView->FindNode(root.get()), nullptr);

    QTest::mouseClick(panel->LoginButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    const auto redirect =
        browser.Login(opened.back(), provider->Issuer() + "/loginRedirect.html", "ann", "any");
    ASSERT_TRUE(redirect) << browser.Error();
    platform::AuthenticationManager::FinishAuth(redirect->substr(redirect->find('?') + 1));
    ASSERT_TRUE(RunUntil([&] { return root->Children().size() == 2; }))
        << panel->Status->text().toStdString();
    EXPECT_EQ(TicketNames(), (std::vector<std::string>{"100 - Leaking flange", "101 - Valve stuck"}));
    // The shell's status bar tells the user, not as an error.
    EXPECT_EQ(env.StatusBar.InfoMessages, (std::vector<std::string>{"Logged in to " + server->Url()}));
    EXPECT_TRUE(env.StatusBar.Messages.empty());
    EXPECT_NE(tree->TreeView->FindNode(root->Children()[1].get()), nullptr);
    EXPECT_FALSE(panel->ContentLoading->isVisible());

    // The user picks the view that shows the tickets waiting for parts.
    panel->SetView();
    ViewSelectionHandler* dialog = nullptr;
    // The dialog is searched for again at each turn, because it need not exist yet when SetView
    // returns.
    ASSERT_TRUE(RunUntil([&] {
        dialog = panel->View()->window()->findChild<ViewSelectionHandler*>();
        return dialog != nullptr && dialog->isVisible();
    }));
    ViewSelectionItem* waiting = nullptr;
    for (auto* item : dialog->Items()) {
        if (item->View().Name == "Waiting for parts") {
            waiting = item;
        }
    }
    ASSERT_NE(waiting, nullptr);
    QTest::mouseClick(waiting->SelectButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return TicketNames() == std::vector<std::string>{"101 - Valve stuck"}; }));
    // The chosen view reaches the server as the filter State=7, the same id that the ticket's
    // saved properties carry below.
    EXPECT_EQ(server->Last("GET", "/api/tickets")["raw_query"], "details=false&allowedFolder=1&State=7");

    // A double click on the ticket's row opens it with its feed.
    const auto ticket = root->Children()[0];
    // The user opens the workflow root's row to see its tickets.
    auto* view = tree->TreeView;
    view->expand(view->Model()->IndexOf(view->FindNode(root.get())));
    ASSERT_TRUE(RunUntil([&] { return RowRect(ticket).isValid(); }));
    // The click sends real mouse events to the row. The double click itself is emitted as the
    // view's signal, with the index looked up from the same point.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowRect(ticket).center());
    // The row's double click, as the view reports it.
    emit view->doubleClicked(view->indexAt(RowRect(ticket).center()));
    // Header and feed are awaited together, since either may be filled first. On failure the
    // message tells how far the opening got.
    ASSERT_TRUE(RunUntil([&] {
        return panel->View()->Header->text() == "WORKFLOW - #101" &&
               panel->View()->Feed->Elements().size() == 1;
    })) << panel->View()->Header->text().toStdString()
        << " edited " << dynamic_cast<trees::IEditable&>(*ticket).CurrentlyEdited() << " record "
        << std::dynamic_pointer_cast<workflow::TavTicketObject>(ticket)->UpdateTicket.has_value() << " "
        << panel->Status->text().toStdString();
    const auto* entry = panel->View()->Feed->Elements()[0];
    EXPECT_TRUE(entry->Metadata->text().startsWith("Ann Operator - "));
    EXPECT_EQ(entry->Comment->text(), "Created");
    std::vector<std::string> rows;
    for (const auto* change : entry->Properties()) {
        rows.push_back(change->Key->text().toStdString() + "=" + change->Value->text().toStdString());
    }
    // The feed shows names where the ticket stores ids: the state reads "Waiting for parts" here
    // and goes out as 7 in the save.
    EXPECT_EQ(rows, (std::vector<std::string>{"Name=Valve stuck", "Assigned=Ann Operator",
                                              "State=Waiting for parts"}));

    // The properties of the ticket's template, filled from the ticket.
    QTest::mouseClick(panel->View()->ToggleProperties, Qt::LeftButton);
    EXPECT_EQ(panel->View()->Title->Value(), "Valve stuck");
    EXPECT_EQ(panel->View()->Template->Dropdown->currentText(), "Leak report");
    EXPECT_EQ(panel->View()->Location->Dropdown->currentText(), "Unit 9");
    ASSERT_EQ(panel->Groups().size(), 2u);
    EXPECT_EQ(panel->Groups()[0]->Title->text(), "Properties");
    auto* pressure = Editor("Pressure");
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(pressure->Name->text(), "Pressure");
    EXPECT_EQ(pressure->Value(), "");
    QTest::keyClicks(pressure->Input, "30");
    // Return ends the edit, and that is when the text is converted. The field's value becomes 30,
    // which the request below carries as a number, not as text.
    QTest::keyClick(pressure->Input, Qt::Key_Return);
    QTest::keyClicks(panel->View()->Comment->Input, "Spindle oiled");
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);

    // The server gets the ticket with the new value, and the panel shows the ticket as the server has it now.
    ASSERT_TRUE(RunUntil([&] { return panel->Status->text() == "Workflow updated"; }))
        << panel->Status->text().toStdString();
    EXPECT_EQ(env.StatusBar.InfoMessages.back(), "Workflow updated");
    const auto put = server->Last("PUT", "/api/tickets/101");
    // A null answer means that the server recorded no such request, so this must hold before the
    // body is read.
    ASSERT_FALSE(put.is_null());
    const auto body = core::OrderedJson::parse(put["body"].get<std::string>());
    EXPECT_EQ(body["Description"], "Spindle oiled");
    EXPECT_EQ(body["Ticket"]["Name"], "Valve stuck");
    EXPECT_EQ(body["Ticket"]["ParentFolderId"], 9);
    // Compared as text, so the order of the keys counts as well. Due was never filled and goes out
    // as null, Pressure has the new number, and State is sent although nobody changed it.
    EXPECT_EQ(body["Ticket"]["Properties"].dump(), R"({"Due":null,"Pressure":30,"State":7})");
    // The second entry comes with the reloaded ticket, after the status text has already changed,
    // so it needs its own wait.
    ASSERT_TRUE(RunUntil([&] { return panel->View()->Feed->Elements().size() == 2; }));
    EXPECT_EQ(panel->View()->Feed->Elements()[1]->Comment->text(), "Spindle oiled");
    // The editor is looked up again, so that the test does not depend on the earlier one surviving
    // the reload.
    EXPECT_EQ(Editor("Pressure")->Value(), "30");
}

// Covers the ways a save or an opening is turned down: no template, a required property left
// empty, and an unknown ticket. The first two are checked directly after the click, without
// waiting, because the panel refuses before any request is made.
TEST_F(WorkflowSessionUiTest, ASaveTheTemplateRefusesShowsWhyAndSendsNothingAndUnknownTicketsAreReported) {
    QTest::mouseClick(panel->LoginButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    const auto redirect =
        browser.Login(opened.back(), provider->Issuer() + "/loginRedirect.html", "bo", "any");
    ASSERT_TRUE(redirect) << browser.Error();
    platform::AuthenticationManager::FinishAuth(redirect->substr(redirect->find('?') + 1));
    const auto root = manager->TavRoot();
    ASSERT_TRUE(RunUntil([&] { return root->Children().size() == 2; }));

    // A new ticket with a title but without the template's required state.
    QTest::mouseClick(panel->NewButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return panel->View()->Header->text() == "WORKFLOW - NEW"; }));
    QTest::mouseClick(panel->View()->ToggleProperties, Qt::LeftButton);
    panel->View()->Title->Input->clear();
    QTest::keyClicks(panel->View()->Title->Input, "Smell of gas");
    // Chosen by id. An id outside the list would silently select "No selection", so 7 has to be
    // one of the folders offered.
    panel->View()->Location->SetSelection(7);
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    EXPECT_EQ(panel->Status->text(), "Template is required");

    panel->View()->Template->SetSelection(2);
    // SetSelection changes the combo box from code, for which Qt emits no activated signal. It is
    // emitted by hand so that the panel reacts as to a user's choice and builds the template's
    // three editors.
    emit panel->View()->Template->Dropdown->activated(panel->View()->Template->Dropdown->currentIndex());
    ASSERT_EQ(panel->Properties().size(), 3u);
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    // The state is required: the editor shows it, and nothing goes to the server.
    EXPECT_NE(panel->Status->text().indexOf("not valid"), -1) << panel->Status->text().toStdString();
    EXPECT_TRUE(server->Last("PUT", "/api/tickets").is_null());

    // A ticket neither the tree nor the server knows is reported, not waited for without end.
    panel->OpenTimeoutSeconds = 1;
    env.Executor.StartRoutine(panel->Open(999));
    ASSERT_TRUE(RunUntil([&] { return !env.MessageBoxes.Messages.empty(); }));
    EXPECT_EQ(env.MessageBoxes.Messages.back().Text, "Ticket [999] not found");
    // One the tree holds opens at once.
    env.Executor.StartRoutine(panel->Open(100));
    ASSERT_TRUE(RunUntil([&] { return panel->View()->Header->text() == "WORKFLOW - #100"; }));
}

// Takes documents the full way round: from the model below a ticket, up to the server, and back
// both into the same ticket and into another one's view. The plain file and the folder are
// followed side by side because they are uploaded in different forms.
TEST_F(WorkflowSessionUiTest,
       ObjectsPutBelowATicketAreUploadedOnSaveLinkedAndComeBackLockedAndItsDocumentsOpen) {
    LogIn("ann");
    const auto ticket = OpenTicket(100);
    ASSERT_NE(ticket, nullptr);
    // The server holds no objects of the ticket yet.
    EXPECT_TRUE(ticket->Children().empty());

    // The user drops a file from the model onto the ticket and makes a folder below it holding another.
    auto photo = trees::Make<trees::FileObject>("txt", Bytes("flange seen from the north"), "photo.txt");
    // The file is loaded at the root first and then moved, so that the ticket receives it as an
    // object moved within the tree, like a drop.
    manager->LoadAtRoot(photo);
    manager->MoveObject(photo, ticket, -1);
    auto readings = trees::Make<trees::FileObject>("csv", Bytes("bar;12\nbar;30\n"), "readings.csv");
    manager->LoadAtRoot(readings);
    auto notes = trees::Make<trees::FolderObject>();
    notes->SetName("Inspection notes");
    notes->SetParent(ticket);
    manager->LoadIntoTree(notes, false, true);
    manager->MoveObject(readings, notes, -1);
    // Only what lies directly below the ticket is one document of it.
    ASSERT_EQ(ticket->Synchronization().size(), 2u);

    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return panel->Status->text() == "Workflow updated"; }))
        << panel->Status->text().toStdString();

    // Into the ticket's folder: the file as it is, the folder as a saved-file container with its file,
    // as Python's zipfile reads them.
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    const auto& file = parts.at("photo.txt");
    EXPECT_EQ(file["path"], "/api/documents/1000");
    // The length of "flange seen from the north" in bytes, so the file arrived whole and
    // unwrapped. Its entries are null because it is no container.
    EXPECT_EQ(file["size"], 26);
    EXPECT_TRUE(file["entries"].is_null());
    const auto& folder = parts.at("Inspection notes");
    EXPECT_EQ(folder["path"], "/api/documents/1000");
    EXPECT_EQ(folder["info"]["Name"], "Inspection notes");
    EXPECT_EQ(folder["info"]["FeatureType"], 14);
    const auto entries = folder["entries"].get<std::vector<std::string>>();
    // The folder's file is not uploaded by itself; it travels inside the folder's container, which
    // is why there are two parts for three objects.
    EXPECT_NE(std::ranges::find(entries, "files/readings.csv"), entries.end()) << folder["entries"].dump();
    // The ticket update links both documents, whichever answered first.
    const auto put = server->Last("PUT", "/api/tickets/100");
    ASSERT_FALSE(put.is_null());
    auto links = core::OrderedJson::parse(put["body"].get<std::string>())["DocumentLinks"];
    std::vector<std::string> linked;
    for (const auto& link : links) {
        linked.push_back(link.dump());
    }
    // The uploads may end in either order, so both lists are sorted before they are compared. They
    // are sorted as text, which puts an id 10 before 9, but in the same way on both sides.
    std::ranges::sort(linked);
    const int fileId = file["document"].get<int>();
    const int folderId = folder["document"].get<int>();
    std::vector<std::string> expected{R"({"DocumentId":)" + std::to_string(fileId) + R"(,"Version":1})",
                                      R"({"DocumentId":)" + std::to_string(folderId) + R"(,"Version":1})"};
    std::ranges::sort(expected);
    EXPECT_EQ(linked, expected);

    // The reload brings them back from the folder's project file, locked below the ticket, with their rows.
    ASSERT_TRUE(RunUntil([&] { return !ticket->Loading() && ticket->Children().size() == 2; }));
    EXPECT_EQ(Names(ticket), (std::vector<std::string>{"photo.txt", "Inspection notes"}));
    const auto back = ticket->Children()[0];
    // Compares the content byte for byte, since a matching name alone would not show that the file
    // came back whole.
    EXPECT_EQ(dynamic_cast<trees::FileObject&>(*back).FileContent, Bytes("flange seen from the north"));
    EXPECT_EQ(Names(ticket->Children()[1]), (std::vector<std::string>{"readings.csv"}));
    // The file within the folder is looked at too: the lock and the tree row must reach the lower
    // level, not just the ticket's direct children.
    for (const auto& object :
         {ticket->Children()[0], ticket->Children()[1], ticket->Children()[1]->Children()[0]}) {
        EXPECT_TRUE(object->IsLocked()) << object->Name();
        EXPECT_NE(tree->TreeView->FindNode(object.get()), nullptr) << object->Name();
    }
    // Loaded from the server, they are not sent again by the next save.
    EXPECT_TRUE(std::ranges::all_of(ticket->Synchronization(), [](const auto& e) { return e.Synchronized; }));

    // A document the ticket holds opens there, without asking the server.
    const auto opening = env.Executor.StartRoutine(panel->Open(100, fileId));
    // Waits for the routine to end, since the absence of a request proves nothing while the
    // opening is still under way.
    ASSERT_TRUE(RunUntil([&] { return !env.Executor.IsRunning(opening); }));
    EXPECT_TRUE(server->Last("GET", "/api/documents/link/" + std::to_string(fileId)).is_null());

    // Another ticket's open brings its documents from the server into the model's "Temp" folder: a
    // saved-file container as its object, anything else as a file named like its link.
    env.Executor.StartRoutine(panel->Open(101, folderId));
    trees::ObjectPtr temp;
    ASSERT_TRUE(RunUntil([&] {
        temp = manager->FindInTree("Temp", trees::ObjectTypes::Folder);
        return temp && temp->Children().size() == 1;
    }));
    // The container's object is named after the ticket opened, the document and its version,
    // whereas the plain file opened below keeps its own name.
    EXPECT_EQ(Names(temp), (std::vector<std::string>{"Ticket: 101 - Inspection notes?v1"}));
    EXPECT_EQ(Names(temp->Children()[0]), (std::vector<std::string>{"readings.csv"}));
    EXPECT_EQ(env.StatusBar.InfoMessages.back(),
              "Document attached to folder [Model/Temp]: Ticket: 101 - Inspection notes?v1");
    env.Executor.StartRoutine(panel->Open(101, fileId));
    // The second document joins the first in the same folder, so the count goes to 2 and the new
    // one is at index 1.
    ASSERT_TRUE(RunUntil([&] { return temp->Children().size() == 2; }));
    EXPECT_EQ(temp->Children()[1]->Name(), "photo.txt");
    EXPECT_EQ(dynamic_cast<trees::FileObject&>(*temp->Children()[1]).FileContent,
              Bytes("flange seen from the north"));
    EXPECT_NE(tree->TreeView->FindNode(temp->Children()[1].get()), nullptr);
}

// One failed upload must stop the ticket update as a whole, since the update would otherwise link
// a document the server does not have.
TEST_F(WorkflowSessionUiTest, AFailedUploadKeepsTheTicketUnsentAndItsChangesForAnotherTry) {
    // The new server is started before the old one is destroyed, so it has another address. The
    // settings therefore have to be changed before the login, which then reaches the server that
    // fails uploads.
    server = std::make_unique<WorkflowServer>(
        std::vector<std::string>{"--issuer", provider->Issuer(), "--upload-fault", "status"});
    ASSERT_TRUE(server->Running());
    targets.TavConnection = server->Url();
    LogIn("ann");
    const auto ticket = OpenTicket(101);
    ASSERT_NE(ticket, nullptr);
    auto photo = trees::Make<trees::FileObject>("txt", Bytes("valve"), "valve.txt");
    manager->LoadAtRoot(photo);
    manager->MoveObject(photo, ticket, -1);

    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return panel->Status->text().startsWith("Upload failed"); }))
        << panel->Status->text().toStdString();
    EXPECT_EQ(panel->Status->text(), "Upload failed: valve.txt - the ticket was not updated");
    // The ticket must leave its loading state after the failure too, or the user could not try
    // again.
    EXPECT_FALSE(ticket->Loading());
    EXPECT_TRUE(server->Last("PUT", "/api/tickets/101").is_null());
    // The object stays below the ticket, to be uploaded by the next save.
    EXPECT_EQ(Names(ticket), (std::vector<std::string>{"valve.txt"}));
    ASSERT_EQ(ticket->Synchronization().size(), 1u);
    // Both flags matter for the next try: the object must count neither as already sent nor as
    // still on its way.
    EXPECT_FALSE(ticket->Synchronization()[0].Synchronized);
    EXPECT_FALSE(ticket->Synchronization()[0].Uploading);
}

// Separates two orders that are easily confused: the check boxes keep the order of the list, while
// the saved ticket keeps the order of the user's ticks.
TEST_F(WorkflowSessionUiTest, ATicketTakesSeveralStakeholdersInTheOrderTheUserTicksThem) {
    LogIn("bo");
    ASSERT_NE(OpenTicket(100), nullptr);
    QTest::mouseClick(panel->View()->ToggleProperties, Qt::LeftButton);
    auto* list = panel->View()->Stakeholders->Choices;
    // Choices exists only while the editor allows several choices, so this also tells that the
    // panel switched it to that mode.
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(Ticked(list).empty());
    // Organisations first, then accounts; ticked here an account first.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Field team");
    Tick(list, "Bo Planner");
    Tick(list, "Field team");
    Tick(list, "Ann Operator");
    // Ticked as Bo, Field team, Ann, but read back from top to bottom, so this list says nothing
    // about the order of ticking.
    EXPECT_EQ(Ticked(list), (std::vector<std::string>{"Field team", "Ann Operator", "Bo Planner"}));
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return panel->Status->text() == "Workflow updated"; }))
        << panel->Status->text().toStdString();
    const auto body =
        core::OrderedJson::parse(server->Last("PUT", "/api/tickets/100")["body"].get<std::string>());
    std::vector<int> accounts;
    for (const auto& account : body["Ticket"]["AccountStakeholders"]) {
        accounts.push_back(account["AccountId"].get<int>());
    }
    // Bo has account 2 and was ticked before Ann with account 1. The field team ticked between
    // them goes into an array of its own, so order is kept within each kind only.
    EXPECT_EQ(accounts, (std::vector<int>{2, 1}));
    ASSERT_EQ(body["Ticket"]["OrganizationStakeholders"].size(), 1u);
    EXPECT_EQ(body["Ticket"]["OrganizationStakeholders"][0]["OrganizationId"], 5);

    // The reloaded ticket shows all three ticked; unticking one leaves the others.
    ASSERT_TRUE(RunUntil([&] {
        const auto ticket = panel->SearchTicket(100);
        return ticket && !ticket->Loading() && panel->Workflow() && panel->Workflow()->AccountStakeholders &&
               panel->Workflow()->AccountStakeholders->size() == 2;
    }));
    EXPECT_EQ(Ticked(list), (std::vector<std::string>{"Field team", "Ann Operator", "Bo Planner"}));
    // A second click on a ticked box removes the tick. TransferValues then copies the editors into
    // the panel's ticket without saving, which leaves account 2 and the untouched organisation.
    Tick(list, "Ann Operator");
    panel->TransferValues();
    ASSERT_EQ(panel->Workflow()->AccountStakeholders->size(), 1u);
    EXPECT_EQ(panel->Workflow()->AccountStakeholders->front().AccountId, 2);
    EXPECT_EQ(panel->Workflow()->OrganizationStakeholders->size(), 1u);
}

}  // namespace
}  // namespace qzr::remote::ui

namespace qzr::remote::ui {
namespace {

// Saves through the program's file dialog while a ticket is open and follows the file to the
// ticket's folder instead of the disk. Both dialogs are opened on the same chooser, first without
// and then with the offer of the ticket.
TEST_F(WorkflowSessionUiTest, AFileSavedIntoTheOpenTicketGoesToItsFolderAndItsNextSaveLinksIt) {
    LogIn("ann");
    const auto ticket = OpenTicket(100);
    ASSERT_NE(ticket, nullptr);

    // The save dialog as the program shows it, on a window's screen canvas.
    qzr::testing::TempFolder folder{"qzr-ticket-save-"};
    platform::StoredSettings::SetCurrent(
        std::make_shared<platform::StoredSettings>(folder.Path() / "settings.json"));
    // A shared_ptr runs its deleter even for a null pointer, so the settings are taken back
    // however the test ends, also after a failed ASSERT. Declared after the folder, it runs before
    // the folder goes.
    const std::shared_ptr<void> settingsGo(nullptr,
                                           [](void*) { platform::StoredSettings::SetCurrent(nullptr); });
    // Points the file browser at the temporary folder, where the test checks at the end that no
    // local file was written.
    platform::MiscDataRepository::SetLastFileBrowserPath(folder.Path().string());
    engine::Scene scene;
    QMainWindow files;
    files.setCentralWidget(new engine::ScreenCanvas(&files));
    files.resize(900, 640);
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    // The chooser offers the ticket open in the workflow panel, as the shell's installer hands it.
    shell::FileChooserManager chooser(
        nullptr, {{}, [this] { return static_cast<shell::IOpenTicketFiles*>(panel.get()); }});

    // A caller that does not write through the save routines is offered no ticket.
    chooser.Show(shell::OpenSaveEnum::Save, "csv",
                 shell::FileChooserManager::PathCallback([](platform::RequestPath) {}));
    ASSERT_NE(chooser.CurrentFileBrowser(), nullptr);
    // isHidden asks about the toggle itself and does not depend on whether the windows around it
    // are on screen.
    EXPECT_TRUE(chooser.CurrentFileBrowser()->toTicketToggle->isHidden());
    // Closes the first browser, so that CurrentFileBrowser below can only mean the second one.
    chooser.CurrentFileBrowser()->CancelButtonClicked();

    std::shared_ptr<platform::IFileDownloader> written;
    // Unlike the first call, this one passes a file name and sets the closing flags, and the
    // toggle for the ticket is then shown.
    chooser.Show(
        shell::OpenSaveEnum::Save, "csv",
        shell::FileChooserManager::PathCallback([&](platform::RequestPath path) {
            // The path is moved into a shared pointer of its own because the save can go on after
            // this callback has returned. The finished download is stored in written, which the
            // test waits for.
            env.Executor.StartRoutine(platform::FileUtils::Save(
                std::make_shared<platform::RequestPath>(std::move(path)), std::string("bar;12\nbar;30\n"),
                [&](std::shared_ptr<platform::IFileDownloader> done) { written = std::move(done); }));
        }),
        {}, std::string("readings"), false, true);
    shell::FileBrowser* browser = chooser.CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    QCheckBox* toTicket = browser->toTicketToggle;
    ASSERT_FALSE(toTicket->isHidden());
    EXPECT_TRUE(toTicket->text().contains(QString::fromStdString(ticket->Name())))
        << toTicket->text().toStdString();
    // Clicks near the left edge, where the box is. A check box reacts on its indicator and text
    // only, so the centre of a wide one could miss.
    QTest::mouseClick(toTicket, Qt::LeftButton, {}, QPoint(4, toTicket->height() / 2));
    ASSERT_TRUE(toTicket->isChecked());
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);

    ASSERT_TRUE(RunUntil([&] { return written != nullptr; }));
    // No message and an empty message both count as success. The text behind the check is
    // evaluated only when the check fails, and then the message is present.
    EXPECT_FALSE(written->ErrorMessage().has_value() && !written->ErrorMessage()->empty())
        << *written->ErrorMessage();
    const auto parts = Parts();
    ASSERT_EQ(parts.count("readings.csv"), 1u);
    EXPECT_EQ(parts.at("readings.csv")["path"], "/api/documents/1000");
    // Two lines of seven bytes each, counting their line ends.
    EXPECT_EQ(parts.at("readings.csv")["size"], 14);
    // The ticket replaces the local target: nothing may be left in the folder the browser was
    // showing.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "readings.csv"));
    // The server's answer reached the ticket, whose next save links the document.
    ASSERT_TRUE(ticket->UpdateTicket && ticket->UpdateTicket->DocumentLinks);
    EXPECT_EQ(ticket->UpdateTicket->DocumentLinks->size(), 1u);
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return panel->Status->text() == "Workflow updated"; }))
        << panel->Status->text().toStdString();
    const auto put = server->Last("PUT", "/api/tickets/100");
    ASSERT_FALSE(put.is_null());
    // The file was uploaded by the dialog, and this save has to add its link exactly once.
    EXPECT_EQ(core::OrderedJson::parse(put["body"].get<std::string>())["DocumentLinks"].size(), 1u);
}

}  // namespace
}  // namespace qzr::remote::ui
