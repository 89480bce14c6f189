/*
 * Builds the object tree panel and carries requests between it, the TreeManager and the file
 * services. The panel raises its own request events, which the handlers subscribed in
 * BindTreeViewToManager turn into manager calls through Guarded; the manager's events then bring
 * the results back to the tree view. Bind must run before requests reach a manager, and Unbind
 * lets it go again. Saving takes two steps: a save mode in which the user picks a node, then
 * ConfirmSave, which asks for a path. ApplicationWantsToQuit starts the same save mode when the
 * program closes with changes pending.
 */
#include "trees/ui/TreePanelController.h"

#include <QPointer>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/share/ShareFile.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/WrappingRowLayout.h"
#include "trees/IsolationPlans.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/ProjectCommands.h"
#include "trees/ui/QuickActionsPanel.h"

namespace qzr::trees {

namespace {

using Labels = shell::ScriptLocalization::Tree_Labels;
using Panel = shell::ScriptLocalization::Trees_ObjectTree;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The error is logged first, so it leaves a trace even when no message box service is there to
// show it.
void ShowError(const TreePanelServices& services, const std::string& text) {
    core::Logger().LogError(text);
    if (auto* boxes = Ask(services.Boxes)) {
        boxes->ShowError(text);
    }
}

// A button whose caption and tooltip follow the language in force.
QToolButton* NewButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                       std::string (*text)()) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QApplication::style()->standardIcon(icon));
    // The text comes in as a function so that the binding reads it anew each time it runs; a
    // string would stay in the language of the moment the button was made.
    shell::BindTerms(button, [button, text] {
        button->setToolTip(Q(text()));
        button->setText(Q(text()));
    });
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Needs a running QApplication, whose style supplies the icons. List each type once: the panel's
// constructor throws on a second mapping for the same type.
std::vector<ImageMapping> DefaultImageMappings() {
    QStyle* style = QApplication::style();
    const auto icon = [style](QStyle::StandardPixmap pixmap) { return style->standardIcon(pixmap); };
    return {
        {ObjectTypes::Folder, icon(QStyle::SP_DirIcon), "Tree/Labels/TXT_Folder"},
        {ObjectTypes::View, icon(QStyle::SP_FileDialogContentsView), "Tree/Labels/TXT_View"},
        {ObjectTypes::Markup, icon(QStyle::SP_FileDialogDetailedView), "Tree/Labels/TXT_Markup"},
        {ObjectTypes::Comment, icon(QStyle::SP_MessageBoxInformation), "Tree/Labels/TXT_Comment"},
        {ObjectTypes::Sketch, icon(QStyle::SP_DesktopIcon), "Tree/Labels/TXT_Sketch"},
        {ObjectTypes::PIDSketch, icon(QStyle::SP_FileDialogListView), "Tree/Labels/TXT_PIDSketch"},
        {ObjectTypes::CommentSVG, icon(QStyle::SP_MessageBoxQuestion), "Trees/ObjectTree/TXT_SheetComment"},
        {ObjectTypes::Animation, icon(QStyle::SP_MediaPlay), "Tree/Labels/TXT_Animation"},
        {ObjectTypes::Spraying, icon(QStyle::SP_DriveCDIcon), "Tree/Labels/TXT_Spraying"},
        {ObjectTypes::Package, icon(QStyle::SP_DriveHDIcon), "Tree/Labels/TXT_Package"},
        {ObjectTypes::Screenshot, icon(QStyle::SP_ComputerIcon), "Tree/Labels/TXT_Screenshot"},
        {ObjectTypes::Photo, icon(QStyle::SP_DriveDVDIcon), "Tree/Labels/TXT_Photo"},
        {ObjectTypes::TwoDToThreeD, icon(QStyle::SP_ArrowUp), "Tree/Labels/TXT_TwoDToThreeD"},
        {ObjectTypes::PointOfInterest, icon(QStyle::SP_ArrowDown), "Trees/ObjectTree/TXT_PointOfInterest"},
        {ObjectTypes::MeasureSnapshot, icon(QStyle::SP_ToolBarHorizontalExtensionButton),
         "Tree/Labels/TXT_Measurement"},
        {ObjectTypes::Drawing, icon(QStyle::SP_FileIcon), "Trees/ObjectTree/TXT_Drawing"},
        {ObjectTypes::File, icon(QStyle::SP_FileLinkIcon), "Trees/ObjectTree/TXT_File"},
        {ObjectTypes::SorviPID, icon(QStyle::SP_FileDialogListView), "Tree/Labels/TXT_SorviPID"},
        {ObjectTypes::SorviPIDLegendPosition, icon(QStyle::SP_TitleBarNormalButton),
         "Trees/ObjectTree/TXT_LegendPosition"},
        {ObjectTypes::ZidIraduIsolationPlan, icon(QStyle::SP_DirClosedIcon),
         "Trees/ObjectTree/TXT_IsolationPlan"},
        {ObjectTypes::Model, icon(QStyle::SP_DirHomeIcon), "Tree/Labels/TXT_Model"},
        {ObjectTypes::TavRoot, icon(QStyle::SP_DirLinkIcon), "Trees/ObjectTree/TXT_Workflow"},
        {ObjectTypes::TavTicket, icon(QStyle::SP_FileDialogInfoView), "Trees/ObjectTree/TXT_Ticket"},
        {ObjectTypes::None, icon(QStyle::SP_ArrowForward), "Tree/Labels/TXT_None"},
    };
}

TreePanelController::TreePanelController(TreePanelServices services, std::vector<ImageMapping> imageMappings,
                                         QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _imageMappings(std::move(imageMappings)) {
    setObjectName("TreePanel");
    for (const ImageMapping& mapping : _imageMappings) {
        // emplace leaves an existing entry alone and reports false, so without this check a second
        // mapping for a type would be dropped silently.
        if (!_images.emplace(mapping.Type, mapping).second) {
            throw base::ArgumentError("The object type " + trees::ToString(mapping.Type) +
                                      " has more than one image mapping.");
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    MainButtonPanel = new QWidget(this);
    MainButtonPanel->setObjectName("MainButtonPanel");
    // In a narrow panel or a long language the buttons go on a second row instead of widening the panel.
    auto* main = new shell::WrappingRowLayout(MainButtonPanel, 1);
    main->setContentsMargins(2, 2, 2, 2);
    AddButton = new AddObjectButton(*this, MainButtonPanel);
    RemoveButton = NewButton(MainButtonPanel, "RemoveButton", QStyle::SP_TrashIcon, Labels::TXT_Remove);
    UndoButton = NewButton(MainButtonPanel, "UndoButton", QStyle::SP_ArrowBack, Panel::TXT_Undo);
    RedoButton = NewButton(MainButtonPanel, "RedoButton", QStyle::SP_ArrowForward, Panel::TXT_Redo);
    SaveButton = NewButton(MainButtonPanel, "SaveButton", QStyle::SP_DialogSaveButton, Labels::TXT_Save);
    LoadButton = NewButton(MainButtonPanel, "LoadButton", QStyle::SP_DialogOpenButton, Panel::TXT_Open);
    for (QToolButton* button : {RemoveButton, UndoButton, RedoButton, SaveButton, LoadButton}) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    main->addWidget(AddButton);
    for (QWidget* w : {static_cast<QWidget*>(RemoveButton), static_cast<QWidget*>(UndoButton),
                       static_cast<QWidget*>(RedoButton), static_cast<QWidget*>(SaveButton),
                       static_cast<QWidget*>(LoadButton)}) {
        main->addWidget(w);
    }

    SaveButtonPanel = new QWidget(this);
    SaveButtonPanel->setObjectName("SaveButtonPanel");
    auto* saveRow = new QHBoxLayout(SaveButtonPanel);
    saveRow->setContentsMargins(2, 2, 2, 2);
    auto* hint = new QLabel(SaveButtonPanel);
    hint->setTextFormat(Qt::PlainText);
    shell::BindTerms(hint, [hint] { hint->setText(Q(Labels::TXT_SelectToSave())); });
    ConfirmSaveButton =
        NewButton(SaveButtonPanel, "ConfirmSaveButton", QStyle::SP_DialogApplyButton, Labels::TXT_Save);
    CancelSaveButton =
        NewButton(SaveButtonPanel, "CancelSaveButton", QStyle::SP_DialogCancelButton, Labels::TXT_Cancel);
    ConfirmSaveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CancelSaveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    saveRow->addWidget(hint, 1);
    saveRow->addWidget(ConfirmSaveButton);
    saveRow->addWidget(CancelSaveButton);

    TreeView = new ObjectsTreeView(*this, this);
    // As a child of the viewport the quick actions lie over the rows and take no room in the
    // panel's layout.
    QuickActions = new QuickActionsPanel(*TreeView, TreeView->viewport());
    TreeView->SetQuickActions(QuickActions);
    layout->addWidget(MainButtonPanel);
    layout->addWidget(SaveButtonPanel);
    layout->addWidget(TreeView, 1);

    connect(RemoveButton, &QToolButton::clicked, this, &TreePanelController::RemoveObject);
    connect(UndoButton, &QToolButton::clicked, this, &TreePanelController::Undo);
    connect(RedoButton, &QToolButton::clicked, this, &TreePanelController::Redo);
    connect(SaveButton, &QToolButton::clicked, this, &TreePanelController::Save);
    connect(LoadButton, &QToolButton::clicked, this, &TreePanelController::Load);
    connect(ConfirmSaveButton, &QToolButton::clicked, this, &TreePanelController::ConfirmSave);
    connect(CancelSaveButton, &QToolButton::clicked, this, &TreePanelController::CancelSave);
    // The button is a descendant of the panel and is deleted with it, so the handler's token is
    // not kept.
    AddButton->OnCreateObject.Subscribe([this](ObjectTypes type) { AddObject(type); });
    connect(TreeView, &ObjectsTreeView::selectionStateChanged, this, [this] {
        UpdateSelectionState();
        AddButton->Refresh();
    });

    // Comes last because SetSaveMode reaches into both button panels, the view and the quick
    // actions. Undo and redo stay off until a bound manager reports its state.
    SetSaveMode(false);
    UndoEnabled(false);
    RedoEnabled(false);
    UpdateSelectionState();
}

TreePanelController::~TreePanelController() {
    // Done here while the members and child widgets still exist; the unsubscribing needs the
    // stored tokens and the panel's events.
    Unbind();
}

// A type without a mapping gives an empty icon and no error.
QIcon TreePanelController::IconOf(ObjectTypes type) const {
    const auto found = _images.find(type);
    return found == _images.end() ? QIcon() : found->second.Image;
}

TreeManager* TreePanelController::Manager() const {
    // The bound manager counts only while the service getter still names the same one. After that
    // the pointer may lead to a destroyed object, so it is compared here and not followed. Use
    // this method, not _treeManager, to reach the manager.
    if (_treeManager == nullptr || Ask(_services.Trees) != _treeManager) {
        return nullptr;
    }
    return _treeManager;
}

// Runs a request against the manager and shows a std::exception to the user, so that it does not
// escape into Qt's event handling, which does not support exceptions passing through. Without a
// current manager the request is dropped silently. Callers learn nothing of a failure.
void TreePanelController::Guarded(const std::function<void(TreeManager&)>& request) {
    TreeManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    try {
        request(*manager);
    } catch (const std::exception& error) {
        ShowError(_services, error.what());
    }
}

void TreePanelController::AddRecursive(const ObjectPtr& parent, const ObjectPtr& obj) {
    // The parent's row comes first, since each child is then added under it.
    TreeView->AddObject(parent, obj);
    for (const auto& child : obj->Children()) {
        AddRecursive(obj, child);
    }
}

void TreePanelController::Bind(TreeManager& manager) {
    // Lets go of an earlier manager first, so Bind can be called again without doubling the
    // subscriptions.
    Unbind();
    // Must be set before the calls below: Manager() gives null until then, and SynchronizeTavNode
    // and BindTreeViewToManager would return without doing anything.
    _treeManager = &manager;
    SetSaveMode(false);
    // No parent makes this a top-level row. The rows for existing objects are added directly here;
    // the manager's events are followed only from BindTreeViewToManager on and bring later
    // changes.
    AddRecursive(nullptr, manager.DocumentRoot());
    SynchronizeTavNode();
    // A configuration that names a workflow server brings the workflow root's row, one without takes it.
    _settingsToken =
        shell::settings::SettingsController::OnSettingsChanged().Subscribe([this] { SynchronizeTavNode(); });
    _settingsSubscribed = true;
    UpdateSelectionState();
    BindTreeViewToManager();
    _quitToken = shell::CloseMessageManager::SubscribeOnApplicationWantsToQuit(
        [this](shell::ApplicationWantsToQuitEventArgs& args) { return ApplicationWantsToQuit(args); });
    if (auto* availability = Ask(_services.Availability)) {
        // Captures the getter and not the panel, so the callback does not depend on the panel's
        // life. The tab is looked up at each call; with no tab service or no active tab the answer
        // is Root.
        availability->SetCurrentTab([tabGetter = _services.Tabs] {
            const auto* tabs = Ask(tabGetter);
            return tabs != nullptr && tabs->ActiveTab() != nullptr ? tabs->ActiveTab()->ViewType()
                                                                   : shell::TabViewType::Root;
        });
    }
    TreeView->ResetView();
    AddButton->Refresh();
}

// Can run at any time and repeatedly: -1 and the flag mark what is not subscribed, and the
// destructor and Bind both call it without asking.
void TreePanelController::Unbind() {
    if (_quitToken >= 0) {
        shell::CloseMessageManager::UnsubscribeOnApplicationWantsToQuit(_quitToken);
        _quitToken = -1;
    }
    if (_settingsSubscribed) {
        shell::settings::SettingsController::OnSettingsChanged().Unsubscribe(_settingsToken);
        _settingsSubscribed = false;
    }
    // Must precede the reset of _treeManager, because it returns at once when that is null and
    // would leave the panel's handlers subscribed.
    UnbindTreeViewToManager();
    _treeManager = nullptr;
}

void TreePanelController::BindTreeViewToManager() {
    TreeManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    ObjectsTreeView* view = TreeView;
    // UnbindTreeViewToManager finds these tokens by position. A braced list is evaluated left to
    // right, so the four object events take 0 to 3, undo 4 and redo 5; the two added below take 6
    // and 7. A new subscription belongs at the end here and there.
    _managerTokens = {
        manager->OnObjectAdded.Subscribe(
            [view](ObjectPtr parent, ObjectPtr obj) { view->AddObject(parent, obj); }),
        manager->OnObjectRemoved.Subscribe([view](ObjectPtr obj) { view->RemoveObject(obj); }),
        manager->OnObjectRenamed.Subscribe(
            [view](ObjectPtr obj, std::string name) { view->RenameObject(obj, name); }),
        manager->OnObjectMoved.Subscribe(
            [view](ObjectPtr obj, ObjectPtr parent, int index) { view->MoveObject(obj, parent, index); }),
        manager->OnUndo.Subscribe([this](bool enabled) { UndoEnabled(enabled); }),
        manager->OnRedo.Subscribe([this](bool enabled) { RedoEnabled(enabled); }),
    };
    // Called once the undo and redo handlers are in place, so that both buttons take the manager's
    // present state; a report sent before them would be missed.
    manager->ReportUndoRedoStatus();
    _managerTokens.push_back(manager->OnReset.Subscribe([view] { view->ResetView(); }));
    _managerTokens.push_back(manager->OnEditNode.Subscribe([this](ObjectPtr obj) { OnEditNode(obj); }));
    // These are the panel's own events, the requests. OnUndo here asks for an undo, while the
    // manager's event of the same name tells whether one is possible. The positions 0 to 7 match
    // the cases of the switch in UnbindTreeViewToManager, so a new event needs a case there.
    _panelTokens = {
        OnAddObject.Subscribe([this](ObjectPtr parent, ObjectTypes type) {
            Guarded([&](TreeManager& m) { m.AddNewObject(parent, type); });
        }),
        OnRemoveObject.Subscribe(
            [this](ObjectPtr obj) { Guarded([&](TreeManager& m) { m.RemoveObject(obj); }); }),
        OnRenameObject.Subscribe([this](ObjectPtr obj, std::string name) {
            // Renaming nothing, or to the name it has, is no change and leaves no undo step.
            if (!obj || obj->Name() == name) {
                return;
            }
            Guarded([&](TreeManager& m) { m.RenameObject(obj, name); });
            // Guarded has caught any error by now, so this refresh also runs after a rename that
            // the manager refused.
            RenameObject(obj, name);
        }),
        OnMoveObject.Subscribe([this](ObjectPtr obj, ObjectPtr parent, int index) {
            Guarded([&](TreeManager& m) { m.MoveObject(obj, parent, index); });
        }),
        OnUndo.Subscribe([this] { Guarded([](TreeManager& m) { m.Undo(); }); }),
        OnRedo.Subscribe([this] { Guarded([](TreeManager& m) { m.Redo(); }); }),
        OnCopyObject.Subscribe([this](ObjectPtr obj, ObjectPtr parent, int index) {
            Guarded([&](TreeManager& m) { m.CopyObject(obj, parent, index); });
        }),
        OnReferenceObject.Subscribe([this](ObjectPtr obj, ObjectPtr parent, int index) {
            Guarded([&](TreeManager& m) { m.ReferenceObject(obj, parent, index); });
        }),
    };
    if (auto* tabs = Ask(_services.Tabs)) {
        _tabToken =
            tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs&) { UpdateAddButton(); });
    }
    // Registered after the subscriptions, so whoever finds the panel through the locator can
    // already send it requests.
    core::InstanceLocator::RegisterInstance<TreePanelController>(this, true);
    _registered = true;
}

void TreePanelController::UnbindTreeViewToManager() {
    if (_treeManager == nullptr) {
        return;
    }
    // Leaves the locator first, so that no one finds the panel there while its handlers are being
    // taken off.
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<TreePanelController>(this);
        _registered = false;
    }
    // A manager that left the locator goes with its start-up: its events are not touched any more.
    if (TreeManager* manager = Manager()) {
        // The order is that of the subscriptions: added, removed, renamed, moved, undo, redo,
        // reset, edit. Swapping two lines would hand an event the token of another.
        std::size_t i = 0;
        manager->OnObjectAdded.Unsubscribe(_managerTokens[i++]);
        manager->OnObjectRemoved.Unsubscribe(_managerTokens[i++]);
        manager->OnObjectRenamed.Unsubscribe(_managerTokens[i++]);
        manager->OnObjectMoved.Unsubscribe(_managerTokens[i++]);
        manager->OnUndo.Unsubscribe(_managerTokens[i++]);
        manager->OnRedo.Unsubscribe(_managerTokens[i++]);
        manager->OnReset.Unsubscribe(_managerTokens[i++]);
        manager->OnEditNode.Unsubscribe(_managerTokens[i++]);
    }
    _managerTokens.clear();
    // The panel's events live in the panel itself, so they are released even when the manager has
    // gone.
    for (std::size_t i = 0; i < _panelTokens.size(); ++i) {
        // The panel's own events, in the order they were subscribed.
        switch (i) {
            case 0:
                OnAddObject.Unsubscribe(_panelTokens[i]);
                break;
            case 1:
                OnRemoveObject.Unsubscribe(_panelTokens[i]);
                break;
            case 2:
                OnRenameObject.Unsubscribe(_panelTokens[i]);
                break;
            case 3:
                OnMoveObject.Unsubscribe(_panelTokens[i]);
                break;
            case 4:
                OnUndo.Unsubscribe(_panelTokens[i]);
                break;
            case 5:
                OnRedo.Unsubscribe(_panelTokens[i]);
                break;
            case 6:
                OnCopyObject.Unsubscribe(_panelTokens[i]);
                break;
            case 7:
                OnReferenceObject.Unsubscribe(_panelTokens[i]);
                break;
            default:
                break;
        }
    }
    _panelTokens.clear();
    // A token of 0 means that no tab service was there at binding time. If the service has gone
    // since, the token is simply forgotten.
    if (auto* tabs = Ask(_services.Tabs); tabs != nullptr && _tabToken != 0) {
        tabs->OnTabChanged.Unsubscribe(_tabToken);
    }
    _tabToken = 0;
}

void TreePanelController::AddObject(ObjectTypes type) {
    if (const ObjectPtr selected = TreeView->SelectedObject()) {
        // Expanded before the request goes out, so that the new child's row is in sight.
        selected->SetExpanded(true);
        OnAddObject.Invoke(selected, type);
        return;
    }
    // With nothing selected the object goes under the root's item; if the view has no root node,
    // the request carries a null parent.
    const ObjectsTreeNode* root = TreeView->RootModelNode();
    OnAddObject.Invoke(root != nullptr ? root->Item : nullptr, type);
}

void TreePanelController::RemoveObject() {
    const ObjectPtr selected = TreeView->SelectedObject();
    if (!selected || selected->IsLocked()) {
        return;
    }
    // Counts the direct child rows the view holds. With 3 of them the sentence naming the 3 goes
    // in front of the plain question; with none the question stands alone.
    const ObjectsTreeNode* node = TreeView->FindNode(selected.get());
    const std::size_t children = node != nullptr ? node->Children.size() : 0;
    std::string message = Labels::TXT_Delete_confirm();
    if (children > 0) {
        message = core::Format(Labels::TXT_Delete_confirm_number() + " ", std::to_string(children)) + message;
    }
    auto* boxes = Ask(_services.Boxes);
    // Without a message box there is no one to confirm, so nothing is removed.
    if (boxes == nullptr) {
        return;
    }
    // The answer can come after the panel or the object has gone, so the callback holds both
    // weakly and checks them first. Any answer but Yes leaves the object in place.
    boxes->ShowYesNo(
        message,
        shell::Localize(
            "ControllerScripts/Sketches/SketchItems/Deleter/SketchPipingDeleter/TXT_ConfirmDeletion"),
        platform::MessageBoxResult::Yes, platform::MessageBoxResult::Ok,
        [self = QPointer<TreePanelController>(this),
         weak = std::weak_ptr<IBaseQZRObject>(selected)](platform::MessageBoxResult answer) {
            auto obj = weak.lock();
            if (!self || !obj || answer != platform::MessageBoxResult::Yes) {
                return;
            }
            self->OnRemoveObject.Invoke(obj);
            // Moves the selection off the removed object before the Remove button is brought up to
            // date.
            self->TreeView->Select(self->TreeView->RootModelNode());
            self->UpdateSelectionState();
        });
}

void TreePanelController::RenameObject(const ObjectPtr& obj, const std::string&) {
    // The tree manager's rename event has refreshed the row already; the ancestors show the mark now.
    TreeView->RefreshNode(obj);
}

void TreePanelController::UndoEnabled(bool enabled) {
    UndoButton->setEnabled(enabled);
}

void TreePanelController::RedoEnabled(bool enabled) {
    RedoButton->setEnabled(enabled);
}

// Writes nothing yet: it opens the mode in which the user picks a node, and ConfirmSave does the
// rest. A second call while the mode is on changes nothing.
void TreePanelController::Save() {
    if (!TreeView->SaveMode()) {
        SetSaveMode(true);
    }
}

// Swaps the two button rows, so just one of them shows, and switches the quick actions off while a
// node is being picked.
void TreePanelController::SetSaveMode(bool active) {
    MainButtonPanel->setVisible(!active);
    SaveButtonPanel->setVisible(active);
    TreeView->SetSaveMode(active);
    QuickActions->SetActive(!active);
}

void TreePanelController::CancelSave() {
    SetSaveMode(false);
}

void TreePanelController::ConfirmSave() {
    // Read before the mode ends, because the choice belongs to the save mode that the next line
    // closes.
    const ObjectsTreeNode* saveNode = TreeView->SaveNode();
    SetSaveMode(false);
    TreeManager* manager = Manager();
    auto* projects = Ask(_services.Projects);
    if (manager == nullptr || projects == nullptr || saveNode == nullptr || !saveNode->Item) {
        return;
    }
    // The callbacks hold the object and not the node: the row may go while the dialog is open, but
    // the shared pointer keeps the object alive until a path is chosen.
    const ObjectPtr item = saveNode->Item;
    // Writes the project of the chosen object; true when the file was written.
    auto saveTo = [this, item](std::string path) {
        // Asked for again, since time may pass between the button and the chosen path and the
        // service may have gone meanwhile.
        auto* projects = Ask(_services.Projects);
        if (projects == nullptr) {
            return std::string();
        }
        const std::string ending = std::string(".") + SaveLoadManager::ProjectExtension;
        // The ending is compared with its dot and with regard to case. If the extension were
        // "xyz", "plan" would become "plan.xyz" and "plan.xyz" would stay as it is.
        if (!path.ends_with(ending)) {
            path += ending;
        }
        bool written = false;
        try {
            // A false result and an exception end alike, with an empty string for "no file". Only
            // the exception shows a message here.
            written = projects->Save(path, item);
        } catch (const std::exception& e) {
            ShowError(
                _services,
                core::Format(shell::ScriptLocalization::Tree_Labels::TXT_ErrorSavingProject(), e.what()));
        }
        // Refreshed after a failure too, so that the rows show the state the objects are in now.
        TreeView->RefreshTree();
        return written ? path : std::string();
    };
    // Sharing saves to the path first and hands the written file to the system's share function.
    auto share = [saveTo](const std::string& path) {
        const std::string written = saveTo(path);
        // An empty path means that nothing was written, so there is nothing to share.
        if (!written.empty()) {
            platform::ShareFile::Share(written);
        }
    };
    AskForFile(
        true, SaveLoadManager::ProjectExtension, [saveTo](std::string path) { saveTo(std::move(path)); },
        share,
        [this, item](const platform::RequestPath& target) {
            // The sending reports back later, so the callback checks that the panel still exists
            // before it touches the view.
            SendProjectToClient(_services, target, item,
                                [alive = QPointer<TreePanelController>(this)](const std::string&) {
                                    if (alive != nullptr) {
                                        alive->TreeView->RefreshTree();
                                    }
                                });
        });
}

// Takes one of three routes to a file: the _chooser function when one is set, the browser client's
// dialog, or the local dialog. A local path goes to `chosen`, a path to be shared to `share`, and
// a client's request to `forClient`. The last two may be empty. Code that needs the path belongs
// in the callbacks, not after the call.
void TreePanelController::AskForFile(bool save, const std::string& extensions,
                                     std::function<void(std::string path)> chosen,
                                     std::function<void(const std::string& path)> share,
                                     std::function<void(platform::RequestPath file)> forClient) {
    // The function answers on the spot and replaces the dialogs entirely. No path means that
    // nothing was chosen, and no callback runs.
    if (_chooser) {
        if (auto path = _chooser(this, save, extensions)) {
            chosen(std::move(*path));
        }
        return;
    }
    auto* files = Ask(_services.Files);
    if (files == nullptr) {
        return;
    }
    const auto* clients = Ask(_services.ClientFiles);
    const bool forTheClient = clients != nullptr && clients->UseBrowserClientIO();
    try {
        if (forTheClient) {
            files->ShowWithClientRoute(
                save ? shell::OpenSaveEnum::Save : shell::OpenSaveEnum::Open, extensions,
                shell::FileChooserManager::StringCallback(chosen),
                shell::FileChooserManager::PathCallback(
                    [alive = QPointer<TreePanelController>(this), forClient](platform::RequestPath file) {
                        // An empty std::function throws when called, so it is checked together
                        // with the panel.
                        if (alive != nullptr && forClient) {
                            forClient(std::move(file));
                        }
                    }));
            return;
        }
        // The share callback is added before Show, and only for saving. With a dialog already open
        // it is left out, as it would otherwise join a dialog that belongs to another request.
        if (share && save && !files->IsOpen()) {
            files->AddShareCallback(
                [alive = QPointer<TreePanelController>(this), share](platform::RequestPath path) {
                    if (alive != nullptr) {
                        std::string local = path.Url;
                        if (local.starts_with("file://")) {
                            local.erase(0, 7);
                        }
                        share(local);
                    }
                });
        }
        files->Show(save ? shell::OpenSaveEnum::Save : shell::OpenSaveEnum::Open, extensions,
                    shell::FileChooserManager::StringCallback(
                        [alive = QPointer<TreePanelController>(this), chosen](const std::string& path) {
                            if (alive != nullptr) {
                                chosen(path);
                            }
                        }));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

// Loads into the item of the view's root node, whatever is selected. Before the first Bind there
// is no manager, and the button does nothing.
void TreePanelController::Load() {
    TreeManager* manager = Manager();
    auto* projects = Ask(_services.Projects);
    const ObjectsTreeNode* root = TreeView->RootModelNode();
    if (manager == nullptr || projects == nullptr || root == nullptr) {
        return;
    }
    // The shared pointer keeps the target alive while the dialog is open, even if its row goes.
    const ObjectPtr item = root->Item;
    AskForFile(
        false, projects->AllLoadableEndings(),
        [this, item](const std::string& path) {
            auto* projects = Ask(_services.Projects);
            if (projects == nullptr) {
                return;
            }
            // A file it refuses is shown with its name and the cause; the tree stays as it was.
            projects->Load(path, item);
            // Runs whether or not the file was taken in, so the result of Load need not be looked
            // at.
            TreeView->RefreshTree();
        },
        {},
        [this, item](const platform::RequestPath& upload) {
            // The upload is opened asynchronously and may end after the panel has gone, so its
            // callback holds the panel weakly.
            OpenClientUpload(_services, upload, item, [alive = QPointer<TreePanelController>(this)](bool) {
                if (alive != nullptr) {
                    alive->TreeView->RefreshTree();
                }
            });
        });
}

void TreePanelController::UpdateSelectionState() {
    const ObjectPtr selected = TreeView->SelectedObject();
    // The order of the tests matters: the selection is checked before IsLocked is called on it,
    // and the manager before its document root is asked for. The button stays off for the document
    // root itself.
    RemoveButton->setEnabled(selected && !selected->IsLocked() && Manager() != nullptr &&
                             selected != Manager()->DocumentRoot());
}

void TreePanelController::UpdateAddButton() {
    AddButton->Refresh();
}

void TreePanelController::OnEditNode(const ObjectPtr& obj) {
    TreeView->RefreshNode(obj);
}

void TreePanelController::SynchronizeTavNode() {
    TreeManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    const auto& root = manager->TavRoot();
    // Taking the row off first makes the method repeatable: after several settings changes there
    // is still one row, with the present server in its name. The object itself belongs to the
    // manager, so it is still there to be added again.
    TreeView->RemoveObject(root);
    const auto* targets = Ask(_services.Settings);
    // The setting can be absent or present but empty, and both mean no server. With "srv1" the row
    // is called "TAV - srv1".
    if (targets != nullptr && targets->TavConnection && !targets->TavConnection->empty()) {
        root->SetName("TAV - " + *targets->TavConnection);
        AddRecursive(nullptr, root);
    }
}

// Runs as a routine over several frames while the user decides. `args` is held by reference across
// the yields, so the caller must keep it alive until the routine ends. An early return leaves it
// untouched, which leaves the decision about quitting to the caller's default.
core::Routine TreePanelController::ApplicationWantsToQuit(shell::ApplicationWantsToQuitEventArgs& args) {
    // The panel may be destroyed while the routine waits, so after the wait it is reached through
    // this pointer.
    QPointer<TreePanelController> self(this);
    TreeManager* manager = Manager();
    if (manager == nullptr) {
        co_return;
    }
    // Ends editing before the check below, so that a change still being typed counts as pending.
    manager->FinishEditing(manager->DocumentRoot(), true, true);
    // Everything of the tree counts: new, renamed and moved objects as well as edited ones.
    if (!manager->HasPendingChanges()) {
        co_return;
    }
    // An instance that only serves browser clients has no local user to ask.
    if (const auto* client = Ask(_services.BrowserClient); client != nullptr && client->IsStreamingOnly()) {
        co_return;
    }
    // Changed isolation plans are saved on their server; everything else in a project file.
    bool planChanges = false;
    bool otherChanges = false;
    for (const auto& o : manager->GetObjectList()) {
        // Sorts the changed objects into the two groups that are saved in different ways; both
        // flags can end up true. The document root is not counted itself.
        if (o != manager->DocumentRoot() && o->HasPendingChanges()) {
            (o->IsIsolationPlanNode() ? planChanges : otherChanges) = true;
        }
    }
    auto* boxes = Ask(_services.Boxes);
    if (boxes == nullptr) {
        co_return;
    }
    // Save, close without saving, or stay.
    constexpr int kSave = 0;
    constexpr int kDiscard = 1;
    constexpr int kStay = 2;
    // Shared with the callback, which may still be called after the routine has been dropped.
    auto answer = std::make_shared<std::optional<int>>();
    // The answer is the position of the pressed button, so the three constants must follow the
    // order of these texts.
    boxes->ShowChoice(Labels::TXT_CloseMessage(), Labels::TXT_CloseMessageTitle(),
                      {shell::Localize("ModelSelection/LoadModel/TXT_Yes"),
                       shell::Localize("ModelSelection/LoadModel/TXT_No"),
                       shell::Localize("Resources/Prefabs/UI/FileDialog/TXT_Cancel")},
                      kSave, kStay, [answer](int button) { *answer = button; });
    while (!answer->has_value()) {
        // A raw pointer is enough, as `answer` lives in the routine's frame throughout the wait. A
        // shared pointer captured here would be a temporary of the yield operand and meet the
        // double release described at the upload below.
        co_yield core::WaitUntil{[w = answer.get()] { return w->has_value(); }};
    }
    switch (**answer) {
        case kSave: {
            // Save: changed isolation plans go to their server at once; the user picks which of the other
            // changes to save, and the program stays open meanwhile.
            auto* plans = Ask(_services.IsolationPlans);
            // With no service to take them, changed plans count as ordinary changes. If only plans
            // had changed, the user is now led into the save mode and nothing is uploaded.
            if (plans == nullptr) {
                otherChanges = otherChanges || planChanges;
                planChanges = false;
            }
            if (otherChanges) {
                if (self) {
                    self->Save();
                }
                // Save only opens the save mode, and the user still has to pick a node and a path,
                // so this quit is called off.
                args.Abort = true;
            }
            if (planChanges) {
                // Shared with the upload's callback, which sets it before the routine goes on
                // after the yield.
                auto failed = std::make_shared<bool>(false);
                // Built before the yield: g++ 12 destroys temporaries of a co_yield operand twice, which
                // released the callback's hold on `failed` twice and freed it while the upload ran.
                auto upload = plans->SaveAllOutstanding(
                    [failed](const UploadReport& report) { *failed = report.HasError; });
                co_yield std::move(upload);
                // A failed upload keeps the program open, as the changed plans would otherwise be
                // lost with it.
                if (*failed) {
                    args.Abort = true;
                    shell::Statusbar::Register(Panel::TXT_IsolationPlanUploadFailed(), std::nullopt, 30.0,
                                               true, true);
                }
            }
            // The user has answered already, so the default question is skipped, whether the quit
            // goes on or not.
            args.SkipDefaultMessage = true;
            break;
        }
        case kDiscard:
            // Abort is left as it came in, so this choice does not hold up the quit and the
            // changes are dropped.
            args.SkipDefaultMessage = true;
            break;
        default:
            // Takes kStay and any unexpected button number; staying open is the choice that loses
            // nothing.
            args.Abort = true;
            args.SkipDefaultMessage = true;
            break;
    }
}

}  // namespace qzr::trees
