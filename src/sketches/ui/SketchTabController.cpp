/*
 * Lays out the sketch dock, with create and edit toggles on top, the catalogue below them and the
 * sketch panel at the bottom, and keeps it in step with the current sketch. User presses go to the
 * workspace's controller; mode changes come back as messages that set the toggles, with _silent
 * raised so that this does not count as another press. Update is the recurring entry point: it
 * registers the listeners once the message manager exists, replaces the panel when the workspace
 * changes, and refreshes what the selection allows. The workspace is looked up through a callback
 * at each use, because it may be absent or replaced.
 */
#include "sketches/ui/SketchTabController.h"

#include <QGridLayout>
#include <QInputDevice>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/ui/EngineView.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"
#include "shell/ui/ScrollViews.h"
#include "sketches/ui/SketchCatalogueView.h"
#include "sketches/ui/SketchCreateDrag.h"
#include "sketches/ui/SketchPanel.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchTreeController.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

namespace {

using items::SketchEditMode;
using items::SketchItemType;

// One create button: the kind it makes and the text term of its label.
struct Kind {
    SketchItemType Type;
    const char* Term;
};

// The order here is the order in the grid: nine kinds fill three rows of three. A kind's name from
// ToString also becomes part of its button's object name.
constexpr Kind kCreateKinds[] = {
    {SketchItemType::Cube, "Sketches/Panel/TT_Cube"},
    {SketchItemType::Slab, "Sketches/Panel/TT_Slab"},
    {SketchItemType::GroundPlate, "Sketches/Panel/TT_GroundPlate"},
    {SketchItemType::EquipmentHorizontal, "Sketches/Panel/TT_EquipmentHorizontal"},
    {SketchItemType::EquipmentVertical, "Sketches/Panel/TT_EquipmentVertical"},
    {SketchItemType::Sphere, "Sketches/Panel/TT_Sphere"},
    {SketchItemType::Column, "Sketches/Panel/TT_Column"},
    {SketchItemType::Brace, "Sketches/Panel/TT_Brace"},
    {SketchItemType::Platform, "Sketches/Panel/TT_Platform"},
};

// True only when the system reports both a touch screen and a mouse, as they may be two separate
// devices. With one of them alone there is no input mode to choose between.
bool TouchAndMouse() {
    bool touch = false;
    bool mouse = false;
    for (const QInputDevice* device : QInputDevice::devices()) {
        touch = touch || device->type() == QInputDevice::DeviceType::TouchScreen;
        mouse = mouse || device->type() == QInputDevice::DeviceType::Mouse;
    }
    return touch && mouse;
}

}  // namespace

// Builds the widgets only. Listeners, the sketch panel and the catalogue's content follow in
// Update, since the services behind the callbacks need not exist yet.
SketchTabController::SketchTabController(QMainWindow& window, std::function<SketchViewsController*()> views,
                                         PathsSource paths, std::function<core::MessageManager*()> messages,
                                         std::function<core::ExecutionController*()> jobs,
                                         std::function<platform::IMessageBoxService*()> boxes)
    : QDockWidget(&window),
      _views(std::move(views)),
      _paths(std::move(paths)),
      _messages(std::move(messages)),
      _jobs(std::move(jobs)) {
    setObjectName("SketchTabDock");
    BindSketchTitle(this, "Sketches/Panel/TXT_DockTitle");
    auto* body = new QWidget(this);
    body->setObjectName("SketchPanel");
    auto* layout = new QVBoxLayout(body);

    auto* createTitle = new QLabel(body);
    createTitle->setObjectName("SketchCreateTitle");
    shell::BindText(createTitle, [] { return shell::Localize("Sketches/Panel/TXT_Create"); });
    layout->addWidget(createTitle);
    auto* create = new QWidget(body);
    auto* createGrid = new QGridLayout(create);
    createGrid->setContentsMargins(0, 0, 0, 0);
    int at = 0;
    for (const Kind& kind : kCreateKinds) {
        QToolButton* button = AddButton(create, ("CreateSketchToggle" + items::ToString(kind.Type)).c_str(),
                                        kind.Term, "Sketches/Panel/TXT_CreateByClickOrDrag", true);
        // Three buttons to a row: the fifth kind has at = 4, so it lands in row 1, column 1.
        createGrid->addWidget(button, at / 3, at % 3);
        ++at;
        // The reference serves this pass only, as adding further entries may move the earlier
        // ones. The handlers below therefore capture the kind by value.
        const CreateSketchToggle& toggle =
            _createToggles.emplace_back(CreateSketchToggle{kind.Type, true, button});
        if (toggle.ShowPreviewItem) {
            DragCreateKinds(*button, _views, [type = kind.Type](QPoint) { return std::optional(type); });
        }
        connect(button, &QToolButton::toggled, this, [this, type = kind.Type](bool on) {
            SketchViewsController* views = _views();
            // OnSketchMode ticks and unticks these buttons too; _silent keeps those changes from
            // starting or ending a create mode.
            if (_silent || views == nullptr) {
                return;
            }
            if (on) {
                if (type == SketchItemType::CustomObj && views->Current() != nullptr) {
                    views->Current()->ResetModelPath();
                }
                views->Controller().ActivateCreateMode(type);
            } else {
                views->Controller().DeactivateCreateMode();
            }
        });
    }
    layout->addWidget(create);

    auto* tools = new QWidget(body);
    auto* toolRow = new QGridLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    const struct {
        SketchEditMode Mode;
        const char* Name;
        const char* Term;
        const char* Tip;
    } modes[] = {
        {SketchEditMode::Move, "SketchEditModeMove", "Sketches/Panel/TT_Move", "Sketches/Panel/TXT_MoveHint"},
        {SketchEditMode::Scale, "SketchEditModeScale", "Sketches/Panel/TT_Scale",
         "Sketches/Panel/TXT_ScaleHint"},
        {SketchEditMode::Rotate, "SketchEditModeRotate", "Sketches/Panel/TT_Rotate",
         "Sketches/Panel/TXT_RotateHint"}};
    // Counts columns from here on: the three modes take columns 0 to 2 of row 0.
    at = 0;
    for (const auto& mode : modes) {
        QToolButton* button = AddButton(tools, mode.Name, mode.Term, mode.Tip, true);
        toolRow->addWidget(button, 0, at++);
        _editToggles.push_back({{mode.Mode, button}});
        connect(button, &QToolButton::toggled, this, [this, mode = mode.Mode](bool on) {
            SketchViewsController* views = _views();
            if (_silent || views == nullptr) {
                return;
            }
            // Unticking the active toggle asks for no mode at all, so pressing Move twice turns it
            // on and off again.
            views->Controller().OnUserChangedEditMode(on ? mode : SketchEditMode::None);
            // The controller may refuse: the toggle shows the mode in force.
            OnSketchEditModeChange(views->Controller().EditMode());
        });
    }
    _selectMode = new SelectModeToggle(tools);
    Dress(*_selectMode, "SelectModeToggle", "Sketches/Panel/TT_MultiSelect",
          "Sketches/Panel/TXT_MultiSelectHint", true);
    // Connected to clicked, not toggled: setChecked in Sync emits toggled but not clicked, so a
    // refresh cannot flip the setting again. The input mode toggle below relies on the same.
    connect(_selectMode, &QToolButton::clicked, _selectMode, &SelectModeToggle::ChangeSelectMode);
    _inputMode = new SketchInputModeToggle(tools);
    Dress(*_inputMode, "SketchInputModeToggle", "Sketches/Panel/TT_TouchInput",
          "Sketches/Panel/TXT_TouchInputHint", true);
    // Stays disabled until a Sync finds both a touch screen and a mouse.
    _inputMode->setEnabled(false);
    connect(_inputMode, &QToolButton::clicked, _inputMode, &SketchInputModeToggle::ChangeInputMode);
    toolRow->addWidget(_selectMode, 1, 0);
    toolRow->addWidget(_inputMode, 1, 1);

    _hide = AddButton(tools, "SketchItemDeleteButton", "Sketches/Panel/TT_HideObjects",
                      "Sketches/Panel/TXT_HideObjectsHint", false);
    connect(_hide, &QToolButton::clicked, this, [this] {
        if (SketchViewsController* views = _views(); views != nullptr && views->Current() != nullptr) {
            views->Current()->HideSelectedItems();
        }
    });
    _showHidden = new SketchItemDeletedVisibilityButton(true, tools);
    Dress(*_showHidden, "SketchItemDeletedVisibilityButtonShow", "Sketches/Panel/TT_ShowHidden",
          "Sketches/Panel/TXT_ShowHiddenHint", false);
    _hideHidden = new SketchItemDeletedVisibilityButton(false, tools);
    Dress(*_hideHidden, "SketchItemDeletedVisibilityButtonHide", "Sketches/Panel/TT_HideHidden",
          "Sketches/Panel/TXT_HideHiddenHint", false);
    for (SketchItemDeletedVisibilityButton* button : {_showHidden, _hideHidden}) {
        // One handler serves both buttons: the ShouldShow each was made with, true or false, tells
        // it whether hidden items appear or disappear.
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (SketchViewsController* views = _views(); views != nullptr && views->Current() != nullptr) {
                views->Current()->ChangeHiddenItemVisibility(button->ShouldShow, false);
            }
        });
    }
    _copy = new SketchItemConverterButton(_views, tools);
    Dress(*_copy, "SketchItemConverterButton", "Sketches/Panel/TT_ToSketchItem",
          "Sketches/Panel/TXT_ToSketchItemHint", false);
    connect(_copy, &QToolButton::clicked, _copy, &SketchItemConverterButton::Convert);
    _toPipes = new SketchItemPipeConverterButton(_views, tools);
    Dress(*_toPipes, "SketchItemPipeConverterButton", "Sketches/Panel/TT_ToPipes",
          "Sketches/Panel/TXT_ToPipesHint", false);
    connect(_toPipes, &QToolButton::clicked, _toPipes, &SketchItemPipeConverterButton::Convert);
    // The cells are given explicitly, so the order of these calls does not affect the layout:
    // selection and input modes with the copy button in row 1, hiding in row 2, pipes in row 3.
    toolRow->addWidget(_toPipes, 3, 0);
    toolRow->addWidget(_hide, 2, 0);
    toolRow->addWidget(_showHidden, 2, 1);
    toolRow->addWidget(_hideHidden, 2, 2);
    toolRow->addWidget(_copy, 1, 2);
    layout->addWidget(tools);

    // The catalogue above the tree and the properties; the user moves the line between them.
    auto* split = new QSplitter(Qt::Vertical, body);
    split->setObjectName("SketchPanelSplitter");
    split->setChildrenCollapsible(false);
    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* catalogueTitle = new QLabel(top);
    catalogueTitle->setObjectName("SketchCatalogueTitle");
    shell::BindText(catalogueTitle, [] { return shell::Localize("Sketches/Panel/TXT_Catalogue"); });
    topLayout->addWidget(catalogueTitle);
    _catalogue = new SketchCatalogueView(_views, std::move(boxes), top);
    // Lets the catalogue ask for its package itself; LoadCatalogue ignores the request once it is
    // loaded.
    _catalogue->LoadPackage = [this] { LoadCatalogue(); };
    topLayout->addWidget(_catalogue);
    split->addWidget(top);

    // An empty place for the sketch panel. FollowWorkspace fills it and can exchange the panel
    // without disturbing the splitter around it.
    _treeSlot = new QWidget(split);
    _treeSlot->setObjectName("SketchTreeSlot");
    auto* slotLayout = new QVBoxLayout(_treeSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    split->addWidget(_treeSlot);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    // The stretch of 1 gives the splitter the spare height, while the buttons above keep to what
    // they need.
    layout->addWidget(split, 1);

    // Beside other panels on a small screen the panel scrolls rather than make the window taller.
    setWidget(new shell::DockScrollArea(body, this));
    window.addDockWidget(Qt::RightDockWidgetArea, this);
    // Hidden and disabled until Update finds a current sketch.
    hide();
    setEnabled(false);
}

// The listeners capture this object, so they must leave the message manager before it goes. If the
// manager is already gone there is nothing to unregister from.
SketchTabController::~SketchTabController() {
    if (auto* messages = _messages ? _messages() : nullptr) {
        for (const auto& listener : _listeners) {
            messages->Unregister(listener);
        }
    }
}

SketchItemPipeConverterButton::SketchItemPipeConverterButton(std::function<SketchViewsController*()> views,
                                                             QWidget* parent)
    : QToolButton(parent), _views(std::move(views)) {}

// Acts on the sketch that is current at the moment of the press; without one it does nothing.
void SketchItemPipeConverterButton::Convert() {
    if (SketchViewsController* views = _views(); views != nullptr && views->Current() != nullptr) {
        views->Current()->ConvertSelectionToPipes();
    }
}

SketchItemConverterButton::SketchItemConverterButton(std::function<SketchViewsController*()> views,
                                                     QWidget* parent)
    : QToolButton(parent), _views(std::move(views)) {}

// Tries to clone the picked model element first. Only when that reports false are the selected
// sketch items duplicated, so one press does one or the other.
void SketchItemConverterButton::Convert() {
    SketchViewsController* views = _views();
    if (views == nullptr || views->Current() == nullptr) {
        return;
    }
    if (!views->Current()->CloneThreeDElement(ShowSource)) {
        CopySketchItem();
    }
}

void SketchItemConverterButton::CopySketchItem() {
    SketchViewsController* views = _views();
    // With no sketch item selected neither Copy nor Paste runs, so a press cannot paste something
    // copied earlier.
    if (views != nullptr && views->Current() != nullptr && !views->Current()->SelectedSketchItems().empty()) {
        views->Copy();
        views->Paste(false);
    }
}

// The static flag decides, not the button. A click has already flipped the check mark, so normally
// Sync finds both equal. If the flag was turned on elsewhere while the button stood unticked, the
// click ticks the button and turns the flag off, and Sync unticks it again.
void SelectModeToggle::ChangeSelectMode() {
    interaction::SelectionController::MultiselectActive =
        !interaction::SelectionController::MultiselectActive;
    Sync();
}

// Update calls this as well, so the button also follows changes of the flag made elsewhere.
void SelectModeToggle::Sync() {
    if (isChecked() != interaction::SelectionController::MultiselectActive) {
        setChecked(interaction::SelectionController::MultiselectActive);
    }
}

// Flips the device setting and then lets Sync bring the check mark in line with it, as
// ChangeSelectMode does with its flag.
void SketchInputModeToggle::ChangeInputMode() {
    core::DeviceSpecificSettingsController::SetForceTouchInput(
        !core::DeviceSpecificSettingsController::ForceTouchInput());
    Sync();
}

void SketchInputModeToggle::Sync() {
    // The devices are read again at each Sync, so a mouse plugged in or removed later is noticed.
    // Disabling the button leaves the forced touch setting as it is.
    setEnabled(TouchAndMouse());
    if (isChecked() != core::DeviceSpecificSettingsController::ForceTouchInput()) {
        setChecked(core::DeviceSpecificSettingsController::ForceTouchInput());
    }
}

// Shared by AddButton and by the buttons of classes of their own, which are constructed first and
// dressed afterwards. The expanding width lets the buttons of a row share its space.
void SketchTabController::Dress(QToolButton& button, const char* name, const char* textTerm,
                                const char* tipTerm, bool checkable) {
    button.setObjectName(name);
    BindSketchTexts(&button, textTerm, tipTerm);
    button.setCheckable(checkable);
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QToolButton* SketchTabController::AddButton(QWidget* parent, const char* name, const char* textTerm,
                                            const char* tipTerm, bool checkable) {
    auto* button = new QToolButton(parent);
    Dress(*button, name, textTerm, tipTerm, checkable);
    return button;
}

void SketchTabController::SetActive(bool on) {
    setEnabled(on);
    // Hidden, the panel takes no room beside the view, from the window's first showing on.
    if (isHidden() == on) {
        setVisible(on);
    }
}

// Update calls this each time, so registration is retried until a message manager exists and then
// happens once. A second registration would run each handler twice.
void SketchTabController::Listen() {
    auto* messages = _messages ? _messages() : nullptr;
    if (_listening || messages == nullptr) {
        return;
    }
    _listening = true;
    _listeners.push_back(
        messages->Register<std::int32_t>(core::MessageType::SketchModeCreateType, _owner,
                                         [this](const std::int32_t& type, const core::MessageInfo&) {
                                             // The message carries the kind as a plain integer, so
                                             // sender and receiver must agree on the numbering of
                                             // the enum.
                                             OnSketchMode(static_cast<SketchItemType>(type));
                                         }));
    _listeners.push_back(
        messages->Register<std::int32_t>(core::MessageType::SketchEditModeChange, _owner,
                                         [this](const std::int32_t& mode, const core::MessageInfo&) {
                                             OnSketchEditModeChange(static_cast<SketchEditMode>(mode));
                                         }));
    _listeners.push_back(messages->Register<shell::SketchItemSelectionChangeData>(
        core::MessageType::SketchItemSelectionChange, _owner,
        [this](const shell::SketchItemSelectionChangeData& data, const core::MessageInfo&) {
            OnSketchItemSelectionChange(data);
        }));
}

void SketchConditionalToggleGroupButton::ShowButton(bool show) const {
    if (toggle == nullptr) {
        return;
    }
    // The member of the same name hides the enum inside this class, hence the fully qualified
    // name.
    if (NonActiveBehaviour == qzr::sketches::NonActiveBehaviour::Deactivated) {
        toggle->setVisible(show);
    } else {
        toggle->setEnabled(show);
    }
}

// Only whether an item is selected matters here; what it allows is read from the current sketch.
void SketchTabController::OnSketchItemSelectionChange(const shell::SketchItemSelectionChangeData& data) {
    FollowSelection(data.Current != nullptr);
}

// Reached both from the selection message and from Update. Without a selection or a current sketch
// each toggle returns to its default; otherwise the sketch says whether moving, scaling or
// rotating is allowed.
void SketchTabController::FollowSelection(bool selected) {
    SketchViewsController* views = _views();
    SketchView* current = views != nullptr ? views->Current() : nullptr;
    for (const SketchConditionalToggleGroupButton& toggle : _editToggles) {
        if (!selected || current == nullptr) {
            toggle.ShowButton(toggle.VisibleByDefault);
            continue;
        }
        // Anything other than Move and Scale is treated as Rotate, which holds for the three modes
        // the constructor adds. A further mode would need a branch of its own.
        toggle.ShowButton(toggle.Mode == SketchEditMode::Move    ? current->MoveAllowed()
                          : toggle.Mode == SketchEditMode::Scale ? current->ScaleAllowed()
                                                                 : current->RotateAllowed());
    }
}

// Ticks the button of the given kind and unticks the others; a kind without a button, such as
// CustomObj, leaves them all unticked.
void SketchTabController::OnSketchMode(SketchItemType type) {
    // Without this, a change from Cube to Sphere would untick Cube, and its handler would end the
    // create mode that has just begun.
    _silent = true;
    for (const CreateSketchToggle& toggle : _createToggles) {
        toggle.Button->setChecked(toggle.Type == type);
    }
    _silent = false;
    // A catalogue pick stays highlighted only while its create mode lasts.
    const bool fromCatalogue = type == SketchItemType::CustomObj ||
                               type == SketchItemType::ParametricSymbol ||
                               type == SketchItemType::PipingParametricSymbol;
    if (!fromCatalogue) {
        _catalogue->DeselectFiles();
    }
}

// Called for the message and directly after a press. If Move was pressed but the mode in force is
// still None, no entry matches and the Move button is unticked again.
void SketchTabController::OnSketchEditModeChange(SketchEditMode mode) {
    _silent = true;
    for (const SketchConditionalToggleGroupButton& toggle : _editToggles) {
        toggle.toggle->setChecked(toggle.Mode == mode);
    }
    _silent = false;
}

SketchPanel* SketchTabController::Panel() const {
    return _panel;
}

// Returns early while the workspace is the same and alive, or while there is still none, so
// calling it at each Update is cheap.
void SketchTabController::FollowWorkspace(SketchViewsController* views) {
    if (views == _panelFor && (views == nullptr || !_panelForAlive.expired())) {
        return;
    }
    // A new workspace (the first, or one after the scene was made again) gets a tree of its own.
    delete _panel;
    // The address alone cannot tell workspaces apart, because a new one may be allocated where the
    // old one stood. The token, which expires with the old one, settles that case.
    _panelFor = views;
    _panelForAlive = views != nullptr ? views->lifetimeToken() : core::OwnerToken();
    if (views != nullptr) {
        _panel = new SketchPanel(*views, _treeSlot);
        _treeSlot->layout()->addWidget(_panel);
    }
}

// Does nothing until the path source delivers, so a call made too early is simply repeated by a
// later Update.
void SketchTabController::LoadCatalogue() {
    if (!_catalogue->IsLoaded()) {
        if (auto paths = _paths ? _paths() : nullptr) {
            _catalogue->Load(std::move(paths), PackageFileFetch(_jobs));
        }
    }
}

// The order matters: the panel is replaced for a new workspace before it is synchronized, so a
// panel of a former workspace is not refreshed first.
void SketchTabController::Update() {
    Listen();
    SketchViewsController* views = _views();
    FollowWorkspace(views);
    if (_panel != nullptr) {
        _panel->Sync();
    }
    SketchView* current = views != nullptr ? views->Current() : nullptr;
    // Runs before the return below, so the dock is also hidden and disabled when the last sketch
    // closes.
    SetActive(current != nullptr);
    // The catalogue serves the factories from the start (a loaded sketch's symbols need their workbooks).
    if (views != nullptr && views->CatalogueChoice() == nullptr) {
        views->SetCatalogueChoice(_catalogue);
    }
    // Without a current sketch the dock is disabled anyway, so the button states can wait, and so
    // can loading the catalogue.
    if (current == nullptr) {
        return;
    }
    LoadCatalogue();
    const std::vector<items::SketchItem*> selected = current->SelectedSketchItems();
    // What the selection allows may change without a new selection (an item edited into another shape).
    FollowSelection(!selected.empty());
    _selectMode->Sync();
    _inputMode->Sync();
    const interaction::Selection* selection = views->Selection();
    // Hiding applies to picked model objects, not to sketch items.
    _hide->setEnabled(selection != nullptr && !selection->SelectedObjectIds().empty());
    // isEnabled is also false while a parent is disabled, so this relies on SetActive having
    // enabled the dock earlier in the same pass.
    _toPipes->setEnabled(_hide->isEnabled());
    // Either kind of selection will do, matching the two ways of Convert. With one sketch item and
    // no model object, this button is enabled while hiding and pipe conversion are not.
    _copy->setEnabled(!selected.empty() || (selection != nullptr && !selection->SelectedObjectIds().empty()));
}

}  // namespace qzr::sketches
