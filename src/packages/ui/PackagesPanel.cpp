/*
 * Builds the widget in which a user arranges packages and edits their conditions, using two tree
 * views and rows of buttons. The package view mirrors _tree: button handlers change the tree, the
 * tree calls back, and Rebuild or RefreshTexts brings the rows in line, while the current package
 * row decides what the condition view shows and which buttons work. Longer work over the elements
 * goes into jobs that share ownership of the tree and are queued on the Executor service, so a job
 * can outlive the panel. Services are looked up at the moment of use and may be absent, in which
 * case a step is skipped or takes a fallback. Answers that arrive later, from message boxes,
 * downloads or attribute reads, go through a QPointer that turns null once the panel is gone.
 */
#include "packages/ui/PackagesPanel.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "interaction/input/UiIds.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ColorControllers.h"
#include "packages/ConditionEditing.h"
#include "packages/DefaultPackages.h"
#include "packages/PackageJson.h"
#include "packages/PackageObject.h"
#include "packages/PackageVolume.h"
#include "packages/PackageWorkbook.h"
#include "packages/PackagesIOManager.h"
#include "packages/ui/AttributeConditionUIHandler.h"
#include "packages/ui/PackageTreeViews.h"
#include "platform/ServiceGetter.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/download/PackageFileFetch.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::packages {

using platform::Found;

namespace {

using Buttons = shell::ScriptLocalization::RightMenu_Package_Buttons;
using ConditionButtons = shell::ScriptLocalization::RightMenu_Conditions_Buttons;
using TreeTexts = shell::ScriptLocalization::UIScripts_Packages_PackagesTreeView;
using Own = shell::ScriptLocalization::Packages_PackagesPanel;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Only the first occurrence of the key is replaced, and a text without the key comes back
// unchanged, so a translation that lacks the placeholder still gives a usable message. For
// example, "Delete {PACKAGE}?" with key "{PACKAGE}" and value "Walls" becomes "Delete Walls?".
std::string Replace(std::string text, std::string_view key, const std::string& value) {
    const auto at = text.find(key);
    if (at != std::string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

// The object name is more than a label: the constructor gathers its button groups by it, and
// ConditionChanged and ResetTestingState find the highlight button by it. Renaming a button here
// means changing those strings too. The parent owns the button.
QPushButton* AddButton(QLayout* layout, const char* name, const std::string& text, QWidget* parent) {
    auto* button = new QPushButton(Q(text), parent);
    button->setObjectName(name);
    button->setToolTip(Q(text));
    layout->addWidget(button);
    return button;
}

}  // namespace

// The order of the steps matters. Both views and the pop-up must exist before the first Rebuild,
// which reaches into the condition view, and the buttons must exist before the groups are gathered
// by name.
PackagesPanel::PackagesPanel(interaction::Selection& selection, PackagesPanelServices services,
                             QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _tree(std::make_shared<PackagesTree>(&selection)) {
    setObjectName("PackagesPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* fileRow = new shell::WrappingRowLayout();
    connect(AddButton(fileRow, "LoadPackages", Buttons::TT_LoadPackage(), this), &QPushButton::clicked, this,
            [this] { LoadPackages(); });
    connect(AddButton(fileRow, "SavePackages", Buttons::TT_SavePackage(), this), &QPushButton::clicked, this,
            [this] { SavePackages(); });
    layout->addLayout(fileRow);
    auto* editRow = new shell::WrappingRowLayout();
    connect(AddButton(editRow, "CreatePackage", Own::TXT_NewPackage(), this), &QPushButton::clicked, this,
            [this] { CreatePackage(); });
    connect(AddButton(editRow, "CreateFolder", Buttons::TT_CreateFolder(), this), &QPushButton::clicked, this,
            [this] { CreateFolder(); });
    connect(AddButton(editRow, "DuplicatePackage", Buttons::TT_DuplicatePackage(), this),
            &QPushButton::clicked, this, [this] { DuplicatePackage(); });
    connect(AddButton(editRow, "DeletePackage", Buttons::TT_DeletePackage(), this), &QPushButton::clicked,
            this, [this] { DeleteItem(); });
    layout->addLayout(editRow);

    auto* packages = new PackagesTreeView(this);
    // The dragged row passed in is not used, because DropPackageRow takes the current row of the
    // view as the one being dragged.
    packages->Dropped = [this](QTreeWidgetItem* target, BasePackageTreeViewComponent*) {
        DropPackageRow(target);
    };
    _packages = packages;
    layout->addWidget(_packages, 2);
    connect(_packages, &QTreeWidget::currentItemChanged, this, [this] {
        ShowConditions();
        EnablePackageSelectionButtons(CurrentPackageItem());
    });
    // Qt emits itemChanged for edits by the user and for texts set by code alike. The _rebuilding
    // flag tells them apart, so that only a real edit can rename a package.
    connect(_packages, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
        if (_rebuilding || row == nullptr) {
            return;
        }
        auto* item = PackageTreeViewComponent::ItemOf(row);
        if (item != nullptr && item->Package() != nullptr && !item->IsProxy()) {
            const std::string name = row->text(0).toStdString();
            // The row shows DisplayText, so an edit that leaves that text as it was must not be
            // stored as a new name.
            if (name != item->DisplayText()) {
                item->Package()->SetName(name);
            }
            _rebuilding = true;
            // The row is written back from the item, so it shows what the item makes of the new
            // name and not the raw input. Setting the text emits itemChanged again, and without
            // the flag around it this handler would enter itself.
            row->setText(0, Q(item->DisplayText()));
            _rebuilding = false;
        }
    });

    auto* runRow = new shell::WrappingRowLayout();
    connect(AddButton(runRow, "SelectPackageElements", Buttons::TT_SelectAll(), this), &QPushButton::clicked,
            this, [this] { StartPackageExecutor(PackageExecutor::Mode::Select); });
    connect(AddButton(runRow, "ShowPackageElements", Buttons::TT_Show(), this), &QPushButton::clicked, this,
            [this] { StartPackageExecutor(PackageExecutor::Mode::Show); });
    connect(AddButton(runRow, "HidePackageElements", Buttons::TT_Hide(), this), &QPushButton::clicked, this,
            [this] { StartPackageExecutor(PackageExecutor::Mode::Hide); });
    connect(AddButton(runRow, "ShowOnlyPackageElements", ConditionButtons::TT_ShowOnly(), this),
            &QPushButton::clicked, this, [this] { StartPackageExecutor(PackageExecutor::Mode::ShowOnly); });
    layout->addLayout(runRow);
    auto* testRow = new shell::WrappingRowLayout();
    auto* highlight = AddButton(testRow, "HighlightPackage", ConditionButtons::TT_Highlight(), this);
    // The checked state doubles as the record that a package is under test: ConditionChanged reads
    // it to decide whether to run the highlight again.
    highlight->setCheckable(true);
    connect(highlight, &QPushButton::toggled, this, [this](bool on) { HighlightPackage(on); });
    connect(AddButton(testRow, "ShowOnlyPackage", Own::TXT_TryShowOnly(), this), &QPushButton::clicked, this,
            [this] { ShowOnlyPackage(true); });
    connect(AddButton(testRow, "RestoreVisibility", Own::TXT_RestoreVisibility(), this),
            &QPushButton::clicked, this, [this] { RestoreVisibility(); });
    connect(AddButton(testRow, "RecalculatePackages", Own::TXT_Recount(), this), &QPushButton::clicked, this,
            [this] { StartPackageExecutor(PackageExecutor::Mode::RefreshOnly); });
    layout->addLayout(testRow);

    auto* conditionsLabel = new QLabel(Q(Own::TXT_Conditions()), this);
    layout->addWidget(conditionsLabel);
    auto* conditionRow = new shell::WrappingRowLayout();
    connect(AddButton(conditionRow, "AddAttributeCondition", ConditionButtons::TT_AttributeCondition(), this),
            &QPushButton::clicked, this, [this] { OnCreateAttributeCondition(); });
    connect(AddButton(conditionRow, "AddVolumeCondition", ConditionButtons::TT_VolumeCondition(), this),
            &QPushButton::clicked, this, [this] { AddVolumeCondition(); });
    connect(AddButton(conditionRow, "AddGroupCondition", ConditionButtons::TT_GroupCondition(), this),
            &QPushButton::clicked, this, [this] { AddGroupCondition(); });
    connect(AddButton(conditionRow, "AddSorviCondition", ConditionButtons::TT_SorviCondition(), this),
            &QPushButton::clicked, this, [this] { AddNearnessCondition(); });
    connect(AddButton(conditionRow, "DeleteCondition", ConditionButtons::TT_DeleteCondition(), this),
            &QPushButton::clicked, this, [this] { DeleteCondition(); });
    layout->addLayout(conditionRow);
    ConditionItemActions actions;
    actions.ShowPopup = [this](AttributeConditionItem& item) { OpenAttributeConditionPopup(&item); };
    actions.ShowVolume = [this](VolumeConditionItem* item) { ShowVolume(item); };
    _conditions = new ConditionsTreeView(this, std::move(actions));
    _conditions->OnConditionChanged = [this] { ConditionChanged(); };
    _conditions->Dropped = [this](QTreeWidgetItem* target, BasePackageTreeViewComponent* dragged) {
        // A dropped row may carry no condition item, or an item without a condition; neither is
        // moved.
        if (IConditionItem* item = ConditionTreeViewComponent::ItemOf(dragged);
            item != nullptr && item->Condition()) {
            _conditions->MoveOnto(*item->Condition(), target);
        }
    };
    layout->addWidget(_conditions, 1);
    layout->addWidget(_conditions->Controls());
    connect(_conditions, &QTreeWidget::currentItemChanged, this,
            [this] { EnableConditionSelectionButtons(CurrentCondition()); });

    // The attribute condition pop-up: one at a time, inside the panel.
    _popup = new AttributeConditionUIHandler(this);
    _popup->Accepted = [this](const std::string& name, const std::string& value,
                              AttributeConditionComparison comparison,
                              std::optional<AttributeConditionUIHandler::Attributes> attributes) {
        // Reached when the pop-up is accepted for a new condition. The item gets its attributes
        // first and the chosen name, value and comparison last. If no item could be made, the
        // input is dropped.
        if (AttributeConditionItem* item = _conditions->CreateAttributeCondition(std::nullopt)) {
            // It keeps the object's attributes, so that choosing another attribute later shows its value.
            item->Initialise(std::move(attributes));
            item->SetIsCreated(false);
            item->UpdateCondition(name, value, comparison);
        }
    };
    // The rows hold the item the pop-up edits.
    _conditions->RowsGone = [this] {
        // A pop-up opened for a new condition was given no item, so it depends on no row and may
        // stay open when the rows go.
        if (_popup->Item() != nullptr) {
            _popup->OnCancelButtonClick();
        }
    };
    layout->addWidget(_popup);

    // Both callbacks hold a bare pointer to the panel. Since jobs can keep the tree alive longer
    // than the panel, the destructor has to clear them.
    _tree->OnStructureChanged = [this] { Rebuild(); };
    _tree->OnItemChanged = [this](const BasePackageItem&) { RefreshTexts(); };
    // The button groups are still empty at this point, so this call switches no button; the call
    // to EnablePackageSelectionButtons further down sets their first state.
    Rebuild();

    // Looks the buttons up among the panel's children. A name that matches no button is left out
    // silently, so a misspelt name shows up only as a button that never changes its state.
    const auto buttons = [this](std::initializer_list<const char*> names) {
        std::vector<QPushButton*> found;
        for (const char* name : names) {
            if (auto* button = findChild<QPushButton*>(name)) {
                found.push_back(button);
            }
        }
        return found;
    };
    // A proxy can be run and tested but not edited, so its group holds neither the duplicate and
    // delete buttons nor those that add conditions.
    _proxyButtons = buttons({"SelectPackageElements", "ShowPackageElements", "HidePackageElements",
                             "ShowOnlyPackageElements", "HighlightPackage", "ShowOnlyPackage"});
    // A package row offers the six buttons of a proxy plus six for editing, twelve in all. The
    // groups overlap on purpose, which is why EnablePackageSelectionButtons switches everything
    // off before it switches one group on.
    _packageButtons = _proxyButtons;
    for (QPushButton* button : buttons({"DuplicatePackage", "DeletePackage", "AddAttributeCondition",
                                        "AddVolumeCondition", "AddGroupCondition", "AddSorviCondition"})) {
        _packageButtons.push_back(button);
    }
    // A folder's runs go over the packages below it.
    _folderButtons = buttons({"SelectPackageElements", "ShowPackageElements", "HidePackageElements",
                              "ShowOnlyPackageElements", "DeletePackage"});
    // These two depend on the content of the tree and not on the chosen row. The load, create and
    // restore buttons belong to no group and stay enabled.
    _anyPackagesButtons = buttons({"RecalculatePackages", "SavePackages"});
    _conditionButtons = buttons({"DeleteCondition"});
    EnablePackageSelectionButtons(nullptr);
    // The panel is passed as the owner of the registration, and the destructor clears it with the
    // same pointer. The callback may still come late, hence the guarded pointer.
    SetDefaultPackagesLoader(this, [alive = QPointer<PackagesPanel>(this)](
                                       std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                       std::vector<platform::RequestPath> files) {
        if (alive != nullptr) {
            alive->TryLoadDefaultPackageFiles(std::move(downloaders), std::move(files));
        }
    });
}

PackagesPanel::~PackagesPanel() {
    // The rows go with the panel; their items report nothing to it on the way.
    _conditions->blockSignals(true);
    _packages->blockSignals(true);
    // The volume manager may still be showing a condition that belongs to this panel's tree, so it
    // has to let go of it before the tree can be freed.
    if (auto* manager = Found(_services.Volumes); manager != nullptr && manager->Condition() != nullptr) {
        manager->Initialize(nullptr);
    }
    ClearDefaultPackagesLoader(this);
    for (const core::RoutineHandle& routine : _fetches) {
        core::ExecutionController::StopRoutine(routine);
    }
    // The jobs keep the tree; they stop reporting to the panel and wind down.
    _tree->OnStructureChanged = nullptr;
    _tree->OnItemChanged = nullptr;
    // _jobs holds weak pointers, so a job that has already been freed is skipped. SetAbort only
    // asks a job to stop; the destructor does not wait for it, which works because the job shares
    // ownership of the tree.
    for (const auto& job : _jobs) {
        if (auto running = job.lock()) {
            running->SetAbort(true);
        }
    }
}

shell::FileChooserManager* PackagesPanel::FileChooser() const {
    return Found(_services.FileChooser);
}

// Without a message box service the text goes to the log as a warning and the title is lost.
void PackagesPanel::ShowMessage(const std::string& text, const std::string& title) {
    if (auto* boxes = Found(_services.Boxes)) {
        boxes->ShowMessage(text, title, {});
    } else {
        core::Logger().LogWarning(text);
    }
}

void PackagesPanel::ShowError(const std::string& text) {
    if (auto* boxes = Found(_services.Boxes)) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogWarning(text);
    }
}

// Throws away the package rows and makes new ones from the tree, then chooses the row of the same
// item again. Row pointers kept from before are invalid afterwards; item pointers are what carries
// over. The old current item is only compared by address here, never read, since it may be the
// very item that was just removed.
void PackagesPanel::Rebuild() {
    const BasePackageItem* current = CurrentPackageItem();
    _rebuilding = true;
    _packages->clear();
    QTreeWidgetItem* toSelect = nullptr;
    // A std::function is used because the lambda has to call itself. A row is made before those of
    // its children, as they need it for their parent.
    std::function<void(const std::shared_ptr<BasePackageItem>&, QTreeWidgetItem*)> add =
        [&](const std::shared_ptr<BasePackageItem>& item, QTreeWidgetItem* parent) {
            auto* row = parent != nullptr ? new PackageTreeViewComponent(item.get(), parent)
                                          : new PackageTreeViewComponent(item.get(), _packages);
            if (item.get() == current) {
                toSelect = row;
            }
            for (const auto& child : item->Children()) {
                add(child, row);
            }
            // Every row is expanded, so a folder the user had collapsed is open again after a
            // rebuild.
            row->setExpanded(true);
        };
    for (const auto& item : _tree->RootItems()) {
        add(item, nullptr);
    }
    _rebuilding = false;
    if (toSelect != nullptr) {
        _packages->setCurrentItem(toSelect);
    }
    // Called even when no row was chosen above, so that the conditions and buttons of a vanished
    // package do not stay behind.
    ShowConditions();
    EnablePackageSelectionButtons(CurrentPackageItem());
}

// Updates texts without replacing rows, so selection, expansion and row pointers survive. The flag
// keeps the new texts from being taken for renames by the itemChanged handler.
void PackagesPanel::RefreshTexts() {
    _rebuilding = true;
    for (QTreeWidgetItemIterator it(_packages); *it != nullptr; ++it) {
        // The type is checked first because static_cast would accept a row of another class
        // without complaint.
        if ((*it)->type() == PackageTreeViewComponent::RowType) {
            static_cast<PackageTreeViewComponent*>(*it)->Display();
        }
    }
    _rebuilding = false;
}

void PackagesPanel::EnableButtons(bool enabled) {
    for (auto* list : {&_conditionButtons, &_packageButtons}) {
        for (QPushButton* button : *list) {
            button->setEnabled(enabled);
        }
    }
}

void PackagesPanel::EnableConditionSelectionButtons(const IPackageCondition* condition) {
    for (QPushButton* button : _conditionButtons) {
        button->setEnabled(condition != nullptr);
    }
}

// Everything is switched off first and then one group on, because the groups share buttons. Going
// from a package to a folder, for example, turns twelve buttons off and five back on. The delete
// button for conditions also goes off, and comes back when a condition row becomes current.
void PackagesPanel::EnablePackageSelectionButtons(const BasePackageItem* item) {
    EnableConditionSelectionButtons(nullptr);
    for (auto* list : {&_packageButtons, &_folderButtons, &_proxyButtons}) {
        for (QPushButton* button : *list) {
            button->setEnabled(false);
        }
    }
    const auto packages = _tree->GetChildPackages(nullptr);
    // Proxies do not count, so a tree that holds nothing else leaves saving and recounting
    // disabled.
    const bool anyPackage =
        std::any_of(packages.begin(), packages.end(), [](const auto& p) { return !p->IsProxy(); });
    for (QPushButton* button : _anyPackagesButtons) {
        button->setEnabled(anyPackage);
    }
    if (item == nullptr) {
        return;
    }
    const auto& shown = item->IsFolder() ? _folderButtons : item->IsProxy() ? _proxyButtons : _packageButtons;
    for (QPushButton* button : shown) {
        button->setEnabled(true);
    }
}

void PackagesPanel::SelectPackage(const BasePackageItem* item) {
    SelectTreeNode(item);
    EnableButtons(true);
}

void PackagesPanel::OnCreateAttributeCondition() {
    // A null item makes the pop-up create a new condition; an existing item would be edited in
    // place.
    OpenAttributeConditionPopup(nullptr);
}

BasePackageItem* PackagesPanel::CurrentPackageItem() const {
    QTreeWidgetItem* row = _packages != nullptr ? _packages->currentItem() : nullptr;
    return row != nullptr ? PackageTreeViewComponent::ItemOf(row) : nullptr;
}

// Finds the row by the address of its item, as rows are replaced on each rebuild. If no row
// matches, the current row stays as it is, so callers that depend on the outcome have to check it.
void PackagesPanel::SelectTreeNode(const BasePackageItem* item) {
    for (QTreeWidgetItemIterator it(_packages); *it != nullptr; ++it) {
        if (PackageTreeViewComponent::ItemOf(*it) == item) {
            _packages->setCurrentItem(*it);
            static_cast<BasePackageTreeView*>(_packages)->ScrollToNode(*it);
            return;
        }
    }
}

// The new package becomes a sibling of the current row, even when that row is a folder: it lands
// beside the folder, not inside it. With no current row, or one at the top level, the parent is
// null, which stands for the top level.
void PackagesPanel::CreatePackage() {
    BasePackageItem* current = CurrentPackageItem();
    BasePackageItem* parent = current != nullptr ? current->ParentItem() : nullptr;
    StartRenaming(_tree->CreatePackage(parent, Own::TXT_NewPackageName()));
}

void PackagesPanel::CreateFolder() {
    BasePackageItem* current = CurrentPackageItem();
    BasePackageItem* parent = current != nullptr ? current->ParentItem() : nullptr;
    StartRenaming(_tree->CreateFolder(parent, Own::TXT_NewFolderName()));
}

// Needs the row of the new item to exist already, which relies on the tree having reported the
// change and Rebuild having run. The current row is checked again because SelectTreeNode leaves it
// alone when it finds no match.
void PackagesPanel::StartRenaming(BasePackageItem& created) {
    SelectTreeNode(&created);
    QTreeWidgetItem* row = _packages->currentItem();
    // A row a user command just made is renamed the first time it shows; later only by F2 or a click.
    if (row != nullptr && PackageTreeViewComponent::ItemOf(row) == &created && created.IsCreated()) {
        // Cleared before the editor opens, so the same item does not start renaming a second time.
        created.SetIsCreated(false);
        _packages->editItem(row);
    }
}

void PackagesPanel::DeleteItem() {
    BasePackageItem* item = CurrentPackageItem();
    if (item == nullptr || item->IsProxy() || item->Package() == nullptr) {
        return;
    }
    std::string question = Replace(TreeTexts::TXT_DeletePackage(), "{PACKAGE}", item->Package()->Name());
    // A folder that still has content gets a different question, one that states how many objects
    // go with it. An empty folder is asked about like a package.
    if (auto* folder = dynamic_cast<PackageFolder*>(item->Package());
        folder != nullptr && folder->TotalCount() > 0) {
        question =
            Replace(Replace(TreeTexts::TXT_DeletePackageIncludingChildObjects(), "{PACKAGE}", folder->Name()),
                    "{NUM_OBJECTS}", std::to_string(folder->TotalCount()));
    }
    auto remove = [alive = QPointer<PackagesPanel>(this), item](platform::MessageBoxResult answer) {
        if (alive == nullptr || answer != platform::MessageBoxResult::Yes ||
            alive->_tree->FindItem(item->Package()) == nullptr) {
            return;
        }
        alive->_tree->DeletePackageItem(*item);
        // The counts are refreshed after the deletion. If the rebuild left no row chosen, the
        // recount covers the whole tree.
        alive->StartPackageExecutor(PackageExecutor::Mode::RefreshOnly);
    };
    if (auto* boxes = Found(_services.Boxes)) {
        boxes->ShowYesNo(question, TreeTexts::TXT_Delete(), platform::MessageBoxResult::Yes,
                         platform::MessageBoxResult::No, remove);
    } else {
        // With no message box service there is nobody to ask, so the deletion goes ahead as if
        // confirmed.
        remove(platform::MessageBoxResult::Yes);
    }
}

void PackagesPanel::DuplicatePackage() {
    BasePackageItem* item = CurrentPackageItem();
    // Folders fail the cast and proxies are ruled out before it, so both end in the message that
    // asks for a package to be selected.
    auto* source =
        item != nullptr && !item->IsProxy() ? dynamic_cast<PackageDefinition*>(item->Package()) : nullptr;
    if (source == nullptr) {
        ShowMessage(TreeTexts::TXT_SelectPackageToDuplicate(), TreeTexts::TXT_DuplicatePackage());
        return;
    }
    PackageFolder temp("Temp");
    LoadingResult copy = PackagesIOManager::Duplicate(*source, temp);
    if (!copy.HasContent()) {
        ShowMessage(copy.Errors.empty() ? TreeTexts::TXT_CopyError() : copy.Errors.front().ToString(),
                    TreeTexts::TXT_CopyError());
        return;
    }
    // front() is valid because HasContent was checked above.
    PackageDefinition* read = temp.PackageDefinitions().front();
    read->SetName(Replace(Own::TXT_CopyOf(), "{0}", source->Name()));
    // The copy moves into a folder of its own, so the tree is handed exactly this one definition;
    // whatever else the duplication put into temp is discarded with it when the method ends.
    PackageFolder holder("Temp");
    holder.AddPackageDefinition(temp.RemovePackageDefinition(*read));
    _tree->AddFromFolder(holder);
    // The copy is taken to be the last item at the top level, even if its source sits in a folder.
    // This holds only as long as AddFromFolder appends there.
    SelectTreeNode(_tree->RootItems().back().get());
}

// Allows one run at a time by asking the previous one to stop, without waiting for it to do so.
// The request is made even if no executor is found afterwards.
void PackagesPanel::StartPackageExecutor(PackageExecutor::Mode mode) {
    if (_packageExecutor != nullptr && _packageExecutor->IsRunning()) {
        _packageExecutor->SetAbort(true);
    }
    if (Found(_services.Executor) == nullptr) {
        return;
    }
    // FindItem turns the bare pointer of the row into a shared one, so the job keeps the item
    // alive even if it is deleted during the run.
    std::shared_ptr<BasePackageItem> item =
        _tree->FindItem(CurrentPackageItem() != nullptr ? CurrentPackageItem()->Package() : nullptr);
    if (mode == PackageExecutor::Mode::RefreshOnly && item == nullptr) {
        // A recount with no row chosen goes over the whole tree.
        item = _tree->UnassignedItem();
    }
    _packageExecutor = std::make_shared<PackageExecutor>(_tree, item, mode, Evaluation());
    EnqueueJob(_packageExecutor);
}

PackageServices PackagesPanel::Evaluation() const {
    return PackageServices{_services.Elements, _services.Background, _services.Executor, {}};
}

// Records the job so that the destructor can abort it, and drops entries of freed jobs on the way,
// which keeps the list from growing without end. With three entries of which two have expired, the
// list holds two afterwards. With no executor the job is not run at all.
void PackagesPanel::EnqueueJob(std::shared_ptr<core::IExecutable> job) {
    if (auto* executor = Found(_services.Executor)) {
        std::erase_if(_jobs, [](const auto& running) { return running.expired(); });
        // Has to come before the move below, which leaves job empty.
        _jobs.push_back(job);
        executor->EnqueueJob(std::move(job));
    }
}

// Switching off only clears the colours and needs no job; switching on queues one for the current
// item. ConditionChanged calls this as well, to repeat the highlight after an edit.
void PackagesPanel::HighlightPackage(bool on) {
    if (!on) {
        if (auto* background = Found(_services.Background)) {
            background->ClearHighlight();
        }
        return;
    }
    std::shared_ptr<BasePackageItem> item =
        _tree->FindItem(CurrentPackageItem() != nullptr ? CurrentPackageItem()->Package() : nullptr);
    EnqueueJob(std::make_shared<PackageTestingFilter>(_tree, item, PackageTestingFilter::Mode::HighLight,
                                                      Evaluation()));
}

void PackagesPanel::ShowOnlyPackage(bool backupCurrentStatus) {
    std::shared_ptr<BasePackageItem> item =
        _tree->FindItem(CurrentPackageItem() != nullptr ? CurrentPackageItem()->Package() : nullptr);
    EnqueueJob(std::make_shared<PackageTestingFilter>(_tree, item,
                                                      backupCurrentStatus
                                                          ? PackageTestingFilter::Mode::ShowOnlyWithBackup
                                                          : PackageTestingFilter::Mode::ShowOnly,
                                                      Evaluation()));
}

// PreviousElementStates holds the identifiers of the elements to be visible; an element not in it
// is switched off. With A and B stored, A now hidden and B and C visible, A is shown, B is left
// alone and C is hidden. The stored set is kept, so the method can be used again. Without a stored
// set nothing happens.
void PackagesPanel::RestoreVisibility() {
    auto* master = Found(_services.Elements);
    if (!_tree->PreviousElementStates || master == nullptr) {
        return;
    }
    for (auto&& properties : master->GetThreeDElementStorage().AllElementProperties()) {
        const bool enabled = _tree->PreviousElementStates->contains(properties.Uid());
        // Elements already in the right state are not written to, which spares needless change
        // handling.
        if (properties.GetEnabled() != enabled) {
            properties.SetEnabled(enabled);
        }
    }
}

// --- Condition editor ------------------------------------------------------------------------------

PackageDefinition* PackagesPanel::CurrentPackage() const {
    // Null for a proxy or a folder as well as for no row. The condition editor treats these cases
    // alike: nothing is there to edit.
    BasePackageItem* item = CurrentPackageItem();
    if (item == nullptr || item->IsProxy() || item->IsFolder()) {
        return nullptr;
    }
    return dynamic_cast<PackageDefinition*>(item->Package());
}

IPackageCondition* PackagesPanel::CurrentCondition() const {
    return _conditions->CurrentCondition();
}

// Shows the box of a volume condition in the scene for dragging. A null item, or one without a
// condition, takes the current box away, and the manager is only called for that if it shows one.
void PackagesPanel::ShowVolume(VolumeConditionItem* item) {
    auto* manager = Found(_services.Volumes);
    if (manager == nullptr) {
        return;
    }
    VolumeCondition* volume = item != nullptr ? item->SpecificCondition() : nullptr;
    if (volume == nullptr) {
        if (manager->Condition() != nullptr) {
            manager->Initialize(nullptr);
        }
        return;
    }
    // Each drag step shows the new box in the row; the drag's end counts as a change of the condition.
    // The row is looked up each time: the rows may have been rebuilt meanwhile.
    manager->Initialize(volume, [alive = QPointer<PackagesPanel>(this), volume](bool finished) {
        if (alive == nullptr) {
            return;
        }
        for (QTreeWidgetItemIterator it(alive->_conditions); *it != nullptr; ++it) {
            auto* row = (*it)->type() == ConditionTreeViewComponent::RowType
                            ? static_cast<ConditionTreeViewComponent*>(*it)
                            : nullptr;
            // The captured condition is compared by address and read only after a live row was
            // found that still holds it. If it has been deleted meanwhile, no row matches and the
            // pointer is left untouched.
            if (auto* shown = row != nullptr ? dynamic_cast<VolumeConditionItem*>(row->Item()) : nullptr;
                shown != nullptr && shown->SpecificCondition() == volume) {
                shown->UpdateVolume(volume->Volume, finished);
                return;
            }
        }
    });
}

void PackagesPanel::ShowConditions() {
    _conditions->ChangePackageData(CurrentPackage());
}

void PackagesPanel::SelectCondition(const IPackageCondition* condition) {
    _conditions->SelectTreeNode(condition);
}

void PackagesPanel::ConditionChanged() {
    // A package under test shows the effect of every change at once.
    if (auto* highlight = findChild<QPushButton*>("HighlightPackage");
        highlight != nullptr && highlight->isChecked()) {
        // Called directly because the button is already checked: setting it again would emit no
        // toggled signal.
        HighlightPackage(true);
    }
}

void PackagesPanel::DropPackageRow(QTreeWidgetItem* target) {
    BasePackageItem* dragged = CurrentPackageItem();
    if (dragged == nullptr || dragged->IsProxy()) {
        return;
    }
    BasePackageItem* onto = target != nullptr ? PackageTreeViewComponent::ItemOf(target) : nullptr;
    // Only a folder row takes a dragged row; the empty area takes it to the top level.
    if (target != nullptr && (onto == nullptr || onto == dragged || !onto->IsFolder())) {
        return;
    }
    // On success the tree reports the new structure and the rows are replaced, so the moved item
    // is selected anew. If the tree refuses the move, the selection stays as it was. A null target
    // means the top level.
    if (_tree->Reparent(*dragged, onto)) {
        SelectTreeNode(dragged);
    }
}

// Ends what is in progress in the panel: the pop-up, the chosen condition, the highlight and the
// shown box. It leaves the packages themselves and the chosen package row alone.
void PackagesPanel::ResetTestingState() {
    _popup->OnCancelButtonClick();
    _conditions->SelectTreeNode(nullptr);
    if (auto* highlight = findChild<QPushButton*>("HighlightPackage"); highlight != nullptr) {
        // Emits toggled only if the button was checked, and that signal is what clears the
        // highlight through HighlightPackage.
        highlight->setChecked(false);
    }
    _conditions->HideVolume();
    PackageObject::FinishPanelEditing();
}

// Serves both a new condition (null item) and the editing of an existing one. Either way a package
// has to be current, since the condition belongs to it.
void PackagesPanel::OpenAttributeConditionPopup(AttributeConditionItem* item) {
    if (CurrentPackage() == nullptr) {
        return;
    }
    std::vector<std::string> keys;
    // If the key service or its list is absent, keys stays empty and the pop-up opens without a
    // choice of attributes.
    if (auto* manager = Found(_services.Keys)) {
        if (attributes::KeyList list =
                (*manager)[attributes::AttributeSource::Default].AllAttributeKeysList()) {
            keys.assign(list->begin(), list->end());
        }
    }
    if (item != nullptr) {
        _popup->Initialise(item, keys);
        return;
    }
    // A new condition starts on the object's identifier: the selected object's, when exactly one is.
    const auto selected = _tree->Selection()->SelectedObjects();
    auto* master = Found(_services.Elements);
    // One selected object gives a single identifier to match, so the comparison starts as Equals.
    // With none or several there is no such value, and the pop-up starts empty with Like.
    if (selected.size() == 1 && master != nullptr) {
        _popup->Initialise(nullptr, keys, ConditionsDataSource::UID,
                           master->GetUid(selected.front()).ToString(), AttributeConditionComparison::Equals);
        // Choosing another attribute in the pop-up shows the object's value of it, once it is read.
        EnqueueJob(std::make_shared<attributes::AttributeLookupGroupLoader>(
            [alive = QPointer<PackagesPanel>(this)](const model::elements::ElementIdentifier&,
                                                    attributes::AttributeValues values) {
                if (alive == nullptr) {
                    return;
                }
                AttributeConditionUIHandler::Attributes found;
                for (const auto& [key, value] : values) {
                    // An attribute without a value keeps its key and is given an empty text, so it
                    // can still be found.
                    found[key] = value.value_or(std::string());
                }
                alive->_popup->SetAttributes(std::move(found));
            },
            selected.front(), attributes::AttributeSource::Default, true));
    } else {
        _popup->Initialise(nullptr, keys, ConditionsDataSource::UID, {}, AttributeConditionComparison::Like);
    }
}

QWidget* PackagesPanel::AttributeConditionPopup() const {
    return _popup;
}

void PackagesPanel::AddGroupCondition() {
    _conditions->CreateGroupCondition();
}

void PackagesPanel::AddNearnessCondition() {
    _conditions->CreateSorviCondition();
}

void PackagesPanel::AddVolumeCondition() {
    // The volume starts as the box of the selected objects, or as a box of size 2 around the scene's
    // origin when nothing is selected.
    const auto bounds = _tree->Selection()->GetSelectionWorldBounds();
    // Centre 0 and size 2 give a box from -1 to 1 along each axis.
    const math::types::Bounds box = bounds ? *bounds : math::types::Bounds({0, 0, 0}, {2, 2, 2});
    // Selection bounds are in scene coordinates, while the condition is created with engineering
    // coordinates, so the box is converted first.
    _conditions->CreateVolumeCondition(math::Extensions::ToLargeEngineeringCoordinates(box));
}

void PackagesPanel::DeleteCondition() {
    PackageDefinition* package = CurrentPackage();
    IPackageCondition* selected = CurrentCondition();
    if (package == nullptr || selected == nullptr) {
        return;
    }
    // Sub conditions go with their parent; the list keeps its first condition Base.
    auto remove = [alive = QPointer<PackagesPanel>(this), package,
                   selected](platform::MessageBoxResult answer) {
        // The answer can come after the user has moved on. The condition is deleted only if the
        // same package and the same condition are still current, and the captured pointers are
        // merely compared until that is settled.
        if (alive == nullptr || answer != platform::MessageBoxResult::Yes ||
            alive->CurrentPackage() != package || alive->CurrentCondition() != selected) {
            return;
        }
        alive->_conditions->DeleteCondition(*selected);
    };
    const ConditionList* sub = selected->SubConditions();
    auto* boxes = Found(_services.Boxes);
    // Only a condition that has sub conditions is worth a question. A plain one is deleted at
    // once, and so is a group when no message box service is there to ask.
    if (sub == nullptr || sub->empty() || boxes == nullptr) {
        remove(platform::MessageBoxResult::Yes);
        return;
    }
    using Texts = shell::ScriptLocalization::UIScripts_Packages_Conditions_ConditionsTreeView;
    boxes->ShowYesNo(
        Replace(Texts::TXT_DeleteGroupingCondition(), "{NUM_SUBCONDITIONS}", std::to_string(sub->size())),
        Texts::TXT_Delete(), platform::MessageBoxResult::Yes, platform::MessageBoxResult::No, remove);
}

}  // namespace qzr::packages
