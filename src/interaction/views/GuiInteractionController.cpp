/*
 * Turns changes of GUI state keys into effects: the sky and ground colours of the 3D view, the
 * colours and opacities of the PID viewer, and the values of dependent keys. Start subscribes one
 * handler that hands each change to OnChanged, which treats keys with a rule of their own in a
 * switch and looks the others up in the kPidColors table. Some cases only write other keys;
 * BackgroundColor, for example, takes effect through the SkyColor and FloorColor cases.
 */
#include "interaction/views/GuiInteractionController.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/render/RenderController.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::interaction::views {

namespace {

using core::ConfigKey;
using math::types::Color;

// Called after the sky or floor colours have been handled; the PID viewer cases do not use it.
void RequestRedraw() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// One row per colour key handled by the loop at the end of OnChanged. A text value is parsed and
// passed to Apply; when the key is cleared, DefaultText is written back to the key and BuiltIn
// goes to the viewer. A further colour key needs only a row, as long as no case of the switch
// returns for it first.
struct PidColor {
    ConfigKey Key;
    const char* DefaultText;
    Color BuiltIn;
    void (*Apply)(IPidViewerColors&, const Color&);
};

const PidColor kPidColors[] = {
    {ConfigKey::SorviPidBackgroundColor,
     "#ffffffff",
     {1, 1, 1, 1},
     [](IPidViewerColors& v, const Color& c) { v.SetBackgroundColor(c); }},
    {ConfigKey::SorviPidSelectionColor,
     "#00ffffff",
     {0, 1, 1, 1},
     [](IPidViewerColors& v, const Color& c) { v.SetSelectionColor(c); }},
    {ConfigKey::SorviPidHighlightColor,
     "#00ff00ff",
     {0, 1, 0, 1},
     [](IPidViewerColors& v, const Color& c) { v.SetHighlightingColor(c); }},
    {ConfigKey::SorviPidMarkerColor,
     "#ff000032",
     {1, 0, 0, 1},
     [](IPidViewerColors& v, const Color& c) { v.SetMarkerColor(c, false); }},
    {ConfigKey::SorviPidBackgroundElementColor,
     "#c0c0c0ff",
     {1, 1, 1, 1},
     [](IPidViewerColors& v, const Color& c) { v.SetBackgroundElementColor(c); }},
};

// The sky material's colours when the scene has one; otherwise the scene camera's background.
void SetGroundColor(const Color& color) {
    // Without a current skybox the call changes nothing.
    if (const auto sky = engine::RenderSettings::skybox()) {
        sky->SetColor("_GroundColor", color);
    }
}

// The star dome and the clouds belong to the daylight sky only.
void ShowDayNightSky(bool shown) {
    auto& objects = engine::ResourceLocator::Instance().DayNightCycle;
    for (engine::SceneObject* object : {objects.NightSky(), objects.Clouds()}) {
        if (object != nullptr) {
            object->SetActive(shown);
        }
    }
}

void ApplySkyColor(IMainCameraInterface* camera, const std::optional<std::string>& text) {
    auto& skybox = engine::ResourceLocator::Instance().Skybox;
    // The ground colour is read before the skybox is replaced, so that it carries over to the new
    // one. A sky without that property, or no sky, gives black.
    const auto current = engine::RenderSettings::skybox();
    const Color ground =
        current && current->HasProperty("_GroundColor") ? current->GetColor("_GroundColor") : Color::black;
    if (text) {
        const Color tint = shared::ColorHelper::GetColorFromHex(*text);
        if (skybox.SkyboxSolidColorsInstance) {
            engine::RenderSettings::setSkybox(skybox.SkyboxSolidColorsInstance);
            skybox.SkyboxSolidColorsInstance->SetColor("_SkyTint", tint);
            skybox.SkyboxSolidColorsInstance->SetColor("_GroundColor", ground);
            ShowDayNightSky(false);
            if (camera != nullptr && camera->CameraComponent() != nullptr) {
                // A camera that clears with a plain colour does not draw the skybox, so the flag
                // is set along with it.
                camera->CameraComponent()->setClearFlags(engine::CameraClearFlags::Skybox);
            }
        } else if (camera != nullptr && camera->CameraComponent() != nullptr) {
            // No sky in this scene: the solid background takes the colour.
            camera->CameraComponent()->setClearFlags(engine::CameraClearFlags::SolidColor);
            // The tint's alpha is dropped, so a half-transparent colour still gives an opaque
            // background.
            camera->CameraComponent()->setBackgroundColor(Color(tint.r, tint.g, tint.b, 1.0F));
        }
    } else if (const auto gps = skybox.SkyboxGPSInstance()) {
        engine::RenderSettings::setSkybox(gps);
        // The tint comes from the material, replacing whatever the instance held, while the ground
        // keeps the colour read above.
        if (skybox.SkyboxGPSMaterial) {
            gps->SetColor("_SkyTint", skybox.SkyboxGPSMaterial->GetColor("_SkyTint"));
        }
        gps->SetColor("_GroundColor", ground);
        ShowDayNightSky(true);
    }
    RequestRedraw();
}

}  // namespace

// Holds references only, so it is valid just while the notification it was built for is being
// handled.
struct GuiStateChangeView {
    core::GuiStateHandler& Gui;
    const core::GuiStateChangedEventArgs& Args;
};

// Maps 0 to 100 onto 0 to 1, so 45 gives 0.45; anything outside, such as 101 or -5, gives -1,
// which callers must test for or clamp.
float GuiInteractionController::GetOpacity(std::int32_t opacityPercentage) {
    if (opacityPercentage < 0 || opacityPercentage > 100) {
        return -1.0F;
    }
    return std::clamp(static_cast<float>(opacityPercentage) / 100.0F, 0.0F, 1.0F);
}

void GuiInteractionController::Set3DMode(core::GuiStateHandler& gui, bool state) {
    // The local object keeps the transaction open until the function returns, so all the writes
    // below fall inside it.
    auto transaction = gui.GetTransaction();
    for (const ConfigKey key : {ConfigKey::FitDisabled, ConfigKey::CenterDisabled, ConfigKey::MeasureDisabled,
                                ConfigKey::CameraToggleDisabled, ConfigKey::GridMeasureDisabled}) {
        // The keys say what is disabled, hence the negation: entering 3D mode writes false to
        // each.
        gui.Set(key, !state);
    }
}

void GuiInteractionController::Start() {
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& gui, const core::GuiStateChangedEventArgs& args) {
            // An exception raised by one change is logged here and does not travel on into the
            // code that raised the event.
            try {
                OnChanged({gui, args});
            } catch (const std::exception& error) {
                core::Logger().LogError(error.what());
            }
        },
        lifetimeToken());
    core::InitializationObserver::Observe<model::ProjectInfoRepository>(
        [](model::ProjectInfoRepository* repository) {
            const auto& info = repository->ProjectInfo();
            if (info && info->CommonViewsMode == model::SerializationModel::WebViewerCommonViewsMode::XYZ) {
                // The handler may not exist yet when the project info arrives, so it is observed
                // in turn. The inner callback captures nothing and uses only the pointer it is
                // given.
                core::InitializationObserver::Observe<core::GuiStateHandler>(
                    [](core::GuiStateHandler* gui) { gui->Set(ConfigKey::CommonViewsCubeMode, true); });
            }
        },
        lifetimeToken());
}

void GuiInteractionController::OnDestroy() {
    // The handler captured `this`, so it must be gone before the component is; resetting the token
    // makes a second call harmless.
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        _guiToken.reset();
    }
}

void GuiInteractionController::OnChanged(const GuiStateChangeView& change) {
    const auto& args = change.Args;
    core::GuiStateHandler& gui = change.Gui;
    // Empty means that the key was cleared, which the colour cases below treat apart from a colour
    // text.
    const auto text = args.NewValue.IsNone() ? std::nullopt : args.GetNewValue<std::optional<std::string>>();
    switch (args.Key) {
        case ConfigKey::Mode3D:
            Set3DMode(gui, args.GetNewValue<bool>());
            return;
        case ConfigKey::DrawingBackgroundColor:
            // Only a cleared key is acted on. The default written back is a text, so a further
            // change event for it ends here without another write.
            if (!text) {
                gui.Set(ConfigKey::DrawingBackgroundColor, DefaultDrawingBackgroundColor);
            }
            return;
        case ConfigKey::BackgroundColor:
            // Clearing this key leaves the sky and floor keys as they are.
            if (text) {
                gui.Set(ConfigKey::SkyColor, *text);
                gui.Set(ConfigKey::FloorColor, *text);
            }
            return;
        case ConfigKey::FloorColor: {
            if (text) {
                // A given colour goes to whichever sky is current; a cleared key brings back the
                // ground colour of the GPS material, or changes nothing when there is no such
                // material.
                SetGroundColor(shared::ColorHelper::GetColorFromHex(*text));
            } else if (const auto& gps = engine::ResourceLocator::Instance().Skybox.SkyboxGPSMaterial) {
                SetGroundColor(gps->GetColor("_GroundColor"));
            }
            RequestRedraw();
            return;
        }
        case ConfigKey::SkyColor:
            ApplySkyColor(_camera, text);
            return;
        case ConfigKey::SorviPidBackgroundColorOpacity:
        case ConfigKey::SorviPidBackgroundElementColorOpacity:
            if (IPidViewerColors* viewer = PidViewer()) {
                // Both keys drive the same viewer setting, so the later change wins. The floor of
                // 0.1 also catches the -1 for values out of range: 60 gives 0.6, while 5 and 150
                // both give 0.1.
                viewer->SetBackgroundOpacity(std::max(GetOpacity(args.GetNewValue<std::int32_t>()), 0.1F));
            }
            return;
        case ConfigKey::SorviPidMarkerOpacity:
        case ConfigKey::SorviPidHighlightOpacity:
        case ConfigKey::SorviPidSelectionOpacity: {
            const float opacity = GetOpacity(args.GetNewValue<std::int32_t>());
            IPidViewerColors* viewer = PidViewer();
            // Unlike the background, these opacities may go down to 0, and a percentage out of
            // range is ignored rather than raised to a minimum.
            if (opacity < 0.0F || viewer == nullptr) {
                return;
            }
            if (args.Key == ConfigKey::SorviPidMarkerOpacity) {
                viewer->SetMarkerOpacity(opacity);
            } else if (args.Key == ConfigKey::SorviPidHighlightOpacity) {
                viewer->SetHighlightingOpacity(opacity);
            } else {
                viewer->SetSelectionOpacity(opacity);
            }
            return;
        }
        default:
            break;
    }
    // Keys found neither in the switch nor in the table fall through the loop with no effect.
    for (const PidColor& pid : kPidColors) {
        if (pid.Key != args.Key) {
            continue;
        }
        if (text) {
            if (IPidViewerColors* viewer = PidViewer()) {
                pid.Apply(*viewer, shared::ColorHelper::GetColorFromHex(*text));
            }
        } else {
            // The default goes back into the GUI state even when there is no viewer, so the key
            // does not stay empty.
            gui.Set(pid.Key, pid.DefaultText);
            if (IPidViewerColors* viewer = PidViewer()) {
                pid.Apply(*viewer, pid.BuiltIn);
            }
        }
        return;
    }
}

}  // namespace qzr::interaction::views
