#pragma once

// What the sketch workspace and its sketches work with, made by InstallSketchViews and handed to the
// workspace. The services that come and go with the window or the loaded model are getters, asked each
// time they are needed; an empty getter, or one answering null, means the service is not there (the
// sketches then do without it, as the workspace of a test does).

#include <functional>
#include <string>
#include <unordered_set>

#include "core/jobs/Routine.h"
#include "core/messages/MessageManager.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "sketches/items/RenderInformation.h"

namespace qzr::trees {
class ObjectTypeRegistry;
}
namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
}  // namespace qzr::core
namespace qzr::interaction {
class CameraFittingController;
class HotkeyController;
class IMainCameraInterface;
class RaycastManager;
class Selection;
}  // namespace qzr::interaction
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::render {
class IScreenshotService;
class MeshController;
}  // namespace qzr::model::render
namespace qzr::shell {
class CommandTable;
class FileChooserManager;
class IDgnShapeWriter;
class ILoadingScreen;
class TabButtonController;
}  // namespace qzr::shell
namespace qzr::sketches::routing {
class RoutingSystemManager;
}

namespace qzr::sketches {

template <typename T>
using ServiceGetter = std::function<T*()>;

struct SketchViewServices {
    // The picking of the 3D view and its camera; both outlive the workspace.
    interaction::RaycastManager* Raycasts = nullptr;
    interaction::IMainCameraInterface* Camera = nullptr;
    // What items and handles are drawn with (nothing drawn without it).
    std::function<items::SketchRenderServices()> Rendering;
    // The 3D view's selection, in which the sketches' items are selected (none: nothing is selected).
    interaction::Selection* Selection = nullptr;
    // Fits the camera to the items a search picks in a sketch (none: the camera stays).
    interaction::CameraFittingController* Fitting = nullptr;
    // The run's registry of tree objects' kinds, which the sketch kind joins while the workspace lives
    // (none: sketches are not made from the object tree).
    trees::ObjectTypeRegistry* Kinds = nullptr;

    ServiceGetter<core::ExecutionController> Jobs;
    ServiceGetter<core::MessageManager> Messages;
    ServiceGetter<platform::IMessageBoxService> MessageBoxes;
    ServiceGetter<interaction::HotkeyController> Hotkeys;
    ServiceGetter<shell::TabButtonController> Tabs;
    ServiceGetter<core::GuiStateHandler> GuiState;
    ServiceGetter<shell::FileChooserManager> FileChoosers;
    ServiceGetter<shell::ILoadingScreen> LoadingScreen;
    // The window's writer of DGN files.
    ServiceGetter<shell::IDgnShapeWriter> DgnWriter;
    // The window's status bar.
    ServiceGetter<platform::IStatusBar> StatusBar;
    ServiceGetter<model::render::IScreenshotService> Screenshots;
    // The loaded model's objects and their shapes.
    ServiceGetter<model::elements::MasterElementStorage> Elements;
    ServiceGetter<model::render::MeshController> Meshes;
    // The run's routing systems, from which each sketch's pipes, ducts and trays come.
    ServiceGetter<routing::RoutingSystemManager> RoutingSystems;
    // The menu's command table, in which the workspace sets its commands and its undo and redo; it
    // outlives the workspace (none: the workspace offers no menu commands).
    shell::CommandTable* Commands = nullptr;
    // The model objects the clipping volume cuts away now (none: nothing is cut away).
    std::function<std::unordered_set<model::elements::ElementIdentifier>()> ClippedObjects;

    // Each answers null when its getter is empty or the service is not there.
    core::ExecutionController* JobExecutor() const { return Get(Jobs); }
    core::MessageManager* MessageBus() const { return Get(Messages); }
    platform::IMessageBoxService* Boxes() const { return Get(MessageBoxes); }
    platform::IStatusBar* StatusBarOrNull() const { return Get(StatusBar); }
    interaction::HotkeyController* HotkeyKeys() const { return Get(Hotkeys); }
    shell::TabButtonController* TabBar() const { return Get(Tabs); }
    core::GuiStateHandler* GuiStore() const { return Get(GuiState); }
    shell::FileChooserManager* FileChooser() const { return Get(FileChoosers); }
    shell::ILoadingScreen* Loading() const { return Get(LoadingScreen); }
    model::render::IScreenshotService* ScreenshotService() const { return Get(Screenshots); }
    model::elements::MasterElementStorage* ModelElements() const { return Get(Elements); }
    model::render::MeshController* ModelMeshes() const { return Get(Meshes); }
    routing::RoutingSystemManager* Routing() const { return Get(RoutingSystems); }
    std::unordered_set<model::elements::ElementIdentifier> Clipped() const {
        return ClippedObjects ? ClippedObjects() : std::unordered_set<model::elements::ElementIdentifier>{};
    }

    // Sends on the message bus, when there is one.
    template <typename T>
    void Send(core::MessageType type, const T& value) const {
        if (core::MessageManager* bus = MessageBus()) {
            bus->Send(type, value);
        }
    }
    // An error box, when the boxes are there.
    void ShowError(const std::string& text) const {
        if (platform::IMessageBoxService* boxes = Boxes()) {
            boxes->ShowError(text);
        }
    }

private:
    template <typename T>
    static T* Get(const ServiceGetter<T>& getter) {
        return getter ? getter() : nullptr;
    }
};

}  // namespace qzr::sketches
