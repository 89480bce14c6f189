#include "annotations/sheets/PIDSketchObject.h"

#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "annotations/sheets/CommentSVGObject.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using nlohmann::ordered_json;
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

int ItemType(const ItemDescriptor& d) {
    return pid::sketch::DescriptorType(d);
}

std::string StringMember(const ItemDescriptor& d, const char* key) {
    const auto found = d.find(key);
    return found != d.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool IsLayer(const ItemDescriptor& d) {
    return ItemType(d) == pid::sketch::SorviPidLayerItemType;
}

void Scale(ordered_json& value, double f) {
    if (value.is_number()) {
        value = value.get<double>() * f;
    }
}

void ScalePoint(ordered_json& point, double f) {
    if (point.is_object()) {
        for (const char* axis : {"x", "y"}) {
            if (point.contains(axis)) {
                Scale(point[axis], f);
            }
        }
    }
}

void ScaleMember(ItemDescriptor& d, const char* key, double f) {
    if (d.contains(key)) {
        Scale(d[key], f);
    }
}

void ScalePoints(ItemDescriptor& d, const char* key, double f) {
    if (d.contains(key) && d[key].is_array()) {
        for (auto& point : d[key]) {
            ScalePoint(point, f);
        }
    }
}

pid::SorviPidRepository* Repository() {
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
    if (controller != nullptr && controller->ViewLoadManager() != nullptr) {
        return controller->ViewLoadManager()->Repository();
    }
    return core::InstanceLocator::Resolve<pid::SorviPidRepository>();
}

// Every object GUID of the items renewed, and every mention of an old one (links between items) with it.
void RenewObjectIds(std::vector<ItemDescriptor>& descriptors) {
    std::unordered_map<std::string, std::string> renamed;
    for (const auto& d : descriptors) {
        const std::string id = StringMember(d, "ObjectId");
        if (!id.empty()) {
            renamed.emplace(id, core::Guid::NewGuid().ToString());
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
    for (auto& d : descriptors) {
        walk(d);
    }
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
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const ItemDescriptor& layer = layers[i];
        const std::string name = StringMember(layer, "Name");
        const std::string layerId = StringMember(layer, "ObjectId");
        std::vector<ItemDescriptor> items;
        std::vector<ItemDescriptor> kept;
        bool layerRemoved = false;
        for (auto& d : *drawingModel.Items) {
            const bool isThisLayer =
                IsLayer(d) && StringMember(d, "ObjectId") == layerId && StringMember(d, "Name") == name;
            if (isThisLayer && !layerRemoved) {
                layerRemoved = true;
                continue;
            }
            if (!isThisLayer && StringMember(d, "LayerName") == name) {
                items.push_back(std::move(d));
            } else {
                kept.push_back(std::move(d));
            }
        }
        *drawingModel.Items = std::move(kept);
        DrawingSerializationModel model;
        model.DrawingName = drawingModel.DrawingName;
        model.Folder = drawingModel.Folder;
        model.SketchColor = drawingModel.SketchColor;
        model.VersionIdentifier = drawingModel.VersionIdentifier;
        model.Colors = drawingModel.Colors;
        model.LineWidthFactors = drawingModel.LineWidthFactors;
        model.Items = std::vector<ItemDescriptor>{layer};
        model.Items->insert(model.Items->end(), items.begin(), items.end());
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
            if (ItemType(d) != pid::sketch::CommentItemType) {
                continue;
            }
            DrawingSerializationModel model;
            model.Folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
            model.DrawingName = cut == std::string::npos ? path : path.substr(cut + 1);
            model.Items = std::vector<ItemDescriptor>{d};
            model.Identifier = core::Guid::NewGuid();
            model.VersionIdentifier = core::Guid::NewGuid();
            auto container = pid::sketch::ToContainer(model, shared::FeatureTypes::CommentSvg);
            container->Info->Name = StringMember(d, "Text");
            try {
                if (auto comment = CommentSVGObject::FromContainer(*container)) {
                    _pidSketchObject->AddAt(comment, static_cast<int>(_pidSketchObject->Children().size()));
                }
            } catch (const std::exception& e) {
                core::Logger().LogWarning(std::string("A comment of an older sketch could not be read: ") +
                                          e.what());
            }
        }
        std::erase_if(config->Descriptors,
                      [](const ItemDescriptor& d) { return ItemType(d) == pid::sketch::CommentItemType; });
    }
    _pidSketchObject->SetName("V5 PID Sketch");
}

void V5ToV6Converter::ConvertV5ToV6(ItemDescriptor& d, double f) {
    if (!d.is_object()) {
        return;
    }
    if (d.contains("Position")) {
        ScalePoint(d["Position"], f);
    }
    ScaleMember(d, "LineThickness", f);
    switch (ItemType(d)) {
        case 1:  // comment
            if (d.contains("StartPosition")) {
                ScalePoint(d["StartPosition"], f);
            }
            if (d.contains("EndPosition")) {
                ScalePoint(d["EndPosition"], f);
            }
            if (d.contains("FontSize") && d["FontSize"].is_number()) {
                d["FontSize"] = static_cast<int>(std::nearbyint(d["FontSize"].get<double>() * f));
            }
            break;
        case 3:  // text marker
            ScalePoints(d, "Points", f);
            ScaleMember(d, "Thickness", f);
            break;
        case 4:   // routing
        case 11:  // equipment
            ScalePoints(d, "Vertices", f);
            break;
        case 5:  // rectangle
        case 7:  // valve
            ScaleMember(d, "Width", f);
            ScaleMember(d, "Height", f);
            break;
        case 6:  // circle
            ScaleMember(d, "Radius", f);
            break;
        case 10:  // text
        case 12:  // legend
            ScaleMember(d, "FontSize", f);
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
        ConvertV5ToV6(d, view->BaseScale);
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

SorviPidSketchConfig::Drawing PIDSketchObject::GetDrawingElement() const {
    return _sketchConfig ? _sketchConfig->DrawingElement : nullptr;
}

pid::SorviPidView* PIDSketchObject::GetView() const {
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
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
        if (active) {
            _sketchConfig->SetActive(true, configs);
        }
    }
}

void PIDSketchObject::CreateNewInstance(const ObjectPtr&) {
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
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
    _layerObjectID = core::Guid::NewGuid();
    ItemDescriptor layer = ordered_json::object();
    layer["Name"] = Name().empty() ? DefaultName() : Name();
    layer["LayerName"] = layer["Name"];
    layer["Type"] = pid::sketch::SorviPidLayerItemType;
    layer["ObjectId"] = _layerObjectID.ToString();
    layer["Visible"] = true;
    _sketchConfig->AddDescriptor(std::move(layer));
    SetCreatedSuccessfully(true);
    if (auto* messages = core::InstanceLocator::Resolve<core::MessageManager>()) {
        messages->Send(core::MessageType::SorviPidLayerChanged, true);
    }
    _newlyCreated = true;
    UpdateVersion();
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
    if (_sketchConfig) {
        // The layer carries the sketch's name.
        for (auto& d : _sketchConfig->Descriptors) {
            if (IsLayer(d) && StringMember(d, "ObjectId") == _layerObjectID.ToString()) {
                d["Name"] = Name();
            }
        }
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
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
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
        if (controller->CurrentView() != view && pid::SorviPidTabController::Instance() != nullptr) {
            pid::SorviPidTabController::Instance()->HandleTabChange(sheet, true);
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

void PIDSketchObject::ActivateSketchItems() {
    if (_v5ToV6Converter) {
        _v5ToV6Converter->ApplyV5ToV6DescriptorConversion();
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
        view->State().ClearColors(view->State().ConvertColors(&_sketchConfig->CustomPidObjectColors));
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
        self->ChildChanged();
    });
}

void PIDSketchObject::Dispose() {
    if (ActivePIDSketchObject().get() == this) {
        ActivePIDSketchObject().reset();
    }
    if (_sketchConfig) {
        ApplyCustomColors(false);
        if (SorviPidSketchController* configs = Configs()) {
            configs->RemoveSketchConfig(_sketchConfig);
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

core::Routine PIDSketchObject::ToContainer(trees::ContainerCallback callback) {
    co_yield nullptr;
    if (_v5ToV6Converter && !_v5ToV6Converter->ConvertionDone()) {
        ShowError(shell::Localize("App/PidSketch/TXT_OpenOlderSketchFirst"));
        co_return;
    }
    callback(PrepareContainer());
}

ObjectPtr PIDSketchObject::CreateCopy() {
    auto container = PrepareContainer();
    auto models = pid::sketch::ReadContent(*container->Content);
    // A copy is a sketch of its own: new identities for it and its items.
    for (auto& model : models) {
        model.Identifier = core::Guid::NewGuid();
        model.VersionIdentifier = core::Guid::NewGuid();
        if (model.Items) {
            RenewObjectIds(*model.Items);
        }
    }
    container->Info->Identifier = models.empty() ? core::Guid::NewGuid() : models.front().Identifier;
    container->Info->VersionIdentifier =
        models.empty() ? core::Guid::NewGuid() : models.front().VersionIdentifier;
    container->Content = pid::sketch::WriteContent(models);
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
    }
    object->_sketchConfig->IsCurrentlyInEditMode = true;
    const std::string name = container.Info ? container.Info->Name : std::string();
    object->SetName(name);
    object->_container = container;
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
    auto models = pid::sketch::ReadContent(container.Content.value_or("{}"));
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
