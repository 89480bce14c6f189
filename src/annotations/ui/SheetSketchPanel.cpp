/*
 * Fills command rows for the sketch group and keeps its layer and symbol lists in step with the
 * view being shown. Commands either act on the current layer manager or place an item, and both
 * ways of placing one first open the edited sketch and make sure of a default layer. Update
 * compares the current view with the one last shown and calls Refresh on a change, which also
 * gives the symbol list another chance to load. AddLayerWidgets can supply an EditLayerController,
 * to which creating and renaming a layer are then handed over.
 */
#include "annotations/ui/SheetSketchPanel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/ColorisePidSketchObject.h"
#include "annotations/ui/DisplayActiveLayer.h"
#include "annotations/ui/EditLayerController.h"
#include "annotations/ui/PIDSketchUiController.h"
#include "annotations/ui/SorviPidLayerViewControler.h"
#include "shell/ui/ColorSetter.h"

#include "core/messages/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/input/UiIds.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/sketch/CopyController.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/sketch/SymbolCatalogue.h"
#include "pid/view/SorviPidView.h"
#include "shared/uri/Uri.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::annotations {

using pid::sketch::SketchItemFactory;
using pid::sketch::SketchItemType;
using pid::sketch::SorviPidLayerManager;

namespace {

// The group's commands, whose rows the panel sets.
constexpr interaction::UIID kPanelCommands[] = {
    interaction::UIID::SorviPidSketchText,  interaction::UIID::SorviPidCopy,
    interaction::UIID::SorviPidCreateLayer, interaction::UIID::SorviPidEditLayerName,
    interaction::UIID::ResetLayer,          interaction::UIID::ResetLayers,
};

}  // namespace

// Handlers that capture this depend on OnDestroy to take their rows out again. The others capture
// nothing and look up the current controller or manager when the command runs, so a missing one
// makes the command do nothing.
SheetSketchPanel::SheetSketchPanel(SheetSketchPanelServices services, shell::CommandTable& commands,
                                   QListWidget* layers, QLineEdit* layerName, QListWidget* symbols)
    : _services(std::move(services)),
      _commands(commands),
      _layers(layers),
      _layerName(layerName),
      _symbols(symbols) {
    using interaction::UIID;
    _commands.Set(UIID::SorviPidSketchText, [this] { AddItem(static_cast<int>(SketchItemType::Text)); });
    _commands.Set(UIID::SorviPidCopy, [] {
        if (auto* copies = pid::sketch::CopyController::Current()) {
            copies->Copy();
        }
    });
    _commands.Set(UIID::SorviPidCreateLayer, [this] { CreateLayer(); });
    _commands.Set(UIID::SorviPidEditLayerName, [this] { RenameLayer(); });
    _commands.Set(UIID::ResetLayer, [] {
        if (auto* layers = SorviPidLayerManager::Current()) {
            layers->DeleteSorviPidLayer();
        }
    });
    _commands.Set(UIID::ResetLayers, [] {
        if (auto* layers = SorviPidLayerManager::Current()) {
            layers->DeleteAllSorviPidLayers();
        }
    });
    if (_symbols) {
        QObject::connect(_symbols, &QListWidget::itemClicked, _symbols,
                         [this](QListWidgetItem* item) { ChooseSymbol(_symbols->row(item)); });
    }
}

// The catalogue is requested at most once. The flag is set only after the paths are found, so a
// call made before they are available leaves the request open for the next Refresh.
void SheetSketchPanel::LoadSymbols() {
    if (_symbolsAsked || !_symbols) {
        return;
    }
    const model::ModelFilePathProvider* paths = _services.Paths ? _services.Paths() : nullptr;
    if (paths == nullptr) {
        return;
    }
    _symbolsAsked = true;
    pid::sketch::SymbolCatalogue::Load(
        std::make_shared<const model::ModelFilePathProvider>(*paths),
        _services.Jobs ? _services.Jobs() : nullptr,
        [this, alive = lifetimeToken()](std::vector<std::string> files) {
            // The callback can outlive the panel, so the token has to be tested before the member
            // is read.
            if (alive.expired() || !_symbols) {
                return;
            }
            _symbols->clear();
            for (const std::string& file : files) {
                // For "a/b/Valve.svg" the cut after the last slash gives "Valve.svg", and dropping
                // the extension gives "Valve". Without a slash, npos + 1 wraps to 0 and the whole
                // string is kept; a leading dot, as in ".svg", is not taken for an extension.
                // Unescaping comes last, so an escaped slash or dot cannot shift the cuts.
                std::string name = file.substr(file.find_last_of('/') + 1);
                if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
                    name.resize(dot);
                }
                auto* entry = new QListWidgetItem(
                    QString::fromStdString(shared::Uri::UnescapeDataString(name)), _symbols);
                // The shown name has lost its folder and extension, so the full entry is stored
                // here for ChooseSymbol to read back.
                entry->setData(Qt::UserRole, QString::fromStdString(file));
                entry->setToolTip(QString::fromStdString(file));
            }
        });
}

// Called for its effect on the sketches; the result is not used. Callers run it before they create
// an item or enter create mode.
void SheetSketchPanel::TakeIntoEditedSketch() const {
    if (const SheetSketchObjects* sketches = _services.Sketches ? _services.Sketches() : nullptr) {
        sketches->EditedSketchOfCurrentSheet();
    }
}

// Places nothing itself, but puts the sketch controller into create mode. Unlike AddItem, it
// carries on when the view has no layer manager.
void SheetSketchPanel::ChooseSymbol(int row) {
    if (!_symbols || row < 0 || row >= _symbols->count()) {
        return;
    }
    auto* controller = pid::sketch::SketchController::Current();
    if (controller == nullptr) {
        return;
    }
    TakeIntoEditedSketch();
    if (auto* layers = SorviPidLayerManager::GetLayerManager(SketchItemFactory::CurrentView())) {
        layers->CreateDefaultLayer();
    }
    // Set before the mode is activated, which would otherwise start with the path of an earlier
    // choice.
    controller->CustomSymbolFilePath = _symbols->item(row)->data(Qt::UserRole).toString().toStdString();
    controller->ActivateCreateMode(SketchItemType::CustomSymbol);
}

// The layer name's parent must have a box layout for the label and the colour setter to be added.
// Otherwise DisplayActiveLayer gets a null label and no colour object is created.
void SheetSketchPanel::AddLayerWidgets(engine::SceneObject& object, const SheetSketchPanelServices& services,
                                       QAbstractButton* applyButton, QAbstractButton* editedButton,
                                       QLineEdit* layerName) {
    object.AddComponent<EditLayerController>(applyButton, editedButton, layerName);
    QWidget* group = layerName != nullptr ? layerName->parentWidget() : nullptr;
    auto* layout = group != nullptr ? qobject_cast<QBoxLayout*>(group->layout()) : nullptr;
    if (layout == nullptr) {
        object.AddComponent<DisplayActiveLayer>(nullptr, services.Viewer);
        return;
    }
    // Looked up by object name first, so a repeated call for the same group reuses the label.
    auto* label = group->findChild<QLabel*>("SorviPidActiveLayer");
    if (label == nullptr) {
        label = new QLabel(group);
        label->setObjectName("SorviPidActiveLayer");
        auto* list = group->findChild<QListWidget*>("SorviPidLayerList");
        // The label takes the list's place and pushes it down: with the list at index 2, the label
        // becomes 2 and the list 3. A list that is absent or not directly in this layout gives -1,
        // and the label goes to the end.
        const int at = list != nullptr ? layout->indexOf(list) : -1;
        layout->insertWidget(at < 0 ? layout->count() : at, label);
    }
    object.AddComponent<DisplayActiveLayer>(label, services.Viewer);
    engine::SceneObject* colours = engine::SceneObject::Create("PidSketchColorPanel", &object);
    auto* listener = colours->AddComponent<ColorisePidSketchObject>(services.SketchConfigurations);
    auto* setter = colours->AddComponent<shell::ColorSetter>(listener, group, services.Colours);
    setter->widget()->setObjectName("PidSketchColorPanel");
    layout->addWidget(setter->widget());
}

// Refresh finds this component through GetComponent, so it has to be added before the first
// Refresh in Start.
void SheetSketchPanel::Awake() {
    sceneObject().AddComponent<SorviPidLayerViewControler>(_layers, _layerName, _services.Messages);
}

void SheetSketchPanel::Start() {
    Refresh();
}

void SheetSketchPanel::OnDestroy() {
    // A row set in the constructor must also be in kPanelCommands, or its handler would stay in
    // the table after the panel is gone.
    for (const interaction::UIID id : kPanelCommands) {
        _commands.Remove(id);
    }
}

void SheetSketchPanel::Update() {
    if (SketchItemFactory::CurrentView() != _shown) {
        Refresh();
    }
}

void SheetSketchPanel::Refresh() {
    // Recorded first, so Update stays quiet until the view changes again.
    _shown = SketchItemFactory::CurrentView();
    LoadSymbols();
    if (auto* list = GetComponent<SorviPidLayerViewControler>()) {
        list->UpdateList();
    }
}

void SheetSketchPanel::AddItem(int type) {
    pid::SorviPidView* view = SketchItemFactory::CurrentView();
    auto* manager = SorviPidLayerManager::GetLayerManager(view);
    if (manager == nullptr) {
        return;
    }
    // The item goes into a sketch of the object tree, on its layer.
    TakeIntoEditedSketch();
    manager->CreateDefaultLayer();
    // Read after CreateDefaultLayer so that a layer made there can be picked up; with none active,
    // the descriptor keeps its own layer name.
    const auto* layer = manager->ActiveSorviPidLayer();
    // The item is centred on the camera: a position of (120, 45, -10) gives (120, 45). Without a
    // camera the default vector is used.
    math::types::Vector2 middle;
    if (view->SorviPidCamera != nullptr) {
        const auto p = view->SorviPidCamera->transform().position();
        middle = {p.x, p.y};
    }
    const auto itemType = static_cast<SketchItemType>(type);
    SketchItemFactory::GetFactory(itemType).CreateStandardItem([&](pid::sketch::BaseDescriptor& d) {
        d.Position = middle;
        if (layer != nullptr) {
            d.LayerName = layer->Name();
        }
        // Only text descriptors get these values; other item types pass through with position and
        // layer alone.
        if (auto* text = dynamic_cast<pid::sketch::TextDescriptor*>(&d)) {
            text->TextContent = shell::ScriptLocalization::App_Sketch::TT_Text();
            text->FontName = "Arial";
            text->FontSize = 120;
        }
    });
}

// With an EditLayerController the list is refreshed whatever came of the click. Without one, the
// new layer is made active and shown only if Create returned it; a missing name field counts as an
// empty name.
void SheetSketchPanel::CreateLayer() {
    if (auto* field = GetComponent<EditLayerController>()) {
        field->OnApplyButtonClick();
        Refresh();
        return;
    }
    if (auto* manager = SorviPidLayerManager::Current()) {
        auto* layer = manager->Create(_layerName ? _layerName->text().toStdString() : std::string());
        if (layer != nullptr) {
            manager->SetActiveSorviPidLayer(layer);
            Refresh();
        }
    }
}

void SheetSketchPanel::RenameLayer() {
    if (auto* field = GetComponent<EditLayerController>()) {
        field->EditLayerName();
        return;
    }
    auto* manager = SorviPidLayerManager::Current();
    if (manager == nullptr) {
        return;
    }
    // Renaming needs an active layer; without one the manager reports "SelectError" and nothing is
    // edited.
    if (auto* active = manager->ActiveSorviPidLayer()) {
        (void)manager->EditSorviPidLayer(_layerName ? _layerName->text().toStdString() : std::string(),
                                         active);
    } else {
        manager->ErrorMessage("SelectError");
    }
}

}  // namespace qzr::annotations
