/*
 * Wires the command API and the streaming manager to a run that has no window. Callbacks only
 * leave notes in members: a time to end at, a closing flag, a requested size. The run's loop acts
 * on them between frames through Closing() and ApplyRequestedSize(), so no callback ends the run
 * or swaps the picture itself.
 */
#include "app/HeadlessInstance.h"

#include <stdexcept>
#include <string>

#include "api/ApiInstaller.h"
#include "app/ApiModelServicesInstaller.h"
#include "app/ResetController.h"
#include "app/ResetServicesInstaller.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/MainCameraController.h"
#include "remote/streaming/RenderStreamingManager.h"

namespace qzr::app {

namespace {

// How long the answer of the quit command has to leave before the run ends, as with the window.
constexpr std::chrono::milliseconds kQuitAnswerTime{250};

}  // namespace

HeadlessInstance::HeadlessInstance(const StartScene& scene, const Setup& setup) : _setup(setup) {
    api::ApiCollaborators services;
    services.MainCamera = [camera = engine::Ref<interaction::MainCameraController>(scene.MainCamera)]()
        -> interaction::IMainCameraInterface* { return camera.Get(); };
    services.Selection = scene.Selection;
    services.Fitting = scene.Fitting;
    services.Fonts = scene.Fonts;
    // The reset services are built once, here, while the camera is fetched through its Ref at each
    // reset.
    services.ResetView = [camera = engine::Ref<interaction::MainCameraController>(scene.MainCamera),
                          reset = OpenPackageResetServices(OpenPackage(scene.OpenSetup))] {
        ResetController::Reset(camera.Get(), reset);
    };
    services.ShowError = [](const std::string& text) { core::Logger().LogError(text); };
    services.Model = OpenPackageApiServices(OpenPackage(scene.OpenSetup), setup.Core().Executor);
    // The package was given at start; no model selection ever shows.
    services.ModelSelectionShown = [] { return false; };
    // Only a time is noted. A second quit before the end moves it back: quits at 0 ms and 100 ms
    // end the run at 350 ms, not 250 ms.
    services.Quit = [this] { _quitAt = std::chrono::steady_clock::now() + kQuitAnswerTime; };
    // Looked up at each command, because the API already answers while the model loads. Until
    // there is a manager, the streaming commands throw instead of using a null pointer.
    const auto manager = [this] {
        remote::streaming::RenderStreamingManager* streaming = _setup.StreamingManager();
        if (streaming == nullptr) {
            throw std::runtime_error("Render streaming is not available before a model is loaded");
        }
        return streaming;
    };
    services.RenderStreaming.Info = [manager] { return manager()->Info().ToDictionary(); };
    services.RenderStreaming.LockForClient = [manager](const std::string& clientId) {
        manager()->SetLockForClient(clientId);
    };
    _api = std::make_unique<api::ApiInstallation>(api::InstallApi(std::move(services)));
    Hook();
}

HeadlessInstance::~HeadlessInstance() {
    // The old pointer is compared before it is used: a manager that has since been replaced may be
    // gone. The callbacks capture `this`, so they must not stay behind in a live one.
    if (_hooked != nullptr && _hooked == _setup.StreamingManager()) {
        _hooked->SetCloseApplication({});
        _hooked->ResizeWindow = {};
    }
    // The quit command writes _quitAt, which is declared after _api and would be destroyed before
    // it. Ending the API here keeps that member alive for as long as a command can arrive.
    _api.reset();
}

void HeadlessInstance::Hook() {
    remote::streaming::RenderStreamingManager* streaming = _setup.StreamingManager();
    if (streaming == nullptr || streaming == _hooked) {
        return;
    }
    _hooked = streaming;
    streaming->SetCloseApplication([this] { _closing = true; });
    // A client's new resolution, within the limits the streaming keeps; the picture changes between frames.
    streaming->ResizeWindow = [this](std::int32_t width, std::int32_t height) {
        _requestedSize = std::make_pair(width, height);
    };
}

bool HeadlessInstance::Closing() const {
    return _closing || (_quitAt && std::chrono::steady_clock::now() >= *_quitAt);
}

void HeadlessInstance::ApplyRequestedSize() {
    if (!_requestedSize) {
        return;
    }
    const auto [width, height] = *_requestedSize;
    // Cleared before the size check, so that a request for the present size is also used up. Of
    // several requests between two frames, the last one wins.
    _requestedSize.reset();
    if (width == engine::Screen::width() && height == engine::Screen::height()) {
        return;
    }
    core::Logger().Log("The picture is now " + std::to_string(width) + " x " + std::to_string(height));
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(width, height, 24, 1));
}

}  // namespace qzr::app
