/*
 * Takes configurations over into the running program and keeps the list of named views. A load
 * handles views and comments at once, then queues a loader job; when that job ends, its callback
 * adopts the new settings, puts them on the shared targets and applies the current view. View
 * operations work on the controller's own list, where names are compared without regard to case,
 * and reach the camera and scene through ViewsManager. The count of running loads and the alive
 * flag link a queued job back to the controller, which may be gone before the job ends.
 */
#include "shell/settings/SettingsController.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/views/ViewsManager.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "shared/colors/ColorHelper.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/IConfigComments.h"
#include "shell/settings/SettingsLoader.h"
#include "shell/settings/SettingsTargets.h"

namespace qzr::shell::settings {

namespace {

std::string TrimTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

SettingsController::SettingsController(std::shared_ptr<SettingsTargets> targets,
                                       core::ExecutionController* executor,
                                       interaction::IMainCameraInterface* camera, ViewLoader loadViewObject)
    : _targets(std::move(targets)),
      _executor(executor),
      _camera(camera),
      _loadViewObject(std::move(loadViewObject)) {
    // The other methods dereference _targets without testing it, so a null is refused here. The
    // executor and the camera may be null.
    if (!_targets) {
        throw base::ArgumentNullError("targets");
    }
}

SettingsController::~SettingsController() = default;

core::Event<>& SettingsController::OnSettingsChanged() {
    // One event serves all controllers, so a listener needs no instance to subscribe and stays
    // subscribed when a controller is replaced.
    static core::Event<> event;
    return event;
}

void SettingsController::Awake() {
    // The view list is cleared before the controller is registered, so whoever resolves it from
    // the locator finds it in its starting state.
    ResetViews();
    core::InstanceLocator::RegisterInstance(this, true);
}

void SettingsController::Update() {
    // A load order that started after its settings were applied gets them now.
    _targets->ApplyToLoadOrder();
}

void SettingsController::OnDestroy() {
    core::InstanceLocator::UnregisterInstance(this);
}

void SettingsController::LoadSettings(std::shared_ptr<GlobalConfigModel> newConfig, bool replace,
                                      ConfigAreaSettings areaSettings, ConfigSource source,
                                      FinishedCallback finishedCallback) {
    if (!newConfig) {
        throw base::ArgumentError("newConfig");
    }
    if (areaSettings[ConfigAreas::Views]) {
        for (const ViewPtr& view : newConfig->Views()) {
            if (_loadViewObject) {
                _loadViewObject(view, source, replace);
            } else {
                // AddView does not look for an existing name, so the older view must go first. A
                // default configuration replaces views of the same name even when the load merges;
                // a manual load does so only with `replace`.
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
        // While a comments service is available it owns the comments, and _config receives them
        // only when GetCurrentConfig collects them. Without one they are kept directly in _config,
        // with the same rule in both branches: replace empties the old ones first, merge adds to
        // them.
        if (IConfigComments* comments = _targets->Comments ? _targets->Comments() : nullptr) {
            if (replace) {
                comments->ResetConfigComments();
            }
            for (const CommentModel& comment : newConfig->Comments) {
                comments->Load(comment);
            }
        } else {
            if (replace) {
                _config->Comments.clear();
            }
            for (const CommentModel& comment : newConfig->Comments) {
                _config->Comments.push_back(comment);
            }
        }
    }
    // Counted rather than flagged, because loads can overlap: with two queued, IsLoading stays
    // true until the second one has ended.
    ++_loading;
    auto loader = std::make_shared<SettingsLoader>(
        _targets, _config, newConfig, replace, areaSettings,
        [this, alive = std::weak_ptr<bool>(_alive), newConfig, replace, areaSettings,
         finishedCallback](std::exception_ptr error) {
            // The job can outlive the controller, and `this` is then dangling. The weak pointer
            // expires together with _alive, so this test must come before any member is used; the
            // caller still hears that the load has ended.
            if (alive.expired()) {
                if (finishedCallback) {
                    finishedCallback(error);
                }
                return;
            }
            // Lowered before the callbacks run, so a callback that asks IsLoading no longer counts
            // this load.
            --_loading;
            if (!error) {
                try {
                    // Common and user settings live in one Settings model, so choosing either area
                    // adopts the whole model. It is read here and not before the job was queued,
                    // because the loader works on newConfig first; after a merge it also holds
                    // values that the file did not name.
                    if (areaSettings[ConfigAreas::Common] || areaSettings[ConfigAreas::User]) {
                        _config->Settings = newConfig->Settings;
                        LoadSettings(*_targets, *_config->Settings);
                    }
                    if (areaSettings[ConfigAreas::CurrentViewSettings] && newConfig->DefaultView) {
                        _config->DefaultView = newConfig->DefaultView;
                        ApplyView(newConfig->DefaultView, replace);
                    }
                } catch (const std::exception& applyError) {
                    // An exception while applying is logged and passed on as the load's error
                    // instead of escaping into the job system. Settings applied before it was
                    // thrown stay in force.
                    core::Logger().LogError(std::string("Applying the settings failed: ") +
                                            applyError.what());
                    error = std::current_exception();
                }
            }
            // The callback comes before the event, and neither step reads a member, so the
            // callback may destroy the controller.
            if (finishedCallback) {
                finishedCallback(error);
            }
            OnSettingsChanged().Invoke();
        });
    if (_executor == nullptr) {
        throw base::InvalidOperationError("The settings need the job executor");
    }
    _executor->EnqueueJob(loader);
}

// Each value is optional, and an absent one leaves the target as it is. Returning a setting to its
// default is therefore not done here: a value taken out of a configuration does not undo itself
// through this method.
void SettingsController::LoadSettings(SettingsTargets& targets, const ConfigModel& config) {
    // Only true has an effect; a configuration with false does not take the program out of kiosk
    // mode.
    if (const auto kiosk = config.KioskMode(); kiosk && *kiosk) {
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
        // The list is kept on the targets even when no hook is joined; the hook, if there is one,
        // gets the same list.
        targets.AutomaticLabelingAttributes = *labels;
        if (targets.SetAutomaticLabelingAttributes) {
            targets.SetAutomaticLabelingAttributes(*labels);
        }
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
        // A language that is refused costs only a warning; without this catch the settings further
        // down would not be applied.
        try {
            targets.SetConfigurationLanguage(language);
        } catch (const std::exception& error) {
            core::Logger().LogWarning(std::string("The configuration's language is not used: ") +
                                      error.what());
        }
    }
    if (core::GuiStateHandler* store = targets.GuiState ? targets.GuiState() : nullptr) {
        // The transaction lives to the end of this block and so spans all the values written in
        // the loop.
        auto transaction = store->GetTransaction();
        for (const auto& [name, value] : config.ExtractLegacyGuiStates()) {
            // The integer test must come before the general number test, since an integer passes
            // both: 500 is stored as an int64 and 0.5 as a double. Arrays, objects and null fall
            // through to the last case and are stored as their JSON text.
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
    // This copies the pointer, not the model: the running program's values are written into the
    // configuration in force, and the callback receives that same object. Changes that a caller
    // makes to it show in CurrentConfig too.
    auto config = _config;
    if (const IConfigComments* comments = _targets->Comments ? _targets->Comments() : nullptr) {
        config->Comments = comments->SavedComments();
    }
    // With an executor the callback runs later, from the task; without one the update and the
    // callback are finished before this method returns. Callers must cope with both.
    auto task = std::make_shared<UpdateConfigModelTask>(
        _targets,
        [config, callback = std::move(callback)] {
            if (callback) {
                callback(config);
            }
        },
        config->Settings);
    if (_executor != nullptr) {
        _executor->EnqueueJob(task);
    } else {
        UpdateConfigModelTask::Update(*_targets, *config->Settings);
        if (callback) {
            callback(config);
        }
    }
}

std::vector<ViewPtr> SettingsController::GetViewList() const {
    std::vector<ViewPtr> views = _views;
    // Sorts a copy, so _views keeps the order in which views were added. Names compare byte by
    // byte, which puts "Zone" before "area"; stable sorting keeps equal names in the order they
    // were added.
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

// Returns the first match in list order, or null. The methods that take a name go through here, so
// "PUMP area" reaches a view called "Pump Area".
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
    // No area settings means that no view is wanted: the callback gets null and the list stays as
    // it is.
    if (!areaSettings) {
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    auto view = std::make_shared<ViewModel>();
    // The state is captured before the view of the same name is removed, so the old view survives
    // if capturing throws.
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
    // The default view is kept in the configuration and not in _views, so GetViewList and FindView
    // do not return it.
    _config->DefaultView = view;
    _activeView = view;
}

void SettingsController::ChangeView(const ViewPtr& view, const std::function<void()>& callback) {
    if (!view) {
        return;
    }
    if (core::MessageManager* messages = _targets->Messages ? _targets->Messages() : nullptr) {
        // Sent before the view is applied, so that listeners can still act on the state that is
        // about to be replaced.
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
    // The view becomes the active one before it is applied, so GetActiveViewName already gives its
    // name while ViewsManager is at work.
    _activeView = view;
    interaction::views::ViewsManager::PutIntoForce(_camera, *view, replace);
}

interaction::views::ViewAreas SettingsController::ToViewAreas(const ViewModelAreaSettings& areas) {
    interaction::views::ViewAreas chosen;
    chosen.Camera = areas[ViewModelAreas::Position];
    chosen.Aspects = areas[ViewModelAreas::ActiveAspects];
    chosen.Clipping = areas[ViewModelAreas::Clipping];
    chosen.ElementStates = areas[ViewModelAreas::ColorsAndVisibility];
    chosen.Highlight = areas[ViewModelAreas::Highlight];
    chosen.DayNightCycle = areas[ViewModelAreas::DayNightCycle];
    return chosen;
}

void SettingsController::UpdateViewModel(IViewModel& view, const ViewModelAreaSettings& areas) const {
    interaction::views::ViewsManager::UpdateViewModel(_camera, view, ToViewAreas(areas));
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
    // A different view that holds the new name is dropped to keep names unique. The test for the
    // same object allows a change of case alone: renaming "pump AREA" to "Pump Area" finds the
    // view itself, which must not be erased.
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
    // Removes by pointer, not by name: another object with the same name is left alone. The
    // callback runs even if nothing was removed.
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
    // Text that yields no configuration adds no views and raises no error here.
    if (const auto config = GlobalConfigModel::FromJson(json)) {
        AddViews(*config);
    }
}

void SettingsController::ResetViews() {
    _views.clear();
    // Only the pointer is reset; the default view is not applied, so the picture on the screen
    // does not change.
    _activeView = _config->DefaultView;
}

}  // namespace qzr::shell::settings
