// The workflow panel's ticket properties: the stakeholder lists, the editors of the template's groups,
// filled from the open ticket and read back into it, and their check before a save.

#include "remote/ui/PanelController.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/time/TimeExtensions.h"
#include "remote/ui/WorkflowPanel.h"
#include "remote/ui/WorkflowProperty.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {
namespace {

using workflow::LooseValue;
using workflow::PropertyType;
using workflow::WorkflowDataAccess;
using Texts = shell::ScriptLocalization::Remote_Workflow;

}  // namespace

// Moves a ticket's values between the open ticket and the panel's editors, and rebuilds the
// editors that the ticket's template defines when that template changes. RefreshProperties lays
// out the groups through PopulateGroup and then fills them, TransferValues goes the other way, and
// Validate checks the fields. The method below numbers the stakeholder options from 1,
// organisations before accounts, and keeps the entries in _stakeholders. TransferValues turns the
// ids back into entries by the same order and offset, so the two have to change together.
void PanelController::RepopulateStakeholdersList() {
    _stakeholders = DataAccess->GetStakeholders();
    std::vector<WorkflowDropdownItem> options;
    for (const auto& item : _stakeholders.Organizations) {
        options.push_back({static_cast<std::int32_t>(options.size() + 1), item.Label});
    }
    for (const auto& item : _stakeholders.Accounts) {
        options.push_back({static_cast<std::int32_t>(options.size() + 1), item.Label});
    }
    _view->Stakeholders->SetOptions(options);
    // The ticket's organisations, then its accounts, each in the order of the options.
    const auto* ticket = Workflow();
    std::vector<std::int32_t> selected;
    // A ticket without this list ends the loop at once: nothing of that kind is selected, and the
    // empty optional is never dereferenced.
    for (std::size_t i = 0; i < _stakeholders.Organizations.size() && ticket->OrganizationStakeholders; ++i) {
        if (std::ranges::any_of(*ticket->OrganizationStakeholders, [&](const workflow::OrganizationDto& o) {
                return o.OrganizationId == _stakeholders.Organizations[i].Organization.OrganizationId;
            })) {
            selected.push_back(static_cast<std::int32_t>(i + 1));
        }
    }
    for (std::size_t i = 0; i < _stakeholders.Accounts.size() && ticket->AccountStakeholders; ++i) {
        if (std::ranges::any_of(*ticket->AccountStakeholders, [&](const workflow::AccountDto& a) {
                return a.AccountId == _stakeholders.Accounts[i].Account.AccountId;
            })) {
            // Account ids go on where the organisations stop: with 2 organisations, the account at
            // i = 1 is option 2 + 1 + 1 = 4, the running number it was given above.
            selected.push_back(static_cast<std::int32_t>(_stakeholders.Organizations.size() + i + 1));
        }
    }
    _view->Stakeholders->SetSelectedIds(selected);
}

void PanelController::ClearProperties() {
    // Editors go before groups because each one is a child widget of its group: deleting a group
    // first would delete its editors too, and this loop would then delete them a second time.
    for (auto* editor : _properties) {
        delete editor;
    }
    for (auto* group : _groups) {
        delete group;
    }
    _properties.clear();
    _groups.clear();
}

// Rebuilds the editors only when the template differs from the one last laid out, and refills them
// on every call. Without an open ticket it leaves the panel as it is.
void PanelController::RefreshProperties() {
    auto* ticket = Workflow();
    if (ticket == nullptr) {
        return;
    }
    const auto templateId = ticket->TemplateId;
    // The flag covers the first call, when a ticket without a template would otherwise compare
    // equal to an unset _previousTemplateId.
    if (!_templateLaidOut || templateId != _previousTemplateId) {
        ClearProperties();
        _templateLaidOut = true;
        _previousTemplateId = templateId;
        // No template and template 0 are treated alike: the old groups are gone and no new ones
        // are made.
        if (templateId && *templateId != 0) {
            const workflow::TemplateDto* ticketTemplate = DataAccess->FindTemplate(templateId);
            if (ticketTemplate == nullptr) {
                throw base::ArgumentError("The ticket's template " + std::to_string(*templateId) +
                                          " is not known");
            }
            // The groups become siblings of PropertyPanel, not its children. The cast relies on
            // WorkflowPanel giving that parent a QVBoxLayout.
            QWidget* holder = _view->PropertyPanel->parentWidget();
            auto* layout = static_cast<QVBoxLayout*>(holder->layout());
            const auto groups = ticketTemplate->Groups.value_or(std::vector<workflow::Group>{});
            // Groups without an id first, under "Properties"; each new header goes directly after the
            // property panel, so the one made last stands first.
            for (const bool withId : {false, true}) {
                for (const auto& group : groups) {
                    // The first pass takes the groups without an id, the second those with one.
                    // For the groups "", A, B the headers are made in that order and stand on
                    // screen as B, A, Properties.
                    if (group.Id.empty() == withId) {
                        continue;
                    }
                    auto header = WorkflowPropertyFactory::CreateGroup();
                    if (withId) {
                        header->Title->setText(QString::fromStdString(group.Id));
                    } else {
                        shell::BindText(header->Title, &Texts::TXT_Properties);
                    }
                    auto* raw = header.release();
                    raw->setParent(holder);
                    layout->insertWidget(layout->indexOf(_view->PropertyPanel) + 1, raw);
                    // Recorded before it is populated, so that a group whose population throws is
                    // still found and deleted by the next ClearProperties.
                    _groups.push_back(raw);
                    PopulateGroup(group, raw);
                }
            }
        }
    }
    FillPropertyFields();
}

// Adds one editor per property under the group's header, in the template's order. Each editor is
// owned by the header as its Qt parent, while _properties keeps a plain pointer for filling,
// checking and reading back.
void PanelController::PopulateGroup(const workflow::Group& group, WorkflowGroup* header) {
    auto* rows = header->layout();
    if (auto* row = qobject_cast<QHBoxLayout*>(rows)) {
        // A horizontal header layout is turned so that the editors stack below the title instead
        // of running on beside it.
        row->setDirection(QBoxLayout::TopToBottom);
    }
    for (const auto& property : group.Properties) {
        auto editor = WorkflowPropertyFactory::Create(property.Type);
        editor->Name->setText(QString::fromStdString(property.Name + (property.Required ? " *" : "")));
        editor->PropertyName = property.Name;
        editor->Definition = property;
        editor->Required = property.Required;
        if (property.Type == PropertyType::CodeList) {
            // Checked before the id is dereferenced. The editor is still held by its smart pointer
            // here, so the throw frees it.
            if (!property.CodeListId) {
                throw base::ArgumentError("CodeListId has no value");
            }
            if (auto* dropdown = dynamic_cast<WorkflowDropdown*>(editor.get())) {
                WorkflowPropertyFactory::FillDropdown(DataAccess.get(), *property.CodeListId, *dropdown,
                                                      property.Required);
            }
        }
        auto* raw = editor.release();
        raw->setParent(header);
        header->layout()->addWidget(raw);
        // Visibility is set after setParent, which hides a widget. A hidden property still gets
        // its editor and joins _properties, so its value is filled, validated and written back
        // like the others.
        raw->setVisible(!property.Hidden);
        _properties.push_back(raw);
    }
}

// Puts a loosely typed value into an editor by the editor's type. A value or editor that does not
// fit its case is passed over without an error, as a date property holding plain text would be.
void PanelController::SetValue(WorkflowProperty& editor, const LooseValue& value) {
    switch (editor.Type) {
        case PropertyType::Unknown:
        case PropertyType::Text:
        case PropertyType::Integer:
        case PropertyType::Decimal:
            if (auto* input = dynamic_cast<WorkflowInput*>(&editor)) {
                // Numbers are shown as text as well, so the check that follows runs on what the
                // user sees.
                input->SetValue(QString::fromStdString(workflow::LooseValueText(value)));
                input->Validate();
            }
            break;
        case PropertyType::Date:
            if (const auto* date = value.Get<core::DateTime>()) {
                if (auto* input = dynamic_cast<WorkflowInput*>(&editor)) {
                    input->SetValue(QString::fromStdString(core::Extensions::AsUserDisplayDay(*date)));
                    input->Validate();
                }
            }
            break;
        case PropertyType::CodeList:
            if (auto* list = dynamic_cast<WorkflowDropdown*>(&editor)) {
                // The id may arrive as a number or as text: "12" selects 12. Text that is no
                // number gives 0 from atoll, and 0 clears the selection.
                std::int64_t id = 0;
                if (const auto* whole = value.Get<std::int64_t>()) {
                    id = *whole;
                } else if (const auto* text = value.Get<std::string>()) {
                    id = std::atoll(text->c_str());
                }
                list->SetSelection(id != 0 ? std::optional(static_cast<std::int32_t>(id)) : std::nullopt);
            }
            break;
    }
}

void PanelController::FillPropertyFields() {
    auto* ticket = Workflow();
    if (ticket == nullptr) {
        return;
    }
    for (auto* editor : _properties) {
        // The default goes in first so that a value stored on the ticket replaces it. A stored
        // entry wins even when it is empty, since only its presence is tested.
        if (editor->Definition.DefaultValue) {
            SetValue(*editor, LooseValue(*editor->Definition.DefaultValue));
        }
        if (const auto found = ticket->Properties.find(editor->PropertyName);
            found != ticket->Properties.end()) {
            SetValue(*editor, found->second);
        }
    }
}

// Writes what the panel shows into the open ticket. It does not validate, and an owner or folder
// left unselected becomes 0.
void PanelController::TransferValues() {
    auto* ticket = Workflow();
    if (ticket == nullptr) {
        return;
    }
    ticket->Name = _view->Title->Value().toStdString();
    ticket->TemplateId = _view->Template->SelectedId();
    ticket->OwnerAccountId = _view->UserName->SelectedId().value_or(0);
    ticket->ParentFolderId = _view->Location->SelectedId().value_or(0);
    // Each kind in the order the user chose them.
    workflow::StakeholderItems selected;
    for (const auto id : _view->Stakeholders->SelectedIds()) {
        const auto index = static_cast<std::size_t>(id - 1);
        // Undoes the numbering of the option list: with 2 organisations, id 4 gives index 3, which
        // is account 3 - 2 = 1. The subtraction cannot wrap, because the second branch is reached
        // only when index is at least the number of organisations.
        if (index < _stakeholders.Organizations.size()) {
            selected.Organizations.push_back(_stakeholders.Organizations[index]);
        } else if (index - _stakeholders.Organizations.size() < _stakeholders.Accounts.size()) {
            selected.Accounts.push_back(_stakeholders.Accounts[index - _stakeholders.Organizations.size()]);
        }
    }
    WorkflowDataAccess::UpdateStakeholders(*ticket, selected);
    TavTicketObject->UpdateTicket->Description = _view->Comment->Value().toStdString();
    // Cleared first, so that properties of an earlier template do not stay on the ticket. An
    // editor without a value still writes its name, with an empty LooseValue.
    ticket->Properties.clear();
    for (auto* editor : _properties) {
        ticket->Properties[editor->PropertyName] = editor->GetValue().value_or(LooseValue{});
    }
}

void PanelController::OnTemplateChanged() {
    auto* ticket = Workflow();
    if (ticket == nullptr) {
        return;
    }
    // Stored before the refresh, which compares the ticket's TemplateId with the one laid out
    // last.
    ticket->TemplateId = _view->Template->SelectedId();
    // An unknown template or a code list without an id throws during the layout; here it becomes a
    // status message instead of leaving the handler.
    try {
        RefreshProperties();
    } catch (const std::exception& error) {
        ShowStatus(error.what(), 30, true);
    }
}

bool PanelController::Validate() {
    bool valid = true;
    for (WorkflowProperty* field : std::initializer_list<WorkflowProperty*>{
             _view->Title, _view->Comment, _view->UserName, _view->Stakeholders}) {
        // Validate stands to the left of && so that it runs for each field even after one has
        // failed.
        valid = field->Validate() && valid;
    }
    for (auto* editor : _properties) {
        valid = editor->Validate() && valid;
    }
    return valid;
}

}  // namespace qzr::remote::ui
