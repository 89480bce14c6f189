/*
 * Builds the top bar and side menu as Qt widgets paired with scene objects whose components drive
 * them. CreateMainMenu makes the root object, installs the menus' own commands and then builds the
 * top bar, whose controller is handed on to the group controller and the side menu's sections, so
 * the bar has to exist before them. A Place carries the scene object, parent widget, layout, name
 * prefix, selection and services from a frame to the helpers that fill it. The tools drop-down
 * follows the command table, and a MenuSwitcher receives the side menu's four sections.
 */
#include "shell/ui/MainMenu.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "shell/CommandTable.h"
#include "shell/ShowOnly.h"
#include "shell/Texts.h"
#include "shell/ui/FlightModeMenu.h"
#include "shell/ui/MainMenuCommands.h"
#include "shell/ui/MenuGroups.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/MenuLayout.h"
#include "shell/ui/MenuParts.h"
#include "shell/ui/SheetMenus.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/SideMenuWidth.h"
#include "shell/ui/ThreeDViewerMenu.h"
#include "shell/ui/ToolsDropdown.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::shell {

namespace {

using namespace menu;

// The tools drop-down: offers the commands of this list that a service runs.
ToolsDropdown* AddTools(const Place& place) {
    // The order of the rows is the order in the drop-down. The table is static because the refresh
    // closure below reads it long after this function has returned.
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
        {UIID::OpenIsolationPlan, "Isolation plan", "LeftMenu/Tools/TT_OpenIsolationPlan",
         "Open or create an isolation plan of the plan server"},
        {UIID::TreeConfiguration, "Tree configuration", "LeftMenu/SketchMode/TXT_TreeConfiguration",
         "Tree configuration"},
        {UIID::ConfigurePriorityAttributes, "Priority attributes",
         "SettingsPanel/TXT_ConfigurePriorityAttributes", "Priority attributes"},
        {UIID::ConfigureSorviPidPriorityAttributes, "P&ID priority attributes",
         "SettingsPanel/TXT_ConfigurePriorityAttributes", "Priority attributes"},
    };
    QToolButton* button = NewButton(place, "ToolsButton", "Tools \u25BE",
                                    MenuTip("LeftMenu/Tools/TT_OpenTools", "Open the tools"));
    // The name joins the place's prefix and the button's own name: in the top bar, whose prefix is
    // "Top", the object is called "TopToolsButton".
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + "ToolsButton", place.Object);
    object->AddComponent<MenuItem>(button, UIID::ToolsButton);
    object->AddComponent<MenuItemActivator>(UIID::ToolsButton);
    auto* tools = object->AddComponent<ToolsDropdown>(button, place.Services->Executor);
    // The commands behind the visible options, position by position. It is shared because the
    // refresh closure and the value handler both use it after this function ends.
    auto offered = std::make_shared<std::vector<UIID>>();
    CommandTable* commands = &place.Commands();
    // Rebuilds both lists together, so that option i always stands for offered[i]. If the table
    // has only CreateLink and GenerateScreenshot, option 1 is the screenshot, although it is the
    // fifth row of kTools; an index into kTools would run the wrong command.
    const auto refresh = [tools, offered, commands] {
        tools->Options.clear();
        offered->clear();
        for (const Command& command : kTools) {
            if (commands->Has(command.Id)) {
                offered->push_back(command.Id);
                tools->Options.push_back(
                    OptionData{Caption(QString::fromUtf8(command.Caption)), std::nullopt});
            }
        }
    };
    // Fills the list from the commands known now; commands set later arrive through the
    // subscription below.
    refresh();
    // The identifier that changed is ignored and the whole list is rebuilt, which keeps the order
    // of kTools whatever order the commands arrive in. The lifetime token is checked first because
    // the command table can still raise the event after the drop-down is gone, when `tools` would
    // dangle.
    commands->OnCommandsChanged().Subscribe([refresh, alive = tools->lifetimeToken()](UIID) {
        if (!alive.expired()) {
            refresh();
        }
    });
    // The index is checked against the current list, since a negative value or one past the end
    // stands for no command.
    tools->OnValueChanged.Subscribe([offered, commands](std::int32_t index) {
        if (index >= 0 && static_cast<std::size_t>(index) < offered->size()) {
            commands->Execute((*offered)[static_cast<std::size_t>(index)]);
        }
    });
    return tools;
}

// The top menu bar, in the 3D viewer, with the button that brings it back when collapsed. Its buttons keep
// their whole text: in a narrow window or a long language they wrap onto a second row, and the button
// that hides the bar stays at its right end.
void AddTopMenu(QWidget* parent, MainMenuWidgets& menu, const ShellServices& services,
                interaction::Selection* selection) {
    auto* top = new QWidget(parent);
    top->setObjectName("TopMenu");
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    topLayout->setSpacing(2);
    // The command buttons get a widget of their own, so that they can wrap inside it without
    // moving the collapse button beside it.
    auto* commands = new QWidget(top);
    commands->setObjectName("TopMenuCommands");
    auto* commandsLayout = new WrappingRowLayout(commands);
    commandsLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the commands the width that the collapse button, added with stretch
    // 0, leaves over.
    topLayout->addWidget(commands, 1);
    // A child of `parent` and not of `top`: a child would disappear together with the bar it has
    // to bring back.
    auto* expand = new QToolButton(parent);
    expand->setObjectName("ExpandTopMenu");
    expand->setText("\u00BB");
    expand->setToolTip(QString::fromStdString(MenuText("LeftMenu/General/TT_ShowMenu", "Show the menu")));
    engine::SceneObject* topObject = engine::SceneObject::Create("TopMenu", menu.Root);
    // Elements added through this place go into the wrapping area, not directly into the bar. The
    // place keeps the address of `services`, so the caller's object must outlast whatever holds on
    // to it.
    const Place topPlace{topObject, commands, commandsLayout, "Top", selection, &services};
    AddCommand(topPlace, kFit);
    // Centring needs something to centre on, so this button also gets a component that ties its
    // interactable state to the selection.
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
    // Aligned to the top, so that the button stays level with the first row when the commands wrap
    // onto a second one.
    topLayout->addWidget(collapse, 0, Qt::AlignTop);
    // The controller gets the bar and both buttons, so it can be made only after the three exist.
    // It is stored in `menu` because the activators below and the side menu's sections take it.
    menu.TopMenuController =
        topObject->AddComponent<TopMenuButtonController>(top, expand, collapse, services.GuiState);
    menu.TopMenuController->VisibilityKey = core::ConfigKey::LeftMenuVisible;
    topObject->AddComponent<TopMenuButtonActivator>(UIID::ShowMenu, menu.TopMenuController);
    // The bar belongs to two view modes, the 3D viewer and the sketch mode; the activator works on
    // the controller, not on the widget itself.
    topObject->AddComponent<ModeObjectActivator>(
        std::vector<core::ModeType>{core::ModeType::Default3DViewer, core::ModeType::SketchMode},
        services.GuiState, menu.TopMenuController);
    menu.TopMenu = top;
    menu.ExpandTopMenu = expand;
}

// The side menu's frame: it scrolls when its groups are taller than the window, and starts at the top on
// each tab.
Place AddSideMenu(QWidget* parent, MainMenuWidgets& menu, const ShellServices& services,
                  interaction::Selection* selection) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("SideMenuScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the horizontal bar switched off, content wider than the frame cannot be scrolled into
    // view, so the width has to be right by itself.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because setWidget below hands it over to the scroll area, which then
    // owns it.
    auto* side = new QWidget;
    side->setObjectName("SideMenu");
    side->setMinimumWidth(150);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 4, 4);
    sideLayout->setSpacing(4);
    scroll->setWidget(side);
    new SideMenuWidth(scroll, side);
    engine::SceneObject* sideObject = engine::SceneObject::Create("SideMenu", menu.Root);
    // The identifier is attached to the scroll area, so what it controls is the whole frame and
    // not just the content inside.
    sideObject->AddComponent<MenuItem>(scroll, UIID::LeftMenu);
    sideObject->AddComponent<MenuItemActivator>(UIID::LeftMenu);
    sideObject->AddComponent<MenuScrollPositionResetter>(scroll, services.Tabs);
    menu.SideMenu = scroll;
    // The prefix is empty, so objects named from it in the side menu carry their plain names,
    // unlike those of the top bar.
    return Place{sideObject, side, sideLayout, "", selection, &services};
}

}  // namespace

// Both an empty result and the key handed back count as "not found". If Localize returns
// "LeftMenu/General/TT_HideMenu" for that key, the caller gets its fallback, "Hide the menu", and
// the user never sees the raw key.
std::string MenuText(std::string_view termKey, std::string_view fallback) {
    std::string text = Localize(termKey);
    return text.empty() || text == termKey ? std::string(fallback) : text;
}

MainMenuWidgets CreateMainMenu(QWidget* parent, const ShellServices& services,
                               interaction::IMainCameraInterface* camera, interaction::Selection* selection) {
    MainMenuWidgets menu;
    menu.Root = engine::SceneObject::Create("Menu");
    // Show-only of the selection, run and reset by the show-only switches.
    auto* showOnly = menu.Root->AddComponent<ShowOnly>(selection, services.GuiState, services.Elements);
    // Done before any button is built, so that the first fill of the tools drop-down already finds
    // commands such as CreateLink in the table.
    InstallOwnCommands(services, *showOnly, selection);
    AddTopMenu(parent, menu, services, selection);
    // Has to follow AddTopMenu, which sets TopMenuController; before that call the pointer is
    // still null.
    menu.Groups = menu.Root->AddComponent<MenuGroupsController>(menu.TopMenuController);
    // The side menu: the 3D viewer's groups and the P&ID sheets' group, switched by the view mode.
    const Place side = AddSideMenu(parent, menu, services, selection);
    const Place threeD = Add3DViewerMenu(side, menu.TopMenuController, camera);
    const Place sheets = AddSheetMenu(side, menu.TopMenuController);
    const Place pdfs = AddPdfMenu(side, menu.TopMenuController);
    const Place sketches = AddSketchMenu(side, menu.TopMenuController);
    // The expanding spacer takes up the spare height below the sections and so keeps them at the
    // top. It must be added after them, because the layout places its items in the order of
    // adding.
    side.Layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The switcher gets the sections' scene objects, not their widgets, and so can be filled in
    // only once the four sections are built.
    auto* switcher = side.Object->AddComponent<MenuSwitcher>(services.GuiState);
    switcher->Default3DViewer = threeD.Object;
    switcher->SorviPidMenu = sheets.Object;
    switcher->PdfMenu = pdfs.Object;
    switcher->SketchMenu = sketches.Object;
    return menu;
}

}  // namespace qzr::shell
