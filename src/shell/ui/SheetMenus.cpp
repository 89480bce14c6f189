/*
 * Builds the side menu's pages for P&ID sheets, sketches and PDF documents. Each public function
 * makes a mode menu, fills it with groups of buttons and returns the menu's Place, the handle that
 * carries the widget, layout, scene object and services which the helpers attach to. Buttons are
 * tied to their commands by UIID; this code only sets up the controls and does not carry out the
 * commands. Controls are added in the order of the calls, so moving a call rearranges the menu.
 */
#include "shell/ui/SheetMenus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <tuple>

#include "shell/Texts.h"
#include "shell/ui/BoundControls.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/InteractableSetterForSorviPidSelection.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/SketchPanel.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/UndoRedoButtons.h"

namespace qzr::shell::menu {

namespace {

// The P&ID group's commands for viewing the sheets: zoom, jumps, keys, labels, export, the colour panel
// and the pan mode.
Place AddSheetViewerGroup(const Place& sheets) {
    // This group is filled in three stages: here, in AddSheetFileCommands, and with the settings
    // command at the end of AddSheetMenu. kInSheets names the modes the group belongs to, and the
    // other groups of the sheet menu pass it as well.
    const Place pid =
        AddGroup(sheets, "SorviPid", "P&ID", IMenuGroupType::ColorizePidObject, true, kInSheets);
    // A command is given as its UIID, the caption, the key of a translated term and an English
    // text. The UIID ties the button to its action, so a wrong one gives a button that looks right
    // and does something else.
    AddCommand(pid, {UIID::SorviPidZoomIn, "Zoom in", "LeftMenu/PDFMode/TT_ZoomIn", "Zoom in"});
    AddCommand(pid, {UIID::SorviPidZoomOut, "Zoom out", "LeftMenu/PDFMode/TT_ZoomOut", "Zoom out"});
    AddCommand(pid,
               {UIID::SorviPidZoomFit, "Zoom to fit", "LeftMenu/PDFMode/TT_ZoomFit", "Show the whole sheet"});
    AddCommand(pid, {UIID::SorviPidZoomToSelection, "Zoom to rectangle",
                     "LeftMenu/PDFMode/TT_ZoomToSelection", "Drag a rectangle to zoom to"});
    // AddCommand returns the object it made, so an entry can be given a further component. This
    // one gets a setter tied to the sheet selection, as the jump needs selected elements.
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
    // Goes with the automatic labels toggle above: that one switches the labels, this one leads to
    // the choice of the attributes they show.
    AddCommand(pid, {UIID::ConfigureSorviPidAutoLabelingAttributes, "Label attributes",
                     "SettingsPanel/TXT_ConfigureAutoLabelingAttributes", "Attributes of automatic labels"});
    AddCommand(pid, {UIID::SorviPidExportToPDF, "Export PDF", "LeftMenu/SorviPIDMode/TT_ExportPDF",
                     "Export the sheets as PDF"});
    AddCommand(pid, {UIID::SorviPidExportToSVG, "Export SVG", "LeftMenu/SorviPIDMode/TT_ExportSVG",
                     "Export the sheet with its sketch items as SVG"});
    // The caption speaks of the report, while the UIID is the one for configuring its attributes.
    // Use the UIID to trace what a click does.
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
    pid.Layout->addWidget(CreatePidColorPanel(pid.Widget, pid.Object, *pid.Services));
    // Added last here, yet not the last control of the group, since AddSheetMenu goes on adding to
    // it.
    AddPanToggle(pid, UIID::SorviPidPanMode);
    // The caller needs the group itself, not just the menu, to append the file commands and the
    // settings command later.
    return pid;
}

// Legends on the sheet: the switches of their kinds and the common default position.
void AddSheetLegendGroup(const Place& sheets) {
    // A group of its own within the sheet menu, beside the P&ID group and not nested in it.
    const Place legends =
        AddGroup(sheets, "SorviPidLegend", "Legend", IMenuGroupType::ColorizePidObject, false, kInSheets);
    // The range is an initializer list, so its entries must all have the same type. The literals
    // decay to const char*, which gives each entry the same tuple type although the captions
    // differ in length. Three switches place a legend; the fourth narrows the attribute legend to
    // the values in use.
    for (const auto& [uiid, caption, term] :
         {std::tuple{UIID::SorviPidLayerPlaceLegend, "Layer legend", "App/PidLegend/TT_LayerLegend"},
          std::tuple{UIID::SorviPidDisplayStylePlaceLegend, "Colour legend",
                     "App/PidLegend/TT_DisplayStyleLegend"},
          std::tuple{UIID::SorviPidCustomAttributePlaceLegend, "Attribute legend",
                     "App/PidLegend/TT_CustomAttributeLegend"},
          std::tuple{UIID::SorviPidCustomAttributeShowOnlyActive, "Only used values",
                     "App/PidLegend/TT_CustomAttributeShowOnlyActive"}}) {
        // The widget and the scene object below are both named after the UIID, so the two halves
        // of a switch can be matched by name.
        QToolButton* button =
            NewButton(legends, UiidName(uiid), QString::fromUtf8(caption), MenuTip(term, caption));
        auto* toggle = new UiToggle(button);
        // Each switch gets a scene object under the group's own object, which carries the
        // components that tie the button to its UIID.
        engine::SceneObject* object = engine::SceneObject::Create(UiidName(uiid), legends.Object);
        object->AddComponent<MenuItem>(button, uiid);
        // The constructor takes only the toggle, so the UIID is assigned right after the component
        // is added. Without that line the component would not be told which setting it switches.
        object->AddComponent<ToggleConfigKey>(toggle)->UIID = uiid;
        object->AddComponent<MenuItemActivator>(uiid);
    }
    // A one-time action rather than a state, so it is an ordinary command and stays outside the
    // loop of switches.
    AddCommand(legends,
               {UIID::SorviPidSetDefaultLegendPosition, "Default position",
                "LeftMenu/SorviPIDMode/TT_SetDefaultLegendPosition", "Use as default legend position"});
}

// The P&ID group's commands of the sheet items' history, the colour and link files and text markers.
void AddSheetFileCommands(const Place& pid) {
    // The undo id comes before the redo id. The template argument picks the component that drives
    // the two buttons: the sheets use UnRedoConditionalButton for their sketch items, while the
    // sketch menu uses ConditionalButtonCommand with ids of its own.
    AddUndoRedo<UnRedoConditionalButton>(pid, UIID::SketchItemUndo, UIID::SketchItemRedo);
    AddCommand(pid, {UIID::SorviPidLoadColorFile, "Load colour file",
                     "LeftMenu/FileManagement/TT_LoadColorFile", "Load colour file"});
    AddCommand(pid, {UIID::SorviPidLoadLinkFile, "Load link file", "LeftMenu/FileManagement/TT_LoadLinkFile",
                     "Load link file"});
    // Colour changes have their own undo command, separate from the pair above, which belongs to
    // the sketch items.
    AddCommand(pid, {UIID::SorviPidUndoColor, "Undo colours", "LeftMenu/SorviPIDMode/TT_UndoColorChanges",
                     "Undo colour changes"});
    // This switch concerns the text markers but sits in the P&ID group; the commands that draw and
    // delete markers are in the group made by AddTextMarkerGroup.
    AddCommand(pid, {UIID::SorviPidToggleTextMarkerHighlighting, "Highlight text markers",
                     "LeftMenu/SorviPIDMode/TT_ToggleTextMarkerHighlighting", "Highlight text markers"});
}

// Makes the group for drawing on sheets with text markers: the mode itself, three ways of drawing,
// and two ways of deleting. They are all plain commands, so unlike the legend switches they get no
// toggle set up here; whether a mode is on has to be tracked by whatever handles the UIID.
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
    // The two delete commands differ in reach: this one is for the selected markers, the next for
    // all of them. Their UIIDs differ only at the end, so take care when copying a line.
    AddCommand(markers, {UIID::SorviPidTextMarkerDeleteSelection, "Delete selected markers",
                         "LeftMenu/SorviPIDMode/TT_DeleteSelectedTextMarker", "Delete selected text marker"});
    AddCommand(markers, {UIID::SorviPidTextMarkerDeleteAll, "Delete all markers",
                         "LeftMenu/SorviPIDMode/TT_DeleteAllTextMarker", "Delete all text markers"});
}

// Isolation points: new sheet comments become isolation points while the switch is on; the points of the
// open sheets are saved to and loaded from an isolation-point file.
void AddIsolationPointGroup(const Place& sheets) {
    // The group type is Comment because isolation points are a kind of sheet comment.
    const Place isolation = AddGroup(sheets, "SorviPidIsolationPoints", "Isolation points",
                                     IMenuGroupType::Comment, false, kInSheets);
    // A toggle and not a command, because the mode stays on until it is switched off; saving and
    // loading below are single actions.
    AddKeyToggle(isolation, UIID::CommentsIsolationPoint, "Isolation point mode",
                 "App/IsolationPoints/TT_IsolationPointMode", "New comments are isolation points");
    AddCommand(isolation, {UIID::SorviPidSaveIsolationPoints, "Save isolation points",
                           "LeftMenu/SorviPIDMode/TT_SaveIsolationPoint", "Save isolation points"});
    AddCommand(isolation, {UIID::SorviPidLoadIsolationPoints, "Load isolation points",
                           "LeftMenu/SorviPIDMode/TT_LoadIsolationPoint", "Load isolation points"});
}

// Makes a small group with a pair of opposite commands: one closes the gaps in the sheet's lines,
// the other takes the fills away again. Both are plain commands, and the group type is used by no
// other group of this menu.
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
    // The template argument gives this group a ToggleSketchPanel, which the other groups of the
    // sheet menu do without.
    const Place sketch = AddGroup<ToggleSketchPanel>(sheets, "SorviPidSketch", "Sketch",
                                                     IMenuGroupType::SketchPalette, false, kInSheets);
    // The helper takes the parts of the Place one by one, along with the create modes from the
    // services. The services pointer is dereferenced here without a check, so the Place handed in
    // must carry one.
    AddPidSketchCreateToggles(sketch.Object, sketch.Widget, sketch.Layout,
                              sketch.Services->SketchCreateModes);
    // The symbols of the model's catalogue: a click on one places it.
    auto* symbols = new QListWidget(sketch.Widget);
    // The list is created empty and no pointer to it is returned or kept here, so the object name
    // is the way to find it again. Renaming it would cut off code that looks it up by that name;
    // the same holds for the layer list and the name field below.
    symbols->setObjectName("SorviPidSymbolCatalogue");
    symbols->setToolTip(QString::fromStdString(Localize("RightMenu/Sketch/Button/TXT_Catalogue")));
    // Caps the height, so a long catalogue scrolls inside the list instead of pushing the layer
    // controls down. The layer list has the same cap.
    symbols->setMaximumHeight(120);
    sketch.Layout->addWidget(symbols);
    AddCommand(sketch, {UIID::SorviPidSketchText, "Text", "App/Sketch/TT_Text", "Text"});
    AddCommand(sketch, {UIID::SorviPidCopy, "Copy", "App/PidSketch/TT_Copy", "Copy"});
    auto* layers = new QListWidget(sketch.Widget);
    layers->setObjectName("SorviPidLayerList");
    layers->setMaximumHeight(120);
    sketch.Layout->addWidget(layers);
    // Placed between the layer list and the buttons for making and renaming layers, so the name is
    // at hand for both.
    auto* layerName = new QLineEdit(sketch.Widget);
    layerName->setObjectName("SorviPidLayerName");
    sketch.Layout->addWidget(layerName);
    AddCommand(sketch,
               {UIID::SorviPidCreateLayer, "New layer", "RightMenu/Sketch/TT_CreateLayer", "New layer"});
    AddCommand(sketch, {UIID::SorviPidEditLayerName, "Rename layer", "RightMenu/Sketch/TT_EditLayerName",
                        "Rename layer"});
    // ResetLayer and ResetLayers differ by a single letter: the first belongs to the button for
    // one layer, the second to the button for all of them.
    AddCommand(sketch,
               {UIID::ResetLayer, "Delete layer", "RightMenu/Sketch/TT_DeleteSketchLayer", "Delete layer"});
    AddCommand(sketch, {UIID::ResetLayers, "Delete all layers", "RightMenu/Sketch/TT_DeleteAllSketchLayers",
                        "Delete all layers"});
    // Ends the editing of the sketch open for editing and collapses the group.
    NewButton(sketch, "SorviPidCloseSketch", QStringLiteral("Close sketch"),
              MenuTip("PIDSketch/TT_Close", "Close sketch"));
}

}  // namespace

// Puts the sheet menu together. The groups appear in the order of these calls, but two steps go
// back to the P&ID group made first: the file commands and the settings command are added to pid,
// not to sheets, and so land below its earlier buttons and not in a new group.
Place AddSheetMenu(const Place& side, TopMenuButtonController* topMenu) {
    const Place sheets = AddModeMenu(side, "SorviPidMenu", topMenu);
    const Place pid = AddSheetViewerGroup(sheets);
    AddSheetLegendGroup(sheets);
    AddSheetFileCommands(pid);
    AddTextMarkerGroup(sheets);
    AddIsolationPointGroup(sheets);
    AddLineGapGroup(sheets);
    AddSheetSketchGroup(sheets);
    // Comes after the file commands so that the settings are the last entry of the P&ID group.
    AddCommand(pid, {UIID::OpenSorviPidConfigTab, "P&ID settings",
                     "SettingsPanel/SorviPID/TXT_SorviPIDSettings", "P&ID settings"});
    AddMarkupGroup(sheets, "SorviPidMarkup", kInSheets);
    // Returns the menu as a whole, not one of its groups, so the caller can go on adding groups to
    // it.
    return sheets;
}

// Builds the menu of the sketch mode with a single group: undo and redo, deletion, and the file
// commands. The group lists SketchMode as its only mode. As in the other two menus, the Place
// returned is the menu and not the group inside it.
Place AddSketchMenu(const Place& side, TopMenuButtonController* topMenu) {
    const Place sketches = AddModeMenu(side, "SketchMenu", topMenu);
    const Place sketch = AddGroup(sketches, "Sketch", "Sketch", IMenuGroupType::SketchPalette, true,
                                  {core::ModeType::SketchMode});
    AddUndoRedo<ConditionalButtonCommand>(sketch, UIID::SketchUndo, UIID::SketchRedo);
    // The UIID is the general Delete and not one reserved for sketches; only the caption and the
    // tip speak of sketch objects.
    AddCommand(sketch, {UIID::Delete, "Delete", "LeftMenu/SketchMode/TT_DeleteCurrentlySelectedSketch",
                        "Delete the selected sketch objects"});
    // The sketch tool bar names its file buttons by their commands; these are the menu's own.
    Place files = sketch;
    // files is a copy, so the new prefix leaves sketch as it was. Its widget and layout are still
    // those of the sketch group, so the buttons below join that group and merely take names that
    // do not clash with the tool bar's.
    files.Prefix = "SketchMenu";
    // The commands go through a loop because they all need the prefixed Place; passing sketch for
    // one of them would bring back the name shared with the tool bar.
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

// Builds the menu of the PDF tabs with one group: a row with the page number and the page count,
// then the commands for paging, zooming, searching and opening, and last the pan toggle. The group
// gets an empty list of modes, unlike the groups of the other two menus.
Place AddPdfMenu(const Place& side, TopMenuButtonController* topMenu) {
    const Place pdfs = AddModeMenu(side, "PdfMenu", topMenu);
    // The menu is shown in every mode of a PDF tab, the help pages' included; a mode activator would hide
    // the group in Help mode, which activators count as no mode of theirs.
    const Place pdf = AddGroup(pdfs, "Pdf", "PDF", IMenuGroupType::Views, true, {});
    // The page field and the count sit in a box of their own, so the group's layout takes them as
    // one entry and they stay side by side.
    auto* pages = new QWidget(pdf.Widget);
    pages->setObjectName("PdfPageBox");
    auto* row = new QHBoxLayout(pages);
    row->setContentsMargins(0, 0, 0, 0);
    auto* page = new QLineEdit(pages);
    page->setObjectName("PdfPageIndex");
    // A page number is short, so the field is kept narrow; the stretch at the end of the row takes
    // up the remaining width and holds both controls to the left.
    page->setMaximumWidth(60);
    // The tip is set by a function that looks up the term when it runs, so the text is not fixed
    // at the time the menu is built.
    BindTerms(page, [page] {
        page->setToolTip(QString::fromStdString(
            MenuText("LeftMenu/PDFMode/TT_GoToPage", "Type a page number to go to it")));
    });
    row->addWidget(page);
    auto* count = new QLabel(pages);
    // Starts without text; the total has to be filled in once a document is known, and the object
    // name is the handle for that.
    count->setObjectName("PdfPageCount");
    row->addWidget(count);
    row->addStretch(1);
    pdf.Layout->addWidget(pages);
    // The commands differ only in their data, so a new one needs just a line in this list; its
    // position there decides where it stands in the group.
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
    // Panning is a mode that stays on, so it is a toggle and is added apart from the commands in
    // the loop. The sheets have the same kind of toggle under their own UIID.
    AddPanToggle(pdf, UIID::PDFPanMode);
    return pdfs;
}

}  // namespace qzr::shell::menu
