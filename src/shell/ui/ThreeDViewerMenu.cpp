/*
 * Builds the side menu of the 3D viewer from groups of commands, toggles and panels.
 * Add3DViewerMenu creates the mode's menu and passes its Place to one function per group; most of
 * these call AddGroup and fill the Place they get back. A Place carries the widget and layout to
 * build in, the scene object that new components hang under, and the selection and services they
 * work with. Entries are tied to the rest of the program by their UIID, so no click handlers are
 * written here.
 */
#include "shell/ui/ThreeDViewerMenu.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "shell/ui/AspectList.h"
#include "shell/ui/AvatarList.h"
#include "shell/ui/BoundControls.h"
#include "shell/ui/CameraWidgets.h"
#include "shell/ui/ClippingControls.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/FlightModeMenu.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MediaPlayerDialog.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/ViewsPanel.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell::menu {

namespace {

// The colours of the 3D viewer: the colour panel of the selected objects, shown by its toggle, the colour
// and link files, and the highlight and background colours.
void AddColorsGroup(const Place& menu, const std::vector<core::ModeType>& modes) {
    // The modes come from the caller, while the other groups built in these functions name kIn3D
    // themselves.
    const Place colours = AddGroup(menu, "Colours", "Colours", IMenuGroupType::ColorizeObject, false, modes);
    // This toggle is put together by hand instead of with AddKeyToggle. The button and its scene
    // object share the name ColorPopupVisible.
    QToolButton* button = NewButton(
        colours, "ColorPopupVisible", "Colour objects",
        MenuTip("LeftMenu/Colorize/TT_ColorizeCurrentlySelectedObjects", "Colour the selected objects"));
    auto* toggle = new UiToggle(button);
    engine::SceneObject* object = engine::SceneObject::Create("ColorPopupVisible", colours.Object);
    object->AddComponent<MenuItem>(button, UIID::ColorPopupVisible);
    // The key is assigned after the component exists, unlike those of MenuItem and
    // MenuItemActivator, which take it on construction. All three must carry the same UIID, or the
    // button would switch one key while its menu entry stood for another.
    object->AddComponent<ToggleConfigKey>(toggle)->UIID = UIID::ColorPopupVisible;
    object->AddComponent<MenuItemActivator>(UIID::ColorPopupVisible);
    // Being a child of the group's widget does not place the panel; the layout has to be given it
    // as well.
    colours.Layout->addWidget(
        CreateObjectColorPanel(colours.Widget, colours.Object, colours.Selection, *colours.Services));
    // An entry lists its UIID, a caption, a term key and an English text, in that order. The last
    // three are all plain string literals, so two of them swapped would still compile.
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
    // A toggle and not a command, because linked highlighting is a state that stays until it is
    // switched again.
    AddKeyToggle(colours, UIID::HighlightLinkedObjects, "Highlight linked objects",
                 "LeftMenu/Tools/TT_HighlightLinkedObjects", "Highlight linked objects");
    AddCommand(colours, {UIID::BackgroundItemColour, "Background colour", "LeftMenu/Colorize/TT_ColorPicker",
                         "Background colour"});
}

// Holds the everyday commands and the openers of the larger panels. Most entries need nothing
// beyond their UIID; Centre and Create link also get a component that ties their use to the
// selection.
void AddGeneralGroup(const Place& threeD) {
    // The group type is Views, the same as in AddViewsGroup, so the type alone does not tell the
    // two groups apart; their names do.
    const Place general = AddGroup(threeD, "General", "General", IMenuGroupType::Views, true, kIn3D);
    AddCommand(general, kFit);
    // AddCommand returns the entry's scene object, so the selection rule can be attached to it
    // directly. Centring accepts any selection, while Create link below wants exactly one object:
    // with three objects selected the first is usable and the second is not.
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
    // A link points to a single object, hence ExactlyOne where Centre has Any.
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

// Combines flight mode buttons, the camera widgets and the settings of the day and night cycle.
// The row for the cycle's speed is built by hand, since it is a label with an input field and not
// a button.
void AddCameraGroup(const Place& threeD, interaction::IMainCameraInterface* mainCamera) {
    const Place camera = AddGroup(threeD, "Camera", "Camera", IMenuGroupType::Configuration, false, kIn3D);
    AddFlightModeButtons(camera);
    CreateCameraWidgets(camera.Widget, camera.Object, mainCamera, camera.Services->GuiState);
    AddCommand(camera, {UIID::DayNightCycleStartTime, "Day start", "LeftMenu/Tools/TT_OpenTools",
                        "Choose the start of the day and night cycle"});
    // The row is a child of the group's widget, and the label and field are children of the row,
    // so Qt deletes them all with the group.
    auto* speedRow = new QWidget(camera.Widget);
    speedRow->setObjectName("DayNightCycleSpeed");
    auto* speedLayout = new QHBoxLayout(speedRow);
    speedLayout->setContentsMargins(0, 2, 0, 2);
    speedLayout->addWidget(new QLabel(
        QString::fromStdString(MenuText("SettingsPanel/TXT_TimeMultiplier", "Time multiplier")), speedRow));
    auto* speed = new QLineEdit(speedRow);
    // The field's name differs from that of its row, DayNightCycleSpeed, so a search by name
    // reaches the field itself. The scene object below uses the same name as the field.
    speed->setObjectName("DayNightCycleTimeMultiplier");
    speedLayout->addWidget(speed);
    camera.Layout->addWidget(speedRow);
    // Connects the field to the program: the component gets the line edit together with the GUI
    // state and the day and night cycle from the group's services.
    auto* speedInput =
        engine::SceneObject::Create("DayNightCycleTimeMultiplier", camera.Object)
            ->AddComponent<TextInputItem>(speed, camera.Services->GuiState, camera.Services->DayNightCycle);
    // These members are set after AddComponent has returned, so the component's constructor cannot
    // depend on them.
    speedInput->UIID = UIID::DayNightCycleTimeMultiplier;
    // The data type and the validation belong together. A multiplier such as 1.5 needs both a
    // Float value and a validation that lets the decimal separator through; change one only with
    // the other.
    speedInput->DataType = TextInputItem::UnderlyingData::Float;
    speedInput->CharacterValidation = TextInputItem::Validation::Decimal;
}

// Puts two commands for all aspects above a list with the single ones. The list starts as an empty
// container here and is handed to AspectListController.
void AddAspectsGroup(const Place& threeD) {
    const Place aspects = AddGroup(threeD, "Aspects", "Aspects", IMenuGroupType::Aspects, false, kIn3D);
    AddCommand(aspects,
               {UIID::ShowAllAspects, "Show all", "LeftMenu/Tools/TT_OpenTools", "Show every aspect"});
    AddCommand(aspects,
               {UIID::HideAllAspects, "Hide all", "LeftMenu/Tools/TT_OpenTools", "Hide every aspect"});
    auto* aspectList = new QWidget(aspects.Widget);
    aspectList->setObjectName("AspectList");
    // The layout is installed on the container before the controller receives it. With no spacing
    // and no side margins, the rows sit close together and line up with the container's edges.
    auto* aspectListLayout = new QVBoxLayout(aspectList);
    aspectListLayout->setContentsMargins(0, 2, 0, 0);
    aspectListLayout->setSpacing(0);
    aspects.Layout->addWidget(aspectList);
    // The controller is given just the two services it takes, the aspects and the messages, not
    // the whole set. They come from the menu's Place, while the scene object hangs under the
    // group's.
    engine::SceneObject::Create("AspectList", aspects.Object)
        ->AddComponent<AspectListController>(
            aspectList, AspectListServices{threeD.Services->Aspects, threeD.Services->Messages});
}

// Creates two separate components that share the avatars service and the GUI state: a list inside
// the group, and a control that works on the screen canvas with the camera.
void AddAvatarsGroup(const Place& threeD, const interaction::IMainCameraInterface* camera) {
    // The group's name is Avatars but its caption is "Additional objects", so code that looks the
    // group up must use the name.
    const Place avatars =
        AddGroup(threeD, "Avatars", "Additional objects", IMenuGroupType::Avatars, false, kIn3D);
    engine::SceneObject::Create("AvatarList", avatars.Object)
        ->AddComponent<AvatarListController>(avatars.Widget, avatars.Services->Avatars,
                                             avatars.Services->GuiState);
    // Without a screen canvas the control is left out and the list still works in the menu, so
    // nothing may assume that the AvatarControl object exists.
    if (QWidget* canvas = ScreenCanvasWidget()) {
        engine::SceneObject::Create("AvatarControl", avatars.Object)
            ->AddComponent<AvatarControl>(canvas, camera, avatars.Services->Avatars,
                                          avatars.Services->GuiState);
    }
}

// The saved views and the configuration files; the view aids join it after the other groups.
Place AddViewsGroup(const Place& threeD) {
    // This Place is also the return value, because Add3DViewerMenu needs it once more for the view
    // aid toggles.
    const Place views = AddGroup(threeD, "Views", "Views", IMenuGroupType::Views, false, kIn3D);
    // The controller gets the group's widget itself and not a container of its own, unlike the
    // aspect list.
    engine::SceneObject::Create("ViewsPanel", views.Object)
        ->AddComponent<ViewsViewController>(views.Widget, views.Services->Settings);
    AddCommand(views, {UIID::SaveSettings, "Save configuration",
                       "LeftMenu/FileManagement/TT_SaveConfigToFile", "Save configuration to file"});
    AddCommand(views, {UIID::LoadSettings, "Load configuration",
                       "LeftMenu/FileManagement/TT_LoadConfigFromFile", "Load configuration from file"});
    return views;
}

// Opens and clears the comments and governs the automatic labels. Some term keys come from other
// areas, such as RightMenu and SettingsPanel, so renaming a term there affects this group too.
void AddCommentsGroup(const Place& threeD) {
    const Place comments = AddGroup(threeD, "Comments", "Comments", IMenuGroupType::Comment, false, kIn3D);
    AddCommand(comments, {UIID::ShowCommentsPanel, "Comments", "LeftMenu/Comment/TT_OpenCommentPanel",
                          "Open comments"});
    AddCommand(comments, {UIID::ResetComments, "Delete all", "RightMenu/Comment/TT_DeleteAll", "Delete all"});
    // Whether labels appear is a state held under a key; which attributes they show is chosen
    // through the separate command below.
    AddKeyToggle(comments, UIID::AutomaticLabeling, "Automatic labels",
                 "LeftMenu/Tools/TT_ToggleAutoLabeling", "Automatic labels");
    AddCommand(comments,
               {UIID::ConfigureAutoLabelingAttributes, "Label attributes",
                "SettingsPanel/TXT_ConfigureAutoLabelingAttributes", "Attributes of automatic labels"});
}

// Gathers the measuring mode, commands for single measurements, axis locks and related tools. The
// main toggle also gets a help clip, and line tracking gets a condition for its use.
void AddMeasureGroup(const Place& threeD) {
    const Place measure = AddGroup(threeD, "Measure", "Measuring", IMenuGroupType::Measure, false, kIn3D);
    AddKeyToggle(measure, UIID::Measure, "Measure", "LeftMenu/Measure/TT_MeasureDistances",
                 "Measure distances");
    // The toggle has to exist by now, since it is looked up by object name among the group's
    // children. If no button has that name, the clip is left out without an error. Searching for
    // QAbstractButton skips widgets of other kinds that share the name.
    if (auto* toggle = measure.Widget->findChild<QAbstractButton*>("Measure")) {
        new HelpMedia(toggle, HelpMedia::HelpMediaType::Video, {}, HelpClip("Measure"));
    }
    AddCommand(measure,
               {UIID::CreateDistanceMeasurement, "Distance", "LeftMenu/Measure/TT_CreateDistanceMeasurement",
                "Measure a distance (Ctrl+Shift+M)"});
    AddCommand(measure, {UIID::CreatePointMeasurement, "Point",
                         "LeftMenu/Measure/TT_CreateCoordinateMeasurement", "Measure coordinates"});
    // Each axis has a key of its own, so nothing here keeps two locks from being on together, for
    // example X and Y.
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

// Adds no entries itself: the controls are built as a whole from the group's widget, the selection
// and the clipping service.
void AddClippingGroup(const Place& threeD) {
    const Place clipping = AddGroup(threeD, "Clipping", "Clipping", IMenuGroupType::Clipping, false, kIn3D);
    CreateClippingControls(clipping.Widget, clipping.Object, clipping.Selection,
                           clipping.Services->ClippingControls);
}

// The view aids share the views' group.
void AddViewAidToggles(const Place& views) {
    // These are ordinary key toggles, so each aid is switched on its own. The Place passed in must
    // be the one from AddViewsGroup, or they would land in another group.
    AddKeyToggle(views, UIID::CommonViews, "View cube", "Shell/MainMenu/TT_CommonViews",
                 "Show the cube that turns the camera to the common views");
    AddKeyToggle(views, UIID::ShowMiniMap, "Minimap", "Shell/MainMenu/TT_ShowMiniMap",
                 "Show the map of the plant around the camera");
    AddKeyToggle(views, UIID::RenderModeHeightMap, "Height map", "Shell/MainMenu/TT_RenderModeHeightMap",
                 "Colour the model by height");
    AddKeyToggle(views, UIID::ProjectionSphere, "Projection spheres", "Shell/MainMenu/TT_ProjectionSpheres",
                 "Show the projection spheres of the panoramas");
}

}  // namespace

// Creates the mode's menu first, as every group needs its Place for a parent and for the services.
// The result is returned so that the caller can go on working with the menu.
Place Add3DViewerMenu(const Place& side, TopMenuButtonController* topMenu,
                      interaction::IMainCameraInterface* camera) {
    const Place threeD = AddModeMenu(side, "ThreeDMenu", topMenu);
    AddGeneralGroup(threeD);
    // The same camera goes to the camera widgets and to the avatar control; the avatar group takes
    // it as const and so cannot change it through this pointer.
    AddCameraGroup(threeD, camera);
    AddAspectsGroup(threeD);
    AddAvatarsGroup(threeD, camera);
    // Kept until the view aids are added at the end, after the other groups have been built.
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

}  // namespace qzr::shell::menu
