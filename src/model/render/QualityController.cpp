/*
 * Folds the stored level, VR flag and suspended flag, together with the device class and screen
 * density, into the engine's global settings. Each setter ignores an unchanged value, stores a new
 * one and has UpdateQualitySettings work everything out again, so the order in which the inputs
 * arrive does not matter. The level is also copied into the GUI state store when there is one.
 */
#include "model/render/QualityController.h"

#include <algorithm>
#include <string>

#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Scene.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {

namespace {

void MirrorIntoGuiState(QualityController::QualityLevel level) {
    if (core::GuiStateHandler* store = core::GuiStateHandler::Instance()) {
        store->Set(core::ConfigKey::RenderQualityLevel, level);
    }
}

constexpr core::EnumName kLevelNames[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}};

}  // namespace

std::span<const core::EnumName> EnumNames(QualityController::QualityLevel) {
    return kLevelNames;
}

QualityController::QualityController() {
    engine::DontDestroyOnLoad(&sceneObject());
    UpdateQualitySettings(true);
    // The store may appear later than this controller. The callback reads _qualityMode when it
    // runs, so a level chosen in the meantime is the one mirrored.
    core::InitializationObserver::Observe<core::GuiStateHandler>(
        [this](core::GuiStateHandler*) { MirrorIntoGuiState(_qualityMode); }, lifetimeToken());
}

QualityController::~QualityController() = default;

core::Event<>& QualityController::OnQualitySettingsChanged() {
    static core::Event<> event;
    return event;
}

void QualityController::SetQualityMode(QualityLevel level) {
    if (level == _qualityMode) {
        return;
    }
    // Stored first because UpdateQualitySettings reads the member. Listeners are notified before
    // the GUI state receives the level.
    _qualityMode = level;
    UpdateQualitySettings(true);
    MirrorIntoGuiState(level);
}

void QualityController::SetVrModeEnabled(bool enabled) {
    if (enabled == _vrModeEnabled) {
        return;
    }
    _vrModeEnabled = enabled;
    UpdateQualitySettings(true);
}

void QualityController::SetSuspendRenderingEnabled(bool enabled) {
    if (enabled == _suspendRenderingEnabled) {
        return;
    }
    _suspendRenderingEnabled = enabled;
    UpdateQualitySettings(false);
}

void QualityController::UpdateQualitySettings(bool notify) {
    using engine::QualitySettings;
    const bool handheld = core::DeviceSpecificSettingsController::IsSmartphone() ||
                          core::DeviceSpecificSettingsController::IsTablet();
    std::int32_t samples = 8;
    // A desktop screen at 149 dpi keeps 8 samples and one at 150 gets 0; a phone or tablet gets 0
    // at any density.
    if (handheld || RenderController::ScreenDpi() >= 150.0F) {
        samples = 0;
    }
    QualitySettings::setVSyncCount(0);
    switch (_qualityMode) {
        case QualityLevel::High:
            engine::Application::setTargetFrameRate(60);
            QualitySettings::setShadows(engine::ShadowQuality::All);
            break;
        case QualityLevel::Medium:
            engine::Application::setTargetFrameRate(60);
            QualitySettings::setShadows(engine::ShadowQuality::Disable);
            break;
        case QualityLevel::Low:
            engine::Application::setTargetFrameRate(30);
            QualitySettings::setShadows(engine::ShadowQuality::Disable);
            break;
    }
    // Must follow the switch, whose frame rate it replaces. VR wins over suspension and raises 0
    // samples to 2 but leaves 8 alone; shadows stay as the level set them.
    if (_vrModeEnabled) {
        samples = std::max(samples, 2);
        engine::Application::setTargetFrameRate(-1);
    } else if (_suspendRenderingEnabled && !IsEditor) {
        engine::Application::setTargetFrameRate(5);
    }
    QualitySettings::setAntiAliasing(samples);
    // Raised last, so listeners read finished settings.
    if (notify && OnQualitySettingsChanged().Count() > 0) {
        OnQualitySettingsChanged().Invoke();
    }
}

}  // namespace qzr::model::render
