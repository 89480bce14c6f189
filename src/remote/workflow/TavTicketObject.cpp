#include "remote/workflow/TavTicketObject.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "platform/access/IFileDownloader.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "trees/TreeManager.h"

namespace qzr::remote::workflow {

TavTicketObject::TavTicketObject(std::int32_t ticketId, std::int32_t folderId,
                                 std::shared_ptr<WorkflowDataAccess> dataAccess)
    : TicketId(ticketId), FolderId(folderId), DataAccess(std::move(dataAccess)) {
    SetIsLocked(true);
}

std::string TavTicketObject::GetName(const TicketDto& ticket) {
    return std::to_string(ticket.TicketId) + " - " + ticket.Name.value_or("");
}

trees::ObjectPtr TavTicketObject::CreateCopy() {
    throw base::InvalidOperationError("A workflow ticket cannot be copied.");
}

core::Routine TavTicketObject::ToContainer(trees::ContainerCallback) {
    throw base::NotSupportedError("A workflow ticket is not written into a project file.");
    co_return;
}

IWorkflowPanel* TavTicketObject::Panel() const {
    return core::InstanceLocator::Resolve<IWorkflowPanel>();
}

std::shared_ptr<TavTicketObject> TavTicketObject::Self() {
    return std::static_pointer_cast<TavTicketObject>(shared_from_this());
}

void TavTicketObject::DefaultAction() {
    if (auto* manager = Manager()) {
        manager->EditObject(shared_from_this());
    } else {
        Edit();
    }
}

void TavTicketObject::Edit() {
    if (auto* state = core::GuiStateHandler::Instance()) {
        state->Set(core::ConfigKey::ShowTavPanel, true);
    }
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

void TavTicketObject::SetLoading(bool loading) {
    BaseQZRObject::SetLoading(loading);
    if (auto* panel = Panel()) {
        panel->UpdateUi();
        panel->RefreshTree();
    }
}

void TavTicketObject::Clear() {
    Feed.clear();
    UpdateTicket = UpdateTicketDto{};
    UpdateTicket->DocumentLinks = std::vector<CreateLinkDto>{};
    // Keeps the record empty, not absent: a ticket shown while it reloads has no fields yet.
    const auto children = Children();
    for (const auto& child : children) {
        if (auto* manager = Manager()) {
            manager->RemoveObject(child);
        }
    }
}

void TavTicketObject::RefreshFromServer(std::function<void()> done) {
    Clear();
    if (TicketId == 0 || !DataAccess) {
        if (done) {
            done();
        }
        return;
    }
    SetLoading(true);
    std::weak_ptr<TavTicketObject> weak = Self();
    auto client = DataAccess;
    DataAccess->GetTicket(TicketId, [weak, client, done](TicketDto ticket) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->UpdateTicket->Ticket = std::move(ticket);
        self->SetName(GetName(self->UpdateTicket->Ticket));
        // The feed comes after the ticket so that it can be read by the ticket's template.
        client->GetFeed(self->TicketId, [weak, client](std::vector<RevisionDto> feed) {
            auto ticket = weak.lock();
            if (!ticket || !ticket->UpdateTicket) {
                return;
            }
            ticket->Feed = std::move(feed);
            if (auto* panel = ticket->Panel()) {
                panel->UpdateFeed(ticket->Feed, client->FindTemplate(ticket->UpdateTicket->Ticket.TemplateId));
            }
        });
        // The ticket's saved objects: none are attached in this program yet, so the ticket is complete
        // once its record is here.
        self->SetLoading(false);
        if (done) {
            done();
        }
    });
}

core::Routine TavTicketObject::SaveChanges() {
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
    _sending = true;
    std::weak_ptr<TavTicketObject> weak = Self();
    DataAccess->PutTicket(*UpdateTicket, [weak](const platform::IFileDownloader& request) {
        if (auto self = weak.lock()) {
            self->OnRequestFinished(request);
        }
    });
}

void TavTicketObject::OnRequestFinished(const platform::IFileDownloader& request) {
    _sending = false;
    BaseQZRObject::SetLoading(false);
    auto* panel = Panel();
    if (request.ResponseCode() == 200) {
        if (panel) {
            panel->ShowStatus("Workflow updated", 5, false);
        }
        _hasChanges = false;
        try {
            UpdateTicketDto answer;
            signalling::ReadValue(Json::parse(request.Text()), "answer", answer);
            TicketId = answer.Ticket.TicketId;
            FolderId = answer.Ticket.FolderId;
        } catch (const std::exception& readError) {
            core::Logger().LogError(std::string("The workflow server's answer to the ticket update cannot be read: ") +
                                    readError.what());
        }
        std::weak_ptr<TavTicketObject> weak = Self();
        RefreshFromServer([weak] {
            if (auto self = weak.lock()) {
                self->OpenTicket();
            }
        });
    } else if (request.ResponseCode() == 400) {
        std::string validation;
        try {
            ValidationResult result;
            signalling::ReadValue(Json::parse(request.Text()), "answer", result);
            validation = result.ToString();
        } catch (const std::exception&) {
            validation = request.Text();
        }
        if (panel) {
            panel->ShowStatus("Workflow update failed: \n" + request.ErrorMessage().value_or("") + "\n" + validation, 5,
                              true);
        }
    }
    if (panel) {
        panel->UpdateUi();
        panel->RefreshTree();
    }
}

}  // namespace qzr::remote::workflow
