#pragma once

// The frame of the workflow panel: its header, the switch between the open ticket's feed and its
// properties, and the fixed fields of a ticket with their check.

#include <QWidget>
#include <functional>

#include <cstdint>
#include <string>

class QButtonGroup;
class QLabel;
class QToolButton;

namespace qzr::remote::ui {

class ChatHub;
class DocumentLinkHandler;
class FeedController;
class WorkflowDropdown;
class WorkflowInput;

// The address of a ticket on the workflow server's site; empty for a ticket not saved yet (id 0).
std::string TicketAddress(const std::string& serverAddress, std::int32_t ticketId);

class WorkflowPanel : public QWidget {
public:
    // `documents` answers the program's linked-document handler, which opens the feed's documents.
    explicit WorkflowPanel(QWidget* parent = nullptr, std::function<DocumentLinkHandler*()> documents = {});

    void ShowFeed();
    void ShowProperties();
    // Checks every field once (no short cut, so that each shows its state) and says whether all passed.
    bool Validate();
    // "WORKFLOW", "WORKFLOW - NEW" for a new ticket, else "WORKFLOW - #" and its id.
    void SetHeader(bool ticketOpen, std::int32_t ticketId);

    QLabel* Header = nullptr;
    QToolButton* ToggleFeed = nullptr;
    QToolButton* ToggleProperties = nullptr;
    QWidget* FeedPanel = nullptr;
    QWidget* PropertiesPanel = nullptr;
    FeedController* Feed = nullptr;
    WorkflowInput* Title = nullptr;
    WorkflowInput* Comment = nullptr;
    WorkflowDropdown* UserName = nullptr;
    WorkflowDropdown* Template = nullptr;
    WorkflowDropdown* Location = nullptr;
    WorkflowDropdown* Stakeholders = nullptr;
    // Where the property groups of the ticket's template go, after the fixed fields.
    QWidget* PropertyPanel = nullptr;
    ChatHub* Chat = nullptr;

private:
    void ShowHeader();

    bool _ticketOpen = false;
    std::int32_t _ticketId = 0;
};

}  // namespace qzr::remote::ui
