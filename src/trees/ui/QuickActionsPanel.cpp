/*
 * Turns a tree row into clickable commands and offers the kinds of object that can be added below
 * the selected one. Assign binds prebuilt, hidden buttons to one row's object, and Clear undoes
 * those bindings before the next row takes them over. Clicks go through Run to the tree manager,
 * or to the workflow actions, while the show toggle also follows the status its object reports.
 * The add button works apart from this: Refresh rebuilds its menu from the selection, and a choice
 * raises OnCreateObject.
 */
#include "trees/ui/QuickActionsPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"
#include "trees/DependencyTable.h"
#include "trees/IWorkflowRootActions.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::trees {

namespace {

using Labels = shell::ScriptLocalization::Tree_Labels;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QToolButton* NewButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                       const std::string& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QApplication::style()->standardIcon(icon));
    button->setToolTip(Q(tip));
    button->setAutoRaise(true);
    button->hide();
    return button;
}

// Runs a command of the row on the tree manager; an error is logged, the panel goes on.
void Run(TreeManager* manager, const std::function<void(TreeManager&)>& command) {
    if (manager == nullptr) {
        return;
    }
    try {
        command(*manager);
    } catch (const std::exception& error) {
        // Caught here because commands run inside Qt signal handlers, which exceptions must not
        // leave. Callers carry on, so a refresh that follows still runs.
        core::Logger().LogError(std::string("A quick action failed: ") + error.what());
    }
}

}  // namespace

// --- Four-way show toggle ---------------------------------------------------------------------------------

FourWayShowToggle::FourWayShowToggle(QWidget* parent) : QToolButton(parent) {
    setObjectName("ShowProxy");
    setAutoRaise(true);
    setCheckable(false);
    connect(this, &QToolButton::clicked, this, &FourWayShowToggle::Click);
    SetStatus(ShownStatuses::None);
}

// Sets state, icon and tooltip without raising OnClicked, so a status reported by the object does
// not start another command. None hides the toggle. The tooltip names the action, not the state:
// Shown carries the text for hiding.
void FourWayShowToggle::SetStatus(ShownStatuses status) {
    _status = status;
    setVisible(status != ShownStatuses::None);
    QStyle* style = QApplication::style();
    switch (status) {
        case ShownStatuses::Shown:
            setIcon(style->standardIcon(QStyle::SP_DialogYesButton));
            setToolTip(Q(Labels::TT_Hide()));
            break;
        case ShownStatuses::NotShown:
            setIcon(style->standardIcon(QStyle::SP_DialogNoButton));
            setToolTip(Q(Labels::TT_Show()));
            break;
        case ShownStatuses::Partial:
            setIcon(style->standardIcon(QStyle::SP_DialogResetButton));
            setToolTip(Q(Labels::TT_Show()));
            break;
        case ShownStatuses::None:
            break;
    }
    setProperty("status", static_cast<int>(status));
}

// Moves to the next state and reports it as a bool: Shown becomes NotShown and sends false,
// NotShown becomes Shown and sends true. From Partial the target is StatusOnPartialClick, and true
// is sent just when that is Shown.
void FourWayShowToggle::Click() {
    if (_status == ShownStatuses::None) {
        return;
    }
    ShownStatuses next = _status;
    switch (_status) {
        case ShownStatuses::Shown:
            next = ShownStatuses::NotShown;
            break;
        case ShownStatuses::NotShown:
            next = ShownStatuses::Shown;
            break;
        case ShownStatuses::Partial:
            next = StatusOnPartialClick;
            break;
        case ShownStatuses::None:
            break;
    }
    // Set before the subscribers run, so a status the object reports while carrying out the
    // command replaces this assumed one instead of being overwritten.
    SetStatus(next);
    OnClicked.Invoke(next == ShownStatuses::Shown);
}

// --- Quick actions ---------------------------------------------------------------------------------------

QuickActionsPanel::QuickActionsPanel(ObjectsTreeView& view, QWidget* parent) : QWidget(parent), _view(view) {
    setObjectName("QuickActionsPanel");
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Save = NewButton(this, "Save", QStyle::SP_DialogSaveButton, Labels::TXT_Save());
    Edit = NewButton(this, "Edit", QStyle::SP_FileDialogDetailedView, Labels::TXT_Edit());
    View = NewButton(this, "View", QStyle::SP_FileDialogContentsView, Labels::TXT_View_show());
    Show = NewButton(this, "Show", QStyle::SP_DialogYesButton, Labels::TT_Hide());
    Show->setCheckable(true);
    Select = NewButton(this, "Select", QStyle::SP_ArrowRight, Labels::TXT_Select());
    ShowProxy = new FourWayShowToggle(this);
    CommentSpecificShow = NewButton(this, "CommentSpecificShow", QStyle::SP_MessageBoxInformation,
                                    Labels::TT_CommentSpecificShow());
    CommentSpecificShow->setCheckable(true);
    using Panel = shell::ScriptLocalization::Trees_ObjectTree;
    TavRootSpecificLogin =
        NewButton(this, "TavRootSpecificLogin", QStyle::SP_DialogOpenButton, Panel::TT_WorkflowLogin());
    TavRootSpecificSetView =
        NewButton(this, "TavRootSpecificSetView", QStyle::SP_FileDialogListView, Panel::TT_WorkflowView());
    TavRootSpecificSaveAll =
        NewButton(this, "TavRootSpecificSaveAll", QStyle::SP_DialogSaveButton, Panel::TT_WorkflowSaveAll());
    _buttons = {{ActionTypes::Save, Save},
                {ActionTypes::Edit, Edit},
                {ActionTypes::View, View},
                {ActionTypes::Show, Show},
                {ActionTypes::Select, Select},
                {ActionTypes::ShowProxy, ShowProxy},
                {ActionTypes::CommentSpecificShow, CommentSpecificShow},
                {ActionTypes::TavRootSpecificLogin, TavRootSpecificLogin},
                {ActionTypes::TavRootSpecificSetView, TavRootSpecificSetView},
                {ActionTypes::TavRootSpecificSaveAll, TavRootSpecificSaveAll}};
    // Buttons stand in the map's iteration order, whatever order an object lists its actions in.
    // Hidden ones take no room in the layout.
    for (const auto& [type, control] : _buttons) {
        layout->addWidget(control);
    }
    hide();
}

QuickActionsPanel::~QuickActionsPanel() {
    // The bound object can outlive the panel and would keep the status subscription, so it is
    // released here while the child controls still exist.
    Clear();
}

QWidget* QuickActionsPanel::Control(ActionTypes action) const {
    const auto found = _buttons.find(action);
    return found == _buttons.end() ? nullptr : found->second;
}

void QuickActionsPanel::SetActive(bool value) {
    if (!value) {
        DeAssign(_currentAssignedComponent);
    }
    _active = value;
}

// Takes back what Assign bound, so that a later click does not reach the previous row's object.
// _currentAssignedComponent is left alone; DeAssign resets it.
void QuickActionsPanel::Clear() {
    // Every connection the panel made names it as the receiver.
    for (const auto& [type, control] : _buttons) {
        control->hide();
        // Drops the connections whose receiver is the panel. The toggle's own connection from
        // clicked to Click has the toggle as receiver and survives, as the next row needs it.
        control->disconnect(this);
    }
    // OnClicked is not a Qt signal, so disconnect does not reach it and the token is needed. Zero
    // stands for no subscription.
    if (_proxyToken != 0) {
        ShowProxy->OnClicked.Unsubscribe(_proxyToken);
        _proxyToken = 0;
    }
    if (_statusToken != 0) {
        if (auto* proxy = dynamic_cast<IShowProxy*>(_object.get())) {
            proxy->OnReportStatus().Unsubscribe(_statusToken);
        }
        _statusToken = 0;
    }
    // Released last, because the status unsubscription above has to find the proxy through
    // _object.
    _object.reset();
}

// Acts just for the row now assigned. A late call for row A after the panel has moved to row B is
// ignored and leaves B's buttons in place.
void QuickActionsPanel::DeAssign(const ObjectsTreeNode* row) {
    if (row == nullptr || row != _currentAssignedComponent) {
        return;
    }
    Clear();
    _currentAssignedComponent = nullptr;
    hide();
}

// Binds the panel to `row`: shows the buttons for the actions its object lists, sets their state,
// then connects them. An inactive panel, or a row without an item or quick actions, returns early
// and leaves the present assignment as it was.
void QuickActionsPanel::Assign(const ObjectsTreeNode& row) {
    if (!_active || !row.Item || !row.Item->ShowQuickActionPanel()) {
        return;
    }
    // Also taken when the same row is assigned again; otherwise its buttons would be connected
    // twice and one click would run the command twice.
    if (_currentAssignedComponent != nullptr) {
        DeAssign(_currentAssignedComponent);
    }
    // The row is kept by address, so it has to be de-assigned before it goes away. The object is
    // shared, and the handlers below hold their own reference.
    _currentAssignedComponent = &row;
    _object = row.Item;
    const ObjectPtr object = row.Item;
    TreePanelController& panel = _view.Controller();
    const auto refresh = [view = &_view] { view->RefreshTree(); };
    for (const ActionTypes action : object->QuickActions()) {
        QWidget* control = Control(action);
        if (control == nullptr) {
            continue;
        }
        control->show();
        switch (action) {
            case ActionTypes::Edit: {
                const auto* editable = dynamic_cast<const IEditable*>(object.get());
                Edit->setEnabled(editable != nullptr && editable->CurrentlyEditable());
                connect(Edit, &QToolButton::clicked, this, [&panel, object, refresh] {
                    Run(panel.Manager(), [&](TreeManager& m) { m.EditObject(object); });
                    refresh();
                });
                break;
            }
            case ActionTypes::View:
                connect(View, &QToolButton::clicked, this, [&panel, object] {
                    Run(panel.Manager(), [&](TreeManager& m) { m.ViewObject(object); });
                });
                break;
            case ActionTypes::Show: {
                const auto* showable = dynamic_cast<const IShowable*>(object.get());
                const bool shown = showable != nullptr && showable->Shown();
                // Set before toggled is connected, because setChecked emits toggled on a change.
                // Connected first, moving from a hidden object's row to a shown one's would run
                // ShowObject just by assigning.
                Show->setChecked(shown);
                Show->setEnabled(showable != nullptr && showable->CurrentlyShowable());
                Show->setToolTip(Q(shown ? Labels::TT_Hide() : Labels::TT_Show()));
                connect(Show, &QToolButton::toggled, this, [&panel, object, refresh](bool value) {
                    Run(panel.Manager(), [&](TreeManager& m) { m.ShowObject(object, value); });
                    refresh();
                });
                break;
            }
            case ActionTypes::Select:
                connect(Select, &QToolButton::clicked, this, [&panel, object] {
                    Run(panel.Manager(), [&](TreeManager& m) { m.SelectObject(object); });
                });
                break;
            case ActionTypes::ShowProxy: {
                auto* proxy = dynamic_cast<IShowProxy*>(object.get());
                if (proxy == nullptr) {
                    ShowProxy->hide();
                    break;
                }
                _proxyToken = ShowProxy->OnClicked.Subscribe([&panel, object, refresh](bool shown) {
                    Run(panel.Manager(), [&](TreeManager& m) { m.ShowObject(object, shown); });
                    refresh();
                });
                // Follows show() above, so a status of None hides the toggle again.
                ShowProxy->SetStatus(proxy->ShownStatus());
                proxy->OnReportStatus().Clear();
                // The subscription lives in the object, so it holds the toggle weakly and ignores
                // a status that arrives once the toggle is gone. The token lets Clear end it when
                // the row changes.
                _statusToken = proxy->OnReportStatus().Subscribe(
                    [toggle = QPointer<FourWayShowToggle>(ShowProxy)](ShownStatuses status) {
                        if (toggle) {
                            toggle->SetStatus(status);
                        }
                    });
                break;
            }
            case ActionTypes::Save:
                connect(Save, &QToolButton::clicked, this, [&panel, object] {
                    Run(panel.Manager(), [&](TreeManager& m) { m.SaveObject(object); });
                });
                break;
            case ActionTypes::CommentSpecificShow: {
                const auto* comment = dynamic_cast<const ICommentSpecificShowable*>(object.get());
                const bool shown = comment != nullptr && comment->CommentShown();
                // Set before the connection below, as for Show, so that displaying the state does
                // not run ShowComment.
                CommentSpecificShow->setChecked(shown);
                CommentSpecificShow->setEnabled(comment != nullptr && comment->CommentCurrentlyShowable());
                CommentSpecificShow->setToolTip(
                    Q(shown ? Labels::TT_HideCommentLine() : Labels::TT_ShowCommentLine()));
                connect(CommentSpecificShow, &QToolButton::toggled, this, [&panel, object](bool value) {
                    Run(panel.Manager(), [&](TreeManager& m) { m.ShowComment(object, value); });
                });
                break;
            }
            case ActionTypes::TavRootSpecificLogin:
            case ActionTypes::TavRootSpecificSetView:
            case ActionTypes::TavRootSpecificSaveAll: {
                // The workflow panel carries these out; without it they are not offered.
                auto* workflow = Ask(_view.Controller().Services().WorkflowActions);
                control->setEnabled(workflow != nullptr);
                if (workflow == nullptr) {
                    break;
                }
                connect(static_cast<QToolButton*>(control), &QToolButton::clicked, this, [this, action] {
                    // Asked again at the click, since the actions found when the row was assigned
                    // may have gone by then.
                    auto* actions = Ask(_view.Controller().Services().WorkflowActions);
                    if (actions == nullptr) {
                        return;
                    }
                    if (action == ActionTypes::TavRootSpecificLogin) {
                        actions->InitTree();
                    } else if (action == ActionTypes::TavRootSpecificSetView) {
                        actions->SetView();
                    } else {
                        actions->SaveAll();
                    }
                });
                break;
            }
            default:
                control->hide();
                break;
        }
    }
    adjustSize();
    Place();
    show();
    raise();
}

// Lays the panel over the right end of its row, as tall as the row. With a viewport 300 wide and a
// size hint of 60, it starts at x 240 and reaches the edge. Coordinates are the viewport's, so the
// panel's parent has to share them.
void QuickActionsPanel::Place() {
    if (_currentAssignedComponent == nullptr) {
        return;
    }
    const QModelIndex index = _view.Model()->IndexOf(_currentAssignedComponent);
    const QRect rect = _view.visualRect(index);
    // The row has left the model or has no rectangle in the view, as below a collapsed parent. It
    // stays assigned, so a later call can show the panel again.
    if (!index.isValid() || rect.isEmpty()) {
        hide();
        return;
    }
    const QSize size = sizeHint();
    const int height = std::max(rect.height(), 1);
    resize(size.width(), height);
    move(_view.viewport()->width() - size.width(), rect.top());
    show();
}

// --- Add-object button -----------------------------------------------------------------------------------

AddObjectButton::AddObjectButton(TreePanelController& controller, QWidget* parent)
    : QToolButton(parent), _controller(controller), _menu(new QMenu(this)) {
    setObjectName("AddObjectButton");
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(_menu);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    shell::BindTerms(this, [this] { setText(Q(Labels::TXT_Add())); });
    _menu->setObjectName("AddObjectMenu");
    connect(this, &QToolButton::clicked, this, &AddObjectButton::CreateObject);
    connect(_menu, &QMenu::triggered, this,
            [this](QAction* action) { OnObjectSelected(action->data().toInt()); });
    Refresh();
}

void AddObjectButton::SetInteractable(bool active) {
    setEnabled(active);
    _menu->setEnabled(active);
}

// Rebuilds the menu for the selected object. A kind is offered when the dependency table allows it
// below the parent, it is available there, a factory exists and an image mapping names it. It has
// to run again after the selection changes.
void AddObjectButton::Refresh() {
    auto* availability = Ask(_controller.Services().Availability);
    if (availability == nullptr) {
        SetInteractable(false);
        return;
    }
    const ObjectPtr selected = _controller.TreeView ? _controller.TreeView->SelectedObject() : nullptr;
    _menu->clear();
    _offered.clear();
    if (!selected) {
        SetInteractable(false);
        setIcon(QIcon());
        return;
    }
    const ObjectTypes parentType = selected->Type();
    const ObjectTypeRegistry* types = Ask(_controller.Services().Types);
    std::vector<ObjectTypes> allowed;
    for (const ObjectTypes type : DependencyTable::GetChildren(parentType)) {
        // A kind this program cannot make yet is not offered.
        if (availability->IsAvailable(type, parentType) && types != nullptr &&
            types->FindFactory(type) != nullptr) {
            allowed.push_back(type);
        }
    }
    if (allowed.empty()) {
        SetInteractable(false);
        return;
    }
    SetInteractable(true);
    bool first = true;
    // The mappings, not the dependency table, give the menu its order and texts. The first match
    // becomes the kind a plain click creates.
    for (const ImageMapping& mapping : _controller.ImageMappings()) {
        if (std::find(allowed.begin(), allowed.end(), mapping.Type) == allowed.end() ||
            mapping.Type == ObjectTypes::None) {
            continue;
        }
        AddObjectOption choice = AddObjectOption::FromMapping(mapping);
        QAction* option = _menu->addAction(choice.Image, Q(choice.Text));
        // The size before the push is the new entry's index: the first option gets 0, the second
        // 1. A mapping skipped above takes no number.
        option->setData(static_cast<int>(_offered.size()));
        option->setObjectName(Q("Add" + trees::ToString(mapping.Type)));
        _offered.push_back(std::move(choice));
        if (first) {
            first = false;
            _currentType = mapping.Type;
            setIcon(mapping.Image);
        }
    }
    // Allowed kinds without an image mapping leave the menu empty, so the enabling above is taken
    // back.
    if (_offered.empty()) {
        SetInteractable(false);
    }
}

AddObjectOption AddObjectOption::FromMapping(const ImageMapping& mapping) {
    return AddObjectOption{shell::Localize(mapping.Text), mapping.Image, mapping.Type};
}

std::vector<ObjectTypes> AddObjectButton::Offered() const {
    std::vector<ObjectTypes> types;
    types.reserve(_offered.size());
    for (const AddObjectOption& option : _offered) {
        types.push_back(option.Type);
    }
    return types;
}

// Makes the chosen kind the current one, so a later click on the button creates the same kind
// until Refresh picks the first offered again. An index outside _offered is ignored.
void AddObjectButton::OnObjectSelected(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _offered.size()) {
        return;
    }
    _currentType = _offered[static_cast<std::size_t>(index)].Type;
    setIcon(_controller.IconOf(_currentType));
    OnCreateObject.Invoke(_currentType);
}

// _currentType can be left over from an earlier selection, so it counts only while something is
// offered.
void AddObjectButton::CreateObject() {
    if (!_offered.empty()) {
        OnCreateObject.Invoke(_currentType);
    }
}

}  // namespace qzr::trees
