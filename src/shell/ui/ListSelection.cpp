/*
 * Builds a check box dialog in code and ties each box to one entry of a map the caller owns. Show
 * creates the dialog and Fill adds the boxes; from then on every reported change of a box is
 * written straight into that map. The two closing buttons meet in Finish, which reports once
 * through the callback and then closes. Close on its own ends the dialog without calling back.
 */
#include "shell/ui/ListSelection.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/scene/Templates.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/CheckboxButton.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/TextOrder.h"

namespace qzr::shell {

ListSelection::ListSelection() {
    const DialogFrame frame = MakeDialogFrame("ListSelection");
    Panel = frame.Panel;
    Header = new QLabel(Panel);
    Header->setObjectName("Header");
    QFont bold = Header->font();
    bold.setBold(true);
    Header->setFont(bold);
    auto* items = new QWidget(Panel);
    FileItemsContainer = new QVBoxLayout(items);
    FileItemsContainer->setContentsMargins(0, 4, 0, 4);
    auto* selectAll = new QPushButton(Panel);
    selectAll->setObjectName("SelectAll");
    BindText(selectAll, &ScriptLocalization::UIScripts_Menu_Search_SorviPidPagingList::TXT_SelectAll);
    auto* deselectAll = new QPushButton(Panel);
    deselectAll->setObjectName("DeselectAll");
    BindText(deselectAll, &ScriptLocalization::UIScripts_Menu_Search_SorviPidPagingList::TXT_DeselectAll);
    ButtonContinue = new QPushButton(Panel);
    ButtonContinue->setObjectName("Continue");
    ButtonContinue->setDefault(true);
    ButtonClose = new QPushButton(Panel);
    ButtonClose->setObjectName("Close");
    BindText(ButtonClose, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    // Each button is also the context object of its connection, so Qt drops the connection when
    // the button is destroyed.
    QObject::connect(selectAll, &QPushButton::clicked, selectAll, [this] { SelectAll(); });
    QObject::connect(deselectAll, &QPushButton::clicked, deselectAll, [this] { DeselectAll(); });
    QObject::connect(ButtonContinue, &QPushButton::clicked, ButtonContinue, [this] { Finish(true); });
    QObject::connect(ButtonClose, &QPushButton::clicked, ButtonClose, [this] { Finish(false); });
    auto* choices = new QHBoxLayout();
    choices->addWidget(selectAll);
    choices->addWidget(deselectAll);
    choices->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(ButtonContinue);
    buttons->addWidget(ButtonClose);
    frame.Layout->addWidget(Header);
    frame.Layout->addWidget(items);
    frame.Layout->addLayout(choices);
    frame.Layout->addLayout(buttons);
    SetWidget(frame.Background, true);
}

ListSelection* ListSelection::Show(Settings_t& availableAreas, Callback callback) {
    // Registration comes first because the next step looks the dialog up by its template path.
    RegisterDialogTemplates();
    auto* dialog = engine::Templates::Instantiate<ListSelection>(TemplatePath, ScreenCanvasObject());
    dialog->Fill(availableAreas, std::move(callback));
    return dialog;
}

void ListSelection::Fill(Settings_t& availableAreas, Callback callback) {
    Settings = &availableAreas;
    _callback = std::move(callback);
    std::vector<std::string> names;
    for (const auto& [name, value] : availableAreas) {
        names.push_back(name);
    }
    // The map iterates in byte order, where "Z" comes before "a"; the boxes are laid out in
    // collated order instead.
    QCollator collator = InvariantCollator();
    std::stable_sort(names.begin(), names.end(), [&collator](const std::string& a, const std::string& b) {
        return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
    for (const std::string& name : names) {
        CheckboxButton* button = CheckboxButton::Create(Panel, QString::fromStdString(name));
        button->button()->setObjectName(QString::fromStdString(name));
        FileItemsContainer->addWidget(button->button());
        // The initial tick is set before subscribing, so the handler sees only later changes.
        button->SetChecked(availableAreas.at(name));
        button->OnCheckedChanged.Subscribe([this, name](bool state) {
            // Close clears the pointer, so a change reported after that no longer touches the
            // caller's map.
            if (Settings != nullptr) {
                (*Settings)[name] = state;
            }
        });
        SettingButtons[name] = button;
    }
    // The value on arrival decides once whether a box can be used. With {"A": true, "B": false}, A
    // can be unticked and ticked again, while B stays locked and unticked.
    for (const auto& [name, available] : availableAreas) {
        SettingButtons[name]->SetInteractable(available);
    }
    Header->setText(
        QString::fromStdString(ScriptLocalization::App_ListSelection::TXT_SelectDisplayStyleGroups()));
    ButtonContinue->setText(QString::fromStdString(ScriptLocalization::App_ListSelection::TXT_OK()));
}

void ListSelection::SelectAll() {
    for (auto& [name, button] : SettingButtons) {
        // Locked boxes are skipped, so an entry that arrived false is not ticked here. The map is
        // not written directly; that is left to the handler subscribed in Fill.
        if (button && button->Interactable()) {
            button->SetChecked(true);
        }
    }
}

void ListSelection::DeselectAll() {
    for (auto& [name, button] : SettingButtons) {
        if (button && button->Interactable()) {
            button->SetChecked(false);
        }
    }
}

void ListSelection::Finish(bool ok) {
    if (_finished) {
        return;
    }
    // Set before the callback runs, so a second click or a nested call cannot report the result
    // twice.
    _finished = true;
    // The callback gets the live map, and Close must follow it because Close drops the pointer.
    // Cancelling does not undo the clicks: the map holds them with ok false as well.
    if (_callback && Settings != nullptr) {
        _callback(*Settings, ok);
    }
    Close();
}

void ListSelection::Close() {
    // Marks the dialog as answered even when Close is called directly, so a later button click
    // does nothing.
    _finished = true;
    Settings = nullptr;
    DestroyWindow();
}

}  // namespace qzr::shell
