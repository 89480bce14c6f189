#pragma once

// The workflow panel's logic: it logs in to the workflow server, lists the user's tickets as objects
// below the workflow root of the object tree, shows and edits one ticket at a time with the property
// editors of its template, and saves it through its tree object. The widgets are those of `WorkflowPanel`
// (the Qt widget that draws the panel), which this controller owns; the buttons of the panel (log in, new
// ticket, save, reset, close, open in browser) are added here.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "remote/ui/WorkflowPanel.h"
#include "remote/ui/WorkflowPanelServices.h"
#include "remote/workflow/TavTicketObject.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shell/ui/FileChooserManager.h"
#include "trees/IWorkflowRootActions.h"

class QLabel;
class QPushButton;

namespace qzr::platform {
class AuthenticationManager;
class IFileDownloader;
}  // namespace qzr::platform

namespace qzr::remote::ui {

class WorkflowGroup;

class WorkflowProperty;

class PanelController final : public QObject,
                              public workflow::IWorkflowPanel,
                              public trees::IWorkflowRootActions,
                              public shell::IOpenTicketFiles {
    Q_OBJECT

public:
    // `parent` holds the panel's widget (the controller itself is owned by its creator); `services` are what
    // the panel reaches beyond its widgets (WorkflowPanelInstaller.h makes them).
    PanelController(QWidget* parent, WorkflowPanelServices services);
    ~PanelController() override;

    WorkflowPanel* View() const { return _view; }
    QPushButton* LoginButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* BrowserButton = nullptr;
    QLabel* ContentLoading = nullptr;
    // The panel's own line of messages ("Workflow updated", the last save's error ...).
    QLabel* Status = nullptr;

    workflow::WorkflowLoginSettings LoginSettings;
    // How long `Open` waits for a ticket the tree does not hold before it says that there is none.
    double OpenTimeoutSeconds = 30;

    // Raised at the end of every full update of the panel from its open ticket.
    core::Event<> OnUiUpdated;

    std::shared_ptr<workflow::WorkflowDataAccess> DataAccess;
    std::shared_ptr<workflow::TavTicketObject> TavTicketObject;
    // The open ticket's record, or null.
    workflow::TicketDto* Workflow() const;
    bool ConnectionValid() const { return _connectionValid; }
    // While a login started by `InitTree` runs.
    bool LoggingIn() const { return _loggingIn; }

    // Files saved into the open ticket: while a ticket with a folder on the server is open.
    std::optional<std::string> OpenTicketName() const override;
    std::optional<platform::RequestPath> TicketUploadPath(const std::string& fileName) override;

    // The workflow root's quick actions.
    void InitTree() override;
    void SetView() override;
    void SaveAll() override;

    core::Routine Login();
    void FetchList();
    void LoadIntoTree(const workflow::TicketDto& ticket);
    void NewTicket();
    void OpenTicket(const std::shared_ptr<workflow::TavTicketObject>& ticket) override;
    void UpdateUi() override;
    void UpdateFeed(const std::vector<workflow::RevisionDto>& feed,
                    const workflow::TemplateDto* ticketTemplate) override;
    void RefreshTree() override;
    void ShowStatus(const std::string& text, double seconds, bool error) override;
    std::shared_ptr<workflow::TavTicketObject> SearchTicket(std::int32_t ticketId) const;
    // Opens the ticket in the tree, else the one the server sends; "Ticket [id] not found" when neither has
    // it. With a document version, then that document: the ticket's own object of it, else the server's copy,
    // attached to the folder "Temp" of the model.
    core::Routine Open(std::int32_t ticketId, std::optional<std::int32_t> documentVersionId = std::nullopt);

    void SaveWorkflow();
    void CloseWorkflow();
    void ResetWorkflow();
    bool Validate();
    void OpenInBrowser();
    void TransferValues();
    void RefreshProperties();
    void FillPropertyFields();

    const std::vector<WorkflowProperty*>& Properties() const { return _properties; }
    const std::vector<WorkflowGroup*>& Groups() const { return _groups; }

private:
    void ShowLoadAnimation(bool show);
    void AttachDocument(std::int32_t ticketId, const platform::IFileDownloader& download,
                        const workflow::DocumentLinkDto& link);
    void RepopulateStakeholdersList();
    void ClearProperties();
    void PopulateGroup(const workflow::Group& group, WorkflowGroup* header);
    void OnTemplateChanged();
    static void SetValue(WorkflowProperty& editor, const workflow::LooseValue& value);

    trees::TreeManager* Tree() const;
    trees::ObjectsTreeView* TreeView() const;
    void ApplyConfiguredConnection() const;

    QPointer<WorkflowPanel> _view;
    WorkflowPanelServices _services;
    std::optional<std::int32_t> _previousTemplateId;
    bool _templateLaidOut = false;
    std::vector<WorkflowProperty*> _properties;
    std::vector<WorkflowGroup*> _groups;
    workflow::StakeholderItems _stakeholders;
    bool _connectionValid = false;
    bool _loggingIn = false;
    core::RoutineHandle _login;
    core::RoutineHandle _save;
    // Answers of the server that come after the panel went find it expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::remote::ui
