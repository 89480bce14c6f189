/*
 * Carries a ticket from login to save. A login creates the client in DataAccess and fills the
 * panel's choices, listing turns the server's tickets into objects below the workflow root, and
 * opening makes one of them the current TavTicketObject. The widgets are filled from that ticket's
 * record, and before a save their contents go back into it. DataAccess and TavTicketObject are the
 * shared state: both start out null, so the first has to come from a login before tickets can be
 * listed or opened. Longer work runs as routines that yield until the server has answered.
 */
#include "remote/ui/PanelController.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/Lifetime.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "core/time/TimeExtensions.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/auth/AuthenticationManager.h"
#include "remote/ui/ChatHub.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/WorkflowPanel.h"
#include "remote/ui/WorkflowProperty.h"
#include "remote/ui/WorkflowViews.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/WrappingRowLayout.h"
#include "trees/FolderObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::remote::ui {
namespace {

using workflow::WorkflowDataAccess;
using Texts = shell::ScriptLocalization::Remote_Workflow;

// Copies only id and label into the panel's own item type, in the same order; an empty list gives
// an empty result.
std::vector<WorkflowDropdownItem> Items(const std::vector<workflow::DropdownItem>& items) {
    std::vector<WorkflowDropdownItem> result;
    for (const auto& item : items) {
        result.push_back({item.Id, item.Label});
    }
    return result;
}

// The shown text is bound through its accessor, while the object name is a fixed string that does
// not depend on the language. The button joins the row at once, so the order of the calls sets the
// order of the buttons.
QPushButton* Button(QLayout* row, QWidget* parent, shell::TermAccessor text, const char* name) {
    auto* button = new QPushButton(parent);
    shell::BindText(button, text);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
}

}  // namespace

// The member order in the class matters here: _view is declared before _services, so
// services.Documents is read before services is moved from. Swapping the two members would read a
// moved-from object.
PanelController::PanelController(QWidget* parent, WorkflowPanelServices services)
    : _view(new WorkflowPanel(parent, services.Documents)), _services(std::move(services)) {
    // The cast is unchecked and relies on WorkflowPanel having a QVBoxLayout as its top layout.
    auto* column = static_cast<QVBoxLayout*>(_view->layout());
    // The buttons go on more rows in a narrow panel, each with its whole text.
    auto* buttonRows = new QWidget(_view);
    auto* buttons = new shell::WrappingRowLayout(buttonRows);
    buttons->setContentsMargins(0, 0, 0, 0);
    LoginButton = Button(buttons, _view, &Texts::TXT_LogIn, "WorkflowLogin");
    NewButton = Button(buttons, _view, &Texts::TXT_NewTicket, "WorkflowNew");
    SaveButton = Button(buttons, _view, &Texts::TXT_Save, "WorkflowSave");
    ResetButton = Button(buttons, _view, &Texts::TXT_Reset, "WorkflowReset");
    BrowserButton = Button(buttons, _view, &Texts::TXT_OpenInBrowser, "WorkflowBrowser");
    CloseButton = Button(buttons, _view, &Texts::TXT_Close, "WorkflowClose");
    // The inserts at 1, 2 and 3 put the button rows, the loading label and the status line in that
    // order right after the column's first item, so a widget added between them shifts the later
    // indexes.
    column->insertWidget(1, buttonRows);
    ContentLoading = new QLabel(_view);
    shell::BindText(ContentLoading, &Texts::TXT_Loading);
    ContentLoading->hide();
    column->insertWidget(2, ContentLoading);
    Status = new QLabel(_view);
    // The line shows server errors and document names; without a fixed format Qt would guess, and
    // could render such text as markup.
    Status->setTextFormat(Qt::PlainText);
    Status->setWordWrap(true);
    column->insertWidget(3, Status);

    connect(LoginButton, &QPushButton::clicked, this, [this] { InitTree(); });
    connect(NewButton, &QPushButton::clicked, this, [this] { NewTicket(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveWorkflow(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { ResetWorkflow(); });
    connect(BrowserButton, &QPushButton::clicked, this, [this] { OpenInBrowser(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseWorkflow(); });
    // Qt emits activated only when the user picks an entry, so the selection set by UpdateUi does
    // not come back as a template change.
    connect(_view->Template->Dropdown, &QComboBox::activated, this, [this] { OnTemplateChanged(); });

    // The controller has several bases, so each cast picks the base that belongs to the interface
    // it is registered under. The destructor withdraws the same three.
    core::InstanceLocator::RegisterInstance<workflow::IWorkflowPanel>(
        static_cast<workflow::IWorkflowPanel*>(this), true);
    core::InstanceLocator::RegisterInstance<trees::IWorkflowRootActions>(
        static_cast<trees::IWorkflowRootActions*>(this), true);
    core::InstanceLocator::RegisterInstance<shell::IOpenTicketFiles>(
        static_cast<shell::IOpenTicketFiles*>(this), true);
    _view->ShowFeed();
    // No ticket is open yet, so this only puts the header into its empty state.
    UpdateUi();
}

// The routines are stopped first because their code uses this controller; then the registrations
// go, so that nobody can look up an object that is being destroyed.
PanelController::~PanelController() {
    core::ExecutionController::StopRoutine(_login);
    core::ExecutionController::StopRoutine(_save);
    core::InstanceLocator::UnregisterInstance<workflow::IWorkflowPanel>(this);
    core::InstanceLocator::UnregisterInstance<trees::IWorkflowRootActions>(this);
    core::InstanceLocator::UnregisterInstance<shell::IOpenTicketFiles>(this);
    // The client exists only once a login has got past the connection check.
    if (DataAccess) {
        core::InstanceLocator::UnregisterInstance<WorkflowDataAccess>(DataAccess.get());
    }
}

// Asked anew at each use instead of being kept, and callers treat null as "no tree at the moment".
trees::TreeManager* PanelController::Tree() const {
    return _services.Tree();
}

trees::ObjectsTreeView* PanelController::TreeView() const {
    return _services.TreeView();
}

// The connection settings follow the configuration each time a login starts.
void PanelController::ApplyConfiguredConnection() const {
    // Each value is passed on only when it is set; a missing one leaves what WorkflowDataAccess
    // already holds. The setters are static, so they work before any client exists.
    if (const shell::settings::SettingsTargets* targets = _services.Settings()) {
        if (targets->TavConnection) {
            WorkflowDataAccess::SetTavConnection(*targets->TavConnection);
        }
        if (targets->TavAuthority) {
            WorkflowDataAccess::SetTavAuthority(*targets->TavAuthority);
        }
    }
}

// Points into the open ticket's UpdateTicket, so a change through it changes that record directly.
// Null means either that no ticket is open or that the open one has no UpdateTicket; do not keep
// the pointer beyond the ticket.
workflow::TicketDto* PanelController::Workflow() const {
    return TavTicketObject && TavTicketObject->UpdateTicket ? &TavTicketObject->UpdateTicket->Ticket
                                                            : nullptr;
}

std::optional<std::string> PanelController::OpenTicketName() const {
    // A new ticket has no folder on the server until it is first saved.
    if (!DataAccess || !TavTicketObject || TavTicketObject->FolderId == 0) {
        return std::nullopt;
    }
    return TavTicketObject->Name();
}

std::optional<platform::RequestPath> PanelController::TicketUploadPath(const std::string& fileName) {
    // OpenTicketName doubles as the guard: when it has a value, DataAccess and TavTicketObject are
    // set and the folder id is not 0.
    if (!OpenTicketName() || fileName.empty()) {
        return std::nullopt;
    }
    core::Logger().Log("Uploading: " + fileName);
    return *WorkflowDataAccess::GetUploadPath(TavTicketObject, fileName);
}

// A click during a running login is ignored. Login clears _loggingIn at each of its ends, and a
// new early return there has to do the same, or the button would stay without effect.
void PanelController::InitTree() {
    if (_loggingIn) {
        return;
    }
    core::ExecutionController::StopRoutine(_login);
    _login = core::ExecutionController::StartRoutine(Login());
}

core::Routine PanelController::Login() {
    _loggingIn = true;
    ShowLoadAnimation(true);
    ApplyConfiguredConnection();
    // Copied once, so that the login, the messages and the chat all use the same address even if
    // the setting changes while the routine waits.
    const std::string connection = WorkflowDataAccess::TavConnection();
    // Shared with the nested login routine, which fills it in while this one is suspended.
    auto result = std::make_shared<workflow::WorkflowLoginResult>();
    platform::AuthenticationManager* manager = _services.Authentication();
    if (connection.empty()) {
        // No address to try: say where it is set rather than that an empty text is no address.
        result->ErrorMessage = Texts::TXT_NoWorkflowServer();
    } else {
        co_yield workflow::WorkflowLogin(WorkflowDataAccess::TavAuthority(), connection, LoginSettings,
                                         _services.Requests, *manager, result);
    }
    _connectionValid = result->ConnectionValid;
    if (!_connectionValid) {
        core::Logger().LogError("Login failed - Response of probing message: (" +
                                std::to_string(result->ResponseCode) + ") - " + result->ErrorMessage);
        // Three cases: with no address the text set above is used as it is; response code 0
        // without a refusal means that no answer came, so the server may be down; anything else,
        // for example code 401, is worded by WorkflowLoginErrorText.
        const std::string text = connection.empty() ? result->ErrorMessage
                                 : result->ResponseCode == 0 && !result->Refused
                                     ? core::Format(Texts::TXT_ServerMightNotBeAvailable(), connection)
                                     : workflow::WorkflowLoginErrorText(*result, connection);
        ShowStatus(core::Format(Texts::TXT_LoginFailedBecause(), text), 30, true);
        if (auto* boxes = _services.MessageBoxes()) {
            boxes->ShowMessage(text, Texts::TXT_LoginFailed(), [] {});
        }
        ShowLoadAnimation(false);
        _loggingIn = false;
        co_return;
    }
    // On a repeated login the former client has to be unregistered before the assignment below,
    // since afterwards DataAccess.get() is already the new one.
    if (DataAccess) {
        core::InstanceLocator::UnregisterInstance<WorkflowDataAccess>(DataAccess.get());
    }
    DataAccess = std::make_shared<WorkflowDataAccess>(_services.Downloaders);
    core::InstanceLocator::RegisterInstance<WorkflowDataAccess>(DataAccess, true);
    std::string modelPath;
    if (const auto* paths = _services.ModelPaths()) {
        modelPath = paths->GetDataPath();
    }
    DataAccess->PullData(modelPath);
    // The raw pointer stays good during the wait because DataAccess owns the client, and InitTree
    // starts no second login that could replace it while _loggingIn is set.
    co_yield core::WaitUntil{[client = DataAccess.get()] { return client->Initialized; }};
    // ConnectionValid stays true in this case, as it tells only of the login and not of the lists.
    if (DataAccess->LoadError) {
        // One of the reference lists did not come: the panel cannot show tickets without them.
        ShowStatus(*DataAccess->LoadError, 30, true);
        ShowLoadAnimation(false);
        _loggingIn = false;
        co_return;
    }
    // The lambda is called on the spot; it gathers the account names into the vector type that
    // Items takes.
    _view->UserName->SetOptions(Items([&] {
        std::vector<workflow::DropdownItem> accounts;
        for (const auto& item : WorkflowDataAccess::GetAccountNames(DataAccess->Accounts)) {
            accounts.push_back(item);
        }
        return accounts;
    }()));
    _view->Template->SetOptions(Items(DataAccess->GetTemplates()));
    _view->Location->SetOptions(Items(DataAccess->GetLocations()));
    ShowStatus("Logged in to " + connection, 5, false);
    // The live chat of the server the user is now signed in to, with the sign-in of its domain.
    _view->Chat->Start(connection, ChatHub::DomainToken(*manager, connection));
    // The loading sign is left on here: FetchList shows it again and takes it away once the
    // tickets have arrived.
    _loggingIn = false;
    FetchList();
}

// Empties the workflow root and fills it again from the server's answer. The root stays empty,
// with the loading sign on, until that answer comes.
void PanelController::FetchList() {
    if (!DataAccess) {
        return;
    }
    ShowLoadAnimation(true);
    if (auto* manager = Tree()) {
        const auto root = manager->TavRoot();
        // A copy on purpose: SetParent(nullptr) below changes the root's own list, which must not
        // happen to a list that is being looped over.
        const auto children = root->Children();
        for (const auto& child : children) {
            if (auto* view = TreeView()) {
                view->RemoveObject(child);
            }
            child->SetParent(nullptr);
        }
    }
    DataAccess->GetTickets(
        [this, alive = std::weak_ptr<bool>(_alive)](std::vector<workflow::TicketDto> tickets) {
            // The answer may come after the controller is gone; then this is dangling, so _alive
            // is tested before anything else is touched.
            if (alive.expired()) {
                return;
            }
            for (const auto& ticket : tickets) {
                LoadIntoTree(ticket);
            }
            ShowLoadAnimation(false);
        });
}

// Hands the tree object the two ids and a name made from the record, not the record itself. It
// does not look for an object with the same id, so callers empty the root or search it first,
// unless they want a new ticket.
void PanelController::LoadIntoTree(const workflow::TicketDto& ticket) {
    auto* manager = Tree();
    if (manager == nullptr) {
        return;
    }
    workflow::TicketServices services;
    // A ticket object is shared and can outlive the panel. The QPointer turns null when the
    // controller is destroyed, so the ticket then gets null instead of a dangling pointer.
    services.Panel = [panel = QPointer<PanelController>(this)]() -> workflow::IWorkflowPanel* {
        return panel.data();
    };
    services.GuiState = _services.GuiState;
    services.Projects = _services.Projects;
    services.MessageBoxes = _services.MessageBoxes;
    services.Tree = _services.Tree;
    auto object = trees::Make<workflow::TavTicketObject>(ticket.TicketId, ticket.FolderId, DataAccess,
                                                         std::move(services));
    object->SetName(workflow::TavTicketObject::GetName(ticket));
    object->SetParent(manager->TavRoot());
    if (auto* view = TreeView()) {
        view->AddObject(manager->TavRoot(), object);
    }
}

void PanelController::NewTicket() {
    if (!DataAccess) {
        ShowStatus("Please login first", 5, true);
        return;
    }
    auto* manager = Tree();
    if (manager == nullptr) {
        return;
    }
    workflow::TicketDto ticket;
    ticket.Name = "New ticket";
    LoadIntoTree(ticket);
    // LoadIntoTree returns nothing, so the new object is taken back as the root's last child.
    const auto& children = manager->TavRoot()->Children();
    if (!children.empty()) {
        if (auto created = std::dynamic_pointer_cast<workflow::TavTicketObject>(children.back())) {
            // SaveAll goes by HasChanges, so the mark makes it include the new ticket even if no
            // field is touched.
            created->SetHasChanges(true);
            created->Edit();
        }
    }
}

// Looks only at direct children of the workflow root, passes over objects of other types and
// returns the first match, or null.
std::shared_ptr<workflow::TavTicketObject> PanelController::SearchTicket(std::int32_t ticketId) const {
    auto* manager = Tree();
    if (manager == nullptr) {
        return nullptr;
    }
    for (const auto& child : manager->TavRoot()->Children()) {
        auto ticket = std::dynamic_pointer_cast<workflow::TavTicketObject>(child);
        if (ticket && ticket->TicketId == ticketId) {
            return ticket;
        }
    }
    return nullptr;
}

core::Routine PanelController::Open(std::int32_t ticketId, std::optional<std::int32_t> documentVersionId) {
    co_yield nullptr;
    // Has no time limit, so Open may be called before the login is done. Waiting for the loading
    // sign to go as well means that the tree is filled before it is searched.
    co_yield core::WaitUntil{
        [this] { return DataAccess && DataAccess->Initialized && !ContentLoading->isVisible(); }};
    auto ticket = SearchTicket(ticketId);
    if (!ticket) {
        core::Logger().Log("Ticket [" + std::to_string(ticketId) +
                           "] not found locally -> Request from server");
        // Shared with the callback, because an answer that comes after the time-out still writes
        // to it when this routine has already ended.
        auto arrived = std::make_shared<bool>(false);
        DataAccess->GetTicket(ticketId, [this, arrived](workflow::TicketDto found) {
            LoadIntoTree(found);
            *arrived = true;
        });
        // A ticket the server does not answer for (unknown, or no answer) is given up after the time-out.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(OpenTimeoutSeconds);
        // With the default of 30, the wait ends at the first check that finds the flag set or 30
        // seconds gone. The steady clock keeps a change of the system time from shortening or
        // stretching it.
        co_yield core::WaitUntil{[flag = arrived.get(), deadline] {
            return *flag || std::chrono::steady_clock::now() >= deadline;
        }};
        // One search serves both outcomes: it finds the ticket the callback has added, or gives
        // null after a time-out.
        ticket = SearchTicket(ticketId);
    }
    if (!ticket) {
        if (auto* boxes = _services.MessageBoxes()) {
            boxes->ShowMessage("Ticket [" + std::to_string(ticketId) + "] not found", "", [] {});
        }
        co_return;
    }
    ticket->DefaultAction();
    co_yield nullptr;
    // Raw in the condition: the compiler destroys a temporary of a co_yield expression holding an owner
    // twice.
    co_yield core::WaitUntil{[t = ticket.get()] { return !t->Loading(); }};
    // Open(12) ends here; Open(12, 7) goes on only when the ticket has no document of its own for
    // version 7.
    if (!documentVersionId || ticket->OpenDocument(*documentVersionId)) {
        co_return;
    }
    const std::string requesting =
        "Document [" + std::to_string(*documentVersionId) + "] not found - Requesting from server";
    core::Logger().Log(requesting);
    ShowStatus(requesting, 5, false);
    co_yield nullptr;
    // Checked again because other code could run during the yield.
    if (!DataAccess) {
        co_return;
    }
    // The id is captured by value since the routine is over when the answer arrives, and _alive
    // guards this as in FetchList.
    DataAccess->GetDocument(*documentVersionId, [this, ticketId, alive = std::weak_ptr<bool>(_alive)](
                                                    const platform::IFileDownloader& download,
                                                    const workflow::DocumentLinkDto& link) {
        if (!alive.expired()) {
            AttachDocument(ticketId, download, link);
        }
    });
}

// Puts a downloaded document below the folder "Temp": as the object it contains when the bytes can
// be read as a saved file, else as a plain file with the same bytes.
void PanelController::AttachDocument(std::int32_t ticketId, const platform::IFileDownloader& download,
                                     const workflow::DocumentLinkDto& link) {
    auto* manager = Tree();
    if (manager == nullptr) {
        return;
    }
    // An error that is present but empty counts as no error.
    if (const auto error = download.ErrorMessage(); error && !error->empty()) {
        ShowStatus("The document " + link.Name + " could not be downloaded: " + *error, 30, true);
        return;
    }
    trees::ObjectPtr temp;
    // Both name and type have to match, so a file called "Temp" is not taken for the folder. The
    // loop runs to the end, so the last of several matches is used.
    for (const auto& child : manager->DocumentRoot()->Children()) {
        if (child->Name() == "Temp" && child->Type() == trees::ObjectTypes::Folder) {
            temp = child;
        }
    }
    if (!temp) {
        temp = trees::Make<trees::FolderObject>();
        temp->SetName("Temp");
        manager->LoadAtRoot(temp);
    }
    // A download without a buffer goes on as an empty byte list.
    const auto buffer = download.Buffer();
    auto bytes = buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
    trees::ObjectPtr object;
    // Whatever fails in here, even a missing project reader, leads to the plain file below. That
    // is why bytes must stay intact up to the catch block and is moved only there.
    try {
        auto* projects = _services.Projects();
        if (projects == nullptr) {
            throw base::InvalidOperationError("no project reader is installed");
        }
        const auto container =
            shared::SerializationContainer::Parse(bytes, trees::SaveLoadManager::ReadLimits());
        auto loaded = projects->LoadFromContainerRecursive(container, nullptr);
        if (!loaded) {
            throw base::FormatError("the container holds no object");
        }
        // A project file's root only carries its objects.
        object = loaded->IsBaseLevel() && !loaded->Children().empty() ? loaded->Children().front() : loaded;
        // Takes the object out of the loaded root, so that it can be put below "Temp" later on.
        object->SetParent(nullptr);
        if (object->Name().empty()) {
            const std::string name = object->DefaultName();
            object->SetName(name.empty() ? "Unnamed" : name);
        }
        // Ticket 12 with an object "Beam" in version 3 gives "Ticket: 12 - Beam?v3"; a link
        // without a version gives "?v0".
        object->SetName("Ticket: " + std::to_string(ticketId) + " - " + object->Name() + "?v" +
                        std::to_string(link.Version.value_or(0)));
    } catch (const std::exception& error) {
        core::Logger().Log("The document " + link.Name + " is no saved-file container (" + error.what() +
                           "): it is attached as a file");
        // The text after the last dot is the file type: "plan.v2.pdf" gives "pdf", while "README"
        // and "notes." give an empty type.
        const auto dot = link.Name.str().find_last_of('.');
        object = trees::Make<trees::FileObject>(
            dot == std::string::npos ? std::string() : link.Name.str().substr(dot + 1), std::move(bytes),
            link.Name);
    }
    object->SetParent(temp);
    manager->LoadIntoTree(object, false, true);
    const std::string attached = "Document attached to folder [Model/Temp]: " + object->Name();
    core::Logger().Log(attached);
    ShowStatus(attached, 5, false);
}

// The fields are transferred while TavTicketObject is still the former ticket; after the
// assignment they would go into the wrong one. The widgets are not refilled here, that is left to
// UpdateUi.
void PanelController::OpenTicket(const std::shared_ptr<workflow::TavTicketObject>& ticket) {
    if (Workflow()) {
        TransferValues();
    }
    TavTicketObject = ticket;
}

// The label is more than decoration: Open waits until it is no longer visible, so each call with
// true needs a later one with false.
void PanelController::ShowLoadAnimation(bool show) {
    if (auto* manager = Tree()) {
        manager->TavRoot()->SetLoading(show);
    }
    RefreshTree();
    ContentLoading->setVisible(show);
}

void PanelController::RefreshTree() {
    if (auto* view = TreeView()) {
        view->RefreshTree();
    }
}

// The seconds apply to the status bar only; the panel's own line keeps the text until the next
// call replaces it.
void PanelController::ShowStatus(const std::string& text, double seconds, bool error) {
    Status->setText(QString::fromStdString(text));
    if (auto* bar = _services.StatusBar()) {
        if (error) {
            bar->ShowError(text, seconds);
        } else {
            bar->ShowMessage(text, seconds);
        }
    }
}

void PanelController::UpdateUi() {
    // Cleared before the check, so that an early return does not leave the former ticket's number
    // and tooltip in the header.
    _view->SetHeader(false, 0);
    _view->Header->setToolTip({});
    auto* ticket = Workflow();
    if (ticket == nullptr || !DataAccess) {
        return;
    }
    _view->SetHeader(true, ticket->TicketId);
    // Gives null both for a missing id and for an account not in the list. The result points into
    // DataAccess->Accounts and is meant for use within this update only.
    const auto account = [this](std::optional<std::int32_t> id) -> const workflow::AccountDto* {
        if (!id) {
            return nullptr;
        }
        const auto found = std::ranges::find_if(
            DataAccess->Accounts, [&](const workflow::AccountDto& a) { return a.AccountId == *id; });
        return found == DataAccess->Accounts.end() ? nullptr : &*found;
    };
    QStringList tooltip;
    if (const auto* creator = account(ticket->CreatedAccountId)) {
        tooltip << QString::fromStdString("Created by " + creator->DisplayName + " at " +
                                          core::Extensions::AsUserDisplay(ticket->CreatedDate));
    }
    // The second line needs another account and another date. Created by 4 and changed by 4 gives
    // one line; changed by 9 on a later date gives two.
    if (const auto* changer = account(ticket->LastChangeAccountId);
        changer && ticket->LastChangeAccountId != ticket->CreatedAccountId &&
        !(ticket->LastChangeDate == ticket->CreatedDate)) {
        tooltip << QString::fromStdString("Last changed by " + changer->DisplayName + " at " +
                                          core::Extensions::AsUserDisplay(ticket->LastChangeDate));
    }
    _view->Header->setToolTip(tooltip.join('\n'));
    ContentLoading->setVisible(TavTicketObject->Loading());
    // An owner who is not among the known accounts is shown as no selection.
    _view->UserName->SetSelection(account(ticket->OwnerAccountId) ? std::optional(ticket->OwnerAccountId)
                                                                  : std::nullopt);
    _view->Title->SetValue(QString::fromStdString(ticket->Name.value_or("")));
    _view->Template->SetSelection(ticket->TemplateId);
    // Folder id 0 stands for no location, so the dropdown is left without a selection.
    _view->Location->SetSelection(ticket->ParentFolderId != 0 ? std::optional(ticket->ParentFolderId)
                                                              : std::nullopt);
    RepopulateStakeholdersList();
    // If the layout fails, the update ends with the error on show: the comment field is not filled
    // and OnUiUpdated is not raised.
    try {
        RefreshProperties();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The ticket's properties cannot be laid out: ") + error.what());
        ShowStatus(error.what(), 30, true);
        return;
    }
    _view->Comment->SetValue(QString::fromStdString(TavTicketObject->UpdateTicket->Description.value_or("")));
    OnUiUpdated.Invoke();
}

void PanelController::SaveWorkflow() {
    if (!Workflow()) {
        return;
    }
    // Checked before the transfer, so that invalid field contents do not reach the ticket's
    // record.
    if (!Validate()) {
        ShowStatus("Validation error: a field of the ticket is not valid", 30, true);
        return;
    }
    TransferValues();
    TavTicketObject->SetHasChanges(true);
    // A save still running from an earlier click is stopped before the new one takes over the
    // handle.
    core::ExecutionController::StopRoutine(_save);
    _save = core::ExecutionController::StartRoutine(TavTicketObject->SaveChanges());
}

void PanelController::SaveAll() {
    // The open ticket's fields go into its record first, so that the saves below include what was
    // just typed.
    if (Workflow()) {
        TransferValues();
    }
    auto* manager = Tree();
    if (manager == nullptr) {
        return;
    }
    for (const auto& child : manager->TavRoot()->Children()) {
        auto ticket = std::dynamic_pointer_cast<workflow::TavTicketObject>(child);
        if (ticket && ticket->HasChanges()) {
            core::Logger().Log("start save: " + ticket->Name());
            // Each changed ticket gets its own routine. The handles are not kept in _save, so a
            // later click on Save does not stop them.
            core::ExecutionController::StartRoutine(ticket->SaveChanges());
        }
    }
}

// Before a login there are no views, and null is passed for them. After a choice, FetchList goes
// along as the follow-up of SetDefault, so that the tree is listed anew for that view.
void PanelController::SetView() {
    ViewSelectionHandler::Show(_view, DataAccess ? &DataAccess->TicketViews : nullptr,
                               _services.MessageBoxes ? _services.MessageBoxes() : nullptr,
                               [this](const workflow::TicketViewDto& view) {
                                   if (DataAccess) {
                                       DataAccess->SetDefault(view, [this] { FetchList(); });
                                   }
                               });
}

// Keeps the typed values in the open ticket's record and turns the panel's display setting off.
// The login and the open ticket stay, and nothing is sent to the server here.
void PanelController::CloseWorkflow() {
    TransferValues();
    if (auto* state = _services.GuiState()) {
        state->Set(core::ConfigKey::ShowTavPanel, false);
    }
}

void PanelController::ResetWorkflow() {
    if (!TavTicketObject) {
        return;
    }
    // Held weakly so that the pending callback does not keep the ticket alive; if it is gone when
    // the answer comes, nothing is opened.
    std::weak_ptr<workflow::TavTicketObject> weak = TavTicketObject;
    TavTicketObject->RefreshFromServer([weak] {
        if (auto ticket = weak.lock()) {
            ticket->OpenTicket();
        }
    });
}

void PanelController::OpenInBrowser() {
    const auto* ticket = Workflow();
    // A ticket with id 0 has no page on the server to show.
    if (ticket == nullptr || ticket->TicketId == 0) {
        return;
    }
    const std::string address = TicketAddress(WorkflowDataAccess::TavConnection(), ticket->TicketId);
    core::Logger().Log("Open url: " + address);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void PanelController::UpdateFeed(const std::vector<workflow::RevisionDto>& feed,
                                 const workflow::TemplateDto* ticketTemplate) {
    // Populate takes the client by reference, so without a login the feed is left as it is.
    if (DataAccess) {
        _view->Feed->Populate(feed, ticketTemplate, *DataAccess);
    }
}

}  // namespace qzr::remote::ui
