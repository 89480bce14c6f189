#pragma once

// The sketch group of the sheet menu: rectangles, circles and texts placed on the open sheet's active
// layer, the symbols of the model's catalogue (a click on one places it), and the sheet's layers listed,
// created, renamed, selected and deleted.

#include <QPointer>

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "shell/ui/ColorSetter.h"

class QAbstractButton;
class QLineEdit;
class QListWidget;
class QWidget;

namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::core {
class ExecutionController;
class MessageManager;
}  // namespace qzr::core
namespace qzr::pid {
class SorviPidController;
class SorviPidView;
namespace sketch {
class SorviPidSketchController;
}
}  // namespace qzr::pid

namespace qzr::shell {
class CommandTable;
}

namespace qzr::annotations {

class SheetSketchObjects;

// What the panel reaches of the open model: its file paths (for the symbol catalogue) and the tree's
// sketch objects (which one takes what is placed); none while the model is not there.
struct SheetSketchPanelServices {
    std::function<const model::ModelFilePathProvider*()> Paths;
    std::function<const SheetSketchObjects*()> Sketches;
    // What the layer list, the active layer's label and the colour panel reach: the message bus, the
    // P&ID viewer and the sheets' sketches.
    std::function<core::MessageManager*()> Messages;
    std::function<pid::SorviPidController*()> Viewer;
    std::function<const pid::sketch::SorviPidSketchController*()> SketchConfigurations;
    // Reads the symbol catalogue's files (none: the catalogue stays empty).
    std::function<core::ExecutionController*()> Jobs;
    // The colour panel's full colour picker and the pipette its swatches feed.
    shell::ColorSetterServices Colours;
};

class SheetSketchPanel final : public engine::Component {
public:
    // Sets the rows of the group's commands (text, copy, layer commands) in `commands`, the menu's command
    // table, which outlives the panel; they go with it.
    SheetSketchPanel(SheetSketchPanelServices services, shell::CommandTable& commands, QListWidget* layers,
                     QLineEdit* layerName, QListWidget* symbols = nullptr);

    // The layer name field's controller, the label naming the sketch open for editing (above the layer
    // list) and the sketch's colour panel (below the layer commands), on the panel's object.
    static void AddLayerWidgets(engine::SceneObject& object, const SheetSketchPanelServices& services,
                                QAbstractButton* applyButton, QAbstractButton* editedButton,
                                QLineEdit* layerName);

    // Shows the layers of the sheet in front (through the panel's SorviPidLayerViewControler, which it
    // adds on its object).
    void Refresh();
    // A new item of the type at the middle of the visible sheet, on the active layer (a first layer is
    // made when the sheet has none).
    void AddItem(int type);
    void CreateLayer();
    void RenameLayer();
    // Lists the catalogue's symbols once a model is open.
    void LoadSymbols();
    // The symbol of the row is placed with the next click on the sheet in front.
    void ChooseSymbol(int row);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Puts what is placed next into a sketch of the tree.
    void TakeIntoEditedSketch() const;

    SheetSketchPanelServices _services;
    shell::CommandTable& _commands;
    QPointer<QListWidget> _layers;
    QPointer<QLineEdit> _layerName;
    QPointer<QListWidget> _symbols;
    bool _symbolsAsked = false;
    pid::SorviPidView* _shown = nullptr;
};

// Adds the panel, once a package is open, to a scene object "SheetSketchPanel" of the current scene, over
// the sheet menu's sketch group that the shell's menu made in `window` (its layer list and name field,
// the symbol catalogue and the layer buttons, found by their names); its commands are rows of `commands`.
engine::Ref<SheetSketchPanel> InstallSheetSketchPanel(QWidget& window, shell::CommandTable& commands);

}  // namespace qzr::annotations
