/*
 * Saves the current sketch, loads sketches and imports OBJ files, either from a path or container
 * the caller gives or from what the file dialog answers. Each dialog is given two routes: a path
 * on the instance's own disk, or the request of a browser client, whose file travels through a
 * temporary folder or as bytes. Saves and loads run as routines on the ExecutionController with
 * their handles put into _saves, so these methods return before the work is done. A dialog may
 * answer after the sketch or the persistence has gone, so the save and load callbacks test them
 * again. OBJ imports run at once inside the answer, and both kinds end in PlaceImportedObj.
 */
#include "model/render/IScreenshotService.h"
#include "shell/ILoadingScreen.h"
#include "sketches/ui/SketchViewsController.h"

#include "sketches/ui/SketchAttributesInstaller.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchProjectInstaller.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

#include <unordered_set>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ISketchColouring.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/edit/SketchCursorObjects.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/factories/CustomObjFactory.h"
#include "sketches/files/SketchExport.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/routing/RoutingSystemManager.h"
#include "sketches/sketchrouting/PipeConversion.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/SketchHistories.h"
#include "sketches/ui/SketchViewElement.h"
#include "sketches/ui/SketchViewItems.h"
#include "sketches/ui/SketchViewsController.h"
#include "sketches/ui/SketchViewsSupport.h"
#include "sketches/ui/ThreeDModelObjects.h"

namespace qzr::sketches {

using detail::Redraw;
using interaction::UIID;
using shell::TabViewType;

namespace {

// Another file dialog that is open keeps the user's attention.
template <typename Show>
void WithFileChooser(shell::FileChooserManager* files, const Show& show) {
    // Without a chooser nothing is shown. An InvalidOperationError from `show` ends here as a
    // warning in the log, while other exceptions pass on to the caller.
    if (files != nullptr) {
        try {
            show(*files);
        } catch (const base::InvalidOperationError& error) {
            core::Logger().LogWarning(error.what());
        }
    }
}

}  // namespace

// Without a path the user is asked for one, with the sketch's own format on offer. The test is
// whether the optional holds a value, so an empty string still counts as a path and goes straight
// to the save.
void SketchViewsController::StartSaveSketch(const std::optional<std::string>& path) {
    if (!path) {
        SaveWithChooser(true);
        return;
    }
    if (!_current || !_persistence) {
        core::Logger().LogError("No sketch selected");
        return;
    }
    // The shared pointer becomes a weak one in the call, so a running save does not keep a closed
    // sketch alive.
    _saves.push_back(core::ExecutionController::StartRoutine(SaveWithPreview(_current, *path)));
}

void SketchViewsController::SaveWithChooser(bool qzrskAvailable) {
    if (!_current || !_persistence) {
        core::Logger().LogError("No sketch selected");
        return;
    }
    // Asked before the dialog opens, so the user does not choose a file for a sketch that cannot
    // be saved.
    if (!_persistence->CanSave(*_current)) {
        return;
    }
    // Fixes the sketch to save as the one in front now: switching tabs while the dialog is open
    // does not change it. If it is closed meanwhile, the lock in SaveWithPreview fails and nothing
    // is written.
    const std::weak_ptr<SketchView> view = _current;
    // A sketch displayed as "Plant" is suggested as "Plant" when `qzrskAvailable` is true;
    // otherwise the dialog gets no suggestion.
    const std::optional<std::string> suggested =
        qzrskAvailable ? std::optional<std::string>(_current->DisplayName) : std::nullopt;
    WithFileChooser(_services.FileChooser(), [&](shell::FileChooserManager& files) {
        files.ShowWithClientRoute(
            shell::OpenSaveEnum::Save, files::SketchPersistenceManager::SaveExtensions(qzrskAvailable),
            shell::FileChooserManager::StringCallback([this, view](const std::string& path) {
                _saves.push_back(core::ExecutionController::StartRoutine(SaveWithPreview(view, path)));
            }),
            // A browser client in control: the sketch is saved into a temporary file that then goes to it.
            shell::FileChooserManager::PathCallback([this, view](const platform::RequestPath& target) {
                if (auto folder = shell::ClientFileFolder::For(target)) {
                    const std::string path = folder->Path();
                    // The finish callback holds its own copy of the folder, because the local one
                    // ends with this lambda, long before the save does. The file goes to the
                    // client only when the save reports success.
                    _saves.push_back(core::ExecutionController::StartRoutine(
                        SaveWithPreview(view, path, [folder = *folder](bool saved) {
                            if (saved) {
                                folder.SendToClient();
                            }
                        })));
                }
            }),
            {}, suggested);
    });
}

// View, path and callback are taken by value: a coroutine outlives the call that made it, and
// reference parameters could dangle once it resumes.
core::Routine SketchViewsController::SaveWithPreview(std::weak_ptr<SketchView> view, std::string path,
                                                     std::function<void(bool)> finished) {
    // The save checks after each frame that the sketch is still open; this routine keeps no hold on it.
    SketchView* saved = view.lock().get();
    // The callers' checks may be old by the time a dialog has answered, so both the sketch and the
    // persistence are tested again here.
    if (saved == nullptr || !_persistence) {
        co_return;
    }
    // The steps come from the persistence manager as a routine of their own; this one only yields
    // it to the runner.
    core::Routine save = _persistence->SaveSketchSteps(*saved, std::move(path), {}, std::move(finished));
    co_yield std::move(save);
}

void SketchViewsController::ReadJsonViaFileOpenDialog() {
    if (!_persistence) {
        return;
    }
    WithFileChooser(_services.FileChooser(), [&](shell::FileChooserManager& files) {
        files.ShowWithClientRoute(
            shell::OpenSaveEnum::Open, files::SketchPersistenceManager::OpenExtensions(),
            shell::FileChooserManager::StringCallback([this](const std::string& path) {
                // Tested again because the answer may come after the check at the top of the
                // method.
                if (_persistence) {
                    _saves.push_back(core::ExecutionController::StartRoutine(
                        _persistence->LoadSketchSteps(path, std::nullopt)));
                }
            }),
            // A browser client's upload is read from a temporary file that lasts as long as the load.
            shell::FileChooserManager::PathCallback([this](const platform::RequestPath& upload) {
                auto folder = shell::ClientFileFolder::For(upload);
                // The order matters: HoldUpload is reached only when there is a persistence to
                // load with and a folder to hold.
                if (!_persistence || !folder || !folder->HoldUpload()) {
                    return;
                }
                // The callback does nothing when the load ends; it exists to own `kept`. Without
                // that copy the last hold here on the folder would go as this lambda returns,
                // while the routine still has to read the file.
                _saves.push_back(core::ExecutionController::StartRoutine(_persistence->LoadSketchSteps(
                    folder->Path(), std::nullopt, [kept = *folder](bool) { (void)kept; })));
            }));
    });
}

// `loaded` may be empty. If given, it gets the loaded view, or null when there is no persistence;
// in that case it is called before this method returns.
void SketchViewsController::StartLoadContainer(
    std::shared_ptr<const shared::SerializationContainer> container,
    std::function<void(SketchView*)> loaded) {
    if (!_persistence) {
        if (loaded) {
            loaded(nullptr);
        }
        return;
    }
    _saves.push_back(core::ExecutionController::StartRoutine(_persistence->LoadSketchSteps(
        std::move(container), nullptr,
        [loaded = std::move(loaded)](std::optional<files::SuccessObject> result) {
            if (loaded) {
                // Null stands for each way of not getting a view: no result, a result without
                // success, or a target that is not a SketchView.
                loaded(result && result->Success ? dynamic_cast<SketchView*>(result->Target) : nullptr);
            }
        })));
}

void SketchViewsController::ImportObjFile() {
    if (_current) {
        // The centre is taken before the dialog opens and captured by value, so moving the camera
        // while choosing does not move the place of import.
        ChoosePath(ViewCentrePoint());
    }
}

void SketchViewsController::ChoosePath(const math::types::Vector3& position) {
    WithFileChooser(_services.FileChooser(), [&](shell::FileChooserManager& files) {
        // A remote browser client's upload is read from its bytes: the instance's disk is not the client's.
        files.ShowWithClientRoute(
            shell::OpenSaveEnum::Open, "obj",
            [this, position](const std::string& path) { ImportObj(path, position); },
            [this, position](const platform::RequestPath& upload) {
                // The string is built from the byte range, not from a C string, so zero bytes do
                // not cut it short. The chosen file name goes along separately, as there is no
                // path to take it from.
                const auto bytes = shell::ClientUploadBytes(upload);
                ImportUploadedObj(shell::ChosenFileName(upload), std::string(bytes.begin(), bytes.end()),
                                  position);
            });
    });
}

// Returns null without a current sketch or its factories, and also when the creation fails. The
// item is made from a descriptor holding the path, through the general factory.
items::SketchItem* SketchViewsController::ImportObj(const std::string& path,
                                                    const math::types::Vector3& position) {
    factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
    if (factories == nullptr) {
        return nullptr;
    }
    const auto record = factories::CustomObjFactory::DialogDescriptor(position, path);
    return PlaceImportedObj([&] { return factories->CreateSketchItem(record); });
}

items::SketchItem* SketchViewsController::ImportUploadedObj(const std::string& fileName, std::string objText,
                                                            const math::types::Vector3& position) {
    factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
    // HasFactory comes first because GetFactory returns a reference and so has no null to answer
    // with.
    if (factories == nullptr || !factories->HasFactory(items::SketchItemType::CustomObj)) {
        return nullptr;
    }
    // CreateFromUpload belongs to the concrete factory, not to the general interface, hence the
    // cast; its pointer form gives null for another class instead of throwing.
    auto* objects =
        dynamic_cast<factories::CustomObjFactory*>(&factories->GetFactory(items::SketchItemType::CustomObj));
    if (objects == nullptr) {
        return nullptr;
    }
    // The lambda moves `objText` out, so it may run only once; PlaceImportedObj calls it exactly
    // once.
    return PlaceImportedObj(
        [&] { return objects->CreateFromUpload(position, fileName, std::move(objText)); });
}

// Needs a current sketch: both callers have checked it through its factories. Creation is passed
// in as a function so that its exceptions are caught here, for both kinds of import.
items::SketchItem* SketchViewsController::PlaceImportedObj(
    const std::function<items::SketchItem*()>& create) {
    try {
        items::SketchItem* item = create();
        // A null item is passed back as it is, with nothing selected and no change recorded.
        if (item != nullptr) {
            _current->SelectExclusive(*item);
            _current->RecordChange(*item);
        }
        return item;
    } catch (const std::exception& e) {
        // The user sees the reason in a box and the caller gets null, so a bad file does not throw
        // through the dialog's callback.
        _services.ShowError(e.what());
        return nullptr;
    }
}

}  // namespace qzr::sketches
