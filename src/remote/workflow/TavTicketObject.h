#pragma once

// A workflow ticket as an object of the user object tree, below the workflow root: it keeps the ticket's
// pending update and feed, reloads itself from the workflow server, and saves its changes there. The
// workflow panel shows and edits it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "remote/workflow/WorkflowDtos.h"
#include "trees/BaseQZRObject.h"

namespace qzr::platform {
class IFileDownloader;
}

namespace qzr::remote::workflow {

class TavTicketObject;
class WorkflowDataAccess;

// What the ticket objects need of the workflow panel, which registers itself under this interface.
class IWorkflowPanel {
public:
    virtual ~IWorkflowPanel() = default;
    virtual void OpenTicket(const std::shared_ptr<TavTicketObject>& ticket) = 0;
    virtual void UpdateUi() = 0;
    virtual void UpdateFeed(const std::vector<RevisionDto>& feed, const TemplateDto* ticketTemplate) = 0;
    // Refreshes the rows of the object tree.
    virtual void RefreshTree() = 0;
    // A message of the status bar, for `seconds`; an error in the error's colours.
    virtual void ShowStatus(const std::string& text, double seconds, bool error) = 0;
};

class TavTicketObject final : public trees::BaseQZRObject, public trees::IEditable, public trees::IDragable {
public:
    TavTicketObject(std::int32_t ticketId, std::int32_t folderId, std::shared_ptr<WorkflowDataAccess> dataAccess);

    // "<TicketId> - <Name>".
    static std::string GetName(const TicketDto& ticket);
    static bool IsAvailable() { return true; }

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::TavTicket; }
    std::string DefaultName() const override { return "Workflow"; }
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void DefaultAction() override;

    bool ParallelEditingAllowed() const override { return true; }
    bool CurrentlyEditable() const override { return true; }
    bool CurrentlyEdited() const override { return _currentlyEdited; }
    void SetCurrentlyEdited(bool value) override { _currentlyEdited = value; }
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }
    bool HasChanges() const override { return _hasChanges; }
    void SetHasChanges(bool value) override { _hasChanges = value; }
    bool IsDragTargetValid(const trees::IBaseQZRObject&) const override { return false; }

    // The pending update (none until the ticket is opened or reloaded).
    std::optional<UpdateTicketDto> UpdateTicket;
    std::int32_t TicketId = 0;
    std::int32_t FolderId = 0;
    std::shared_ptr<WorkflowDataAccess> DataAccess;
    std::vector<RevisionDto> Feed;

    void Clear();
    void RefreshFromServer(std::function<void()> done = {});
    void OpenTicket();
    void SetLoading(bool loading) override;
    // Checks the ticket against its template and sends the update; the answer reloads the ticket.
    core::Routine SaveChanges();
    void OnRequestFinished(const platform::IFileDownloader& request);

protected:
    void SetQuickActionTypes() override { AddQuickAction(trees::ActionTypes::Edit); }

private:
    IWorkflowPanel* Panel() const;
    std::shared_ptr<TavTicketObject> Self();

    bool _currentlyEdited = false;
    bool _hasChanges = false;
    bool _sending = false;
};

}  // namespace qzr::remote::workflow
