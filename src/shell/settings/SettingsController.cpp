#include "shell/settings/SettingsController.h"

#include <algorithm>
#include <unordered_map>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingInstaller.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "shared/colors/ColorHelper.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsLoader.h"
#include "shell/settings/SettingsTargets.h"

namespace qzr::shell::settings {

namespace {

SettingsController* g_instance = nullptr;

std::string TrimTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

math::Vector3D ToDouble(const math::types::Vector3& v) {
    return math::Vector3D{v.x, v.y, v.z};
}

math::types::Vector3 ToFloat(const math::Vector3D& v) {
    return math::types::Vector3(static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z));
}

}  // namespace

SettingsController::SettingsController() = default;

SettingsController::~SettingsController() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

SettingsController* SettingsController::Instance() {
    return g_instance;
}

core::Event<>& SettingsController::OnSettingsChanged() {
    static core::Event<> event;
    return event;
}

void SettingsController::Awake() {
    g_instance = this;
    ResetViews();
    core::InstanceLocator::RegisterInstance(this, true);
}

void SettingsController::Update() {
    // A load order that started after its settings were applied gets them now.
    SettingsTargets::Current().ApplyToLoadOrder();
}

void SettingsController::OnDestroy() {
    core::InstanceLocator::UnregisterInstance(this);
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void SettingsController::LoadSettings(std::shared_ptr<GlobalConfigModel> newConfig, bool replace,
                                      ConfigAreaSettings areaSettings, ConfigSource source,
                                      FinishedCallback finishedCallback) {
    if (!newConfig) {
        throw base::ArgumentError("newConfig");
    }
    if (areaSettings[ConfigAreas::Views]) {
        for (const ViewPtr& view : newConfig->Views()) {
            if (LoadViewObject) {
                LoadViewObject(view, source, replace);
            } else {
                if (source == ConfigSource::DefaultConfig || replace) {
                    if (const ViewPtr same = FindView(view->Name)) {
                        std::erase(_views, same);
                    }
                }
                AddView(view);
            }
        }
    }
    if (areaSettings[ConfigAreas::Tags]) {
        if (replace) {
            _config->Comments.clear();
        }
        for (const CommentModel& comment : newConfig->Comments) {
            _config->Comments.push_back(comment);
        }
    }
    ++_loading;
    auto loader = std::make_shared<SettingsLoader>(
        _config, newConfig, replace, areaSettings,
        [this, alive = std::weak_ptr<bool>(_alive), newConfig, replace, areaSettings,
         finishedCallback](std::exception_ptr error) {
            if (alive.expired()) {
                if (finishedCallback) {
                    finishedCallback(error);
                }
                return;
            }
            --_loading;
            if (!error) {
                try {
                    if (areaSettings[ConfigAreas::Common] || areaSettings[ConfigAreas::User]) {
                        _config->Settings = newConfig->Settings;
                        LoadSettings(*_config->Settings);
                    }
                    if (areaSettings[ConfigAreas::CurrentViewSettings] && newConfig->DefaultView) {
                        _config->DefaultView = newConfig->DefaultView;
                        ApplyView(newConfig->DefaultView, replace);
                    }
                } catch (const std::exception& applyError) {
                    core::Logger().LogError(std::string("Applying the settings failed: ") +
                                            applyError.what());
                    error = std::current_exception();
                }
            }
            if (finishedCallback) {
                finishedCallback(error);
            }
            OnSettingsChanged().Invoke();
        });
    core::ExecutionController* executor = core::ExecutionController::Instance();
    if (executor == nullptr) {
        throw base::InvalidOperationError("The settings need the job executor");
    }
    executor->EnqueueJob(loader);
}

void SettingsController::LoadSettings(const ConfigModel& config) {
    SettingsTargets& targets = SettingsTargets::Current();
    if (const auto kiosk = config.KioskMode(); kiosk && *kiosk && targets.ApplyKioskMode) {
        targets.ApplyKioskMode(true);
    }
    if (const auto factor = config.LodFrustumTrianglesFactor()) {
        targets.SetLodFrustumTrianglesFactor(*factor);
    }
    if (const auto highest = config.LodAlwaysLoadHighest()) {
        targets.SetLodAlwaysLoadHighest(*highest);
    }
    if (const auto tree = config.TreeConfig(); tree && targets.SetTreeConfig) {
        targets.SetTreeConfig(*tree);
    }
    if (const auto labels = config.TextList(SettingKeys::AutomaticLabelingAttributes)) {
        targets.AutomaticLabelingAttributes = *labels;
    }
    if (const auto cube = config.CommonViewsCubeText()) {
        targets.CommonViewsCubeText = *cube;
    }
    if (targets.SetPriorityAttributes) {
        if (const auto priority = config.TextList(SettingKeys::PriorityAttributes)) {
            targets.SetPriorityAttributes(1, *priority);
        }
        if (const auto priority = config.TextList(SettingKeys::SorviPidPriorityAttributes)) {
            targets.SetPriorityAttributes(10, *priority);
        }
    }
    if (const auto language = config.LocalizationLanguage()) {
        try {
            targets.SetConfigurationLanguage(language);
        } catch (const std::exception& error) {
            core::Logger().LogWarning(std::string("The configuration's language is not used: ") +
                                      error.what());
        }
    }
    if (core::GuiStateHandler* store = core::GuiStateHandler::Instance()) {
        auto transaction = store->GetTransaction();
        for (const auto& [name, value] : config.ExtractLegacyGuiStates()) {
            store->ApplyConfigValue(name, value.is_string()           ? core::Value(value.get<std::string>())
                                          : value.is_boolean()        ? core::Value(value.get<bool>())
                                          : value.is_number_integer() ? core::Value(value.get<std::int64_t>())
                                          : value.is_number()         ? core::Value(value.get<double>())
                                                                      : core::Value(value.dump()));
        }
    }
    if (const auto cog = config.GetData(SettingKeys::CogData); cog && cog->is_array()) {
        targets.CogData = *cog;
    }
    if (const auto hidden = config.HiddenMenuItems()) {
        targets.SetHiddenMenuItems(*hidden);
    }
    if (const auto gps = config.Object(SettingKeys::GpsCalibration)) {
        targets.GpsCalibration = *gps;
    }
    if (const auto streaming = config.Object(SettingKeys::RenderStreaming)) {
        targets.RenderStreaming = *streaming;
    }
    if (const auto debug = config.GpsDebug()) {
        targets.GpsDebug = *debug;
    }
    if (const auto connection = config.TavConnection()) {
        targets.TavConnection = TrimTrailingSlashes(*connection);
    }
    if (const auto authority = config.TavAuthority()) {
        targets.TavAuthority = TrimTrailingSlashes(*authority);
    }
    if (const auto orm = config.Object(SettingKeys::Orm)) {
        // Only the user name is kept: a password in a configuration file is never used or kept.
        if (const auto user = orm->find("UserName"); user != orm->end() && user->is_string()) {
            targets.OrmUserName = user->get<std::string>();
        }
        if (orm->contains("Password")) {
            core::Logger().LogWarning(
                "The configuration holds a password of the isolation-plan service; it is ignored and the "
                "user is "
                "asked when the service needs it");
        }
    }
    if (const auto level = config.RenderQualityLevel()) {
        targets.SetRenderQualityLevel(*level);
    }
}

void SettingsController::GetCurrentConfig(std::function<void(std::shared_ptr<GlobalConfigModel>)> callback) {
    auto config = _config;
    auto task = std::make_shared<UpdateConfigModelTask>(
        [config, callback = std::move(callback)] {
            if (callback) {
                callback(config);
            }
        },
        config->Settings);
    if (core::ExecutionController* executor = core::ExecutionController::Instance()) {
        executor->EnqueueJob(task);
    } else {
        UpdateConfigModelTask::Update(*config->Settings);
        if (callback) {
            callback(config);
        }
    }
}

std::vector<ViewPtr> SettingsController::GetViewList() const {
    std::vector<ViewPtr> views = _views;
    std::stable_sort(views.begin(), views.end(),
                     [](const ViewPtr& a, const ViewPtr& b) { return a->Name < b->Name; });
    return views;
}

std::string SettingsController::GetDefaultViewName() const {
    return ScriptLocalization::UIScripts_Menu_Views_ViewsViewController::TXT_View() + " " +
           std::to_string(_views.size() + 1);
}

std::optional<std::string> SettingsController::GetActiveViewName() const {
    return _activeView ? std::optional<std::string>(_activeView->Name) : std::nullopt;
}

ViewPtr SettingsController::FindView(const std::string& name) const {
    for (const ViewPtr& view : _views) {
        if (base::Ascii::EqualsIgnoreCase(view->Name, name)) {
            return view;
        }
    }
    return nullptr;
}

void SettingsController::CreateView(const std::optional<ViewModelAreaSettings>& areaSettings,
                                    const std::string& viewName,
                                    const std::function<void(ViewPtr)>& callback) {
    if (!areaSettings) {
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    auto view = std::make_shared<ViewModel>();
    UpdateViewModel(*view, *areaSettings);
    if (const ViewPtr same = FindView(viewName)) {
        std::erase(_views, same);
    }
    view->Name = viewName;
    _views.push_back(view);
    _activeView = view;
    if (callback) {
        callback(view);
    }
}

void SettingsController::SetDefaultViewToCurrent() {
    auto view = std::make_shared<ViewModel>();
    ViewModelAreaSettings all;
    all.SetAllAreas();
    UpdateViewModel(*view, all);
    view->Name = ViewModel::DefaultViewName;
    _config->DefaultView = view;
    _activeView = view;
}

void SettingsController::ChangeView(const ViewPtr& view, const std::function<void()>& callback) {
    if (!view) {
        return;
    }
    if (auto* messages = core::InstanceLocator::Resolve<core::MessageManager>()) {
        messages->Send(core::MessageType::BeforeLoadSettings, view->Name, core::MessageSender{this});
    }
    ApplyView(view, true);
    if (callback) {
        callback();
    }
}

void SettingsController::ChangeView(const std::string& viewName, const std::function<void()>& callback) {
    if (const ViewPtr view = FindView(viewName)) {
        ChangeView(view, callback);
    }
}

void SettingsController::ApplyView(const ViewPtr& view, bool replace) {
    if (!view) {
        return;
    }
    _activeView = view;
    if (view->ActiveAspects) {
        if (auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>()) {
            aspects->SetAllAspectStates(true);
            if (!view->ActiveAspects->empty()) {
                for (const std::int32_t aspect : aspects->GetAllAspects()) {
                    const std::string& name = aspects->GetAspectName(aspect);
                    const bool on = std::find(view->ActiveAspects->begin(), view->ActiveAspects->end(),
                                              name) != view->ActiveAspects->end();
                    aspects->SetAspectState(aspect, on);
                }
            }
        }
    }
    if (view->ObjectProperties && view->ObjectProperties->is_object()) {
        if (auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
            // The view's element states by identifier; keys that are no identifier are passed over.
            std::unordered_map<core::Guid, const Json*> states;
            for (const auto& [key, state] : view->ObjectProperties->items()) {
                if (const auto guid = core::Guid::TryParse(key); guid && state.is_object()) {
                    states.emplace(*guid, &state);
                }
            }
            for (const auto& id : elements->AllThreeDElements()) {
                if (replace) {
                    elements->SetFilledColor(id, std::nullopt);
                }
                elements->SetEnabled(id, true);
                const auto found = states.find(elements->GetUid(id));
                if (found == states.end()) {
                    continue;
                }
                const Json& state = *found->second;
                if (const auto check = state.find("CheckState");
                    check != state.end() && check->is_boolean()) {
                    elements->SetEnabled(id, check->get<bool>());
                }
                math::types::Color32 color;
                if (const auto fill = state.find("Color");
                    fill != state.end() && fill->is_string() &&
                    shared::ColorHelper::TryGetColorFromHex(fill->get<std::string>(), color)) {
                    elements->SetFilledColor(id, color);
                }
            }
            model::render::ColorController::UpdateAllObjectsColor();
        }
    }
    interaction::clipping::ApplyViewClipping(
        view->VolumeClippingBounds, view->VolumeClippingActive,
        view->CutoutPosition ? std::optional(ToFloat(*view->CutoutPosition)) : std::nullopt, view->CutoutActive);
    if (view->HighlightEnabled) {
        if (core::GuiStateHandler* store = core::GuiStateHandler::Instance()) {
            store->Set(core::ConfigKey::Highlight, *view->HighlightEnabled);
        }
    }
    if (interaction::IMainCameraInterface* camera = interaction::MainCameraController::Instance()) {
        if (view->CameraPosition) {
            camera->SetPosition(ToFloat(*view->CameraPosition));
        }
        if (view->CameraRotation) {
            camera->SetRotation(*view->CameraRotation);
        }
        if (view->CameraTarget) {
            camera->SetTarget(ToFloat(*view->CameraTarget));
        }
    }
}

void SettingsController::UpdateViewModel(IViewModel& view, const ViewModelAreaSettings& areas) {
    if (areas[ViewModelAreas::Position]) {
        if (interaction::IMainCameraInterface* camera = interaction::MainCameraController::Instance()) {
            view.CameraPosition = ToDouble(camera->Position());
            view.CameraRotation =
                math::types::Quaternion::LookRotation(camera->Forward(), math::types::Vector3(0, 1, 0));
            view.CameraTarget = ToDouble(camera->Target());
        }
    }
    if (areas[ViewModelAreas::Clipping]) {
        const interaction::clipping::ViewClipping clipping = interaction::clipping::CaptureViewClipping();
        view.VolumeClippingActive = clipping.VolumeClippingActive;
        view.VolumeClippingBounds = clipping.VolumeClippingBounds;
        view.CutoutActive = clipping.CutoutActive;
        view.CutoutPosition =
            clipping.CutoutPosition ? std::optional(ToDouble(*clipping.CutoutPosition)) : std::nullopt;
    }
    if (areas[ViewModelAreas::ActiveAspects]) {
        if (auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>()) {
            std::vector<std::string> enabled;
            bool all = true;
            for (const std::int32_t aspect : aspects->GetAllAspects()) {
                if (aspects->IsAspectEnabled(aspect)) {
                    enabled.push_back(aspects->GetAspectName(aspect));
                } else {
                    all = false;
                }
            }
            view.ActiveAspects = all ? std::vector<std::string>() : enabled;
        }
    }
    if (areas[ViewModelAreas::ColorsAndVisibility]) {
        if (const auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
            Json states = Json::object();
            for (const auto& id : elements->AllThreeDElements()) {
                const bool enabled = elements->GetEnabled(id);
                // Only a colour given to the element counts, not the colour it has of its own.
                std::optional<math::types::Color32> color;
                if (id.Source == model::elements::ElementSource::ThreeD) {
                    const auto filled =
                        elements->GetThreeDElementStorage().GetElementProperties(id).GetExtendedFilledColor();
                    if (filled.IsAnyPartOverridden) {
                        color = filled.Color;
                    }
                }
                if (enabled && !color) {
                    continue;
                }
                Json state = Json::object();
                if (!enabled) {
                    state["CheckState"] = false;
                }
                if (color) {
                    state["Color"] = shared::ColorHelper::GetHexFromColor(*color, true);
                }
                states[elements->GetUid(id).ToString()] = std::move(state);
            }
            view.ObjectProperties = std::move(states);
        }
    }
    if (areas[ViewModelAreas::Highlight]) {
        view.HighlightEnabled = core::GuiStateHandler::Is(core::ConfigKey::Highlight);
    }
}

void SettingsController::RenameView(const std::string& viewName, const std::string& newName) {
    if (const ViewPtr view = FindView(viewName)) {
        RenameView(view, newName);
    }
}

void SettingsController::RenameView(const ViewPtr& model, const std::string& newName) {
    if (!model) {
        return;
    }
    if (const ViewPtr other = FindView(newName); other && other != model) {
        std::erase(_views, other);
    }
    model->Name = newName;
}

void SettingsController::DeleteView(const std::string& viewName) {
    if (const ViewPtr view = FindView(viewName)) {
        std::erase(_views, view);
    }
}

void SettingsController::DeleteView(const ViewPtr& model, const std::function<void()>& callback) {
    std::erase(_views, model);
    if (callback) {
        callback();
    }
}

void SettingsController::AddView(const ViewPtr& view) {
    if (view) {
        _views.push_back(view->Clone());
    }
}

void SettingsController::AddViews(const GlobalConfigModel& config) {
    for (const ViewPtr& view : config.Views()) {
        AddView(view);
    }
}

void SettingsController::AddViews(const std::string& json) {
    if (const auto config = GlobalConfigModel::FromJson(json)) {
        AddViews(*config);
    }
}

void SettingsController::ResetViews() {
    _views.clear();
    _activeView = _config->DefaultView;
}

}  // namespace qzr::shell::settings
