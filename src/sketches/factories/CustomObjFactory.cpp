/*
 * Makes custom objects from OBJ text or from the meshes of model objects. Uploads and catalogue
 * picks are first put into a record; TransferDescriptorValues copies its path, source and
 * identifiers to the item, and InitializeRenderInformation reads them there to choose a road, so
 * the copy must come first. The file road works within the creating call and can stop it through
 * Fail, which destroys the item and throws. The selection road waits in a routine and, when no
 * meshes come, logs and destroys the item instead.
 */
#include "sketches/factories/CustomObjFactory.h"

#include "sketches/catalogue/SketchCatalogueChoice.h"

#include <exception>
#include <filesystem>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/containers/SerializationContainer.h"
#include "sketches/importing/CustomObjMeshPreparation.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemKit.h"

namespace qzr::sketches::factories {

descriptors::CustomObjDescriptor CustomObjFactory::DialogDescriptor(const math::types::Vector3& position,
                                                                    const std::string& path) {
    descriptors::CustomObjDescriptor descriptor;
    descriptor.Type = SketchItemType::CustomObj;
    // Only the last extension is cut off: "parts/pump.v2.obj" gives the name "pump.v2".
    descriptor.Name = std::filesystem::path(path).stem().string();
    descriptor.Path = path;
    descriptor.Position = math::Extensions::ToVector3D(position);
    descriptor.Color = math::types::Color(0.0F, 1.0F, 1.0F, 1.0F);
    descriptor.Clone = false;
    descriptor.ShowSourceObject = false;
    // This source leads to the file road; CreateStandardItem replaces it with Catalogue, which
    // takes the same road.
    descriptor.Source = items::CustomObjSource::Dialog;
    return descriptor;
}

items::SketchItem* CustomObjFactory::CreateFromUpload(const math::types::Vector3& position,
                                                      const std::string& fileName, std::string objText) {
    // Checked before anything is made, so an upload that is too large leaves no item behind. A
    // text of exactly MaxBytes passes.
    if (objText.size() > Limits.MaxBytes) {
        throw base::IOError(fileName + ": the file is larger than " + std::to_string(Limits.MaxBytes) +
                            " bytes");
    }
    // The record has only the file name, so the text waits in this member until LoadCustomObj
    // takes it during the call below.
    _uploadedText = std::move(objText);
    items::SketchItem* item = nullptr;
    try {
        // Through the registry, which lists the item in the sketch.
        item = Registry().CreateSketchItem(DialogDescriptor(position, fileName));
    } catch (...) {
        // Creation may fail before LoadCustomObj has taken the text. Left here, it would be used
        // for the next imported item in place of that item's own file.
        _uploadedText.reset();
        throw;
    }
    _uploadedText.reset();
    return item;
}

items::SketchItem* CustomObjFactory::CreateStandardItem(const math::types::Vector3& position,
                                                        SketchItemType) {
    catalogue::ISketchCatalogueChoice* choice = Host().Catalogue();
    const std::string chosen = choice != nullptr ? choice->CustomItemToLoadPath() : std::string();
    // No catalogue, no choice and the catalogue's own mark for nothing to load all end here
    // without an error.
    if (chosen.empty() || chosen == catalogue::kNoItemToLoad) {
        return nullptr;
    }
    std::string problem;
    // The choice is not null here, since without a catalogue the chosen path is empty and the
    // method has returned. The problem text is used only when no local file comes back.
    const std::string file = choice->LocalFile(chosen, problem);
    if (file.empty()) {
        throw base::IOError(chosen + ": " + problem);
    }
    auto descriptor = DialogDescriptor(position, file);
    descriptor.Source = items::CustomObjSource::Catalogue;
    return CreateSketchItem(SketchItemClass::SketchCustomOBJ, descriptor);
}

void CustomObjFactory::TransferDescriptorValues(const ISketchItemDescriptor& descriptor,
                                                items::SketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto* custom = dynamic_cast<items::SketchCustomOBJ*>(&item);
    const auto* record = dynamic_cast<const descriptors::CustomObjDescriptorBase*>(&descriptor);
    if (custom == nullptr || record == nullptr) {
        return;
    }
    // A record without a path leaves an empty string, which is not looked up among a sketch's
    // embedded files.
    custom->ObjectPath = record->Path.value_or("");
    custom->transform().setLocalScale(record->Scale);
    custom->Clone = record->Clone;
    custom->ShowSourceObject = record->ShowSourceObject;
    // The source and the identifiers decide the road in InitializeRenderInformation, so they must
    // be on the item before it runs.
    custom->Source = record->Source;
    custom->SourceObjectUids = record->SelectedElements;
}

void CustomObjFactory::InitialiseHandleBehaviour(items::SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::CustomObjHandleBehaviour>(item));
}

void CustomObjFactory::Fail(items::SketchItem& item, const std::string& message) const {
    // The item must not be used after this call; the exception below keeps the calling code from
    // going on with it.
    engine::Destroy(&item.sceneObject());
    // A sketch being loaded tells the user once of all its items that failed so.
    throw base::IOError(message);
}

namespace {

// The selection road: the model objects' meshes asked of the model, prepared, and drawn as the item's
// solids once they came; without any the item goes again.
core::Routine ConvertModelObjects(core::Routine meshes, items::SketchCustomOBJ* item, core::OwnerToken alive,
                                  ISketchFactoryHost* host, items::SketchRenderServices services,
                                  std::shared_ptr<std::optional<std::vector<importing::ColoredMesh>>> owned) {
    co_yield std::move(meshes);
    // The token is checked after each wait, because the item may be deleted meanwhile and the
    // routine holds it only as a plain pointer.
    if (alive.expired()) {
        co_return;
    }
    // No answer from the model and an empty list of meshes are treated alike.
    if (!*owned || (*owned)->empty()) {
        core::Logger().LogWarning("The model objects of " + item->Name() + " gave no meshes");
        engine::Destroy(&item->sceneObject());
        co_return;
    }
    // Combining and splitting large meshes is worker-thread work; the item is drawn from its result.
    const auto prepare = std::make_shared<importing::CustomObjMeshPrepareAsyncJob>(std::move(**owned));
    // The meshes were moved into the job, so the shared optional must not be read for them any
    // more. The routine's own pointer keeps the job alive during the wait.
    prepare->Start();
    co_yield *prepare;
    if (alive.expired()) {
        co_return;
    }
    const items::SketchItemKit kit(services, nullptr);
    importing::AddPreparedMeshes(kit, *item, prepare->Result);
    // The view's items live with the view: while the item lives, so does its host. The new item is what
    // the user works on next.
    host->SelectExclusive(*item);
    item->UpdateSketchItemProperties();
}

}  // namespace

void CustomObjFactory::InitializeRenderInformation(items::SketchItem& item,
                                                   const ISketchItemDescriptor& descriptor) {
    auto* custom = dynamic_cast<items::SketchCustomOBJ*>(&item);
    if (custom == nullptr) {
        return;
    }
    custom->SelectedElements = Host().ModelObjectIdentifiers(custom->SourceObjectUids);
    const auto* loading = Host().LoadingSketch();
    // All three conditions are needed. A Selection item whose path is empty, or has no entry in
    // the sketch being loaded, asks the model for its meshes; one with an entry is read from the
    // sketch file.
    const bool embedded = loading != nullptr && !custom->ObjectPath.empty() &&
                          loading->FileDependencies.contains(custom->ObjectPath);
    // A copy of model objects saved with its meshes is read back from the file like an imported one.
    if (custom->Source == items::CustomObjSource::Selection && !embedded) {
        InitializeFromSelection(*custom);
    } else {
        InitializeFromFile(*custom, descriptor);
    }
}

void CustomObjFactory::InitializeFromFile(items::SketchCustomOBJ& item,
                                          const ISketchItemDescriptor& descriptor) {
    // The catalogue's files are deselected before the load, so the choice is cleared even when
    // LoadCustomObj throws.
    if (auto* choice = Host().Catalogue()) {
        choice->DeselectFiles();
    }
    LoadCustomObj(item, descriptor);
}

void CustomObjFactory::InitializeFromSelection(items::SketchCustomOBJ& item) {
    // Shared by the callback that fills it and the routine that reads it, so it lives until both
    // are done with it. It stays empty if no meshes are delivered.
    auto delivered = std::make_shared<std::optional<std::vector<importing::ColoredMesh>>>();
    core::Routine meshes = Host().ModelObjectMeshes(
        item.SourceObjectUids, [delivered](std::optional<std::vector<importing::ColoredMesh>> result) {
            *delivered = std::move(result);
        });
    // The item's token goes along with its pointer, since the item can be gone by the time the
    // meshes come.
    core::ExecutionController::StartRoutine(ConvertModelObjects(
        std::move(meshes), &item, item.lifetimeToken(), &Host(), Host().RenderServices(), delivered));
}

std::filesystem::path CustomObjFactory::ResolvePath(const items::SketchCustomOBJ& item) {
    return importing::ResolveCustomObjPath(item.ObjectPath, Host().LastLoadedSketchPath(),
                                           Host().LoadingSketch() != nullptr);
}

bool CustomObjFactory::CreateCustomMesh(const items::SketchItemKit& kit, items::SketchCustomOBJ& item,
                                        const std::string& objText, const std::string& fileName,
                                        const importing::ObjImportLimits& limits, bool standOnPlace) {
    // The whole text is read before the item is touched, so an exception from the import leaves no
    // part of the meshes on it.
    const auto meshes = importing::ObjImporter::Import(objText, fileName, limits);
    if (meshes.empty()) {
        return false;
    }
    importing::AddCustomObjMeshes(kit, item, meshes, item.Source == items::CustomObjSource::Selection,
                                  standOnPlace);
    return true;
}

// Looks for the text in a fixed order: an upload first, then the file embedded in the sketch being
// loaded, then the file on disk.
void CustomObjFactory::LoadCustomObj(items::SketchCustomOBJ& item, const ISketchItemDescriptor& descriptor) {
    const std::string path = item.ObjectPath;
    const auto* loading = Host().LoadingSketch();
    std::string text;
    // Names the text in error messages. It stays the record's path for uploaded and embedded text
    // and becomes the resolved path for a file on disk.
    std::string fileName = path;
    try {
        if (_uploadedText) {
            text = std::move(*_uploadedText);
            // Moving the text out does not empty the optional itself. Without the reset it would
            // still count as set, and a later item would read what is left in it.
            _uploadedText.reset();
        } else if (loading != nullptr && !path.empty() && loading->FileDependencies.contains(path)) {
            // Embedded in the sketch file being loaded: nothing is read from anywhere else.
            const auto& bytes = loading->FileDependencies.at(path);
            text.assign(bytes.begin(), bytes.end());
        } else {
            const auto file = ResolvePath(item);
            // An empty result is the sign that the path leads to no file that may be read; the
            // message adds the path when there is one.
            if (file.empty()) {
                Fail(item,
                     "Empty path for: " + descriptor.Name +
                         (path.empty() ? std::string() : " (" + path + " is not a file that may be read)"));
            }
            fileName = file.string();
            text = importing::ReadObjFile(file, Limits);
        }
        const items::SketchItemKit kit(Host().RenderServices(), nullptr);
        // The last argument asks for the item to be stood on its place only when no sketch is
        // being loaded.
        if (!CreateCustomMesh(kit, item, text, fileName, Limits, loading == nullptr)) {
            Fail(item, fileName + ": the file holds no faces");
        }
    } catch (const base::IOError&) {
        throw;
    } catch (const std::exception& e) {
        // Another standard exception is turned into an IOError with the same text, and the item is
        // removed.
        Fail(item, e.what());
    }
}

void CustomObjFactory::SetColor(items::SketchItem& item, const ISketchItemDescriptor& descriptor) {
    // An imported mesh keeps the colours of its file unless the user chose one.
    const auto* record = dynamic_cast<const descriptors::BaseDescriptor*>(&descriptor);
    // A record that is not a BaseDescriptor carries no mark of a chosen colour, so its colour is
    // not applied.
    if (record != nullptr && record->ColorChanged) {
        item.ChangeColor(descriptor.Color, false, false);
    }
}

}  // namespace qzr::sketches::factories
