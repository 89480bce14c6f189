/*
 * Builds the three tool bars of the sketch tab (items, files and routes) and the cross pointer
 * shown over the view in create mode. The buttons hold no workspace: each asks the getter when
 * clicked, or runs a row of the command table, so the bars can be made before the workspace. All
 * bars start hidden, and SketchToolBars::Show switches them together according to whether a sketch
 * is in front.
 */
#include "sketches/ui/SketchViewsToolBars.h"

#include <span>

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include "engine/ui/EngineView.h"
#include "shell/CommandTable.h"
#include "shell/UIMapping.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

namespace {

// One button of a create bar. The bars are built from tables of these, in table order.
struct CreateCommand {
    items::SketchItemType Type;
    // Key of the button's text, resolved by BindSketchTexts; not itself shown to the user.
    const char* Term;
    // Placed by the next click in the view, where the kind may go (a fitting on a pipe); otherwise at the
    // centre of the view at once.
    bool ByClick = false;
};

// None of these sets ByClick, so a click on any of them places the item at once.
const CreateCommand kItemCommands[] = {
    {items::SketchItemType::Cube, "Sketches/Panel/TT_Cube"},
    {items::SketchItemType::Slab, "Sketches/Panel/TT_Slab"},
    {items::SketchItemType::GroundPlate, "Sketches/Panel/TT_GroundPlate"},
    {items::SketchItemType::EquipmentHorizontal, "Sketches/Panel/TT_EquipmentHorizontal"},
    {items::SketchItemType::EquipmentVertical, "Sketches/Panel/TT_EquipmentVertical"},
    {items::SketchItemType::Sphere, "Sketches/Panel/TT_Sphere"},
    {items::SketchItemType::Column, "Sketches/Panel/TT_Column"},
    {items::SketchItemType::Brace, "Sketches/Panel/TT_Brace"},
    {items::SketchItemType::Platform, "Sketches/Panel/TT_Platform"},
};
// The routes: a new pipe, duct or tray at the centre of the view, and the fittings clicked onto a pipe.
const CreateCommand kRouteCommands[] = {
    {items::SketchItemType::PipingNode, "Sketches/Panel/TT_Pipe"},
    {items::SketchItemType::HvacNode, "Sketches/Panel/TT_HvacDuct"},
    {items::SketchItemType::CablewaysNode, "Sketches/Panel/TT_CableTray"},
    {items::SketchItemType::Valve, "Sketches/Panel/TT_Valve", true},
    {items::SketchItemType::BallValve, "Sketches/Panel/TT_BallValve", true},
    {items::SketchItemType::Flange, "Sketches/Panel/TT_Flange", true},
    {items::SketchItemType::PipeReducer, "Sketches/Panel/TT_Reducer", true},
    {items::SketchItemType::Filter, "Sketches/Panel/TT_Filter", true},
};

// A tool bar of the sketch tab's create commands, shown while a sketch is in front; with `breakBefore` on
// a row of its own.
QToolBar* AddCreateCommands(engine::EngineView& view, const SketchWorkspace& workspace, const char* titleTerm,
                            const char* name, std::span<const CreateCommand> commands, bool breakBefore) {
    // Null when the view's top-level widget is not a QMainWindow. The bar then becomes a child of
    // the view and is not docked.
    auto* window = qobject_cast<QMainWindow*>(view.window());
    auto* bar = new QToolBar(window != nullptr ? static_cast<QWidget*>(window) : &view);
    bar->setObjectName(name);
    BindSketchTitle(bar, titleTerm);
    for (const CreateCommand& command : commands) {
        // Made without text; BindSketchTexts supplies it below.
        QAction* action = bar->addAction(QString());
        action->setObjectName(QString::fromStdString("SketchCreate" + items::ToString(command.Type)));
        // The hint follows the way of placing: Cube gets the text for the centre of the view,
        // Valve the one for the next pipe.
        BindSketchTexts(action, command.Term,
                        command.ByClick ? "Sketches/Panel/TXT_CreateOnNextPipe"
                                        : "Sketches/Panel/TXT_CreateAtViewCentre");
        // Everything is captured by value, because the clicks come long after this function and
        // its loop have ended. The bar is the context, so the connection ends with it.
        QObject::connect(action, &QAction::triggered, bar,
                         [workspace, type = command.Type, byClick = command.ByClick] {
                             if (auto* views = workspace()) {
                                 // By click, this only turns create mode on for the kind, and the
                                 // item comes with a later click in the view; otherwise it is
                                 // created right now.
                                 if (byClick) {
                                     views->Controller().ActivateCreateMode(type);
                                 } else {
                                     views->CreateItemAtViewCentre(type);
                                 }
                             }
                         });
        // The button exists only once the action is in the bar. It takes the action's name, so
        // that either can be found by it.
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setObjectName(action->objectName());
        }
    }
    if (window != nullptr) {
        // The break has to come before the bar is added: it ends the current row, and the bar then
        // opens the next one.
        if (breakBefore) {
            window->addToolBarBreak(Qt::TopToolBarArea);
        }
        window->addToolBar(Qt::TopToolBarArea, bar);
    }
    // Hidden explicitly, after docking: Qt shows a window's children along with it unless they
    // were hidden this way.
    bar->setVisible(false);
    return bar;
}

// The route commands, on a row of their own, and the conversion of the selected model pipes and fittings
// into sketch pipes.
QToolBar* AddRouteCommands(engine::EngineView& view, const SketchWorkspace& workspace) {
    // The first three kinds go to the centre of the view, the fittings wait for a click; the
    // convert button is appended after them.
    QToolBar* bar = AddCreateCommands(view, workspace, "Sketches/Panel/TXT_RoutesToolBar",
                                      "SketchRoutesToolBar", kRouteCommands, true);
    QAction* convert = bar->addAction(QString());
    convert->setObjectName("SketchConvertToPipes");
    BindSketchTexts(convert, "Sketches/Panel/TT_ConvertToPipes", "Sketches/Panel/TXT_ConvertToPipesHint");
    QObject::connect(convert, &QAction::triggered, bar, [workspace] {
        auto* views = workspace();
        // The conversion belongs to the sketch, not to the workspace, so it needs a sketch in
        // front as well.
        if (views != nullptr && views->Current() != nullptr) {
            views->Current()->ConvertSelectionToPipes();
        }
    });
    if (QWidget* button = bar->widgetForAction(convert)) {
        button->setObjectName(convert->objectName());
    }
    return bar;
}

// The sketch's file commands, in a tool bar of their own below the create commands: saved, opened,
// exported, and an OBJ file imported.
QToolBar* AddFileCommands(engine::EngineView& view, const SketchWorkspace& workspace,
                          shell::CommandTable& commands) {
    auto* window = qobject_cast<QMainWindow*>(view.window());
    auto* bar = new QToolBar(window != nullptr ? static_cast<QWidget*>(window) : &view);
    bar->setObjectName("SketchFileToolBar");
    BindSketchTitle(bar, "Sketches/Panel/TXT_FileToolBar");
    // These three run through the command table, so a button does the same as the menu's command
    // of that id.
    static const struct {
        interaction::UIID Id;
        const char* Term;
        const char* Tip;
    } fileCommands[] = {
        {interaction::UIID::SaveSketch, "Sketches/Panel/TT_SaveSketch", "LeftMenu/SketchMode/TT_SaveSketch"},
        {interaction::UIID::LoadSketch, "Sketches/Panel/TT_OpenSketch", "LeftMenu/SketchMode/TT_LoadSketch"},
        {interaction::UIID::SketchExport, "Sketches/Panel/TT_ExportSketch",
         "LeftMenu/SketchMode/TT_ExportDGN"},
    };
    for (const auto& command : fileCommands) {
        QAction* action = bar->addAction(QString());
        // Named after the command id, so the names stay in step with the table's.
        action->setObjectName(QString::fromStdString(shell::UiidName(command.Id)));
        BindSketchTexts(action, command.Term, command.Tip);
        // The table is held by reference and must outlive the bar; the id is copied, as `command`
        // lasts for one turn of the loop only.
        QObject::connect(action, &QAction::triggered, bar,
                         [&commands, id = command.Id] { commands.Execute(id); });
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setObjectName(action->objectName());
        }
    }
    // An OBJ file the user picks, imported at the centre of the view.
    QAction* import = bar->addAction(QString());
    import->setObjectName("SketchImportObj");
    BindSketchTexts(import, "Sketches/Panel/TT_ImportObj", "Sketches/Panel/TXT_ImportObjHint");
    // The import has no row in the table above and calls the workspace directly; ImportObjFile
    // does nothing without a current sketch.
    QObject::connect(import, &QAction::triggered, bar, [workspace] {
        if (auto* views = workspace()) {
            views->ImportObjFile();
        }
    });
    if (QWidget* button = bar->widgetForAction(import)) {
        button->setObjectName(import->objectName());
    }
    if (window != nullptr) {
        // Unlike the create bars, this one starts a new row in every case.
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, bar);
    }
    bar->setVisible(false);
    return bar;
}
}  // namespace

namespace {
// The create layer as the 3D view shows it: a cross pointer over the view while create mode is on.
class ViewCreatePointer final : public edit::ISketchBackgroundCanvas {
public:
    explicit ViewCreatePointer(QWidget& view) : _view(&view) {}
    // May be called repeatedly with the same value.
    void SetActive(bool shown) override {
        // Recorded even when the view is gone, so ActiveSelf still answers what was last set.
        _shown = shown;
        if (_view.isNull()) {
            return;
        }
        if (shown) {
            _view->setCursor(Qt::CrossCursor);
        } else if (_view->cursor().shape() == Qt::CrossCursor) {
            // Reached only while the cursor is still the cross: a different pointer set over the
            // view in the meantime is left alone.
            _view->unsetCursor();
        }
    }
    bool ActiveSelf() const override { return _shown; }

private:
    // Becomes null when Qt destroys the widget, which this object does not own and may outlive.
    QPointer<QWidget> _view;
    bool _shown = false;
};
}  // namespace

// Called after each frame, so a bar is touched only when its visibility differs from what is
// wanted; this avoids needless layout work. A null bar is skipped.
void SketchToolBars::Show(bool inFront) const {
    for (QToolBar* shown : {Items.data(), Files.data(), Routes.data()}) {
        if (shown != nullptr && shown->isVisible() != inFront) {
            shown->setVisible(inFront);
        }
    }
}

SketchToolBars AddSketchToolBars(engine::EngineView& view, const SketchWorkspace& workspace,
                                 shell::CommandTable& commands) {
    SketchToolBars bars;
    // The order of these calls is the order in the window: the items join the current row, the
    // file commands open a row below, and the routes open another below that.
    bars.Items = AddCreateCommands(view, workspace, "Sketches/Panel/TXT_ItemsToolBar", "SketchItemsToolBar",
                                   kItemCommands, false);
    bars.Files = AddFileCommands(view, workspace, commands);
    bars.Routes = AddRouteCommands(view, workspace);
    return bars;
}

// The caller owns the pointer object; the view is only watched.
std::unique_ptr<edit::ISketchBackgroundCanvas> MakeViewCreatePointer(QWidget& view) {
    return std::make_unique<ViewCreatePointer>(view);
}

}  // namespace qzr::sketches
