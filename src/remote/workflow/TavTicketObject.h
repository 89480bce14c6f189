#pragma once

// A workflow ticket as an object of the user object tree, below the workflow root: it keeps the ticket's
// pending update and feed, reloads itself from the workflow server, and saves its changes there. The
// objects attached to the ticket (markups, views, files ...) hang below it: they come from the project
// file of the ticket's folder on the server, and every one added, moved here or changed is uploaded into
// that folder at the next save, the ticket update then linking the uploaded documents. The workflow panel
// shows and edits it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "remote/workflow/WorkflowDtos.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::platform {
class IFileDownloader;
class IMessageBoxService;
}  // namespace qzr::platform
namespace qzr::trees {
class SaveLoadManager;
}

namespace qzr::remote::workflow {

class TavTicketObject;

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

// What a ticket object reaches beyond its server, each read when it acts (null, or an empty getter: passed
// over): the workflow panel that shows it, the GUI state whose toggle shows that panel, the project files'
// reader and writer of its attached objects, the message boxes and the user object tree it stands in.
struct TicketServices {
    std::function<IWorkflowPanel*()> Panel;
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<trees::SaveLoadManager*()> Projects;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    std::function<trees::TreeManager*()> Tree;
};

// The state of one object attached to a ticket.
struct TavSynchronization {
    trees::ObjectPtr Object;
    // Its upload to the server runs.
    bool Uploading = false;
    // Its content on the server is current.
    bool Synchronized = false;
};

class TavTicketObject final : public trees::BaseQZRObject,
                              public trees::EditableState,
                              public trees::IDragable,
                              public IWorkflowUploadTarget {
public:
    // The document mapping of the ticket's folder and the tree objects made from the documents it names.
    struct ExtendedMapping : DocumentVersionIdMappingDto {
        std::map<std::int32_t, std::weak_ptr<trees::IBaseQZRObject>> ResolvedObjects;
    };

    TavTicketObject(std::int32_t ticketId, std::int32_t folderId,
                    std::shared_ptr<WorkflowDataAccess> dataAccess, TicketServices services);
    ~TavTicketObject() override;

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
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }
    bool IsDragTargetValid(const trees::IBaseQZRObject&) const override { return false; }

    // The pending update (none until the ticket is opened or reloaded).
    std::optional<UpdateTicketDto> UpdateTicket;
    std::int32_t TicketId = 0;
    std::int32_t FolderId = 0;
    std::shared_ptr<WorkflowDataAccess> DataAccess;
    std::vector<RevisionDto> Feed;

    void Clear();
    // Reloads the ticket, its feed and its attached objects; `done` once the attached objects are in.
    void RefreshFromServer(std::function<void()> done = {});
    void OpenTicket();
    void SetLoading(bool loading) override;
    // Checks the ticket against its template, uploads the attached objects that changed and sends the
    // update, which links the uploaded documents; the answer reloads the ticket.
    core::Routine SaveChanges();
    void OnRequestFinished(const platform::IFileDownloader& request);

    // Tracks `item` with that state unless it is tracked.
    void Register(const trees::ObjectPtr& item, bool synchronized);
    // `item` goes to the server at the next save.
    void ActivateSync(const trees::ObjectPtr& item);
    // The tracked objects in the order they came.
    const std::vector<TavSynchronization>& Synchronization() const { return _synchronization; }
    const ExtendedMapping& Mapping() const { return _mapping; }
    // Locks these objects and everything below them.
    static void SetLocked(std::vector<trees::ObjectPtr> objects);
    // Runs the default action of the object loaded for that document version; false when there is none.
    bool OpenDocument(std::int32_t documentVersionId);

    std::int32_t UploadFolderId() const override { return FolderId; }
    void OnUploadFinished(const platform::RequestPath& path,
                          const std::vector<UploadResultDto>& results) override;

protected:
    void SetQuickActionTypes() override { AddQuickAction(trees::ActionTypes::Edit); }

private:
    IWorkflowPanel* Panel() const;
    std::shared_ptr<TavTicketObject> Self();
    // The open user object tree (none before one is open).
    trees::TreeManager* ObjectTree() const;
    TavSynchronization* Entry(const trees::IBaseQZRObject* item);
    void LoadAttachedObjects(const platform::IFileDownloader& download);
    // The bytes an attached object is stored as on the server; none when it yields none.
    std::optional<std::vector<std::uint8_t>> UploadBytes(const trees::ObjectPtr& object) const;

    TicketServices _services;
    std::vector<TavSynchronization> _synchronization;
    ExtendedMapping _mapping;
    trees::TreeManager* _trackedTree = nullptr;
    std::vector<core::Event<>::Token> _treeTokens;
    // The attached objects whose upload of the running save failed.
    std::vector<std::string> _failedUploads;

    bool _sending = false;
};

}  // namespace qzr::remote::workflow
