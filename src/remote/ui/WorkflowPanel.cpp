/*
 * Builds the workflow panel's widgets and switches between its two views, feed and properties, of
 * which one is shown at a time. The constructor creates everything once, and the fixed fields come
 * from one helper that labels them and adds them to the column. The toggle buttons and the Show
 * methods drive each other, so a view can be changed from either side. The header is drawn from
 * stored ticket state, which lets it be written again without the caller.
 */
#include "remote/ui/WorkflowPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text/Format.h"
#include "remote/ui/ChatHub.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/WorkflowProperty.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {
namespace {

using Texts = shell::ScriptLocalization::Remote_Workflow;

// Creates an editor, labels it and appends it to the column. The column has to be installed on a
// widget already, since addWidget makes that widget the editor's owner.
template <class Editor>
Editor* Field(QVBoxLayout* column, shell::TermAccessor name, bool required,
              workflow::PropertyType type = workflow::PropertyType::Text) {
    auto* editor = new Editor();
    editor->Type = type;
    editor->Required = required;
    QLabel* label = editor->Name;
    // The star is added inside the callback, so each time the label's text is set again the mark
    // of a required field comes with it.
    shell::BindTerms(label, [label, name, required] {
        const QString text = QString::fromStdString(name());
        label->setText(required ? text + QStringLiteral(" *") : text);
    });
    column->addWidget(editor);
    return editor;
}

}  // namespace

// Ticket 42 gives the server address followed by "/workflows/42". The slash is put in here, so the
// server address is expected without one at its end.
std::string TicketAddress(const std::string& serverAddress, std::int32_t ticketId) {
    if (ticketId == 0) {
        return {};
    }
    return serverAddress + "/workflows/" + std::to_string(ticketId);
}

WorkflowPanel::WorkflowPanel(QWidget* parent, std::function<DocumentLinkHandler*()> documents)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    Header = new QLabel(this);
    Header->setTextFormat(Qt::PlainText);
    column->addWidget(Header);
    // The callback may run as soon as it is bound; Header and the default ticket state it reads
    // are both set by then.
    shell::BindTerms(Header, [this] { ShowHeader(); });

    auto* toggles = new QHBoxLayout();
    // A button group is exclusive by default: checking one toggle unchecks the other, so exactly
    // one view stays chosen.
    auto* group = new QButtonGroup(this);
    ToggleFeed = new QToolButton(this);
    shell::BindText(ToggleFeed, &Texts::TXT_Feed);
    ToggleProperties = new QToolButton(this);
    shell::BindText(ToggleProperties, &Texts::TXT_Properties);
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
    Feed = new FeedController(nullptr, std::move(documents));
    // The scroll area takes ownership of the feed, which is why it is created without a parent.
    feedScroll->setWidget(Feed);
    FeedPanel = feedScroll;
    column->addWidget(FeedPanel, 1);

    auto* propertiesScroll = new QScrollArea(this);
    propertiesScroll->setWidgetResizable(true);
    auto* fields = new QWidget();
    auto* fieldColumn = new QVBoxLayout(fields);
    Title = Field<WorkflowInput>(fieldColumn, &Texts::TXT_Title, true);
    UserName =
        Field<WorkflowDropdown>(fieldColumn, &Texts::TXT_Assigned, false, workflow::PropertyType::CodeList);
    Template =
        Field<WorkflowDropdown>(fieldColumn, &Texts::TXT_Template, false, workflow::PropertyType::CodeList);
    Location =
        Field<WorkflowDropdown>(fieldColumn, &Texts::TXT_Location, false, workflow::PropertyType::CodeList);
    Stakeholders = Field<WorkflowDropdown>(fieldColumn, &Texts::TXT_Stakeholders, false,
                                           workflow::PropertyType::CodeList);
    // A ticket concerns any number of organisations and accounts.
    Stakeholders->SetMultiSelect(true);
    // Marks the place for the template's groups: PanelController inserts them into this column
    // directly after it, which keeps them above the comment. Its parent therefore has to keep a
    // vertical box layout.
    PropertyPanel = new QWidget(fields);
    fieldColumn->addWidget(PropertyPanel);
    Comment = Field<WorkflowInput>(fieldColumn, &Texts::TXT_Comment, false);
    fieldColumn->addStretch(1);
    propertiesScroll->setWidget(fields);
    PropertiesPanel = propertiesScroll;
    column->addWidget(PropertiesPanel, 1);

    // The live chat of the workflow server, below both views; it connects once logged in.
    Chat = new ChatHub(this);
    Chat->setMaximumHeight(220);
    column->addWidget(Chat);

    // Comes last because showing the feed touches both panels, which have to exist by then.
    ToggleFeed->setChecked(true);
    ShowFeed();
}

// Hides one view before showing the other, then checks the toggle. When called from code, that
// check emits toggled and enters this method once more; the second setChecked changes nothing, so
// it ends there.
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

// Keeps the state before drawing, so that a later rerun of ShowHeader shows the same ticket.
void WorkflowPanel::SetHeader(bool ticketOpen, std::int32_t ticketId) {
    _ticketOpen = ticketOpen;
    _ticketId = ticketId;
    ShowHeader();
}

// The open flag is tested first, so the id is ignored while no ticket is open. An open ticket with
// id 0 is a new one, and id 17 is put into the header term as "17".
void WorkflowPanel::ShowHeader() {
    std::string text;
    if (!_ticketOpen) {
        text = Texts::TXT_Header();
    } else if (_ticketId == 0) {
        text = Texts::TXT_HeaderNew();
    } else {
        text = core::Format(Texts::TXT_HeaderTicket(), std::to_string(_ticketId));
    }
    Header->setText(QString::fromStdString(text));
}

}  // namespace qzr::remote::ui
