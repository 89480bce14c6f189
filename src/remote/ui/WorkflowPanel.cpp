#include "remote/ui/WorkflowPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "remote/ui/ChatHub.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/WorkflowProperty.h"

namespace qzr::remote::ui {
namespace {

template <class Editor>
Editor* Field(QVBoxLayout* column, const QString& name, bool required,
             workflow::PropertyType type = workflow::PropertyType::Text) {
    auto* editor = new Editor();
    editor->Type = type;
    editor->Required = required;
    editor->Name->setText(required ? name + QStringLiteral(" *") : name);
    column->addWidget(editor);
    return editor;
}

}  // namespace

std::string TicketAddress(const std::string& serverAddress, std::int32_t ticketId) {
    if (ticketId == 0) {
        return {};
    }
    return serverAddress + "/workflows/" + std::to_string(ticketId);
}

WorkflowPanel::WorkflowPanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    Header = new QLabel(this);
    Header->setTextFormat(Qt::PlainText);
    column->addWidget(Header);
    SetHeader(false, 0);

    auto* toggles = new QHBoxLayout();
    auto* group = new QButtonGroup(this);
    ToggleFeed = new QToolButton(this);
    ToggleFeed->setText(tr("Feed"));
    ToggleProperties = new QToolButton(this);
    ToggleProperties->setText(tr("Properties"));
    for (auto* toggle : {ToggleFeed, ToggleProperties}) {
        toggle->setCheckable(true);
        group->addButton(toggle);
        toggles->addWidget(toggle);
    }
    toggles->addStretch(1);
    column->addLayout(toggles);
    // Switching one on shows its view; switching off does nothing of its own.
    connect(ToggleFeed, &QToolButton::toggled, this, [this](bool on) {
        if (on) {
            ShowFeed();
        }
    });
    connect(ToggleProperties, &QToolButton::toggled, this, [this](bool on) {
        if (on) {
            ShowProperties();
        }
    });

    auto* feedScroll = new QScrollArea(this);
    feedScroll->setWidgetResizable(true);
    Feed = new FeedController();
    feedScroll->setWidget(Feed);
    FeedPanel = feedScroll;
    column->addWidget(FeedPanel, 1);

    auto* propertiesScroll = new QScrollArea(this);
    propertiesScroll->setWidgetResizable(true);
    auto* fields = new QWidget();
    auto* fieldColumn = new QVBoxLayout(fields);
    Title = Field<WorkflowInput>(fieldColumn, tr("Title"), true);
    UserName = Field<WorkflowDropdown>(fieldColumn, tr("Assigned"), false, workflow::PropertyType::CodeList);
    Template = Field<WorkflowDropdown>(fieldColumn, tr("Template"), false, workflow::PropertyType::CodeList);
    Location = Field<WorkflowDropdown>(fieldColumn, tr("Location"), false, workflow::PropertyType::CodeList);
    Stakeholders = Field<WorkflowDropdown>(fieldColumn, tr("Stakeholders"), false, workflow::PropertyType::CodeList);
    // A ticket concerns any number of organisations and accounts.
    Stakeholders->SetMultiSelect(true);
    PropertyPanel = new QWidget(fields);
    fieldColumn->addWidget(PropertyPanel);
    Comment = Field<WorkflowInput>(fieldColumn, tr("Comment"), false);
    fieldColumn->addStretch(1);
    propertiesScroll->setWidget(fields);
    PropertiesPanel = propertiesScroll;
    column->addWidget(PropertiesPanel, 1);

    // The live chat of the workflow server, below both views; it connects once logged in.
    Chat = new ChatHub(this);
    Chat->setMaximumHeight(220);
    column->addWidget(Chat);

    ToggleFeed->setChecked(true);
    ShowFeed();
}

void WorkflowPanel::ShowFeed() {
    PropertiesPanel->hide();
    FeedPanel->show();
    ToggleFeed->setChecked(true);
}

void WorkflowPanel::ShowProperties() {
    FeedPanel->hide();
    PropertiesPanel->show();
    ToggleProperties->setChecked(true);
}

bool WorkflowPanel::Validate() {
    bool valid = true;
    for (WorkflowProperty* field :
         std::initializer_list<WorkflowProperty*>{Title, Comment, UserName, Stakeholders}) {
        valid = field->Validate() && valid;
    }
    for (auto* editor : PropertyPanel->findChildren<WorkflowProperty*>()) {
        valid = editor->Validate() && valid;
    }
    return valid;
}

void WorkflowPanel::SetHeader(bool ticketOpen, std::int32_t ticketId) {
    if (!ticketOpen) {
        Header->setText(tr("WORKFLOW"));
    } else if (ticketId == 0) {
        Header->setText(tr("WORKFLOW - NEW"));
    } else {
        Header->setText(tr("WORKFLOW - #%1").arg(ticketId));
    }
}

}  // namespace qzr::remote::ui
