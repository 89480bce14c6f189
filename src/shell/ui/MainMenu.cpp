#include "shell/ui/MainMenu.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/DayNightCycle.h"
#include "shell/MenuCommands.h"
#include "shell/ShowOnly.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "shell/ui/AspectList.h"
#include "shell/ui/AvatarList.h"
#include "shell/ui/BoundControls.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/CameraWidgets.h"
#include "shell/ui/ClippingControls.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/FlightModeToggleCommand.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/InteractableSetterForSorviPidSelection.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/MediaPlayerDialog.h"
#include "shell/ui/MenuGroups.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/MenuLayout.h"
#include "shell/ui/SketchPanel.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/ToggleVisibility.h"
#include "shell/ui/ToolsDropdown.h"
#include "shell/ui/TwoLineButton.h"
#include "shell/ui/TriStateToggle.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/UndoRedoButtons.h"
#include "shell/ui/ViewsPanel.h"
#include "shell/ui/WidgetComponent.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::shell {

using interaction::UIID;

namespace {

// One command of the menus: its element, its caption and its tooltip's term key with the English text.
// A caption of the menus in the current language: its term is the English caption's letters and digits
// under "Shell/MainMenu/TXT_".
QString Caption(const QString& english) {
    std::string name;
    for (const char c : english.toStdString()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        }
    }
    // Button texts take "&" for a mnemonic: the "&" of "P&ID" is shown as it is.
    return QString::fromStdString(MenuText("Shell/MainMenu/TXT_" + name, english.toStdString()))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A tooltip's term and its English text, read again whenever the language changes.
struct Tip {
    std::string Term;
    std::string Fallback;
};

Tip MenuTip(std::string_view term, std::string_view fallback) {
    return {std::string(term), std::string(fallback)};
}

// The side menu scrolls only up and down: it is at least 150 pixels wide and as wide as its widest
// command button's caption with the margins around it, in every mode and group, shown or not, so that
// it follows a change of language or font but not the opening of a group or a sheet. A button's caption
// wider than `LongCaption` average characters takes a second line instead of widening the menu further,
// and the menu is then as wide as the longer of its two lines; a check box's caption stays whole on one.
class SideMenuWidth : public QObject {
public:
    static constexpr int LongCaption = 28;

    SideMenuWidth(QScrollArea* scroll, QWidget* side) : QObject(scroll), _scroll(scroll), _side(side) {
        side->installEventFilter(this);
        Update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _side && event->type() == QEvent::LayoutRequest) {
            Update();
        }
        return false;
    }

private:
    // One button's caption on one line and on two, each with the margins of the layouts around it. A
    // check box's caption stays on one line: it has no button to break.
    struct CaptionWidths {
        QToolButton* Button;
        QString Line;
        int One;
        int Two;
    };

    int Margins(const QWidget* button) const {
        int margins = 0;
        for (const QWidget* w = button->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (const QLayout* layout = w->layout()) {
                const QMargins around = layout->contentsMargins();
                margins += around.left() + around.right();
            }
            if (w == _side) {
                break;
            }
        }
        return margins;
    }

    std::vector<CaptionWidths> Captions() const {
        std::vector<CaptionWidths> captions;
        for (QToolButton* button : _side->findChildren<QToolButton*>()) {
            const int margins = Margins(button);
            const QFontMetrics metrics = button->fontMetrics();
            const QString shown = button->text();
            const QString line = QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // The button's own frame and padding around its text.
            const int frame = button->sizeHint().width() - metrics.size(Qt::TextShowMnemonic, shown).width();
            const auto width = [&](const QString& text) {
                return margins + frame + metrics.size(Qt::TextShowMnemonic, text).width();
            };
            captions.push_back({button, line, width(line), width(BrokenInTwo(line))});
        }
        for (const QCheckBox* box : _side->findChildren<QCheckBox*>()) {
            const int width = Margins(box) + box->sizeHint().width();
            captions.push_back({nullptr, box->text(), width, width});
        }
        return captions;
    }

    void Update() {
        const std::vector<CaptionWidths> captions = Captions();
        const int longest = LongCaption * _side->fontMetrics().averageCharWidth();
        int widest = 150;
        for (const CaptionWidths& caption : captions) {
            widest = std::max(widest, std::min(caption.One, std::max(longest, caption.Two)));
        }
        for (const CaptionWidths& caption : captions) {
            const QString shown = caption.One <= widest ? caption.Line : BrokenInTwo(caption.Line);
            if (caption.Button != nullptr && caption.Button->text() != shown) {
                caption.Button->setText(shown);
            }
        }
        const int width = widest + _scroll->verticalScrollBar()->sizeHint().width();
        if (_scroll->minimumWidth() != width) {
            _scroll->setMinimumWidth(width);
        }
    }

    QScrollArea* _scroll;
    QWidget* _side;
};

struct Command {
    UIID Id;
    const char* Caption;
    const char* TooltipTerm;
    const char* Tooltip;
};

// Where the elements of one part of the menu go: their scene objects and their widgets.
struct Place {
    engine::SceneObject* Object;
    QWidget* Widget;
    QLayout* Layout;
    std::string Prefix;
    // The 3D view's selection, which the place's selection commands follow and act on.
    interaction::Selection* Selection = nullptr;
};

// Its caption and tooltip follow the language.
QToolButton* NewButton(const Place& place, const std::string& name, const QString& caption, const Tip& tip) {
    auto* button = new QToolButton(place.Widget);
    button->setObjectName(QString::fromStdString(place.Prefix + name));
    BindTerms(button, [button, caption, tip] {
        button->setText(Caption(caption));
        button->setToolTip(QString::fromStdString(MenuText(tip.Term, tip.Fallback)));
    });
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    place.Layout->addWidget(button);
    return button;
}

// A button that runs its command; hidden by the hidden-menu-items setting and while no service runs it.
engine::SceneObject* AddCommand(const Place& place, const Command& command) {
    const std::string name = UiidName(command.Id);
    QToolButton* button = NewButton(place, name, QString::fromUtf8(command.Caption),
                                    MenuTip(command.TooltipTerm, command.Tooltip));
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + name, place.Object);
    object->AddComponent<ButtonCommand>(button, command.Id);
    object->AddComponent<MenuItemActivator>(command.Id);
    object->AddComponent<CommandActivator>(command.Id);
    return object;
}

// The undo and redo buttons of an editing feature's history: shown once the feature offers the commands,
// usable and in full colour while the history of the view in front can take their step.
template <typename Button>
void AddUndoRedo(const Place& place, UIID undo, UIID redo) {
    const struct {
        UIID Id;
        const char* Caption;
        const char* TooltipTerm;
        const char* Tooltip;
        QStyle::StandardPixmap Icon;
    } buttons[] = {
        {undo, "Undo", "LeftMenu/SketchMode/TT_UndoLastAction", "Undo", QStyle::SP_ArrowBack},
        {redo, "Redo", "LeftMenu/SketchMode/TT_RedoLastAction", "Redo", QStyle::SP_ArrowForward},
    };
    for (const auto& b : buttons) {
        const std::string name = UiidName(b.Id);
        QToolButton* button =
            NewButton(place, name, QString::fromUtf8(b.Caption), MenuTip(b.TooltipTerm, b.Tooltip));
        button->setIcon(button->style()->standardIcon(b.Icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + name, place.Object);
        object->AddComponent<Button>(button, b.Id);
        object->AddComponent<MenuItemActivator>(b.Id);
        object->AddComponent<CommandActivator>(b.Id);
    }
}

// The show-only switch: runs and resets show-only, follows its key, usable with a selection or while on.
engine::SceneObject* AddShowOnly(const Place& place) {
    QToolButton* button =
        NewButton(place, "ShowOnly", "Show only",
                  MenuTip("LeftMenu/ShowOnly/TT_ShowOnly", "Show only the selected objects"));
    auto* toggle = new UiToggle(button);
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + "ShowOnly", place.Object);
    object->AddComponent<MenuItem>(button, UIID::ShowOnly);
    auto* command = object->AddComponent<ToggleCommand>(toggle);
    command->UIID = UIID::ShowOnly;
    command->SynchronizeConfig = true;
    object->AddComponent<MenuItemActivator>(UIID::ShowOnly);
    object->AddComponent<CommandActivator>(UIID::ShowOnly);
    object->AddComponent<SelectionAndToggleInteractableSetter>(SelectionInteractableSetter::Type::Any,
                                                               place.Selection, toggle);
    return object;
}

// Pan mode: a left drag moves the sheet or page; its key ends it on other input (see BasePanHandler).
void AddPanToggle(const Place& place, UIID id) {
    QToolButton* button =
        NewButton(place, UiidName(id), "Pan",
                  MenuTip("Shell/MainMenu/TT_PanMode", "Move the sheet with the left button"));
    auto* toggle = new UiToggle(button);
    engine::SceneObject* object = engine::SceneObject::Create(UiidName(id), place.Object);
    object->AddComponent<MenuItem>(button, id);
    object->AddComponent<ToggleConfigKey>(toggle)->UIID = id;
    object->AddComponent<MenuItemActivator>(id);
}

// A switch of the 3D view that shows its GUI state key and writes the user's changes into it.
engine::SceneObject* AddKeyToggle(const Place& place, UIID id, const char* caption, const char* tooltipTerm,
                                  const char* tooltip) {
    const std::string name = UiidName(id);
    QToolButton* button = NewButton(place, name, QString::fromUtf8(caption), MenuTip(tooltipTerm, tooltip));
    auto* toggle = new UiToggle(button);
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + name, place.Object);
    object->AddComponent<MenuItem>(button, id);
    object->AddComponent<ToggleConfigKey>(toggle)->UIID = id;
    object->AddComponent<MenuItemActivator>(id);
    return object;
}

engine::SceneObject* AddToggleVisibility(const Place& place) {
    auto* tri = new TriStateToggle(place.Widget);
    tri->setObjectName(QString::fromStdString(place.Prefix + "ToggleVisibility"));
    BindTerms(tri, [box = tri->checkBox()] { box->setText(Caption("Visible")); });
    tri->setToolTip(QString::fromStdString(
        MenuText("LeftMenu/ToggleVisibility/TT_ToggleVisibility", "Show or hide the selected objects")));
    place.Layout->addWidget(tri);
    engine::SceneObject* object =
        engine::SceneObject::Create(place.Prefix + "ToggleVisibility", place.Object);
    object->AddComponent<MenuItem>(tri, UIID::ToggleVisibility);
    object->AddComponent<ToggleVisibility>(tri, place.Selection);
    object->AddComponent<MenuItemActivator>(UIID::ToggleVisibility);
    return object;
}

struct FlightMode {
    FlightModeToggleCommand::ToggleGroupType Type;
    const char* Name;
    const char* Caption;
    const char* TooltipTerm;
    const char* Tooltip;
};

constexpr FlightMode kFlightModes[] = {
    {FlightModeToggleCommand::ToggleGroupType::Orbit, "orbit", "Orbit", "LeftMenu/CameraMode/TT_OrbitMode",
     "Orbit about the model"},
    {FlightModeToggleCommand::ToggleGroupType::FreeFlight, "FreeFlight", "Free flight",
     "LeftMenu/CameraMode/TT_FlightMode", "Fly freely through the model"},
    {FlightModeToggleCommand::ToggleGroupType::Walk, "walk", "Walk", "LeftMenu/CameraMode/TT_WalkMode",
     "Walk through the model, behind the focused avatar"},
    {FlightModeToggleCommand::ToggleGroupType::Vr, "vr", "VR", "LeftMenu/CameraMode/TT_VrMode", "VR mode"},
};

// The VR entry can be chosen only while VR can be used on this device (the GUI state VrAvailable).
void FollowVrAvailability(const FlightMode& mode, QWidget* entry) {
    if (mode.Type != FlightModeToggleCommand::ToggleGroupType::Vr) {
        return;
    }
    QPointer<QWidget> widget(entry);
    const core::GuiStateHandler* store = core::GuiStateHandler::Instance();
    entry->setEnabled(store != nullptr && store->GetValue<bool>(core::ConfigKey::VrAvailable));
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [widget](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::VrAvailable && widget) {
                widget->setEnabled(e.GetNewValue<bool>());
            }
        });
    QObject::connect(entry, &QObject::destroyed,
                     [token] { core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token); });
}

QString FlightModeCaption(const std::string& mode) {
    for (const FlightMode& m : kFlightModes) {
        if (core::Utf8::EqualsIgnoreCase(mode, m.Name)) {
            return Caption(QString::fromUtf8(m.Caption));
        }
    }
    return QString::fromStdString(mode);
}

// The flight-mode choice of the top menu: a button whose pop-up offers the modes; the button shows the
// mode the camera is in, whoever chose it.
engine::SceneObject* AddFlightModeChoice(const Place& place) {
    QToolButton* button =
        NewButton(place, "CameraModes", "Orbit",
                  MenuTip("LeftMenu/CameraMode/TT_ChooseCameraMode", "Choose how the camera moves"));
    button->setCheckable(true);
    auto* popup = new QWidget(place.Widget);
    popup->setObjectName("FlightModePopup");
    popup->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + "CameraModes", place.Object);
    object->AddComponent<MenuItem>(button, UIID::CameraModes);
    object->AddComponent<MenuItemActivator>(UIID::CameraModes);
    auto* choice = object->AddComponent<ShowToggleGroupButton>(button, popup);
    for (const FlightMode& mode : kFlightModes) {
        auto* option = new QToolButton(popup);
        option->setObjectName(QString::fromStdString(place.Prefix + "FlightMode_" + mode.Name));
        option->setText(Caption(QString::fromUtf8(mode.Caption)));
        option->setToolTip(QString::fromStdString(MenuText(mode.TooltipTerm, mode.Tooltip)));
        layout->addWidget(option);
        FollowVrAvailability(mode, option);
        engine::SceneObject::Create(place.Prefix + "FlightMode_" + mode.Name, object)
            ->AddComponent<FlightModeToggleCommand>(new UiToggle(option), mode.Type, choice,
                                                    Caption(QString::fromUtf8(mode.Caption)));
    }
    // After a change of language the button names the mode the camera is in (not the first one).
    BindTerms(button, [button] {
        if (core::GuiStateHandler* store = core::GuiStateHandler::Instance()) {
            if (const auto mode = store->GetValue<std::string>(core::ConfigKey::FlightMode); !mode.empty()) {
                button->setText(FlightModeCaption(mode));
            }
        }
    });
    return object;
}

// The flight modes of the side menu: one checked button per mode, checked while the camera is in it.
void AddFlightModeButtons(const Place& place) {
    for (const FlightMode& mode : kFlightModes) {
        QToolButton* button =
            NewButton(place, std::string("FlightMode_") + mode.Name, QString::fromUtf8(mode.Caption),
                      MenuTip(mode.TooltipTerm, mode.Tooltip));
        FollowVrAvailability(mode, button);
        engine::SceneObject* object =
            engine::SceneObject::Create(place.Prefix + "FlightMode_" + mode.Name, place.Object);
        object->AddComponent<MenuItem>(button, UIID::CameraModes);
        object->AddComponent<MenuItemActivator>(UIID::CameraModes);
        object->AddComponent<FlightModeToggleCommand>(new UiToggle(button), mode.Type, nullptr, QString());
    }
}

// The tools drop-down: offers the commands of this list that a service runs.
ToolsDropdown* AddTools(const Place& place) {
    static const Command kTools[] = {
        {UIID::CreateLink, "Create link", "LeftMenu/FileManagement/TT_CreateLink",
         "Create a link to the selected object"},
        {UIID::DeeplinkGeneratorView, "Link generator", "LeftMenu/Tools/TT_OpenDeeplinkGenerator",
         "Make a link or QR code of the view"},
        {UIID::ShowAllAspects, "Show all aspects", "LeftMenu/Tools/TT_OpenTools", "Show every aspect"},
        {UIID::HideAllAspects, "Hide all aspects", "LeftMenu/Tools/TT_OpenTools", "Hide every aspect"},
        {UIID::GenerateScreenshot, "Take screenshot", "LeftMenu/Tools/TT_TakeScreenshot",
         "Take a screenshot"},
        {UIID::ShowTwoSidedISO, "Show two-sided isometric", "LeftMenu/PDFMode/TT_ShowTwoSidedISO",
         "Show the isometric view of the sheet"},
        {UIID::GenerateTwoSidedISOPDF, "Two-sided isometric PDF", "LeftMenu/PDFMode/TT_ShowTwoSidedISO",
         "A two-sided isometric PDF of the sheet"},
        {UIID::ConfigureTwoSidedISOPerspective, "Two-sided isometric view",
         "SettingsPanel/TXT_TwoSidedISOPerspective", "Choose the isometric perspective"},
        {UIID::LoadTwoSidedISOBatchFile, "Two-sided isometrics from a batch file",
         "LeftMenu/FileManagement/TT_GenerateTwoSidedISOBatchFile",
         "Create two-sided isometrics from a batch file"},
        {UIID::ExportCOG, "Export centre of gravity", "LeftMenu/Tools/TT_ExportCOG",
         "Export the centre of gravity"},
        {UIID::ExportObjects, "Export objects", "LeftMenu/Tools/TT_ExportObjects",
         "Export the selected objects as OBJ or DGN"},
        {UIID::ImportObject, "Import object", "LeftMenu/Tools/TT_ImportObject",
         "Import an OBJ file as an object to place"},
        {UIID::QRDecodeView, "Scan QR code", "LeftMenu/Tools/TT_OpenQRDecoder", "Scan QR code"},
        {UIID::TreeConfiguration, "Tree configuration", "LeftMenu/SketchMode/TXT_TreeConfiguration",
         "Tree configuration"},
        {UIID::ConfigurePriorityAttributes, "Priority attributes",
         "SettingsPanel/TXT_ConfigurePriorityAttributes", "Priority attributes"},
        {UIID::ConfigureSorviPidPriorityAttributes, "P&ID priority attributes",
         "SettingsPanel/TXT_ConfigurePriorityAttributes", "Priority attributes"},
    };
    QToolButton* button = NewButton(place, "ToolsButton", "Tools \u25BE",
                                    MenuTip("LeftMenu/Tools/TT_OpenTools", "Open the tools"));
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + "ToolsButton", place.Object);
    object->AddComponent<MenuItem>(button, UIID::ToolsButton);
    object->AddComponent<MenuItemActivator>(UIID::ToolsButton);
    auto* tools = object->AddComponent<ToolsDropdown>(button);
    auto offered = std::make_shared<std::vector<UIID>>();
    const auto refresh = [tools, offered] {
        tools->Options.clear();
        offered->clear();
        for (const Command& command : kTools) {
            if (MenuCommands::Has(command.Id)) {
                offered->push_back(command.Id);
                tools->Options.push_back(
                    OptionData{Caption(QString::fromUtf8(command.Caption)), std::nullopt});
            }
        }
    };
    refresh();
    MenuCommands::OnCommandsChanged().Subscribe([refresh, alive = tools->lifetimeToken()](UIID) {
        if (!alive.expired()) {
            refresh();
        }
    });
    tools->OnValueChanged.Subscribe([offered](std::int32_t index) {
        if (index >= 0 && static_cast<std::size_t>(index) < offered->size()) {
            MenuCommands::Execute((*offered)[static_cast<std::size_t>(index)]);
        }
    });
    return tools;
}

// A collapsible group of the side menu, shown in the given modes; without modes, shown whenever its menu is.
template <class Group = WidgetMenuGroup>
Place AddGroup(const Place& menu, const std::string& name, const QString& caption, IMenuGroupType type,
               bool openAtStartup, const std::vector<core::ModeType>& modes) {
    auto* box = new QWidget(menu.Widget);
    box->setObjectName(QString::fromStdString("Group" + name));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(1);
    auto* header = new QToolButton(box);
    header->setObjectName(QString::fromStdString("Header" + name));
    BindTerms(header, [header, caption] { header->setText(Caption(caption)); });
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    boxLayout->addWidget(header);
    auto* content = new QWidget(box);
    content->setObjectName(QString::fromStdString("Content" + name));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(8, 0, 0, 4);
    contentLayout->setSpacing(1);
    boxLayout->addWidget(content);
    menu.Layout->addWidget(box);

    engine::SceneObject* object = engine::SceneObject::Create("Group" + name, menu.Object);
    object->AddComponent<MenuItem>(box, UIID::Undefined);
    auto* group = object->AddComponent<Group>(header, content);
    group->Type = type;
    group->OpenAtStartup = openAtStartup;
    if (modes.empty()) {
        group->HandleActivationChanged(true);
    } else {
        object->AddComponent<ModeObjectActivator>(modes, group);
    }
    return Place{object, content, contentLayout, "", menu.Selection};
}

// The menu of one view mode, with its own accordion of groups.
// Every panel of the window, open or closed, in a drop-down: a closed panel is opened again from here, and
// an open one closed. The list is read from the window each time it opens, in the panels' own titles.
void AddPanelsChoice(const Place& place) {
    QToolButton* button = NewButton(place, "PanelsButton", QStringLiteral("Panels \u25BE"),
                                    MenuTip("Shell/MainMenu/TT_ShowPanels", "Open or close a panel"));
    button->setPopupMode(QToolButton::InstantPopup);
    // The caption's own arrow says that a list opens; the style's arrow would sit on the caption.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* list = new QMenu(button);
    list->setObjectName(button->objectName() + "List");
    button->setMenu(list);
    QObject::connect(list, &QMenu::aboutToShow, list, [button, list] {
        list->clear();
        auto* window = qobject_cast<QMainWindow*>(button->window());
        if (window == nullptr) {
            return;
        }
        std::vector<QDockWidget*> docks;
        for (QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!dock->windowTitle().isEmpty()) {
                docks.push_back(dock);
            }
        }
        std::sort(docks.begin(), docks.end(), [](const QDockWidget* a, const QDockWidget* b) {
            return QString::localeAwareCompare(a->windowTitle(), b->windowTitle()) < 0;
        });
        for (QDockWidget* dock : docks) {
            list->addAction(dock->toggleViewAction());
        }
    });
}

Place AddModeMenu(const Place& side, const std::string& name, TopMenuButtonController* topMenu) {
    auto* widget = new QWidget(side.Widget);
    widget->setObjectName(QString::fromStdString(name));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    side.Layout->addWidget(widget);
    engine::SceneObject* object = engine::SceneObject::Create(name, side.Object);
    object->AddComponent<MenuItem>(widget, UIID::Undefined);
    object->AddComponent<MenuGroupsController>(topMenu);
    return Place{object, widget, layout, "", side.Selection};
}

constexpr Command kFit{UIID::Fit, "Fit", "LeftMenu/General/TT_FitSelectedObjects",
                       "Fit the selected objects"};
constexpr Command kCentre{UIID::Centre, "Centre", "LeftMenu/General/TT_FitSelectedObjects",
                          "Turn the camera to the selected objects"};
constexpr Command kReset{UIID::ResetView, "Reset view", "LeftMenu/CameraMode/TT_ResetView", "Reset the view"};

// The link of the selected object, shown in a box from which it can be copied.
void ShowObjectLink(const interaction::Selection* selection) {
    const auto selected = selection != nullptr ? selection->SelectedObject() : std::nullopt;
    const auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (!selected || elements == nullptr) {
        return;
    }
    const std::string link = CreateObjectLink(core::Globals::LoadedProjectPath, elements->GetUid(*selected));
    InputBoxManager().Show(
        MenuText("Shell/MainMenu/TXT_TheCreatedLinkIsShownBelow", "The created link is shown below"),
        MenuText("UIScripts/Menu/ButtonCommand/TXT_CreateLink", "Create link"), link, {}, false);
}

// The colours of the 3D viewer: the colour panel of the selected objects, shown by its toggle, the colour
// and link files, and the highlight and background colours.
void AddColorsGroup(const Place& menu, const std::vector<core::ModeType>& modes) {
    const Place colours = AddGroup(menu, "Colours", "Colours", IMenuGroupType::ColorizeObject, false, modes);
    QToolButton* button = NewButton(
        colours, "ColorPopupVisible", "Colour objects",
        MenuTip("LeftMenu/Colorize/TT_ColorizeCurrentlySelectedObjects", "Colour the selected objects"));
    auto* toggle = new UiToggle(button);
    engine::SceneObject* object = engine::SceneObject::Create("ColorPopupVisible", colours.Object);
    object->AddComponent<MenuItem>(button, UIID::ColorPopupVisible);
    object->AddComponent<ToggleConfigKey>(toggle)->UIID = UIID::ColorPopupVisible;
    object->AddComponent<MenuItemActivator>(UIID::ColorPopupVisible);
    colours.Layout->addWidget(CreateObjectColorPanel(colours.Widget, colours.Object, colours.Selection));
    AddCommand(colours, {UIID::LoadColorFile, "Load colour file", "LeftMenu/FileManagement/TT_LoadColorFile",
                         "Load colour file"});
    AddCommand(colours, {UIID::LoadLinkFile, "Load link file", "LeftMenu/FileManagement/TT_LoadLinkFile",
                         "Load link file"});
    AddCommand(colours, {UIID::LoadAnimationFile, "Load animation",
                         "LeftMenu/FileManagement/TXT_LoadAnimation", "Load animation"});
    AddCommand(colours, {UIID::SaveAnimationFile, "Save animation",
                         "LeftMenu/FileManagement/TXT_SaveAnimation", "Save animation"});
    AddCommand(colours, {UIID::CreateAnimation, "Create animation",
                         "LeftMenu/FileManagement/TXT_CreateAnimation", "Create animation"});
    AddCommand(colours, {UIID::HighlightColour, "Highlight colour",
                         "LeftMenu/General/TT_HighlightSelectedObjects", "Highlight colour"});
    AddKeyToggle(colours, UIID::HighlightLinkedObjects, "Highlight linked objects",
                 "LeftMenu/Tools/TT_HighlightLinkedObjects", "Highlight linked objects");
    AddCommand(colours, {UIID::BackgroundItemColour, "Background colour", "LeftMenu/Colorize/TT_ColorPicker",
                         "Background colour"});
}

// The commands the menus' own services serve: show-only, object links, the configuration files, the day's
// start, the colours and the manuals.
void InstallOwnCommands(platform::IMessageBoxService& boxes, interaction::Selection* selection) {
    ToggleCommand::SetCommand(UIID::ShowOnly, [](bool on) {
        if (ShowOnly* service = core::InstanceLocator::Resolve<ShowOnly>()) {
            on ? service->Run() : service->Reset();
        }
    });
    MenuCommands::Set(UIID::CreateLink, [selection = interaction::SelectionHandle(selection)] {
        ShowObjectLink(selection.Get());
    });
    MenuCommands::Set(UIID::SaveSettings, [&boxes] {
        if (auto* settings = core::InstanceLocator::Resolve<ISettingsController>()) {
            settings->AskSaveAreas([&boxes](const ConfigAreaSettings& areas) {
                SettingsViewController::Instance().SaveConfig(areas, boxes);
            });
        }
    });
    MenuCommands::Set(UIID::LoadSettings, [&boxes] { SettingsViewController::Instance().LoadConfig(boxes); });
    // The day and night cycle starts its day at the chosen time, taken as universal time.
    MenuCommands::Set(UIID::DayNightCycleStartTime, [] {
        auto* calendar = core::InstanceLocator::Resolve<CalendarManager>();
        const auto* cycle = core::InstanceLocator::Resolve<model::render::DayNightCycle>();
        if (calendar == nullptr || cycle == nullptr) {
            return;
        }
        calendar->Show(
            [](core::DateTime chosen) {
                if (auto* current = core::InstanceLocator::Resolve<model::render::DayNightCycle>()) {
                    current->SetStartTime(core::DateTime::SpecifyKind(chosen, core::DateTimeKind::Utc));
                }
            },
            cycle->StartTime());
    });
    InstallColorCommands();
    InstallHelpCommands(boxes);
}

// The top menu bar, in the 3D viewer, with the button that brings it back when collapsed. Its buttons keep
// their whole text: in a narrow window or a long language they wrap onto a second row, and the button
// that hides the bar stays at its right end.
void AddTopMenu(QWidget* parent, MainMenuWidgets& menu, interaction::Selection* selection) {
    auto* top = new QWidget(parent);
    top->setObjectName("TopMenu");
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    topLayout->setSpacing(2);
    auto* commands = new QWidget(top);
    commands->setObjectName("TopMenuCommands");
    auto* commandsLayout = new WrappingRowLayout(commands);
    commandsLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(commands, 1);
    auto* expand = new QToolButton(parent);
    expand->setObjectName("ExpandTopMenu");
    expand->setText("\u00BB");
    expand->setToolTip(QString::fromStdString(MenuText("LeftMenu/General/TT_ShowMenu", "Show the menu")));
    engine::SceneObject* topObject = engine::SceneObject::Create("TopMenu", menu.Root);
    const Place topPlace{topObject, commands, commandsLayout, "Top", selection};
    AddCommand(topPlace, kFit);
    AddCommand(topPlace, kCentre)
        ->AddComponent<SelectionInteractableSetter>(SelectionInteractableSetter::Type::Any, selection);
    AddCommand(topPlace, kReset);
    AddShowOnly(topPlace);
    AddFlightModeChoice(topPlace);
    menu.Tools = AddTools(topPlace);
    auto* collapse = new QToolButton(top);
    collapse->setObjectName("CollapseTopMenu");
    collapse->setText("\u00AB");
    collapse->setToolTip(QString::fromStdString(MenuText("LeftMenu/General/TT_HideMenu", "Hide the menu")));
    topLayout->addWidget(collapse, 0, Qt::AlignTop);
    menu.TopMenuController = topObject->AddComponent<TopMenuButtonController>(top, expand, collapse);
    menu.TopMenuController->VisibilityKey = core::ConfigKey::LeftMenuVisible;
    topObject->AddComponent<TopMenuButtonActivator>(UIID::ShowMenu, menu.TopMenuController);
    topObject->AddComponent<ModeObjectActivator>(
        std::vector<core::ModeType>{core::ModeType::Default3DViewer, core::ModeType::SketchMode},
        menu.TopMenuController);
    menu.TopMenu = top;
    menu.ExpandTopMenu = expand;
}

// The side menu's frame: it scrolls when its groups are taller than the window, and starts at the top on
// each tab.
Place AddSideMenu(QWidget* parent, MainMenuWidgets& menu, interaction::Selection* selection) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("SideMenuScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* side = new QWidget;
    side->setObjectName("SideMenu");
    side->setMinimumWidth(150);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 4, 4);
    sideLayout->setSpacing(4);
    scroll->setWidget(side);
    new SideMenuWidth(scroll, side);
    engine::SceneObject* sideObject = engine::SceneObject::Create("SideMenu", menu.Root);
    sideObject->AddComponent<MenuItem>(scroll, UIID::LeftMenu);
    sideObject->AddComponent<MenuItemActivator>(UIID::LeftMenu);
    sideObject->AddComponent<MenuScrollPositionResetter>(scroll);
    menu.SideMenu = scroll;
    return Place{sideObject, side, sideLayout, "", selection};
}

const std::vector<core::ModeType> kIn3D{core::ModeType::Default3DViewer, core::ModeType::SketchMode};
const std::vector<core::ModeType> kInSheets{core::ModeType::SorviPidMode};

void AddGeneralGroup(const Place& threeD) {
    const Place general = AddGroup(threeD, "General", "General", IMenuGroupType::Views, true, kIn3D);
    AddCommand(general, kFit);
    AddCommand(general, kCentre)
        ->AddComponent<SelectionInteractableSetter>(SelectionInteractableSetter::Type::Any,
                                                    general.Selection);
    AddCommand(general, kReset);
    AddShowOnly(general);
    AddToggleVisibility(general);
    AddCommand(general,
               {UIID::OpenSketchMode, "Sketch", "LeftMenu/SketchMode/TT_OpenSketchMode", "Sketch mode"});
    AddCommand(general, {UIID::ShowCustomAttributePanel, "Custom attributes",
                         "LeftMenu/CustomAttributes/TT_OpenCustomAttributesPanel", "Open custom attributes"});
    AddCommand(general, {UIID::CreateLink, "Create link", "LeftMenu/FileManagement/TT_CreateLink",
                         "Create a link to the selected object"})
        ->AddComponent<SelectionInteractableSetter>(SelectionInteractableSetter::Type::ExactlyOne,
                                                    general.Selection);
    AddCommand(general, {UIID::ShowTreePanel, "Object tree", "Trees/ObjectTree/TT_ShowPanel",
                         "Show or hide the object tree"});
    AddCommand(general, {UIID::ShowPackagesPanel, "Packages", "LeftMenu/Packages/TT_OpenPackagesPanel",
                         "Open packages"});
    // Offered while the package brings work cards.
    AddCommand(general,
               {UIID::OpenWorkCardView, "Work card", "LeftMenu/Workcard/TT_OpenWorkcard", "Open work card"});
    // The workflow panel: tickets of the workflow server.
    AddKeyToggle(general, UIID::ShowWorkflowPanel, "Workflow", "Shell/MainMenu/TT_ShowWorkflowPanel",
                 "Show the workflow panel");
    AddCommand(general, {UIID::LoadPDF, "Open PDF", "LeftMenu/FileManagement/TT_LoadPDFFromFileSystem",
                         "Open a PDF file"});
    AddCommand(general, {UIID::CreateReport, "Create report", "LeftMenu/FileManagement/TT_CreateReport",
                         "Create a report"});
    AddPanelsChoice(general);
    AddCommand(general, {UIID::OpenAnotherModel, "Open another model", "Shell/MainMenu/TT_OpenAnotherModel",
                         "Close this model and choose another on the start screen (Ctrl+Shift+O)"});
    AddCommand(general, {UIID::SettingsButton, "Settings", "LeftMenu/Settings/TT_OpenSettingsTab",
                         "Open the settings"});
    AddCommand(general, {UIID::ShowManual, "Manual", "Shell/MainMenu/TT_ShowManual", "Open the manual"});
    // In help mode the controls with help media are highlighted; a click shows their picture or clip.
    AddKeyToggle(general, UIID::HelpMode, "Help mode", "Shell/MainMenu/TT_HelpMode",
                 "Highlight the controls with help; click one to see it");
}

void AddCameraGroup(const Place& threeD, interaction::IMainCameraInterface* mainCamera) {
    const Place camera = AddGroup(threeD, "Camera", "Camera", IMenuGroupType::Configuration, false, kIn3D);
    AddFlightModeButtons(camera);
    CreateCameraWidgets(camera.Widget, camera.Object, mainCamera);
    AddCommand(camera, {UIID::DayNightCycleStartTime, "Day start", "LeftMenu/Tools/TT_OpenTools",
                        "Choose the start of the day and night cycle"});
    auto* speedRow = new QWidget(camera.Widget);
    speedRow->setObjectName("DayNightCycleSpeed");
    auto* speedLayout = new QHBoxLayout(speedRow);
    speedLayout->setContentsMargins(0, 2, 0, 2);
    speedLayout->addWidget(new QLabel(
        QString::fromStdString(MenuText("SettingsPanel/TXT_TimeMultiplier", "Time multiplier")), speedRow));
    auto* speed = new QLineEdit(speedRow);
    speed->setObjectName("DayNightCycleTimeMultiplier");
    speedLayout->addWidget(speed);
    camera.Layout->addWidget(speedRow);
    auto* speedInput = engine::SceneObject::Create("DayNightCycleTimeMultiplier", camera.Object)
                           ->AddComponent<TextInputItem>(speed);
    speedInput->UIID = UIID::DayNightCycleTimeMultiplier;
    speedInput->DataType = TextInputItem::UnderlyingData::Float;
    speedInput->CharacterValidation = TextInputItem::Validation::Decimal;
}

void AddAspectsGroup(const Place& threeD) {
    const Place aspects = AddGroup(threeD, "Aspects", "Aspects", IMenuGroupType::Aspects, false, kIn3D);
    AddCommand(aspects,
               {UIID::ShowAllAspects, "Show all", "LeftMenu/Tools/TT_OpenTools", "Show every aspect"});
    AddCommand(aspects,
               {UIID::HideAllAspects, "Hide all", "LeftMenu/Tools/TT_OpenTools", "Hide every aspect"});
    auto* aspectList = new QWidget(aspects.Widget);
    aspectList->setObjectName("AspectList");
    auto* aspectListLayout = new QVBoxLayout(aspectList);
    aspectListLayout->setContentsMargins(0, 2, 0, 0);
    aspectListLayout->setSpacing(0);
    aspects.Layout->addWidget(aspectList);
    engine::SceneObject::Create("AspectList", aspects.Object)->AddComponent<AspectListController>(aspectList);
}

void AddAvatarsGroup(const Place& threeD, const interaction::IMainCameraInterface* camera) {
    const Place avatars =
        AddGroup(threeD, "Avatars", "Additional objects", IMenuGroupType::Avatars, false, kIn3D);
    engine::SceneObject::Create("AvatarList", avatars.Object)
        ->AddComponent<AvatarListController>(avatars.Widget);
    if (QWidget* canvas = ScreenCanvasWidget()) {
        engine::SceneObject::Create("AvatarControl", avatars.Object)
            ->AddComponent<AvatarControl>(canvas, camera);
    }
}

// The saved views and the configuration files; the view aids join it after the other groups.
Place AddViewsGroup(const Place& threeD) {
    const Place views = AddGroup(threeD, "Views", "Views", IMenuGroupType::Views, false, kIn3D);
    engine::SceneObject::Create("ViewsPanel", views.Object)->AddComponent<ViewsViewController>(views.Widget);
    AddCommand(views, {UIID::SaveSettings, "Save configuration",
                       "LeftMenu/FileManagement/TT_SaveConfigToFile", "Save configuration to file"});
    AddCommand(views, {UIID::LoadSettings, "Load configuration",
                       "LeftMenu/FileManagement/TT_LoadConfigFromFile", "Load configuration from file"});
    return views;
}

void AddCommentsGroup(const Place& threeD) {
    const Place comments = AddGroup(threeD, "Comments", "Comments", IMenuGroupType::Comment, false, kIn3D);
    AddCommand(comments, {UIID::ShowCommentsPanel, "Comments", "LeftMenu/Comment/TT_OpenCommentPanel",
                          "Open comments"});
    AddCommand(comments, {UIID::ResetComments, "Delete all", "RightMenu/Comment/TT_DeleteAll", "Delete all"});
    AddKeyToggle(comments, UIID::AutomaticLabeling, "Automatic labels",
                 "LeftMenu/Tools/TT_ToggleAutoLabeling", "Automatic labels");
    AddCommand(comments,
               {UIID::ConfigureAutoLabelingAttributes, "Label attributes",
                "SettingsPanel/TXT_ConfigureAutoLabelingAttributes", "Attributes of automatic labels"});
}

void AddMarkupGroup(const Place& menu, const std::string& name, const std::vector<core::ModeType>& modes) {
    const Place markups = AddGroup(menu, name, "Markup", IMenuGroupType::Markup, false, modes);
    AddCommand(markups, {UIID::ShowMarkupPanel, "Markup", "Markup/TT_CreateNew", "New markup"});
}

void AddMeasureGroup(const Place& threeD) {
    const Place measure = AddGroup(threeD, "Measure", "Measuring", IMenuGroupType::Measure, false, kIn3D);
    AddKeyToggle(measure, UIID::Measure, "Measure", "LeftMenu/Measure/TT_MeasureDistances",
                 "Measure distances");
    if (auto* toggle = measure.Widget->findChild<QAbstractButton*>("Measure")) {
        new HelpMedia(toggle, HelpMedia::HelpMediaType::Video, {}, HelpClip("Measure"));
    }
    AddCommand(measure,
               {UIID::CreateDistanceMeasurement, "Distance", "LeftMenu/Measure/TT_CreateDistanceMeasurement",
                "Measure a distance (Ctrl+Shift+M)"});
    AddCommand(measure, {UIID::CreatePointMeasurement, "Point",
                         "LeftMenu/Measure/TT_CreateCoordinateMeasurement", "Measure coordinates"});
    AddKeyToggle(measure, UIID::LockMeasureAxisX, "Lock X", "LeftMenu/Measure/TT_LockAxisX", "Lock X axis");
    AddKeyToggle(measure, UIID::LockMeasureAxisY, "Lock Y", "LeftMenu/Measure/TT_LockAxisY", "Lock Y axis");
    AddKeyToggle(measure, UIID::LockMeasureAxisZ, "Lock Z", "LeftMenu/Measure/TT_LockAxisZ", "Lock Z axis");
    AddKeyToggle(measure, UIID::MeasureNodeSnap, "Keep snap object", "LeftMenu/Measure/TT_NodeSnap",
                 "Snap to nodes");
    AddKeyToggle(measure, UIID::CenterOfGravity, "Centre of gravity", "LeftMenu/Measure/TT_CenterOfGravity",
                 "Show the centre of gravity of the shown elements");
    // Follows a piping line from the selected element; usable while the model has procedural parts.
    AddKeyToggle(measure, UIID::LineTracking, "Line tracking",
                 "LeftMenu/LineTracking/TT_ActivateLineTracking", "Turn on line tracking")
        ->AddComponent<ConfigKeyInteractableSetter>(
            std::vector<KeyCondition>{{core::ConfigKey::LineTrackingDisabled, true}});
    AddCommand(measure, {UIID::JumpToGpsPosition, "GPS position", "LeftMenu/Measure/TT_JumpToGpsPosition",
                         "Show the model from your GPS position"});
}

// Painting the laser-scan surfaces: the toggle opens a new spraying (or the one being edited) for painting.
void AddSprayingGroup(const Place& threeD) {
    const Place spraying = AddGroup(threeD, "Spraying", "Spraying", IMenuGroupType::SprayMode, false, kIn3D);
    AddKeyToggle(spraying, UIID::SprayMode, "Spray mode", "Spraying/TT_OpenSpayMode", "Spray mode");
}

void AddClippingGroup(const Place& threeD) {
    const Place clipping = AddGroup(threeD, "Clipping", "Clipping", IMenuGroupType::Clipping, false, kIn3D);
    CreateClippingControls(clipping.Widget, clipping.Object, clipping.Selection);
}

// The view aids share the views' group.
void AddViewAidToggles(const Place& views) {
    AddKeyToggle(views, UIID::CommonViews, "View cube", "Shell/MainMenu/TT_CommonViews",
                 "Show the cube that turns the camera to the common views");
    AddKeyToggle(views, UIID::ShowMiniMap, "Minimap", "Shell/MainMenu/TT_ShowMiniMap",
                 "Show the map of the plant around the camera");
    AddKeyToggle(views, UIID::RenderModeHeightMap, "Height map", "Shell/MainMenu/TT_RenderModeHeightMap",
                 "Colour the model by height");
    AddKeyToggle(views, UIID::ProjectionSphere, "Projection spheres", "Shell/MainMenu/TT_ProjectionSpheres",
                 "Show the projection spheres of the panoramas");
}

// The 3D viewer's menu, group by group.
Place Add3DViewerMenu(const Place& side, TopMenuButtonController* topMenu,
                      interaction::IMainCameraInterface* camera) {
    const Place threeD = AddModeMenu(side, "ThreeDMenu", topMenu);
    AddGeneralGroup(threeD);
    AddCameraGroup(threeD, camera);
    AddAspectsGroup(threeD);
    AddAvatarsGroup(threeD, camera);
    const Place views = AddViewsGroup(threeD);
    AddCommentsGroup(threeD);
    AddMarkupGroup(threeD, "Markup", kIn3D);
    AddMeasureGroup(threeD);
    AddSprayingGroup(threeD);
    AddColorsGroup(threeD, kIn3D);
    AddClippingGroup(threeD);
    AddViewAidToggles(views);
    return threeD;
}

// The P&ID group's commands for viewing the sheets: zoom, jumps, keys, labels, export, the colour panel
// and the pan mode.
Place AddSheetViewerGroup(const Place& sheets) {
    const Place pid =
        AddGroup(sheets, "SorviPid", "P&ID", IMenuGroupType::ColorizePidObject, true, kInSheets);
    AddCommand(pid, {UIID::SorviPidZoomIn, "Zoom in", "LeftMenu/PDFMode/TT_ZoomIn", "Zoom in"});
    AddCommand(pid, {UIID::SorviPidZoomOut, "Zoom out", "LeftMenu/PDFMode/TT_ZoomOut", "Zoom out"});
    AddCommand(pid,
               {UIID::SorviPidZoomFit, "Zoom to fit", "LeftMenu/PDFMode/TT_ZoomFit", "Show the whole sheet"});
    AddCommand(pid, {UIID::SorviPidZoomToSelection, "Zoom to rectangle",
                     "LeftMenu/PDFMode/TT_ZoomToSelection", "Drag a rectangle to zoom to"});
    AddCommand(pid, {UIID::SorviPidJumpTo3D, "Jump to 3D", "LeftMenu/SorviPIDMode/TT_JumpTo3D",
                     "Show the selected elements in the 3D model"})
        ->AddComponent<InteractableSetterForSorviPidSelection>();
    AddCommand(pid, {UIID::SorviPidJumpToOpenPair, "Jump to pair",
                     "LeftMenu/SorviPIDMode/TT_JumpToOpenPairedPID", "Open paired P&ID"});
    AddCommand(pid,
               {UIID::SorviPidHighlightLinkedObjects, "Highlight linked",
                "LeftMenu/SorviPIDMode/TT_HighlightLinkedObjects", "Highlight the elements linked to 3D"});
    AddCommand(pid, {UIID::SorviPidCloseAllOpenTabs, "Close all sheets",
                     "LeftMenu/SorviPIDMode/TT_CloseAllOpenTabs", "Close every open sheet"});
    AddCommand(pid, {UIID::SorviPidAddKey, "Key text", "LeftMenu/SorviPIDMode/TT_AddKeyText",
                     "Place a text of the colour key"});
    AddCommand(pid, {UIID::SorviPidAddKeyLine, "Key colour", "LeftMenu/SorviPIDMode/TT_AddKeyLine",
                     "Draw colour rectangles of the colour key"});
    // Labels of the sheet's elements with the values of the chosen attributes.
    AddKeyToggle(pid, UIID::SorviPidAutoLabeling, "Automatic labels", "LeftMenu/Tools/TT_ToggleAutoLabeling",
                 "Automatic labels");
    AddCommand(pid, {UIID::ConfigureSorviPidAutoLabelingAttributes, "Label attributes",
                     "SettingsPanel/TXT_ConfigureAutoLabelingAttributes", "Attributes of automatic labels"});
    AddCommand(pid, {UIID::SorviPidExportToPDF, "Export PDF", "LeftMenu/SorviPIDMode/TT_ExportPDF",
                     "Export the sheets as PDF"});
    AddCommand(pid, {UIID::ConfigureSorviPidReportAttributes, "Create report",
                     "LeftMenu/FileManagement/TT_CreateReport", "Create a report of the sheets' elements"});
    AddCommand(pid, {UIID::SorviPidHelp, "P&ID manual", "Shell/MainMenu/TT_SorviPidHelp",
                     "Open the manual of the P&ID sheets"});
    // Usable once the package's sheets have custom attributes.
    AddCommand(pid, {UIID::ShowSorvipidCustomAttributePanel, "Custom attributes",
                     "LeftMenu/CustomAttributes/TT_OpenCustomAttributesPanel", "Open custom attributes"})
        ->AddComponent<ConfigKeyInteractableSetter>(
            std::vector<KeyCondition>{{core::ConfigKey::ShowSorvipidCustomAttributesPanelButton, false}});
    AddPanelsChoice(pid);
    // The colours of the selected sheet elements.
    pid.Layout->addWidget(CreatePidColorPanel(pid.Widget, pid.Object));
    AddPanToggle(pid, UIID::SorviPidPanMode);
    return pid;
}

// Legends on the sheet: the switches of their kinds and the common default position.
void AddSheetLegendGroup(const Place& sheets) {
    const Place legends =
        AddGroup(sheets, "SorviPidLegend", "Legend", IMenuGroupType::ColorizePidObject, false, kInSheets);
    for (const auto& [uiid, caption, term] :
         {std::tuple{UIID::SorviPidLayerPlaceLegend, "Layer legend", "App/PidLegend/TT_LayerLegend"},
          std::tuple{UIID::SorviPidDisplayStylePlaceLegend, "Colour legend",
                     "App/PidLegend/TT_DisplayStyleLegend"},
          std::tuple{UIID::SorviPidCustomAttributePlaceLegend, "Attribute legend",
                     "App/PidLegend/TT_CustomAttributeLegend"},
          std::tuple{UIID::SorviPidCustomAttributeShowOnlyActive, "Only used values",
                     "App/PidLegend/TT_CustomAttributeShowOnlyActive"}}) {
        QToolButton* button =
            NewButton(legends, UiidName(uiid), QString::fromUtf8(caption), MenuTip(term, caption));
        auto* toggle = new UiToggle(button);
        engine::SceneObject* object = engine::SceneObject::Create(UiidName(uiid), legends.Object);
        object->AddComponent<MenuItem>(button, uiid);
        object->AddComponent<ToggleConfigKey>(toggle)->UIID = uiid;
        object->AddComponent<MenuItemActivator>(uiid);
    }
    AddCommand(legends,
               {UIID::SorviPidSetDefaultLegendPosition, "Default position",
                "LeftMenu/SorviPIDMode/TT_SetDefaultLegendPosition", "Use as default legend position"});
}

// The P&ID group's commands of the sheet items' history, the colour and link files and text markers.
void AddSheetFileCommands(const Place& pid) {
    AddUndoRedo<UnRedoConditionalButton>(pid, UIID::SketchItemUndo, UIID::SketchItemRedo);
    AddCommand(pid, {UIID::SorviPidLoadColorFile, "Load colour file",
                     "LeftMenu/FileManagement/TT_LoadColorFile", "Load colour file"});
    AddCommand(pid, {UIID::SorviPidLoadLinkFile, "Load link file", "LeftMenu/FileManagement/TT_LoadLinkFile",
                     "Load link file"});
    AddCommand(pid, {UIID::SorviPidUndoColor, "Undo colours", "LeftMenu/SorviPIDMode/TT_UndoColorChanges",
                     "Undo colour changes"});
    AddCommand(pid, {UIID::SorviPidToggleTextMarkerHighlighting, "Highlight text markers",
                     "LeftMenu/SorviPIDMode/TT_ToggleTextMarkerHighlighting", "Highlight text markers"});
}

void AddTextMarkerGroup(const Place& sheets) {
    const Place markers = AddGroup(sheets, "SorviPidTextMarker", "Text marker",
                                   IMenuGroupType::SorviPidTextMarker, false, kInSheets);
    AddCommand(markers, {UIID::SorviPidToggleTextMarker, "Text marker mode",
                         "LeftMenu/SorviPIDMode/TT_ToggleTextMarkerMode", "Text marker mode"});
    AddCommand(markers, {UIID::SorviPidTextMarkerFreeDrawing, "Freehand",
                         "LeftMenu/SorviPIDMode/TT_ActivateFreeDrawing", "Freehand drawing"});
    AddCommand(markers, {UIID::SorviPidTextMarkerLineDrawing, "Lines",
                         "LeftMenu/SorviPIDMode/TT_ActivateLineDrawingMode", "Draw lines"});
    AddCommand(markers, {UIID::SorviPidTextMarkerRightAngleDrawing, "Right angles",
                         "LeftMenu/SorviPIDMode/TT_ActivateRightAngleDrawing", "Draw right angles"});
    AddCommand(markers, {UIID::SorviPidTextMarkerDeleteSelection, "Delete selected markers",
                         "LeftMenu/SorviPIDMode/TT_DeleteSelectedTextMarker", "Delete selected text marker"});
    AddCommand(markers, {UIID::SorviPidTextMarkerDeleteAll, "Delete all markers",
                         "LeftMenu/SorviPIDMode/TT_DeleteAllTextMarker", "Delete all text markers"});
}

// Isolation points: new sheet comments become isolation points while the switch is on; the points of the
// open sheets are saved to and loaded from an isolation-point file.
void AddIsolationPointGroup(const Place& sheets) {
    const Place isolation = AddGroup(sheets, "SorviPidIsolationPoints", "Isolation points",
                                     IMenuGroupType::Comment, false, kInSheets);
    AddKeyToggle(isolation, UIID::CommentsIsolationPoint, "Isolation point mode",
                 "App/IsolationPoints/TT_IsolationPointMode", "New comments are isolation points");
    AddCommand(isolation, {UIID::SorviPidSaveIsolationPoints, "Save isolation points",
                           "LeftMenu/SorviPIDMode/TT_SaveIsolationPoint", "Save isolation points"});
    AddCommand(isolation, {UIID::SorviPidLoadIsolationPoints, "Load isolation points",
                           "LeftMenu/SorviPIDMode/TT_LoadIsolationPoint", "Load isolation points"});
}

void AddLineGapGroup(const Place& sheets) {
    const Place gaps =
        AddGroup(sheets, "SorviPidLineGap", "Line gaps", IMenuGroupType::SorviPidLineGap, false, kInSheets);
    AddCommand(gaps, {UIID::SorviPidFillLineGaps, "Close line gaps", "LeftMenu/SorviPIDMode/TT_CloseLineGaps",
                      "Close line gaps"});
    AddCommand(gaps, {UIID::SorviPidDeleteLineGaps, "Delete gap fills",
                      "LeftMenu/SorviPIDMode/TT_DeleteLineGapFills", "Delete line gap fills"});
}

// The sketch of the sheet: the create toggles, items on its active layer, and the layers listed and edited.
void AddSheetSketchGroup(const Place& sheets) {
    const Place sketch = AddGroup<ToggleSketchPanel>(sheets, "SorviPidSketch", "Sketch",
                                                     IMenuGroupType::SketchPalette, false, kInSheets);
    AddPidSketchCreateToggles(sketch.Object, sketch.Widget, sketch.Layout);
    // The symbols of the model's catalogue: a click on one places it.
    auto* symbols = new QListWidget(sketch.Widget);
    symbols->setObjectName("SorviPidSymbolCatalogue");
    symbols->setToolTip(QString::fromStdString(Localize("RightMenu/Sketch/Button/TXT_Catalogue")));
    symbols->setMaximumHeight(120);
    sketch.Layout->addWidget(symbols);
    AddCommand(sketch, {UIID::SorviPidSketchText, "Text", "App/Sketch/TT_Text", "Text"});
    AddCommand(sketch, {UIID::SorviPidCopy, "Copy", "App/PidSketch/TT_Copy", "Copy"});
    auto* layers = new QListWidget(sketch.Widget);
    layers->setObjectName("SorviPidLayerList");
    layers->setMaximumHeight(120);
    sketch.Layout->addWidget(layers);
    auto* layerName = new QLineEdit(sketch.Widget);
    layerName->setObjectName("SorviPidLayerName");
    sketch.Layout->addWidget(layerName);
    AddCommand(sketch,
               {UIID::SorviPidCreateLayer, "New layer", "RightMenu/Sketch/TT_CreateLayer", "New layer"});
    AddCommand(sketch, {UIID::SorviPidEditLayerName, "Rename layer", "RightMenu/Sketch/TT_EditLayerName",
                        "Rename layer"});
    AddCommand(sketch,
               {UIID::ResetLayer, "Delete layer", "RightMenu/Sketch/TT_DeleteSketchLayer", "Delete layer"});
    AddCommand(sketch, {UIID::ResetLayers, "Delete all layers", "RightMenu/Sketch/TT_DeleteAllSketchLayers",
                        "Delete all layers"});
    // Ends the editing of the sketch open for editing and collapses the group.
    NewButton(sketch, "SorviPidCloseSketch", QStringLiteral("Close sketch"),
              MenuTip("PIDSketch/TT_Close", "Close sketch"));
}

// The P&ID sheets' menu, group by group.
Place AddSheetMenu(const Place& side, TopMenuButtonController* topMenu) {
    const Place sheets = AddModeMenu(side, "SorviPidMenu", topMenu);
    const Place pid = AddSheetViewerGroup(sheets);
    AddSheetLegendGroup(sheets);
    AddSheetFileCommands(pid);
    AddTextMarkerGroup(sheets);
    AddIsolationPointGroup(sheets);
    AddLineGapGroup(sheets);
    AddSheetSketchGroup(sheets);
    AddCommand(pid, {UIID::OpenSorviPidConfigTab, "P&ID settings",
                     "SettingsPanel/SorviPID/TXT_SorviPIDSettings", "P&ID settings"});
    AddMarkupGroup(sheets, "SorviPidMarkup", kInSheets);
    return sheets;
}

// The menu of the 3D sketch tabs (the top menu's view commands stay above it): the sketch's undo and redo,
// deleting the selected items, a new sketch, and saving, opening and exporting sketches.
Place AddSketchMenu(const Place& side, TopMenuButtonController* topMenu) {
    const Place sketches = AddModeMenu(side, "SketchMenu", topMenu);
    const Place sketch = AddGroup(sketches, "Sketch", "Sketch", IMenuGroupType::SketchPalette, true,
                                  {core::ModeType::SketchMode});
    AddUndoRedo<ConditionalButtonCommand>(sketch, UIID::SketchUndo, UIID::SketchRedo);
    AddCommand(sketch, {UIID::Delete, "Delete", "LeftMenu/SketchMode/TT_DeleteCurrentlySelectedSketch",
                        "Delete the selected sketch objects"});
    // The sketch tool bar names its file buttons by their commands; these are the menu's own.
    Place files = sketch;
    files.Prefix = "SketchMenu";
    for (const Command& command : {
             Command{UIID::OpenSketchMode, "New sketch", "LeftMenu/SketchMode/TT_OpenNewSketch",
                     "New sketch"},
             Command{UIID::SaveSketch, "Save sketch", "LeftMenu/SketchMode/TT_SaveSketch", "Save sketch"},
             Command{UIID::LoadSketch, "Open sketch", "LeftMenu/SketchMode/TT_LoadSketch", "Load sketch"},
             Command{UIID::SketchExport, "Export sketch", "LeftMenu/SketchMode/TT_ExportDGN",
                     "Export sketch"},
         }) {
        AddCommand(files, command);
    }
    return sketches;
}

// The menu of the PDF tabs (drawings, documents, help pages): the page box with the page count, the page,
// zoom and search-hit commands, the search of the model for the PDF's search text, and opening a PDF file.
// The page box and the count are served by the PDF viewer's widgets, which find them by name.
Place AddPdfMenu(const Place& side, TopMenuButtonController* topMenu) {
    const Place pdfs = AddModeMenu(side, "PdfMenu", topMenu);
    // The menu is shown in every mode of a PDF tab, the help pages' included; a mode activator would hide
    // the group in Help mode, which activators count as no mode of theirs.
    const Place pdf = AddGroup(pdfs, "Pdf", "PDF", IMenuGroupType::Views, true, {});
    auto* pages = new QWidget(pdf.Widget);
    pages->setObjectName("PdfPageBox");
    auto* row = new QHBoxLayout(pages);
    row->setContentsMargins(0, 0, 0, 0);
    auto* page = new QLineEdit(pages);
    page->setObjectName("PdfPageIndex");
    page->setMaximumWidth(60);
    BindTerms(page, [page] {
        page->setToolTip(QString::fromStdString(
            MenuText("LeftMenu/PDFMode/TT_GoToPage", "Type a page number to go to it")));
    });
    row->addWidget(page);
    auto* count = new QLabel(pages);
    count->setObjectName("PdfPageCount");
    row->addWidget(count);
    row->addStretch(1);
    pdf.Layout->addWidget(pages);
    for (const Command& command : {
             Command{UIID::PDFPageUp, "Page up", "LeftMenu/PDFMode/TT_PageUp", "Show the page before"},
             Command{UIID::PDFPageDown, "Page down", "LeftMenu/PDFMode/TT_PageDown", "Show the page after"},
             Command{UIID::PDFZoomIn, "Zoom in", "LeftMenu/PDFMode/TT_ZoomIn", "Zoom in"},
             Command{UIID::PDFZoomOut, "Zoom out", "LeftMenu/PDFMode/TT_ZoomOut", "Zoom out"},
             Command{UIID::PDFZoomFit, "Zoom to fit", "LeftMenu/PDFMode/TT_ZoomFit", "Show the whole page"},
             Command{UIID::PDFPreviousSearchHit, "Previous hit", "LeftMenu/PDFMode/TT_PreviousSearchHit",
                     "Show the search hit before"},
             Command{UIID::PDFNextSearchHit, "Next hit", "LeftMenu/PDFMode/TT_NextSearchHit",
                     "Show the next search hit"},
             Command{UIID::PDFSearch3D, "Search in 3D", "LeftMenu/PDFMode/TT_Search3D",
                     "Search the 3D model for the searched text"},
             Command{UIID::LoadPDF, "Open PDF", "LeftMenu/FileManagement/TT_LoadPDFFromFileSystem",
                     "Open a PDF file"},
         }) {
        AddCommand(pdf, command);
    }
    AddPanToggle(pdf, UIID::PDFPanMode);
    return pdfs;
}

}  // namespace

std::string MenuText(std::string_view termKey, std::string_view fallback) {
    std::string text = Localize(termKey);
    return text.empty() || text == termKey ? std::string(fallback) : text;
}

MainMenuWidgets CreateMainMenu(QWidget* parent, platform::IMessageBoxService& boxes,
                               interaction::IMainCameraInterface* camera, interaction::Selection* selection) {
    MainMenuWidgets menu;
    menu.Root = engine::SceneObject::Create("Menu");
    // Show-only of the selection, run and reset by the show-only switches.
    menu.Root->AddComponent<ShowOnly>(selection);
    InstallOwnCommands(boxes, selection);
    AddTopMenu(parent, menu, selection);
    menu.Groups = menu.Root->AddComponent<MenuGroupsController>(menu.TopMenuController);
    // The side menu: the 3D viewer's groups and the P&ID sheets' group, switched by the view mode.
    const Place side = AddSideMenu(parent, menu, selection);
    const Place threeD = Add3DViewerMenu(side, menu.TopMenuController, camera);
    const Place sheets = AddSheetMenu(side, menu.TopMenuController);
    const Place pdfs = AddPdfMenu(side, menu.TopMenuController);
    const Place sketches = AddSketchMenu(side, menu.TopMenuController);
    side.Layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* switcher = side.Object->AddComponent<MenuSwitcher>();
    switcher->Default3DViewer = threeD.Object;
    switcher->SorviPidMenu = sheets.Object;
    switcher->PdfMenu = pdfs.Object;
    switcher->SketchMenu = sketches.Object;
    return menu;
}

}  // namespace qzr::shell
