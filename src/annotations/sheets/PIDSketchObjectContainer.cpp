/*
 * Saves a sketch as a container, reads it back, and copies it by doing both in turn. Saving runs
 * from ToContainer, which first brings the descriptors up to date from the open views, to
 * PrepareContainer, which writes `_sketchConfig` as it stands. Loading runs from FromContainer,
 * which checks the sheet, to FromModel, which builds the config, adds it to the controller and
 * takes the layer id from the content. An empty container name marks the older form throughout, so
 * saving always writes a name.
 */
#include <unordered_map>

#include "annotations/sheets/PIDSketchObject.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "shell/Texts.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

// How a sketch object is saved in project files, copied, and read back.

namespace qzr::annotations {

using ordered_json = core::OrderedJson;
using pid::sketch::DrawingSerializationModel;
using pid::sketch::ItemDescriptor;
using pid::sketch::SorviPidSketchController;
using trees::ObjectPtr;

namespace {

// Every object GUID of the items renewed, and every mention of an old one (links between items) with it.
void RenewObjectIds(ordered_json& content) {
    // Two passes are needed: an item may link to one further down the list, so the map has to be
    // complete before anything is replaced. If item A names item B, both get new ids first, and
    // then the link in A is rewritten to B's new id.
    std::unordered_map<std::string, std::string> renamed;
    for (const auto& drawing : content["Drawings"]) {
        if (drawing.contains("Items") && drawing["Items"].is_array()) {
            for (const auto& item : drawing["Items"]) {
                if (item.contains("ObjectId") && item["ObjectId"].is_string()) {
                    // emplace keeps the first entry, so an id that occurs twice gets one new id
                    // and both places still agree.
                    renamed.emplace(item["ObjectId"].get<std::string>(), core::Guid::NewGuid().ToString());
                }
            }
        }
    }
    // A std::function, so that the lambda can call itself. Only strings that equal an old id as a
    // whole are replaced; an id inside a longer text stays, and so do object keys.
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

std::shared_ptr<shared::SerializationContainer> PIDSketchObject::PrepareContainer() {
    DrawingSerializationModel model;
    if (_sketchConfig) {
        model = DrawingSerializationModel::FromConfig(*_sketchConfig);
    }
    // The object's own version goes into the content, replacing whatever the config gave the
    // model.
    model.VersionIdentifier = _version;
    auto container = pid::sketch::ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    // Never left empty: FromModel would take a nameless container for the older form and attach a
    // converter to it.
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
        _services->ShowError(shell::Localize("App/PidSketch/TXT_OpenOlderSketchFirst"));
        // Ends without calling the callback, so nothing is delivered for an older sketch that has
        // not been converted yet.
        co_return;
    }
    // The items on the open sheet are what is saved.
    if (SorviPidSketchController* configs = _services->Program.SheetSketches();
        configs != nullptr && _sketchConfig) {
        if (pid::SorviPidController* controller = _services->Program.Viewer()) {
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
    // The layer is one of the items, so the copy also gets a layer id of its own. With the old id,
    // GetSketchItems would return the original's items for the copy as well.
    RenewObjectIds(content);
    const core::Guid identifier = core::Guid::NewGuid();
    const core::Guid version = core::Guid::NewGuid();
    for (auto& drawing : content["Drawings"]) {
        // The identities stand both in the content and in the container's Info, and the two must
        // be set alike.
        drawing["Identifier"] = identifier.ToString();
        drawing["VersionIdentifier"] = version.ToString();
    }
    container->Info->Identifier = identifier;
    container->Info->VersionIdentifier = version;
    container->Content = content.dump(2);
    // Going through the reader means that the copy also becomes the active sketch, and that the
    // result is null if the repository no longer has the sheet.
    return FromContainer(*container, _services);
}

std::shared_ptr<PIDSketchObject> PIDSketchObject::FromModel(const DrawingSerializationModel& model,
                                                            const shared::SerializationContainer& container,
                                                            const SheetServices& services) {
    auto object = trees::Make<PIDSketchObject>(services);
    // Points into `model.Items` and so is valid only while the model is. The first layer found is
    // taken.
    const ItemDescriptor* layer = nullptr;
    if (model.Items) {
        for (const auto& d : *model.Items) {
            if (d && d->Type == pid::sketch::SketchItemType::SorviPidLayer) {
                layer = &d;
                break;
            }
        }
    }
    if (layer == nullptr) {
        // Thrown before the config is built or added, so a failed load leaves nothing behind with
        // the controller.
        throw base::FormatError("The P&ID sketch " + (container.Info ? container.Info->Name : std::string()) +
                                " holds no layer");
    }
    object->_layerObjectID = pid::sketch::DescriptorObjectId(*layer);
    pid::SorviPidRepository* repository = object->_services->Repository();
    object->_sketchConfig =
        model.ToSketchConfig([repository](const std::string& folder, const std::string& name) {
            return repository != nullptr
                       ? repository->GetDrawing(pid::DrawingSerializationModel{folder, name})
                       : nullptr;
        });
    object->_sketchConfig->CustomPidObjectColors = model.Colors.value_or(pid::DrawingState::GuidColors{});
    if (SorviPidSketchController* configs = object->_services->Program.SheetSketches()) {
        configs->AddSketchConfig(object->_sketchConfig);
        // Keeps ParentChanged from adding the config a second time when the object enters the
        // tree.
        object->_registered = true;
    }
    object->_sketchConfig->IsCurrentlyInEditMode = true;
    const std::string name = container.Info ? container.Info->Name : std::string();
    object->SetName(name);
    // Replaces the random version given at construction, so a sketch loaded and saved without
    // change keeps its version.
    object->_version = container.Info ? container.Info->VersionIdentifier : core::Guid();
    object->_shown = false;
    // Containers of the older form carry no name.
    if (name.empty()) {
        // The converter gets a plain pointer to the object that owns it, so it cannot outlive its
        // target. Comments are converted now; descriptors wait until ActivateSketchItems runs.
        object->_v5ToV6Converter = std::make_unique<V5ToV6Converter>(object.get());
        object->_v5ToV6Converter->ApplyV5ToV6CommentConversion();
    }
    return object;
}

ObjectPtr PIDSketchObject::FromContainer(const shared::SerializationContainer& container,
                                         const SheetServices& given) {
    const SheetServices services = OrNoSheetServices(given);
    if (!container.Info) {
        throw base::ArgumentNullError("container");
    }
    // A container without content is read as an empty object and, if that yields no models, ends
    // in the branch below: a bare sketch with no config, which still becomes the active one.
    auto models = pid::sketch::ReadContent(container.Content ? std::string_view(*container.Content) : "{}");
    if (models.empty()) {
        auto object = trees::Make<PIDSketchObject>(services);
        ActivePIDSketchObject() = object;
        core::Logger().LogError("There is no graphic for loaded pid sketch");
        return object;
    }
    pid::SorviPidRepository* repository = services->Repository();
    const auto sheet = repository != nullptr ? repository->GetDrawing(pid::DrawingSerializationModel{
                                                   models.front().Folder, models.front().DrawingName})
                                             : nullptr;
    // Only the first model's sheet is checked here. The user is told the names of the sketch and
    // the drawing, and the caller must expect null.
    if (!sheet) {
        services->ShowError(core::Format(shell::Localize("App/PidSketch/TXT_NoMatchedDrawing"),
                                         container.Info->Name, models.front().DrawingName));
        return nullptr;
    }
    // Has to come before FromModel, which takes just the first layer it meets.
    V5ToV6Converter::HandleMultiLayerSketch(models.front(), container, services);
    auto sketch = FromModel(models.front(), container, services);
    ActivePIDSketchObject() = sketch;
    trees::TreeManager* tree = services->Program.Tree;
    for (std::size_t i = 1; i < models.size(); ++i) {
        auto further = FromModel(models[i], container, services);
        // Named only after FromModel, which judges the older form by the container's name and not
        // by this one. Three models give the returned sketch plus "V5 PID Sketch 1" and "V5 PID
        // Sketch 2" at the root.
        further->SetName("V5 PID Sketch " + std::to_string(i));
        if (tree != nullptr) {
            tree->LoadAtRoot(further);
        }
    }
    return sketch;
}

void PIDSketchObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, SheetServices services) {
    services = OrNoSheetServices(std::move(services));
    // The registry keeps these lambdas after this call has returned, so each holds its own copy of
    // the services.
    registry.RegisterFactory(trees::ObjectTypes::PIDSketch,
                             [services] { return trees::Make<PIDSketchObject>(services); });
    registry.RegisterReader(shared::FeatureTypes::SorvipidSketch,
                            [services](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container, services);
                            });
}

void PIDSketchObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::PIDSketch);
    registry.UnregisterReader(shared::FeatureTypes::SorvipidSketch);
}

}  // namespace qzr::annotations
