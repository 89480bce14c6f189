/*
 * Builds the parts that menus are put together from. For an item, a control goes into the widget
 * and layout of the given Place, a scene object is created under the Place's object, and
 * components on that object tie the control to its id and to a command, a state key or the
 * selection. Captions are looked up as terms with the English text as fallback. AddModeMenu
 * returns a new Place, and whatever is added to that one lands inside the new menu.
 */
#include "shell/ui/MenuParts.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>

#include <algorithm>

#include "shell/ui/BoundControls.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ToggleVisibility.h"
#include "shell/ui/TriStateToggle.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell::menu {

// Derives the term from the English caption by keeping only its ASCII letters and digits: "Show
// only" is looked up as Shell/MainMenu/TXT_ShowOnly and "P&ID" as TXT_PID. Captions that differ
// only in spaces or signs therefore share one term, and changing a caption's wording changes the
// term it needs.
QString Caption(const QString& english) {
    std::string name;
    for (const char c : english.toStdString()) {
        // The ranges are spelled out because the bytes of a non-ASCII character may be negative as
        // char, which isalnum does not accept. Such bytes are simply dropped.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        }
    }
    // Button texts take "&" for a mnemonic: the "&" of "P&ID" is shown as it is.
    return QString::fromStdString(MenuText("Shell/MainMenu/TXT_" + name, english.toStdString()))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Makes strings of both views, because NewButton keeps the tip in its text function, which may run
// after the caller's arguments are gone.
Tip MenuTip(std::string_view term, std::string_view fallback) {
    return {std::string(term), std::string(fallback)};
}

// Expects the plain English caption, not the result of Caption: the term is derived from it here,
// and an "&" doubled beforehand would be doubled again.
QToolButton* NewButton(const Place& place, const std::string& name, const QString& caption, const Tip& tip) {
    auto* button = new QToolButton(place.Widget);
    button->setObjectName(QString::fromStdString(place.Prefix + name));
    // Caption and tip are captured by value, since the function can outlive this call and its
    // reference parameters.
    BindTerms(button, [button, caption, tip] {
        button->setText(Caption(caption));
        button->setToolTip(QString::fromStdString(MenuText(tip.Term, tip.Fallback)));
    });
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    place.Layout->addWidget(button);
    return button;
}

// One name, taken from the id, serves both the button and the scene object, each with the Place's
// prefix. ButtonCommand receives button and id together, where the toggles use a separate
// MenuItem. The object is returned so that a caller can add further components.
engine::SceneObject* AddCommand(const Place& place, const Command& command) {
    const std::string name = UiidName(command.Id);
    QToolButton* button = NewButton(place, name, QString::fromUtf8(command.Caption),
                                    MenuTip(command.TooltipTerm, command.Tooltip));
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + name, place.Object);
    object->AddComponent<ButtonCommand>(button, command.Id, place.Commands());
    object->AddComponent<MenuItemActivator>(command.Id);
    object->AddComponent<CommandActivator>(command.Id, place.Commands());
    return object;
}

engine::SceneObject* AddShowOnly(const Place& place) {
    QToolButton* button =
        NewButton(place, "ShowOnly", "Show only",
                  MenuTip("LeftMenu/ShowOnly/TT_ShowOnly", "Show only the selected objects"));
    auto* toggle = new UiToggle(button);
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + "ShowOnly", place.Object);
    object->AddComponent<MenuItem>(button, UIID::ShowOnly);
    auto* command = object->AddComponent<ToggleCommand>(toggle, place.Commands());
    // The id is not a constructor argument of ToggleCommand, so it has to be set on the component
    // once it exists.
    command->UIID = UIID::ShowOnly;
    command->SynchronizeConfig = true;
    object->AddComponent<MenuItemActivator>(UIID::ShowOnly);
    object->AddComponent<CommandActivator>(UIID::ShowOnly, place.Commands());
    object->AddComponent<SelectionAndToggleInteractableSetter>(SelectionInteractableSetter::Type::Any,
                                                               place.Selection, toggle);
    return object;
}

// The caption is fixed while the id comes from the caller, so pan toggles with different ids can
// share one text and tip. The button's name carries the Place's prefix; the scene object is named
// by the id alone.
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

// Differs from AddShowOnly in that the toggle works through ToggleConfigKey instead of a command,
// so the Place's commands are not asked for.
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
    // The tri-state control is a widget of its own and not a tool button, so the name, text, tip
    // and layout steps that NewButton does for the others are done here.
    auto* tri = new TriStateToggle(place.Widget);
    tri->setObjectName(QString::fromStdString(place.Prefix + "ToggleVisibility"));
    BindTerms(tri, [box = tri->checkBox()] { box->setText(Caption("Visible")); });
    tri->setToolTip(QString::fromStdString(
        MenuText("LeftMenu/ToggleVisibility/TT_ToggleVisibility", "Show or hide the selected objects")));
    place.Layout->addWidget(tri);
    engine::SceneObject* object =
        engine::SceneObject::Create(place.Prefix + "ToggleVisibility", place.Object);
    object->AddComponent<MenuItem>(tri, UIID::ToggleVisibility);
    // The Place must carry its services, because the pointer is dereferenced here.
    object->AddComponent<ToggleVisibility>(tri, place.Selection, place.Services->Elements);
    object->AddComponent<MenuItemActivator>(UIID::ToggleVisibility);
    return object;
}

void AddPanelsChoice(const Place& place) {
    // The arrow is not ASCII, so it drops out of the term, which is TXT_Panels, but stays in the
    // fallback text. A translation has to bring its own arrow.
    QToolButton* button = NewButton(place, "PanelsButton", QStringLiteral("Panels \u25BE"),
                                    MenuTip("Shell/MainMenu/TT_ShowPanels", "Open or close a panel"));
    button->setPopupMode(QToolButton::InstantPopup);
    // The caption's own arrow says that a list opens; the style's arrow would sit on the caption.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* list = new QMenu(button);
    list->setObjectName(button->objectName() + "List");
    button->setMenu(list);
    // The list is filled afresh at each opening, so panels added, removed or renamed since the
    // last time are shown correctly. With the list as context object, the connection ends when the
    // list is destroyed.
    QObject::connect(list, &QMenu::aboutToShow, list, [button, list] {
        // Clearing deletes only actions that the menu owns. The panels' actions belong to their
        // docks and survive to be added again.
        list->clear();
        // The window is looked up on opening because the button may be placed in it after this
        // function has run. If the top-level widget is no main window, as in a floating dock, the
        // list stays empty.
        auto* window = qobject_cast<QMainWindow*>(button->window());
        if (window == nullptr) {
            return;
        }
        std::vector<QDockWidget*> docks;
        // Only the window's own docks count, not those of a main window nested inside it. A dock
        // without a title is left out, as its entry would be blank.
        for (QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!dock->windowTitle().isEmpty()) {
                docks.push_back(dock);
            }
        }
        std::sort(docks.begin(), docks.end(), [](const QDockWidget* a, const QDockWidget* b) {
            return QString::localeAwareCompare(a->windowTitle(), b->windowTitle()) < 0;
        });
        for (QDockWidget* dock : docks) {
            // The dock's own action is checkable and follows whether the panel is open, so no
            // state has to be kept in step here.
            list->addAction(dock->toggleViewAction());
        }
    });
}

Place AddModeMenu(const Place& side, const std::string& name, TopMenuButtonController* topMenu) {
    auto* widget = new QWidget(side.Widget);
    widget->setObjectName(QString::fromStdString(name));
    auto* layout = new QVBoxLayout(widget);
    // Without margins the nested layout lines up with the items placed directly in the side menu.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    side.Layout->addWidget(widget);
    engine::SceneObject* object = engine::SceneObject::Create(name, side.Object);
    object->AddComponent<MenuItem>(widget, UIID::Undefined);
    object->AddComponent<MenuGroupsController>(topMenu);
    // The prefix is empty, so items added to this menu are named by their ids alone. Selection and
    // services are taken over from the side menu.
    return Place{object, widget, layout, "", side.Selection, side.Services};
}

void AddMarkupGroup(const Place& menu, const std::string& name, const std::vector<core::ModeType>& modes) {
    const Place markups = AddGroup(menu, name, "Markup", IMenuGroupType::Markup, false, modes);
    // The caption is looked up as Shell/MainMenu/TXT_Markup, while the tip has its own term, with
    // "New markup" as the fallback.
    AddCommand(markups, {UIID::ShowMarkupPanel, "Markup", "Markup/TT_CreateNew", "New markup"});
}

}  // namespace qzr::shell::menu
