#include "sketches/files/SketchPersistenceManager.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "math/conversions/CoordinateConversions.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/uri/PathHelper.h"
#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/files/SketchExport.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::files {
namespace {

namespace fs = std::filesystem;
using model::elements::ElementIdentifier;

// Items a sketch file keeps: selection groups, piping containers and groups and routing elements live
// elsewhere or not at all.
bool Saveable(const items::SketchItem& item) {
    return !item.Deleted() && !item.RoutingElement() &&
           dynamic_cast<const items::SketchSelectionContainer*>(&item) == nullptr &&
           item.Type != items::SketchItemType::PipingSystemContainer &&
           item.Type != items::SketchItemType::PipingGroup;
}

// The sketch's items in the order they were made.
std::vector<items::SketchItem*> ItemsInOrder(const items::SketchItemsController& registry) {
    std::vector<items::SketchItem*> items(registry.Items().begin(), registry.Items().end());
    std::sort(items.begin(), items.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        return a->ElementId < b->ElementId;
    });
    return items;
}

template <typename Match>
items::SketchItem* FindItem(const items::SketchItemsController* registry, const Match& match) {
    if (registry == nullptr) {
        return nullptr;
    }
    for (auto* item : registry->Items()) {
        if (!item->Deleted() && match(*item)) {
            return item;
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> ReadBounded(const fs::path& path, std::uint64_t limit) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        throw base::IOError(error.message());
    }
    if (size > limit) {
        throw base::FormatError("the file is larger than " + std::to_string(limit) + " bytes");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw base::IOError("the file cannot be opened");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

SketchPersistenceManager::SketchPersistenceManager(ISketchWorkspace& workspace,
                                                   platform::IMessageBoxService* messageBoxes,
                                                   std::shared_ptr<QzrcExporter> qzrcExporter,
                                                   std::function<std::string(std::string_view)> localize)
    : _workspace(workspace),
      _messageBoxes(messageBoxes),
      _qzrcExporter(std::move(qzrcExporter)),
      _localize(std::move(localize)) {}

SketchPersistenceManager::~SketchPersistenceManager() = default;

std::string SketchPersistenceManager::SaveExtensions(bool qzrskAvailable) {
    return (qzrskAvailable ? std::string(kExtension) + "|" : std::string()) + std::string(kDgnExtension) +
           "|" + std::string(kQzrcExtension);
}

std::string SketchPersistenceManager::OpenExtensions() {
    return "json|" + std::string(kExtension);
}

void SketchPersistenceManager::ShowBox(const std::string& text, const std::string& title) const {
    if (_messageBoxes != nullptr) {
        _messageBoxes->ShowMessage(text, title, {});
    }
}

void SketchPersistenceManager::ShowLoadFailed() const {
    ShowBox("An error occured", "Load sketch failed");
}

bool SketchPersistenceManager::CanSave(ISketchDocument& sketch) const {
    if (!sketch.RoutingSnapshots().empty()) {
        return true;
    }
    if (const auto* registry = sketch.SketchItems()) {
        for (const auto* item : registry->Items()) {
            if (Saveable(*item)) {
                return true;
            }
        }
    }
    ShowBox(_localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NoSketchItemsFound"),
            _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NothingToSave"));
    return false;
}

bool SketchPersistenceManager::SaveCurrentSketch(const std::string& path) {
    auto* sketch = _workspace.CurrentSketch();
    if (sketch == nullptr) {
        core::Logger().LogError("No sketch selected");
        return false;
    }
    return SaveSketch(*sketch, path);
}

bool SketchPersistenceManager::SaveSketch(
    ISketchDocument& sketch, const std::optional<std::string>& path,
    const std::function<void(std::shared_ptr<shared::SerializationContainer>)>& containerCallback) {
    auto* registry = sketch.SketchItems();
    if (registry == nullptr && !containerCallback) {
        core::Logger().LogError("No sketch items controller available --> Nothing to save");
        return false;
    }
    std::vector<items::SketchItem*> collected;
    if (registry != nullptr) {
        for (auto* item : ItemsInOrder(*registry)) {
            if (Saveable(*item)) {
                collected.push_back(item);
            }
        }
    }
    if (collected.empty() && !containerCallback && sketch.RoutingSnapshots().empty()) {
        ShowBox(_localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NoSketchItemsFound"),
                _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NothingToSave"));
        return false;
    }
    if (registry != nullptr) {
        registry->DeselectAllSketchItems();
    }
    if (!path && !containerCallback) {
        return true;  // the user chose no file
    }
    std::string error;
    try {
        const auto extension = path ? core::Utf8::ToLowerInvariant(fs::path(*path).extension().string()) : "";
        if (path && extension == "." + std::string(kQzrcExtension)) {
            if (path->find("://") != std::string::npos && path->rfind("file://", 0) != 0) {
                throw base::NotSupportedError("Not supported");
            }
            if (_qzrcExporter == nullptr) {
                throw base::NotSupportedError("Not supported");
            }
            _qzrcExporter->ExportSketch(
                *path, CollectSketchObjects(collected, [&](const ElementIdentifier& id) {
                    const auto* item =
                        FindItem(registry, [&](const items::SketchItem& i) { return i.ElementId == id; });
                    return item != nullptr ? item->Uid : core::Guid();
                }));
            return true;
        }
        if (path && extension == "." + std::string(kDgnExtension)) {
            if (path->find("://") != std::string::npos && path->rfind("file://", 0) != 0) {
                throw base::NotSupportedError("Not supported");
            }
            auto* writer = core::InstanceLocator::Resolve<shell::IDgnShapeWriter>();
            if (writer == nullptr) {
                throw base::NotSupportedError("Not supported");
            }
            const std::string file =
                shared::PathHelper::ConvertPathToUserFriendlyPath(*path, shared::PathType::File);
            writer->WriteDgn(
                file, CollectSketchDgnObjects(registry != nullptr ? ItemsInOrder(*registry)
                                                                  : std::vector<items::SketchItem*>{}));
            return true;
        }
        const auto preview = sketch.Screenshot();
        // Imported items that are copies, or came from a file the user chose, travel in the sketch file.
        std::vector<EmbeddedFile> embedded;
        for (auto* item : collected) {
            auto* custom = dynamic_cast<items::SketchCustomOBJ*>(item);
            if (custom == nullptr || !(custom->Clone || custom->Source == items::CustomObjSource::Dialog)) {
                continue;
            }
            std::ostringstream obj;
            importing::ExportCustomObject(*custom, obj);
            const auto name = "customObj_" + std::to_string(embedded.size()) + ".obj";
            const auto text = obj.str();
            embedded.push_back({name, std::vector<std::uint8_t>(text.begin(), text.end())});
            custom->ObjectPath = name;
        }
        const auto model = CreateJsonFile(sketch, collected);
        auto container = std::make_shared<shared::SerializationContainer>(
            CreateSketchContainer(model, preview, sketch.SketchName(), sketch.SketchIdentifier(), embedded));
        if (containerCallback) {
            containerCallback(container);
            container->Info->Name = sketch.SketchName();
            return true;
        }
        shared::PersistenceUtils::SaveTo(*container, *path);
        // Only a written file makes the sketch count as saved.
        sketch.ClearDirty();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        core::Logger().LogError("Saving the sketch \"" + sketch.SketchName() + "\" to " + path.value_or("") +
                                " failed: " + error);
    }
    ShowBox(_localize("ControllerScripts/Sketches/DGNExporter/TXT_UnableToSaveFile") + "\n" + error,
            _localize("ControllerScripts/Sketches/DGNExporter/TXT_ErrorWhileSaving"));
    return false;
}

SketchModel SketchPersistenceManager::CreateJsonFile(ISketchDocument& sketch,
                                                     const std::vector<items::SketchItem*>& items) {
    SketchModel model;
    model.ApplicationVersion = shared::PersistenceUtils::GenerateInfo().ViewerVersion;
    model.HiddenObjects = sketch.HiddenObjectUids();
    std::optional<math::types::Bounds> area;
    for (auto* item : items) {
        const auto bounds = item->ItemBounds();
        if (area) {
            area->Encapsulate(bounds);
        } else {
            area = bounds;
        }
        if (item->Container() != nullptr) {
            continue;  // its container carries it
        }
        if (auto descriptor = item->Serialize()) {
            descriptor->ChangeToEngineeringSystem();
            model.SketchItems.push_back(descriptors::DescriptorToJson(*descriptor));
        }
    }
    // The routing systems' states behind the items' records.
    for (const auto& snapshot : sketch.RoutingSnapshots()) {
        if (snapshot) {
            snapshot->ChangeToEngineeringSystem();
            model.SketchItems.push_back(descriptors::DescriptorToJson(*snapshot));
        }
    }
    if (area) {
        model.AffectedArea.push_back(math::Extensions::ToLargeEngineeringCoordinates(*area));
    }
    const auto camera = _workspace.Camera();
    model.CameraEulerRotation = camera.EulerRotation;
    model.CameraPosition = camera.Position;
    model.CameraTarget = camera.Target;
    model.SketchViewCreateCounter = sketch.CreateCounter();
    return model;
}

bool SketchPersistenceManager::LoadSketch(const fs::path& path, const std::optional<std::string>& viewName) {
    _lastLoadedPath = path;
    bool success = false;
    std::string cause;
    try {
        const auto bytes =
            ReadBounded(path, SketchFileLimits::DefaultContainerLimits().Zip.MaxTotalUncompressedBytes);
        auto file = ReadSketchFile(bytes, path.extension().string());
        if (viewName && !viewName->empty()) {
            file.Container.Info->Name = *viewName;
        }
        success = ProcessContainer(file.Container, std::move(file.Model), nullptr) != nullptr;
    } catch (const std::exception& e) {
        cause = e.what();
        core::Logger().LogError("Loading the sketch " + path.string() + " failed: " + cause);
    }
    _currentLoadingSketch.reset();
    if (!success && !cause.empty()) {
        ShowBox("An error occured\n" + path.string() + ": " + cause, "Load sketch failed");
    }
    return success;
}

ISketchDocument* SketchPersistenceManager::LoadSketch(const shared::SerializationContainer& container,
                                                      ISketchDocument* target) {
    ISketchDocument* loaded = nullptr;
    try {
        loaded = ProcessContainer(container, ReadContent(container.Content.value_or("")), target);
    } catch (const std::exception& e) {
        core::Logger().LogError("Loading the sketch \"" +
                                (container.Info ? container.Info->Name : std::string()) +
                                "\" failed: " + e.what());
        ShowLoadFailed();
    }
    return loaded;
}

ISketchDocument* SketchPersistenceManager::ProcessContainer(const shared::SerializationContainer& container,
                                                            SketchModel model, ISketchDocument* target) {
    shared::Metadata info = container.Info.value_or(shared::Metadata{});
    if (const auto refusal = CheckVersion(info)) {
        if (!refusal->Log.empty()) {
            core::Logger().LogWarning(refusal->Log);
        }
        ShowBox(refusal->Message, refusal->Title);
        return nullptr;
    }
    _currentLoadingSketch = std::make_shared<const shared::SerializationContainer>(container);
    _loading = true;
    struct LoadingEnds {
        bool& loading;
        ~LoadingEnds() { loading = false; }
    } ends{_loading};

    if (info.Name.empty()) {
        info.Name = _localize("Tree/Labels/TXT_Sketch");
    }
    ISketchDocument* sketch = target;
    if (sketch == nullptr) {
        sketch = &_workspace.CreateNewSketch(info.Name, info.Identifier);
    } else {
        sketch->SetSketchIdentifier(info.Identifier);
    }
    if (auto* registry = sketch->SketchItems()) {
        registry->DeselectAllSketchItems();
    }
    FixLoadedSketch(model, info.MajorVersion, info.MinorVersion);

    sketch->SetCreateCounter(model.SketchViewCreateCounter);
    descriptors::DescriptorList records;
    for (const auto& json : model.SketchItems) {
        try {
            auto descriptor = descriptors::DescriptorFromJson(json);
            descriptor->ChangeToSceneSystem();
            if (model.FileVersionMajor <= 3) {
                descriptor->Rotation.Y += 90.0;
            }
            records.push_back(std::move(descriptor));
        } catch (const std::exception& e) {
            // One bad record costs only itself.
            core::Logger().LogWarning("A record of the sketch \"" + info.Name +
                                      "\" is left out: " + e.what());
        }
    }
    const auto created = UpdateView(records, *sketch);
    sketch->HideObjects(model.HiddenObjects);
    std::vector<items::SketchItem*> loaded;
    for (const auto& [id, item] : created) {
        loaded.push_back(item);
    }
    std::sort(loaded.begin(), loaded.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        return a->ElementId < b->ElementId;
    });
    sketch->RecordLoadedItems(loaded);

    SketchCamera camera{model.CameraEulerRotation, model.CameraPosition, model.CameraTarget};
    const bool version20 = model.FileVersionMajor == 2 && model.FileVersionMinor == 0;
    if (version20) {
        const auto euler =
            model.CameraRotation ? model.CameraRotation->eulerAngles() : math::types::Vector3();
        camera.EulerRotation = math::Vector3D(euler.x, euler.y, euler.z);
    }
    _workspace.SetCamera(camera, model.FileVersionMajor <= 3);
    return sketch;
}

std::unordered_map<ElementIdentifier, items::SketchItem*> SketchPersistenceManager::UpdateView(
    const descriptors::DescriptorList& descriptors, ISketchDocument& sketch,
    const std::vector<ElementIdentifier>& deletions) {
    std::unordered_map<ElementIdentifier, items::SketchItem*> updated;
    for (const auto& original : descriptors) {
        if (!original) {
            continue;
        }
        const auto descriptor = descriptors::DeprecatedSketchItems::CheckDescriptor(original);
        std::optional<ElementIdentifier> kept;
        if (!descriptor->ObjectId.IsEmpty()) {
            const auto uid = descriptor->ObjectId;
            if (auto* existing = FindItem(sketch.SketchItems(),
                                          [&](const items::SketchItem& item) { return item.Uid == uid; })) {
                kept = existing->ElementId;
                sketch.DeleteInternal(*existing);
            }
        }
        items::SketchItem* item = nullptr;
        try {
            item = sketch.CreateSketchItem(*descriptor);
        } catch (const std::exception& e) {
            core::Logger().LogWarning("The sketch item \"" + descriptor->Name +
                                      "\" cannot be built: " + e.what());
        }
        if (item == nullptr) {
            continue;
        }
        if (kept) {
            item->ElementId = *kept;
        }
        updated[item->ElementId] = item;
    }
    for (const auto& id : deletions) {
        if (auto* item = FindItem(sketch.SketchItems(),
                                  [&](const items::SketchItem& i) { return i.ElementId == id; })) {
            sketch.DeleteInternal(*item);
        }
        updated.erase(id);
    }
    return updated;
}

}  // namespace qzr::sketches::files
