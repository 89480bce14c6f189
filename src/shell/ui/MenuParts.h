#pragma once

// The building blocks of the main window's menus: where a part of a menu puts its elements, and the
// buttons, switches, groups and mode menus every menu is made of. Each element carries its identifier and
// its caption and tooltip follow the language.

#include <QLayout>
#include <QString>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <string_view>
#include <vector>

#include "core/state/ModeType.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "shell/UIMapping.h"
#include "shell/ui/MenuGroups.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/TermBinding.h"

namespace qzr::interaction {
class Selection;
}

namespace qzr::shell::menu {

using interaction::UIID;

// A caption of the menus in the current language: its term is the English caption's letters and digits
// under "Shell/MainMenu/TXT_".
QString Caption(const QString& english);

// A tooltip's term and its English text, read again whenever the language changes.
struct Tip {
    std::string Term;
    std::string Fallback;
};

Tip MenuTip(std::string_view term, std::string_view fallback);

// One command of the menus: its element, its caption and its tooltip's term key with the English text.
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
    // The shell's services, which the place's elements are handed as they are built (each element keeps
    // copies of the getters and pointers it needs: the services outlive the menus, this struct need not).
    const ShellServices* Services = nullptr;

    // The command table of the run, which the place's buttons and toggles run through.
    CommandTable& Commands() const { return *Services->Commands; }
};

// Its caption and tooltip follow the language.
QToolButton* NewButton(const Place& place, const std::string& name, const QString& caption, const Tip& tip);

// A button that runs its command; hidden by the hidden-menu-items setting and while no service runs it.
engine::SceneObject* AddCommand(const Place& place, const Command& command);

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
        object->AddComponent<Button>(button, b.Id, place.Commands(), place.Services->UndoRedoButtons);
        object->AddComponent<MenuItemActivator>(b.Id);
        object->AddComponent<CommandActivator>(b.Id, place.Commands());
    }
}

// The show-only switch: runs and resets show-only, follows its key, usable with a selection or while on.
engine::SceneObject* AddShowOnly(const Place& place);

// Pan mode: a left drag moves the sheet or page; its key ends it on other input (see BasePanHandler).
void AddPanToggle(const Place& place, UIID id);

// A switch of the 3D view that shows its GUI state key and writes the user's changes into it.
engine::SceneObject* AddKeyToggle(const Place& place, UIID id, const char* caption, const char* tooltipTerm,
                                  const char* tooltip);

// The visibility switch of the selected objects.
engine::SceneObject* AddToggleVisibility(const Place& place);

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
        object->AddComponent<ModeObjectActivator>(modes, menu.Services->GuiState, group);
    }
    return Place{object, content, contentLayout, "", menu.Selection, menu.Services};
}

// Every panel of the window, open or closed, in a drop-down: a closed panel is opened again from here, and
// an open one closed. The list is read from the window each time it opens, in the panels' own titles.
void AddPanelsChoice(const Place& place);

// The markup group of a menu, shown in the given modes.
void AddMarkupGroup(const Place& menu, const std::string& name, const std::vector<core::ModeType>& modes);

// The menu of one view mode, with its own accordion of groups.
Place AddModeMenu(const Place& side, const std::string& name, TopMenuButtonController* topMenu);

inline constexpr Command kFit{UIID::Fit, "Fit", "LeftMenu/General/TT_FitSelectedObjects",
                              "Fit the selected objects"};
inline constexpr Command kCentre{UIID::Centre, "Centre", "LeftMenu/General/TT_FitSelectedObjects",
                                 "Turn the camera to the selected objects"};
inline constexpr Command kReset{UIID::ResetView, "Reset view", "LeftMenu/CameraMode/TT_ResetView",
                                "Reset the view"};

inline const std::vector<core::ModeType> kIn3D{core::ModeType::Default3DViewer, core::ModeType::SketchMode};
inline const std::vector<core::ModeType> kInSheets{core::ModeType::SorviPidMode};

}  // namespace qzr::shell::menu
