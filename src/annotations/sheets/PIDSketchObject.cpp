#include "annotations/sheets/PIDSketchObject.h"

#include <cmath>
#include <unordered_map>

#include "annotations/markup/Targets.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchRestore.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using ordered_json = core::OrderedJson;
using pid::sketch::DrawingSerializationModel;
using pid::sketch::ItemDescriptor;
using pid::sketch::SorviPidSketchConfig;
using pid::sketch::SorviPidSketchController;
using trees::ObjectPtr;

namespace {

constexpr const char* DefaultSketchName = "PIDSketch";

SorviPidSketchController* Configs() {
    return core::InstanceLocator::Resolve<SorviPidSketchController>();
}

void ShowError(const std::string& text) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogError(text);
    }
}

using pid::sketch::SketchItemType;

bool IsLayer(const ItemDescriptor& d) {
    return d && d->Type == SketchItemType::SorviPidLayer;
}

void ScalePoint(math::types::Vector2& point, double f) {
    point.x = static_cast<float>(point.x * f);
    point.y = static_cast<float>(point.y * f);
}

void ScalePoints(std::optional<std::vector<math::types::Vector2>>& points, double f) {
    if (points) {
        for (auto& point : *points) {
            ScalePoint(point, f);
        }
    }
}

template <typename T>
void ScaleValue(T& value, double f) {
    value = static_cast<T>(value * f);
}

pid::SorviPidRepository* Repository() {
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    if (controller != nullptr && controller->ViewLoadManager() != nullptr) {
        return controller->ViewLoadManager()->Repository();
    }
    return core::InstanceLocator::Resolve<pid::SorviPidRepository>();
}

// Every object GUID of the items renewed, and every mention of an old one (links between items) with it.
void RenewObjectIds(ordered_json& content) {
    std::unordered_map<std::string, std::string> renamed;
    for (const auto& drawing : content["Drawings"]) {
        if (drawing.contains("Items") && drawing["Items"].is_array()) {
            for (const auto& item : drawing["Items"]) {
                if (item.contains("ObjectId") && item["ObjectId"].is_string()) {
                    renamed.emplace(item["ObjectId"].get<std::string>(), core::Guid::NewGuid().ToString());
                }
            }
        }
    }
    const std::function<void(ordered_json&)> walk = [&](ordered_json& value) {
        if (value.is_string()) {
            const auto found = renamed.find(value.get<std::string>());
            if (found != renamed.end()) {
                value = found->second;
            }
        } else if (value.is_structured()) {
            for (auto& child : value) {
                walk(child);
            }
        }
    };
    walk(content);
}

}  // namespace

std::vector<DrawingSerializationModel> V5ToV6Converter::SplitLayers(DrawingSerializationModel& drawingModel) {
    std::vector<DrawingSerializationModel> split;
    if (!drawingModel.Items) {
        return split;
    }
    std::vector<ItemDescriptor> layers;
    for (const auto& d : *drawingModel.Items) {
        if (IsLayer(d)) {
            layers.push_back(d);
        }
    }
    if (layers.size() < 2) {
        return split;
    }
    // Every layer but the first becomes a sketch of its own, in layer order, taking the items still left
    // that name it. An item goes to the first later layer that is the item itself (it then leads that
    // sketch) or whose name it carries; found through maps, so that the split is linear in the items.
    std::unordered_map<const pid::sketch::BaseDescriptor*, std::size_t> layerAt;
    std::unordered_map<std::string, std::size_t> firstNamed;
    for (std::size_t i = 1; i < layers.size(); ++i) {
        layerAt.try_emplace(layers[i].get(), i);
        firstNamed.try_emplace(layers[i]->Name, i);
    }
    std::vector<std::vector<ItemDescriptor>> items(layers.size());
    std::vector<ItemDescriptor> kept;
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    for (auto& d : *drawingModel.Items) {
        const auto asLayer = d ? layerAt.find(d.get()) : layerAt.end();
        const std::size_t self = asLayer != layerAt.end() ? asLayer->second : None;
        const auto named = d ? firstNamed.find(d->LayerName.value_or(std::string())) : firstNamed.end();
        const std::size_t owner = named != firstNamed.end() ? named->second : None;
        if (self != None && self <= owner) {
            continue;
        }
        if (owner != None) {
            items[owner].push_back(d);
        } else {
            kept.push_back(d);
        }
    }
    *drawingModel.Items = std::move(kept);
    for (std::size_t i = 1; i < layers.size(); ++i) {
        DrawingSerializationModel model;
        model.DrawingName = drawingModel.DrawingName;
        model.Folder = drawingModel.Folder;
        model.SketchColor = drawingModel.SketchColor;
        model.VersionIdentifier = drawingModel.VersionIdentifier;
        model.Colors = drawingModel.Colors;
        model.LineWidthFactors = drawingModel.LineWidthFactors;
        model.Items = std::vector<ItemDescriptor>{layers[i]};
        model.Items->insert(model.Items->end(), items[i].begin(), items[i].end());
        split.push_back(std::move(model));
    }
    return split;
}

void V5ToV6Converter::HandleMultiLayerSketch(DrawingSerializationModel& drawingModel,
                                             const shared::SerializationContainer& container) {
    auto split = SplitLayers(drawingModel);
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    for (std::size_t i = 0; i < split.size(); ++i) {
        auto object = PIDSketchObject::FromModel(split[i], container);
        object->SetName("V5 PID Sketch L" + std::to_string(i + 1));
        if (tree != nullptr) {
            tree->LoadAtRoot(object);
        }
    }
}

void V5ToV6Converter::ApplyV5ToV6CommentConversion() {
    const auto& config = _pidSketchObject->_sketchConfig;
    if (config && config->DrawingElement) {
        const std::string path = config->DrawingElement->Path();
        const auto cut = path.rfind('\\');
        for (const auto& d : config->Descriptors) {
            const auto* comment = dynamic_cast<const pid::sketch::CommentDescriptor*>(d.get());
            if (comment == nullptr) {
                continue;
            }
            DrawingSerializationModel model;
            model.Folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
            model.DrawingName = cut == std::string::npos ? path : path.substr(cut + 1);
            model.Items = std::vector<ItemDescriptor>{d};
            model.Identifier = core::Guid::NewGuid();
            model.VersionIdentifier = core::Guid::NewGuid();
            auto container = pid::sketch::ToContainer(model, shared::FeatureTypes::CommentSvg);
            container->Info->Name = comment->Text.value_or(std::string());
            try {
                if (auto object = CommentSVGObject::FromContainer(*container)) {
                    _pidSketchObject->AddAt(object, static_cast<int>(_pidSketchObject->Children().size()));
                }
            } catch (const std::exception& e) {
                core::Logger().LogWarning(std::string("A comment of an older sketch could not be read: ") +
                                          e.what());
            }
        }
        std::erase_if(config->Descriptors,
                      [](const ItemDescriptor& d) { return d && d->Type == SketchItemType::Comment; });
    }
    _pidSketchObject->SetName("V5 PID Sketch");
}

void V5ToV6Converter::ConvertV5ToV6(pid::sketch::BaseDescriptor& d, double f) {
    using namespace pid::sketch;
    ScalePoint(d.Position, f);
    ScaleValue(d.LineThickness, f);
    switch (d.Type) {
        case SketchItemType::Comment:
            if (auto* comment = dynamic_cast<pid::sketch::CommentDescriptor*>(&d)) {
                ScalePoint(comment->StartPosition, f);
                ScalePoint(comment->EndPosition, f);
                comment->FontSize = static_cast<std::int32_t>(std::nearbyint(comment->FontSize * f));
            }
            break;
        case SketchItemType::TextMarker:
            if (auto* marker = dynamic_cast<TextMarkerDescriptor*>(&d)) {
                ScalePoints(marker->Points, f);
                ScaleValue(marker->Thickness, f);
            }
            break;
        case SketchItemType::Routing:
            if (auto* routing = dynamic_cast<RoutingDescriptor*>(&d)) {
                ScalePoints(routing->Vertices, f);
            }
            break;
        case SketchItemType::Rectangle:
            if (auto* rectangle = dynamic_cast<RectangleDescriptor*>(&d)) {
                ScaleValue(rectangle->Width, f);
                ScaleValue(rectangle->Height, f);
            }
            break;
        case SketchItemType::Circle:
            if (auto* circle = dynamic_cast<CircleDescriptor*>(&d)) {
                ScaleValue(circle->Radius, f);
            }
            break;
        case SketchItemType::Valve:
            if (auto* valve = dynamic_cast<ValveDescriptor*>(&d)) {
                ScaleValue(valve->Width, f);
                ScaleValue(valve->Height, f);
            }
            break;
        case SketchItemType::Text:
            if (auto* text = dynamic_cast<TextDescriptor*>(&d)) {
                ScaleValue(text->FontSize, f);
            }
            break;
        case SketchItemType::Equipment:
            if (auto* equipment = dynamic_cast<EquipmentDescriptor*>(&d)) {
                ScalePoints(equipment->Vertices, f);
            }
            break;
        case SketchItemType::Legend:
            if (auto* legend = dynamic_cast<LegendDescriptor*>(&d)) {
                ScaleValue(legend->FontSize, f);
            }
            break;
        default:
            break;
    }
}

void V5ToV6Converter::ApplyV5ToV6DescriptorConversion() {
    pid::SorviPidView* view = _pidSketchObject->GetView();
    // Without an open view there is no base scale yet: the conversion waits for the sheet.
    if (_alreadyConvertedToV6 || view == nullptr || !_pidSketchObject->_sketchConfig) {
        return;
    }
    for (auto& d : _pidSketchObject->_sketchConfig->Descriptors) {
        if (d) {
            ConvertV5ToV6(*d, view->BaseScale);
        }
    }
    _alreadyConvertedToV6 = true;
}

PIDSketchObject::PIDSketchObject() {
    SetDefaultName(DefaultSketchName);
}

PIDSketchObject::~PIDSketchObject() = default;

std::string PIDSketchObject::DefaultName() const {
    const std::string name = BaseQZRObject::DefaultName();
    return name.empty() ? DefaultSketchName : name;
}

void PIDSketchObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::Show);
    AddQuickAction(trees::ActionTypes::Edit);
}

std::shared_ptr<PIDSketchObject>& PIDSketchObject::ActivePIDSketchObject() {
    static std::shared_ptr<PIDSketchObject> active;
    return active;
}

bool PIDSketchObject::IsAvailable(trees::ObjectTypes) {
    return model::render::RenderController::CurrentTab() == model::render::RenderController::SorviPidTab;
}

bool PIDSketchObject::HoldsMarkupsOf(const ITarget& target) const {
    const auto* sheet = dynamic_cast<const Targets::SorviPid*>(&target);
    const auto drawing = GetDrawingElement();
    return sheet != nullptr && drawing && base::Ascii::EqualsIgnoreCase(drawing->Path(), sheet->SorviPidPath);
}

SorviPidSketchConfig::Drawing PIDSketchObject::GetDrawingElement() const {
    return _sketchConfig ? _sketchConfig->DrawingElement : nullptr;
}

pid::SorviPidView* PIDSketchObject::GetView() const {
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    const auto drawing = GetDrawingElement();
    if (controller == nullptr || !drawing) {
        return nullptr;
    }
    for (pid::SorviPidView* view : controller->GetLoadedViews()) {
        if (view != nullptr && view->Drawing() && view->Drawing()->Equals(*drawing)) {
            return view;
        }
    }
    return nullptr;
}

bool PIDSketchObject::IsIsolationPlanEntry() const {
    const auto parent = Parent();
    return parent && parent->Type() == trees::ObjectTypes::ZidIraduIsolationPlan;
}

void PIDSketchObject::InitSketchObject(SorviPidSketchConfig::Drawing drawing, bool active) {
    _sketchConfig = std::make_shared<SorviPidSketchConfig>();
    _sketchConfig->Identifier = core::Guid::NewGuid();
    _sketchConfig->DrawingElement = std::move(drawing);
    _sketchConfig->SetActive(active, nullptr);
    if (SorviPidSketchController* configs = Configs()) {
        configs->AddSketchConfig(_sketchConfig);
        _registered = true;
        if (active) {
            _sketchConfig->SetActive(true, configs);
        }
    }
}

void PIDSketchObject::CreateNewInstance(const ObjectPtr&) {
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    if (view == nullptr || !view->Drawing()) {
        ShowError(shell::Localize("App/PidSketch/TXT_OpenSheetFirst"));
        UpdateVersion();
        return;
    }
    InitSketchObject(view->Drawing(), true);
    if (SorviPidSketchController* configs = Configs()) {
        configs->SetCurrentEditSketchConfig(_sketchConfig);
    }
    // The sketch's own layer: its items are drawn on it and take its name.
    if (auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view)) {
        if (pid::sketch::SorviPidLayerItem* layer = layers->CreateLayer()) {
            _layerObjectID = layer->ObjectId();
        }
    }
    if (_layerObjectID == core::Guid()) {
        _layerObjectID = core::Guid::NewGuid();
        auto layer = std::make_shared<pid::sketch::SorviPidLayerDescriptor>();
        layer->Type = SketchItemType::SorviPidLayer;
        layer->Name = _layerObjectID.ToString();
        layer->LayerName = layer->Name;
        layer->ObjectId = _layerObjectID;
        layer->Visible = true;
        _sketchConfig->AddDescriptor(std::move(layer));
    }
    SetCreatedSuccessfully(true);
    if (auto* messages = core::InstanceLocator::Resolve<core::MessageManager>()) {
        messages->Send(core::MessageType::SorviPidLayerChanged, true);
    }
    _newlyCreated = true;
    UpdateVersion();
}

std::shared_ptr<PIDSketchObject> PIDSketchObject::DetermineCommentSketch(
    const model::elements::ElementIdentifier&) {
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    if (tree == nullptr) {
        return nullptr;
    }
    for (const auto& object : tree->GetObjectList()) {
        if (auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object);
            sketch && sketch->_sketchConfig && sketch->_sketchConfig->IsCurrentlyInEditMode) {
            return sketch;
        }
    }
    return nullptr;
}

trees::ObjectPtr PIDSketchObject::NewSheetCommentParent(trees::TreeManager& tree) {
    SvgCommentManager* sheets = SvgCommentManager::CurrentSvgCommentManager();
    const auto element =
        sheets != nullptr ? sheets->GetSelectedElementId() : model::elements::ElementIdentifier::Empty;
    // Loaded sketches all come in editing; only the one on the sheet the comment goes on takes it.
    if (auto sketch = DetermineCommentSketch(element); sketch && sketch->Parent() != nullptr &&
                                                       sketch->GetView() != nullptr &&
                                                       sketch->GetView() == pid::SorviPidView::Current()) {
        return sketch;
    }
    return tree.DocumentRoot();
}

std::shared_ptr<PIDSketchObject> PIDSketchObject::EditedSketchOfCurrentSheet() {
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    if (view == nullptr || !view->Drawing() || tree == nullptr) {
        return nullptr;
    }
    auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
    const auto onThisSheet = [&](const std::shared_ptr<PIDSketchObject>& sketch) {
        return sketch != nullptr && sketch->Parent() != nullptr && sketch->GetView() == view &&
               sketch->Layer() != nullptr;
    };
    if (const auto& active = ActivePIDSketchObject();
        active && active->CurrentlyEdited() && onThisSheet(active)) {
        if (layers != nullptr && layers->ActiveSorviPidLayer() != active->Layer()) {
            layers->SetActiveSorviPidLayer(active->Layer());
        }
        return active;
    }
    for (const auto& object : tree->GetObjectList()) {
        if (auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object); onThisSheet(sketch)) {
            if (layers != nullptr) {
                layers->SetActiveSorviPidLayer(sketch->Layer());
            }
            sketch->Edit();
            return sketch;
        }
    }
    // A layer the user made by name without a sketch stays the one drawn on.
    if (layers != nullptr && layers->ActiveSorviPidLayer() != nullptr) {
        return nullptr;
    }
    // A new sketch makes its own layer, which becomes the active one.
    auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(
        tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::PIDSketch));
    if (sketch == nullptr) {
        return nullptr;
    }
    if (!sketch->CurrentlyEdited()) {
        sketch->Edit();
    }
    return sketch;
}

void PIDSketchObject::DefaultAction() {
    if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
        tree->ShowObject(shared_from_this(), true);
    } else {
        Show(true, false);
    }
}

std::string PIDSketchObject::GetCustomizedTreeNodeName(const std::string& oldName,
                                                       const std::string& newName) const {
    const auto drawing = GetDrawingElement();
    if (!drawing) {
        return oldName;
    }
    return (newName.empty() ? oldName : newName) + " (" + drawing->DisplayName.value_or(std::string()) + ")";
}

std::function<void()> PIDSketchObject::OnSelectInTree() {
    return [] {};
}

void PIDSketchObject::OnEndRenaming(const std::string& oldName, const std::string& newName) {
    if (oldName != newName) {
        SetPendingChanges(true);
    }
    if (_newlyCreated) {
        _newlyCreated = false;
        Edit();
    }
}

void PIDSketchObject::ActivateSorviPid(std::function<void()> then) {
    const auto drawing = GetDrawingElement();
    if (!_sketchConfig || !drawing) {
        if (then) {
            then();
        }
        return;
    }
    _sketchConfig->SetActive(true, Configs());
    _shown = true;
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::SorviPidRepository* repository = Repository();
    std::shared_ptr<pid::DrawingElement> sheet;
    if (repository != nullptr) {
        sheet = repository->GetDrawing(drawing->Path());
    }
    if (controller == nullptr || controller->ViewLoadManager() == nullptr || !sheet) {
        if (then) {
            then();
        }
        return;
    }
    if (pid::SorviPidView* view = GetView()) {
        // Open already: its tab comes to the front.
        if (controller->CurrentView() != view &&
            core::InstanceLocator::Resolve<pid::SorviPidTabController>() != nullptr) {
            core::InstanceLocator::Resolve<pid::SorviPidTabController>()->HandleTabChange(sheet, true);
        }
        if (then) {
            then();
        }
        return;
    }
    controller->ViewLoadManager()->OpenPid(
        sheet,
        [then] {
            if (then) {
                then();
            }
        },
        false);
}

std::vector<pid::sketch::BaseSketchItem*> PIDSketchObject::GetSketchItems() const {
    std::vector<pid::sketch::BaseSketchItem*> found;
    pid::SorviPidView* view = GetView();
    if (view == nullptr || _layerObjectID == core::Guid()) {
        return found;
    }
    for (pid::sketch::BaseSketchItem* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
        if (item == nullptr || item->isDestroyed()) {
            continue;
        }
        const bool onLayer = item->Layer != nullptr && !item->Layer->isDestroyed() &&
                             item->Layer->ObjectId() == _layerObjectID;
        if (onLayer || item->ObjectId() == _layerObjectID) {
            found.push_back(item);
        }
    }
    return found;
}

pid::sketch::SorviPidLayerItem* PIDSketchObject::Layer() const {
    for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
        if (item->ObjectId() == _layerObjectID) {
            return dynamic_cast<pid::sketch::SorviPidLayerItem*>(item);
        }
    }
    return nullptr;
}

void PIDSketchObject::ChangeSketchColor(const std::optional<math::types::Color>& color, float opacity) {
    if (SorviPidSketchController* configs = Configs()) {
        configs->ChangeSketchItemsColor(Layer(), GetSketchItems(), color, opacity);
    }
    ColorizeSketchComments(this, color, opacity);
    if (_sketchConfig) {
        _sketchConfig->SketchColor = color;
    }
    SetPendingChanges(true);
}

void PIDSketchObject::ColorizeSketchComments(const PIDSketchObject* sketch,
                                             const std::optional<math::types::Color>& color, float opacity) {
    if (sketch == nullptr) {
        return;
    }
    for (const trees::ObjectPtr& child : sketch->Children()) {
        const auto comment = std::dynamic_pointer_cast<CommentSVGObject>(child);
        if (!comment) {
            continue;
        }
        math::types::Color next = comment->SvgCommentDescriptor()->Color;
        if (color) {
            next = *color;
        } else {
            next.a = opacity;
        }
        comment->SetColor(next);
    }
}

void PIDSketchObject::ActivateSketchItems() {
    if (_v5ToV6Converter) {
        _v5ToV6Converter->ApplyV5ToV6DescriptorConversion();
    }
    // Items not on the sheet yet are made from the sheet's sketches.
    if (pid::SorviPidView* view = GetView(); view != nullptr && GetSketchItems().empty()) {
        pid::sketch::ApplySketchConfigs(*view);
    }
    for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
        item->SetVisible(_shown);
    }
    ChildChanged();
}

void PIDSketchObject::ApplyCustomColors(bool shown) {
    pid::SorviPidView* view = GetView();
    if (view == nullptr || !_sketchConfig) {
        return;
    }
    if (shown) {
        view->State().ApplyCustomPidItemColors(_sketchConfig->DrawingElement,
                                               &_sketchConfig->CustomPidObjectColors);
    } else {
        view->RevertColors(_sketchConfig->CustomPidObjectColors);
    }
}

void PIDSketchObject::Show(bool shown, bool isRecursiveCalled) {
    if (_sketchConfig) {
        _sketchConfig->SetActive(shown, Configs());
    }
    _shown = shown;
    const auto weak = std::weak_ptr<IBaseQZRObject>(shared_from_this());
    const auto completion = [weak, shown] {
        if (auto self = std::dynamic_pointer_cast<PIDSketchObject>(weak.lock())) {
            self->ShowRecursive(*self, shown);
            self->ApplyCustomColors(shown);
            self->ChildChanged();
        }
    };
    if (!shown) {
        for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
            item->SetVisible(false);
        }
        completion();
        if (_sketchConfig) {
            _sketchConfig->IsCurrentlyInEditMode = false;
        }
        return;
    }
    if (isRecursiveCalled) {
        ActivateSketchItems();
        completion();
        return;
    }
    ActivateSorviPid([weak, completion] {
        if (auto self = std::dynamic_pointer_cast<PIDSketchObject>(weak.lock())) {
            self->ActivateSketchItems();
            completion();
        }
    });
}

void PIDSketchObject::Edit() {
    _shown = true;
    const auto weak = std::weak_ptr<IBaseQZRObject>(shared_from_this());
    ActivateSorviPid([weak] {
        auto self = std::dynamic_pointer_cast<PIDSketchObject>(weak.lock());
        if (!self) {
            return;
        }
        self->ActivateSketchItems();
        if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
            for (const auto& object : tree->GetObjectList()) {
                if (auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object)) {
                    sketch->_currentlyEdited = false;
                }
            }
        }
        self->_currentlyEdited = true;
        if (SorviPidSketchController* configs = Configs()) {
            configs->SetCurrentEditSketchConfig(self->_sketchConfig);
        }
        ActivePIDSketchObject() = self;
        // New items go on this sketch's layer, and the label names it.
        if (pid::sketch::SorviPidLayerItem* layer = self->Layer()) {
            if (auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(self->GetView())) {
                layers->SetActiveSorviPidLayer(layer);
            }
        }
        if (auto* controller = core::InstanceLocator::Resolve<pid::SorviPidController>()) {
            controller->SetDisplayActiveLayer(self);
        } else if (auto* label = core::InstanceLocator::Resolve<pid::sketch::IActiveLayerDisplay>();
                   label != nullptr && self->Layer() != nullptr) {
            // Without the sheet controller (a panel on its own) the label is told at once.
            label->UpdateActiveLayer(self->Layer());
        }
        self->ChildChanged();
    });
}

namespace {

// The sketch while it lives, for routines that must not keep it.
std::shared_ptr<PIDSketchObject> Alive(const std::weak_ptr<trees::IBaseQZRObject>& weak) {
    return std::dynamic_pointer_cast<PIDSketchObject>(weak.lock());
}

core::Routine NameWithSheet(std::weak_ptr<trees::IBaseQZRObject> weak, pid::TextLabel text) {
    while (true) {
        const auto self = Alive(weak);
        if (!self) {
            co_return;
        }
        if (const auto drawing = self->GetDrawingElement()) {
            if (text.Text && text.SetText) {
                text.SetText(text.Text() + " (" + drawing->DisplayName.value_or(std::string()) + ")");
            }
            co_return;
        }
        co_yield nullptr;
    }
}

core::Routine ShowActiveLayer(std::weak_ptr<trees::IBaseQZRObject> weak) {
    while (true) {
        const auto self = Alive(weak);
        if (!self) {
            co_return;
        }
        if (self->GetDrawingElement()) {
            if (pid::sketch::SorviPidLayerItem* layer = self->Layer()) {
                if (auto* label = core::InstanceLocator::Resolve<pid::sketch::IActiveLayerDisplay>()) {
                    label->UpdateActiveLayer(layer);
                    co_return;
                }
            }
        }
        co_yield nullptr;
    }
}

}  // namespace

core::Routine PIDSketchObject::SetPIDSketchObjectName(pid::TextLabel text) {
    return NameWithSheet(shared_from_this(), std::move(text));
}

core::Routine PIDSketchObject::SetDisplayActiveLayer() {
    return ShowActiveLayer(shared_from_this());
}

void PIDSketchObject::Register(bool inTree) {
    if (!_sketchConfig || inTree == _registered) {
        return;
    }
    SorviPidSketchController* configs = Configs();
    if (inTree) {
        if (configs != nullptr) {
            configs->AddSketchConfig(_sketchConfig);
        }
    } else {
        ApplyCustomColors(false);
        for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
            item->SetVisible(false);
        }
        if (configs != nullptr) {
            configs->RemoveSketchConfig(_sketchConfig);
        }
    }
    _registered = inTree;
}

void PIDSketchObject::ParentChanged() {
    Register(Parent() != nullptr);
}

void PIDSketchObject::Dispose() {
    if (ActivePIDSketchObject().get() == this) {
        ActivePIDSketchObject().reset();
    }
    Register(false);
    // Gone for good: the layer leaves every open view of the sheet, unless a sketch still in the tree
    // (the same one loaded again) holds it.
    if (SorviPidSketchController* configs = Configs(); configs != nullptr && GetDrawingElement()) {
        for (const auto& config : configs->GetSketchConfigs(GetDrawingElement())) {
            for (const auto& d : config->Descriptors) {
                if (d && d->ObjectId == _layerObjectID) {
                    return;
                }
            }
        }
    }
    if (pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
        controller != nullptr) {
        for (pid::SorviPidView* view : controller->GetLoadedViews()) {
            if (view == nullptr || !view->Drawing() || !GetDrawingElement() ||
                !view->Drawing()->Equals(*GetDrawingElement())) {
                continue;
            }
            auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
            for (pid::sketch::BaseSketchItem* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
                auto* layer = dynamic_cast<pid::sketch::SorviPidLayerItem*>(item);
                if (layers != nullptr && layer != nullptr && !layer->isDestroyed() &&
                    layer->ObjectId() == _layerObjectID) {
                    layers->DeleteSorviPidLayer(layer);
                    break;
                }
            }
        }
    }
}

std::shared_ptr<shared::SerializationContainer> PIDSketchObject::PrepareContainer() {
    DrawingSerializationModel model;
    if (_sketchConfig) {
        model = DrawingSerializationModel::FromConfig(*_sketchConfig);
    }
    model.VersionIdentifier = _version;
    auto container = pid::sketch::ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    container->Info->Name = Name().empty() ? DefaultName() : Name();
    return container;
}

std::optional<std::string> PIDSketchObject::SavedContent() {
    if (!_sketchConfig) {
        return std::nullopt;
    }
    return PrepareContainer()->Content;
}

core::Routine PIDSketchObject::ToContainer(trees::ContainerCallback callback) {
    co_yield nullptr;
    if (_v5ToV6Converter && !_v5ToV6Converter->ConvertionDone()) {
        ShowError(shell::Localize("App/PidSketch/TXT_OpenOlderSketchFirst"));
        co_return;
    }
    // The items on the open sheet are what is saved.
    if (SorviPidSketchController* configs = Configs(); configs != nullptr && _sketchConfig) {
        if (pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>()) {
            configs->UpdateDescriptors(_sketchConfig->DrawingElement, controller->GetLoadedViews());
        }
    }
    // Symbols' descriptors are complete once their custom attribute values have been looked up.
    while (pid::sketch::CustomSymbolItem::ReceivingCustomAttributeJobs > 0) {
        co_yield nullptr;
    }
    callback(PrepareContainer());
}

ObjectPtr PIDSketchObject::CreateCopy() {
    auto container = PrepareContainer();
    // A copy is a sketch of its own: new identities for it and its items (links between them follow).
    ordered_json content = ordered_json::parse(*container->Content);
    RenewObjectIds(content);
    const core::Guid identifier = core::Guid::NewGuid();
    const core::Guid version = core::Guid::NewGuid();
    for (auto& drawing : content["Drawings"]) {
        drawing["Identifier"] = identifier.ToString();
        drawing["VersionIdentifier"] = version.ToString();
    }
    container->Info->Identifier = identifier;
    container->Info->VersionIdentifier = version;
    container->Content = content.dump(2);
    return FromContainer(*container);
}

std::shared_ptr<PIDSketchObject> PIDSketchObject::FromModel(const DrawingSerializationModel& model,
                                                            const shared::SerializationContainer& container) {
    auto object = trees::Make<PIDSketchObject>();
    const ItemDescriptor* layer = nullptr;
    if (model.Items) {
        for (const auto& d : *model.Items) {
            if (IsLayer(d)) {
                layer = &d;
                break;
            }
        }
    }
    if (layer == nullptr) {
        throw base::FormatError("The P&ID sketch " + (container.Info ? container.Info->Name : std::string()) +
                                " holds no layer");
    }
    object->_layerObjectID = pid::sketch::DescriptorObjectId(*layer);
    pid::SorviPidRepository* repository = Repository();
    object->_sketchConfig =
        model.ToSketchConfig([repository](const std::string& folder, const std::string& name) {
            return repository != nullptr
                       ? repository->GetDrawing(pid::DrawingSerializationModel{folder, name})
                       : nullptr;
        });
    object->_sketchConfig->CustomPidObjectColors = model.Colors.value_or(pid::DrawingState::GuidColors{});
    if (SorviPidSketchController* configs = Configs()) {
        configs->AddSketchConfig(object->_sketchConfig);
        object->_registered = true;
    }
    object->_sketchConfig->IsCurrentlyInEditMode = true;
    const std::string name = container.Info ? container.Info->Name : std::string();
    object->SetName(name);
    object->_version = container.Info ? container.Info->VersionIdentifier : core::Guid();
    object->_shown = false;
    // Containers of the older form carry no name.
    if (name.empty()) {
        object->_v5ToV6Converter = std::make_unique<V5ToV6Converter>(object.get());
        object->_v5ToV6Converter->ApplyV5ToV6CommentConversion();
    }
    return object;
}

ObjectPtr PIDSketchObject::FromContainer(const shared::SerializationContainer& container) {
    if (!container.Info) {
        throw base::ArgumentNullError("container");
    }
    auto models = pid::sketch::ReadContent(container.Content ? std::string_view(*container.Content) : "{}");
    if (models.empty()) {
        auto object = trees::Make<PIDSketchObject>();
        ActivePIDSketchObject() = object;
        core::Logger().LogError("There is no graphic for loaded pid sketch");
        return object;
    }
    pid::SorviPidRepository* repository = Repository();
    const auto sheet = repository != nullptr ? repository->GetDrawing(pid::DrawingSerializationModel{
                                                   models.front().Folder, models.front().DrawingName})
                                             : nullptr;
    if (!sheet) {
        ShowError(core::Format(shell::Localize("App/PidSketch/TXT_NoMatchedDrawing"), container.Info->Name,
                               models.front().DrawingName));
        return nullptr;
    }
    V5ToV6Converter::HandleMultiLayerSketch(models.front(), container);
    auto sketch = FromModel(models.front(), container);
    ActivePIDSketchObject() = sketch;
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    for (std::size_t i = 1; i < models.size(); ++i) {
        auto further = FromModel(models[i], container);
        further->SetName("V5 PID Sketch " + std::to_string(i));
        if (tree != nullptr) {
            tree->LoadAtRoot(further);
        }
    }
    return sketch;
}

void PIDSketchObject::ShowSketchObject(const pid::sketch::SketchConfigPtr& config, std::optional<bool> show) {
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    if (tree == nullptr || !config) {
        return;
    }
    for (const auto& object : tree->GetObjectList()) {
        auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object);
        if (sketch && sketch->_sketchConfig && *sketch->_sketchConfig == *config) {
            const bool shown = show.value_or(sketch->_shown);
            if (shown != sketch->_shown || !show) {
                sketch->Show(shown, false);
            }
            // Showing a sketch ends the editing of every other one; the sketch open for editing goes on
            // collecting what is drawn on its sheet.
            if (shown && ActivePIDSketchObject() == sketch) {
                if (SorviPidSketchController* configs = Configs()) {
                    configs->SetCurrentEditSketchConfig(sketch->_sketchConfig);
                }
            }
            return;
        }
    }
}

void PIDSketchObjectDisplay::ShowSketchObject(const pid::sketch::SketchConfigPtr& config,
                                              std::optional<bool> show) {
    PIDSketchObject::ShowSketchObject(config, show);
}

std::vector<pid::sketch::BaseSketchItem*> PIDSketchObjectDisplay::ItemsOfEditedSketch() const {
    const auto& sketch = PIDSketchObject::ActivePIDSketchObject();
    return sketch ? sketch->GetSketchItems() : std::vector<pid::sketch::BaseSketchItem*>{};
}

void PIDSketchObject::RegisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.RegisterFactory(trees::ObjectTypes::PIDSketch, [] { return trees::Make<PIDSketchObject>(); });
    registry.RegisterReader(shared::FeatureTypes::SorvipidSketch,
                            [](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container);
                            });
}

void PIDSketchObject::UnregisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.UnregisterFactory(trees::ObjectTypes::PIDSketch);
    registry.UnregisterReader(shared::FeatureTypes::SorvipidSketch);
}

}  // namespace qzr::annotations
