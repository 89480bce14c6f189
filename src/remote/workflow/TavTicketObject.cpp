/*
 * Represents a workflow ticket in the object tree, loads it from the server and sends its changes
 * back. RefreshFromServer clears the ticket and starts two requests, whose callbacks fill
 * UpdateTicket and the tree. SaveChanges validates the record, uploads the entries of
 * _synchronization that are not synchronized yet, waits for OnUploadFinished to lower their flags
 * and then puts the ticket; after a success OnRequestFinished refreshes again. Callbacks given to
 * the data access hold weak pointers, so an answer that comes after the ticket is gone does
 * nothing.
 */
#include "remote/workflow/TavTicketObject.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/FolderObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

#include <algorithm>

namespace qzr::remote::workflow {

TavTicketObject::TavTicketObject(std::int32_t ticketId, std::int32_t folderId,
                                 std::shared_ptr<WorkflowDataAccess> dataAccess, TicketServices services)
    : TicketId(ticketId),
      FolderId(folderId),
      DataAccess(std::move(dataAccess)),
      _services(std::move(services)) {
    SetIsLocked(true);
    // Objects put below the ticket go to the server at the next save; one taken out of the tree is
    // forgotten.
    _trackedTree = ObjectTree();
    // The tree is kept because ObjectTree() may later return another one or null; the destructor
    // compares the two. Without a tree nothing is tracked.
    if (_trackedTree != nullptr) {
        // The destructor unsubscribes by position, so the order added, moved, removed must stay,
        // and its check for three tokens must follow a change here. The handlers hold a plain
        // `this`.
        _treeTokens = {
            _trackedTree->OnObjectAdded.Subscribe([this](trees::ObjectPtr parent, trees::ObjectPtr item) {
                // Only a direct child gets an entry of its own; an object put deeper does not.
                if (parent.get() == this && item) {
                    Register(item, false);
                }
            }),
            _trackedTree->OnObjectMoved.Subscribe(
                [this](trees::ObjectPtr item, trees::ObjectPtr parent, int) {
                    if (parent.get() == this && item) {
                        Register(item, false);
                    }
                }),
            _trackedTree->OnObjectRemoved.Subscribe([this](trees::ObjectPtr item) {
                // This can happen in the middle of a save. SaveChanges therefore looks each entry
                // up again before using it, and its wait no longer counts the removed one.
                std::erase_if(_synchronization,
                              [&](const TavSynchronization& entry) { return entry.Object == item; });
            }),
        };
    }
}

TavTicketObject::~TavTicketObject() {
    // A tree that is no longer the open one went with its start-up: its events are not touched any more.
    if (_trackedTree != nullptr && _trackedTree == ObjectTree() && _treeTokens.size() == 3) {
        _trackedTree->OnObjectAdded.Unsubscribe(_treeTokens[0]);
        _trackedTree->OnObjectMoved.Unsubscribe(_treeTokens[1]);
        _trackedTree->OnObjectRemoved.Unsubscribe(_treeTokens[2]);
    }
}

// A ticket without a name keeps the separator: number 12 gives "12 - ".
std::string TavTicketObject::GetName(const TicketDto& ticket) {
    return std::to_string(ticket.TicketId) + " - " + ticket.Name.value_or("");
}

trees::ObjectPtr TavTicketObject::CreateCopy() {
    throw base::InvalidOperationError("A workflow ticket cannot be copied.");
}

core::Routine TavTicketObject::ToContainer(trees::ContainerCallback) {
    // The co_return below is never reached but makes this a coroutine, so the exception is raised
    // in the routine's body and passes through its promise first.
    throw base::NotSupportedError("A workflow ticket is not written into a project file.");
    co_return;
}

// The service is asked at each use and may be missing or answer null, so each caller has to check
// the result.
IWorkflowPanel* TavTicketObject::Panel() const {
    return _services.Panel ? _services.Panel() : nullptr;
}

trees::TreeManager* TavTicketObject::ObjectTree() const {
    return _services.Tree ? _services.Tree() : nullptr;
}

// Needs the ticket to be owned by a shared_ptr already: in the constructor shared_from_this would
// throw.
std::shared_ptr<TavTicketObject> TavTicketObject::Self() {
    return std::static_pointer_cast<TavTicketObject>(shared_from_this());
}

void TavTicketObject::DefaultAction() {
    if (auto* manager = ObjectTree()) {
        manager->EditObject(shared_from_this());
    } else {
        Edit();
    }
}

void TavTicketObject::Edit() {
    if (auto* state = _services.GuiState ? _services.GuiState() : nullptr) {
        state->Set(core::ConfigKey::ShowTavPanel, true);
    }
    // The record is absent before the first load and after a failed one; it is then fetched first.
    // While a refresh is running it is present but empty, so this branch opens the ticket with
    // empty fields.
    if (UpdateTicket) {
        OpenTicket();
    } else {
        std::weak_ptr<TavTicketObject> weak = Self();
        RefreshFromServer([weak] {
            if (auto self = weak.lock()) {
                self->OpenTicket();
            }
        });
    }
}

void TavTicketObject::OpenTicket() {
    if (auto* panel = Panel()) {
        panel->OpenTicket(Self());
        panel->UpdateUi();
    }
}

// Also redraws the panel and its tree. Callers that do this themselves afterwards use
// BaseQZRObject::SetLoading instead.
void TavTicketObject::SetLoading(bool loading) {
    BaseQZRObject::SetLoading(loading);
    if (auto* panel = Panel()) {
        panel->UpdateUi();
        panel->RefreshTree();
    }
}

void TavTicketObject::Clear() {
    Feed.clear();
    // Keeps the record empty, not absent: a ticket shown while it reloads has no fields yet.
    UpdateTicket = UpdateTicketDto{};
    UpdateTicket->DocumentLinks = std::vector<CreateLinkDto>{};
    _mapping = {};
    // A copy, since removing a child changes the list that is being walked.
    const auto children = Children();
    for (const auto& child : children) {
        if (auto* manager = ObjectTree()) {
            manager->RemoveObject(child);
        } else {
            child->SetParent(nullptr);
        }
    }
    // Without a tree no removal event drops the entries, so they are cleared here.
    _synchronization.clear();
}

// Drops local edits and attached objects first, then loads the server's state. `done` runs at once
// when there is nothing to ask (id 0 or no data access), otherwise after both parts are in; it
// does not run when the record fails to load.
void TavTicketObject::RefreshFromServer(std::function<void()> done) {
    Clear();
    if (TicketId == 0 || !DataAccess) {
        if (done) {
            done();
        }
        return;
    }
    SetLoading(true);
    // The ticket is complete once both its record and its attached objects are in: shown or saved before,
    // it would be an empty record.
    auto parts = std::make_shared<int>(2);
    // The closure is copied into both callbacks, so the count has to be shared: with a plain int
    // each copy would go from 2 to 1 and `done` would never run.
    auto finished = [parts, done](TavTicketObject& self) {
        if (--*parts == 0) {
            self.SetLoading(false);
            if (done) {
                done();
            }
        }
    };
    std::weak_ptr<TavTicketObject> weak = Self();
    // Held by the callbacks so that the data access is still there for GetFeed and FindTemplate,
    // even if the ticket has let go of it.
    auto client = DataAccess;
    DataAccess->GetTicket(
        TicketId,
        [weak, client, finished](TicketDto ticket) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->UpdateTicket->Ticket = std::move(ticket);
            self->SetName(GetName(self->UpdateTicket->Ticket));
            if (auto* panel = self->Panel()) {
                panel->UpdateUi();
            }
            // The feed comes after the ticket so that it can be read by the ticket's template.
            client->GetFeed(self->TicketId, [weak, client](std::vector<RevisionDto> feed) {
                auto ticket = weak.lock();
                // The record may be gone by now: a later refresh that failed resets it.
                if (!ticket || !ticket->UpdateTicket) {
                    return;
                }
                ticket->Feed = std::move(feed);
                if (auto* panel = ticket->Panel()) {
                    panel->UpdateFeed(ticket->Feed,
                                      client->FindTemplate(ticket->UpdateTicket->Ticket.TemplateId));
                }
            });
            // The feed is not one of the two parts. `done` may open the ticket before the feed
            // arrives, and the panel then gets it through UpdateFeed.
            finished(*self);
        },
        [weak](const std::string& cause) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Without its record the ticket cannot be shown or saved: it stays closed.
            self->UpdateTicket.reset();
            // `finished` is not called here, so the count stays above zero and a failed load does
            // not open the ticket.
            self->BaseQZRObject::SetLoading(false);
            if (auto* panel = self->Panel()) {
                panel->ShowStatus(
                    "The ticket " + std::to_string(self->TicketId) + " could not be loaded: " + cause, 30,
                    true);
                panel->UpdateUi();
                panel->RefreshTree();
            }
        });
    DataAccess->LoadFileContainer(FolderId, [weak, finished](const platform::IFileDownloader& download) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Returns normally for a failed download or an unreadable container as well, so this part
        // counts as finished and the ticket opens without those objects.
        self->LoadAttachedObjects(download);
        finished(*self);
    });
}

void TavTicketObject::LoadAttachedObjects(const platform::IFileDownloader& download) {
    if (const auto error = download.ErrorMessage(); error && !error->empty()) {
        return;
    }
    auto* projects = _services.Projects ? _services.Projects() : nullptr;
    auto* manager = ObjectTree();
    if (projects == nullptr || manager == nullptr) {
        return;
    }
    const auto buffer = download.Buffer();
    const auto bytes = buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
    trees::ObjectPtr top;
    try {
        const auto container =
            shared::SerializationContainer::Parse(bytes, trees::SaveLoadManager::ReadLimits());
        // The content of the first dependency is the mapping of version ids to names. It has to be
        // read before the objects are loaded, because the callback below searches it.
        if (!container.Dependencies.empty() && container.Dependencies.begin()->second->Content) {
            DocumentVersionIdMappingDto mapping = ReadWorkflowAnswer<DocumentVersionIdMappingDto>(
                *container.Dependencies.begin()->second->Content);
            // Replaces the base part of _mapping only and leaves what the derived type adds.
            static_cast<DocumentVersionIdMappingDto&>(_mapping) = std::move(mapping);
        }
        auto& mapping = _mapping;
        top = projects->LoadFromContainerRecursive(
            container, nullptr,
            [&mapping](const std::string& key, bool file, const trees::ObjectPtr& object) {
                // The loop does not stop at a match: several versions may name the same key and
                // each of them then resolves to this object. Version 0 is left out. OpenDocument
                // reads the result.
                for (const auto& [version, named] : file ? mapping.Files : mapping.Containers) {
                    if (version != 0 && named == key) {
                        mapping.ResolvedObjects[version] = object;
                    }
                }
            });
    } catch (const std::exception& error) {
        // Objects are attached only after this block, so a failure leaves nothing half attached
        // below the ticket.
        core::Logger().LogError("The objects of the ticket " + std::to_string(TicketId) + " from " +
                                download.Url() + " cannot be read: " + error.what());
        if (auto* panel = Panel()) {
            panel->ShowStatus(
                "The objects of the ticket " + std::to_string(TicketId) + " cannot be read: " + error.what(),
                30, true);
        }
        return;
    }
    if (!top || top->Children().empty()) {
        return;
    }
    // The attached objects sit two levels down: they are the children of the top object's first
    // child, and neither of those two is put into the tree.
    const auto attached = top->Children().front()->Children();
    for (const auto& object : attached) {
        object->SetParent(shared_from_this());
        if (object->Name().empty()) {
            const std::string name = object->DefaultName();
            object->SetName(name.empty() ? "Unnamed" : name);
        }
        // Comes before LoadIntoTree because Register keeps the first entry: an added event raised
        // there then finds this one and does not mark the server's own object for upload.
        Register(object, true);
        manager->LoadIntoTree(object, false, true);
    }
    // What the server holds is changed through a save, not taken apart in the tree.
    SetLocked(std::vector<trees::ObjectPtr>(attached.begin(), attached.end()));
}

// Walks the whole subtree without recursion; the parameter is taken by value because it serves as
// the work list.
void TavTicketObject::SetLocked(std::vector<trees::ObjectPtr> below) {
    while (!below.empty()) {
        const auto object = below.back();
        below.pop_back();
        object->SetIsLocked(true);
        for (const auto& child : object->Children()) {
            below.push_back(child);
        }
    }
}

// The pointer leads into the vector and becomes invalid when an entry is added or erased, so it
// must not be kept across Register, tree events or the wait in SaveChanges.
TavSynchronization* TavTicketObject::Entry(const trees::IBaseQZRObject* item) {
    const auto found = std::ranges::find_if(
        _synchronization, [&](const TavSynchronization& entry) { return entry.Object.get() == item; });
    return found == _synchronization.end() ? nullptr : &*found;
}

// An object that is already known keeps its entry and flags, so moving an uploaded object below
// the ticket again does not send it twice.
void TavTicketObject::Register(const trees::ObjectPtr& item, bool synchronized) {
    if (item && Entry(item.get()) == nullptr) {
        _synchronization.push_back({item, false, synchronized});
    }
}

// Unlike Register, this turns an existing entry back to not synchronized, so an edited object is
// uploaded again. The item must not be null, as its name is logged.
void TavTicketObject::ActivateSync(const trees::ObjectPtr& item) {
    if (auto* entry = Entry(item.get())) {
        entry->Synchronized = false;
    } else {
        Register(item, false);
    }
    core::Logger().LogDebug("ActivateSync: " + item->Name());
}

bool TavTicketObject::OpenDocument(std::int32_t documentVersionId) {
    const auto found = _mapping.ResolvedObjects.find(documentVersionId);
    if (found == _mapping.ResolvedObjects.end()) {
        return false;
    }
    // The mapping holds weak pointers and does not keep a removed object alive; such a version
    // answers false, like an unknown one.
    const auto object = found->second.lock();
    if (!object) {
        return false;
    }
    object->DefaultAction();
    return true;
}

// A file goes up as its plain content, another object as a serialized container. An empty result
// makes SaveChanges give up and reload the ticket.
std::optional<std::vector<std::uint8_t>> TavTicketObject::UploadBytes(const trees::ObjectPtr& object) const {
    if (object->Type() == trees::ObjectTypes::File) {
        if (const auto* file = dynamic_cast<const trees::FileObject*>(object.get())) {
            return file->FileContent;
        }
        return std::nullopt;
    }
    auto* projects = _services.Projects ? _services.Projects() : nullptr;
    if (projects == nullptr) {
        return std::nullopt;
    }
    try {
        object->SetSelected(true);
        const auto container = projects->SaveDependenciesRecursive(object, nullptr, false, nullptr);
        if (!container) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes;
        container->Serialize(bytes);
        return bytes;
    } catch (const std::exception& error) {
        // The exception ends here, so SaveChanges has a single form of failure to deal with.
        core::Logger().LogError("The object " + object->Name() +
                                " cannot be written for the workflow server: " + error.what());
        return std::nullopt;
    }
}

core::Routine TavTicketObject::SaveChanges() {
    // A second save does nothing while one is under way.
    if (!UpdateTicket || !DataAccess || _sending) {
        co_return;
    }
    const TemplateDto* ticketTemplate = DataAccess->FindTemplate(UpdateTicket->Ticket.TemplateId);
    std::string error;
    if (ticketTemplate == nullptr) {
        error = "Template is required";
    } else if (const auto result = ticketTemplate->Validate(UpdateTicket->Ticket); !result.IsValid()) {
        error = "Validation error: " + result.ToString();
    }
    if (!error.empty()) {
        if (auto* panel = Panel()) {
            panel->ShowStatus(error, 30, true);
        }
        co_return;
    }
    SetLoading(true);
    // Blocks further saves until it is reset, so each way out below must do that: a failed
    // serialization, a failed upload, or OnRequestFinished after the ticket was sent.
    _sending = true;
    // A name left from the last try would stop this one after its uploads.
    _failedUploads.clear();
    // Objects from the server are registered as synchronized; an edit made since then shows only
    // in HasChanges.
    for (const auto& child : Children()) {
        if (const auto* editable = dynamic_cast<const trees::IEditable*>(child.get());
            editable && editable->HasChanges()) {
            ActivateSync(child);
        }
    }
    // Lives in the coroutine's frame and keeps the ticket alive while the routine is suspended.
    auto self = Self();
    // Collected up front, because calls in the next loop can change _synchronization while it
    // would be walked. An object that has lost its entry by then is skipped.
    std::vector<trees::ObjectPtr> pending;
    for (const auto& entry : _synchronization) {
        if (!entry.Synchronized) {
            pending.push_back(entry.Object);
        }
    }
    for (const auto& object : pending) {
        auto* entry = Entry(object.get());
        if (entry == nullptr) {
            continue;
        }
        // Set before the upload starts: set afterwards, it could overwrite an answer that has
        // already come, and the wait below would not end.
        entry->Uploading = true;
        object->SetLoading(true);
        if (auto* panel = Panel()) {
            panel->RefreshTree();
        }
        const auto bytes = UploadBytes(object);
        if (!bytes) {
            if (auto* boxes = _services.MessageBoxes ? _services.MessageBoxes() : nullptr) {
                boxes->ShowMessage("Serializing [" + object->Name() + "] failed - Reverting changes", "",
                                   [] {});
            }
            // Reverting is a full reload: the record, the entries and the objects below the ticket
            // are replaced by the server's.
            _sending = false;
            RefreshFromServer();
            co_return;
        }
        DataAccess->UploadDocument(self, object->Name(), *bytes, object);
    }
    // Counted anew from the flags each time, so an entry removed from the tree during its upload
    // does not hold up the save.
    const auto uploading = [this] {
        return std::ranges::count_if(_synchronization,
                                     [](const TavSynchronization& e) { return e.Uploading; });
    };
    // One more than the number that can be done at this point, so the first pass shows a state:
    // with 3 entries it starts at 4.
    std::size_t shown = _synchronization.size() + 1;
    while (uploading() > 0) {
        // Hands control back between the checks, so that OnUploadFinished can lower the flags.
        co_yield nullptr;
        // Entries synchronized before this save count as done: 5 entries with 2 still uploading
        // show "3/5".
        const auto done = _synchronization.size() - static_cast<std::size_t>(uploading());
        if (done != shown) {
            shown = done;
            if (auto* panel = Panel()) {
                panel->ShowStatus(
                    "Upload state: " + std::to_string(done) + "/" + std::to_string(_synchronization.size()),
                    2, false);
            }
        }
    }
    // Entries that went through are synchronized by now, so the next try uploads only the others.
    if (!_failedUploads.empty()) {
        // Sent now, the ticket would lack the documents the user attached: the changes stay for another try.
        std::string names;
        for (const auto& name : _failedUploads) {
            names += (names.empty() ? "" : ", ") + name;
        }
        _sending = false;
        SetLoading(false);
        if (auto* panel = Panel()) {
            panel->ShowStatus("Upload failed: " + names + " - the ticket was not updated", 30, true);
        }
        co_return;
    }
    // The record carries the links OnUploadFinished added, which is why this comes after the wait.
    // _sending stays set until the answer arrives.
    DataAccess->PutTicket(*UpdateTicket, [weak = std::weak_ptr<TavTicketObject>(self)](
                                             const platform::IFileDownloader& request) {
        if (auto ticket = weak.lock()) {
            ticket->OnRequestFinished(request);
        }
    });
}

// Handles the answer to one upload; an empty result list means that it failed. The path tells
// which object it belongs to.
void TavTicketObject::OnUploadFinished(const platform::RequestPath& path,
                                       const std::vector<UploadResultDto>& results) {
    const auto source = WorkflowDataAccess::UploadSource(path);
    core::Logger().LogDebug("Upload finished - " + path.ToString());
    for (const auto& result : results) {
        if (result.Skipped && source) {
            core::Logger().LogDebug("Skipped " + source->Name());
        }
        if (UpdateTicket) {
            if (!UpdateTicket->DocumentLinks) {
                UpdateTicket->DocumentLinks.emplace();
            }
            // The links gather in the record until the next refresh, so a retry also sends those
            // of earlier uploads.
            UpdateTicket->DocumentLinks->push_back(result.ToCreateLink());
        }
    }
    if (source) {
        // The entry is missing when the object was taken out of the tree during its upload.
        if (auto* entry = Entry(source.get())) {
            entry->Uploading = false;
            // Uploaded: a save after a refused ticket update does not send it again.
            entry->Synchronized = !results.empty();
        }
        source->SetLoading(false);
        // SaveChanges reads these names after its wait and then does not send the ticket.
        if (results.empty()) {
            _failedUploads.push_back(source->Name());
        }
    }
    if (auto* panel = Panel()) {
        panel->RefreshTree();
    }
}

void TavTicketObject::OnRequestFinished(const platform::IFileDownloader& request) {
    // Reset whatever the response code, so that the user can save again after a refusal.
    _sending = false;
    BaseQZRObject::SetLoading(false);
    auto* panel = Panel();
    if (request.ResponseCode() == 200) {
        if (panel) {
            panel->ShowStatus("Workflow updated", 5, false);
        }
        // Must come before the entries are cleared, as they are the list of what was sent.
        for (const auto& entry : _synchronization) {
            if (auto* editable = dynamic_cast<trees::IEditable*>(entry.Object.get())) {
                editable->SetHasChanges(false);
            }
        }
        _hasChanges = false;
        _synchronization.clear();
        try {
            const auto answer = ReadWorkflowAnswer<UpdateTicketDto>(request.Text());
            // A ticket saved with id 0 gets its number here, and the refresh below asks with both
            // ids. When the answer cannot be read, neither is changed and the refresh uses the old
            // ones.
            TicketId = answer.Ticket.TicketId;
            FolderId = answer.Ticket.FolderId;
        } catch (const std::exception& readError) {
            core::Logger().LogError(
                std::string("The workflow server's answer to the ticket update cannot be read: ") +
                readError.what());
        }
        std::weak_ptr<TavTicketObject> weak = Self();
        RefreshFromServer([weak] {
            if (auto self = weak.lock()) {
                self->OpenTicket();
            }
        });
    } else if (request.ResponseCode() == 400) {
        // A 400 answer is expected to hold a validation result; when it cannot be read as one, its
        // raw text is shown. The entries and the record are kept for another try.
        std::string validation;
        try {
            const auto result = ReadWorkflowAnswer<ValidationResult>(request.Text());
            validation = result.ToString();
        } catch (const std::exception&) {
            validation = request.Text();
        }
        if (panel) {
            panel->ShowStatus(
                "Workflow update failed: \n" + request.ErrorMessage().value_or("") + "\n" + validation, 5,
                true);
        }
    }
    // Needed for each response code, since the loading state above was changed through the base
    // method and not through the override that redraws the panel.
    if (panel) {
        panel->UpdateUi();
        panel->RefreshTree();
    }
}

}  // namespace qzr::remote::workflow
