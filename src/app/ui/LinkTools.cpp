// The menu's link generator and the tools menu's QR code scanner over the window, both joined to the
// command API of the run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiInstaller.h"
#include "api/ViewerServices.h"
#include "api/controller/IViewerCommands.h"
#include "api/links/MobileDeeplinkHandler.h"
#include "api/ui/CameraSource.h"
#include "api/ui/DeviceCameraController.h"
#include "api/ui/QrGeneratorPanelController.h"
#include "api/ui/QrScannerView.h"
#include "api/ui/QrTabButtonController.h"
#include "app/Setup.h"
#include "app/ui/MainWindow.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "core/services/Globals.h"
#include "engine/ui/EngineView.h"
#include "model/elements/MasterElementStorage.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "trees/ui/ProjectCommands.h"

namespace qzr::app {

// The menu's link generator, over the loaded model, the selection and the camera of the command API.
void InstallLinkGenerator(MainWindow& window, const api::ApiInstallation& commandApi) {
    api::LinkGeneratorSources sources;
    sources.ModelPath = [] { return core::Globals::LoadedProjectPath; };
    sources.Selection = [selection = commandApi.Selection, open = window.services().Package] {
        const Setup* setup = open.Current();
        return api::ViewerServices::SelectedObjectUids(
            *selection, setup != nullptr ? setup->Pid().MasterElements.get() : nullptr);
    };
    const api::IViewerCommands* viewer = commandApi.Viewer.get();
    sources.CameraView = [viewer] { return api::EngineeringCameraView(*viewer); };
    sources.Warn = [boxes = window.services().MessageBoxes](const std::string& text) {
        if (auto* shown = boxes()) {
            shown->ShowMessage(text, "Warning", {});
        }
    };
    sources.AttributeKeys = [open = window.services().Package]() -> std::optional<std::vector<std::string>> {
        const Setup* setup = open.Current();
        attributes::AttributeKeyManager* keys = setup != nullptr ? setup->Attributes().Keys.get() : nullptr;
        if (keys == nullptr) {
            return std::nullopt;
        }
        return *(*keys)[model::AttributeSource::Default].AllAttributeKeysList();
    };
    sources.ChooseSavePath = [](std::function<void(const std::string&)> chosen,
                                std::function<void(platform::RequestPath)> forClient) {
        trees::AskForFile(true, "png", "link.png", std::move(chosen), std::move(forClient));
    };
    api::InstallLinkGenerator(&window, std::move(sources), window.commands());
}

// The tools menu's QR code scanner in a tab over the 3D view: the device's camera, or a picture the user
// picks; a confirmed code runs as a scanned link, with a link's rights.
void InstallQrScanner(MainWindow& window, const api::ApiInstallation& commandApi) {
    api::QrScannerServices services;
    services.DeviceCamera = []() -> std::unique_ptr<api::ICameraSource> {
        return api::HasDeviceCamera() ? api::MakeDeviceCameraSource() : nullptr;
    };
    services.ChoosePictures = [](std::function<void(const std::string&)> chosen,
                                 std::function<void(platform::RequestPath)> uploaded) {
        trees::AskForFile(false, "png|jpg|jpeg|bmp", "", std::move(chosen), std::move(uploaded));
    };
    services.Run = [deeplinks = commandApi.Deeplinks.get()](const std::string& text) {
        if (deeplinks != nullptr) {
            deeplinks->CallScanned(text);
        }
    };
    api::InstallQrScanner(*window.view(), std::move(services), window.commands());
    // The photo objects' camera: offered only where the device lists one.
    new api::DeviceCameraController(
        &window,
        []() -> std::unique_ptr<api::ICameraSource> {
            return api::HasDeviceCamera() ? api::MakeDeviceCameraSource() : nullptr;
        },
        [] { return api::HasDeviceCamera(); });
}
}  // namespace qzr::app
