/*
 * Moves settings between the configuration models and the running program. On loading,
 * SettingsLoader::Execute drives one migration for the common area and then one for the user area,
 * yielding between steps; each migration keeps, merges or resets its area. A phase's error is kept
 * for the finished callback, which runs once, at the end or when the job is destroyed. On saving,
 * UpdateConfigModelTask lays the live values of SettingsTargets over a model without yielding.
 */
#include "shell/settings/SettingsLoader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "shell/settings/SettingsTargets.h"

namespace qzr::shell::settings {

namespace {

// The source number tells the two attribute lists apart in the shared hooks. ResetSettings and
// Update have to pass the same numbers, or the list that is reset would not be the one that is
// saved.
constexpr std::int32_t kDefaultSource = 1;
constexpr std::int32_t kSorviPidSource = 10;

// A GUI state value as a configuration stores it.
Json ToJson(const core::Value& value) {
    using Kind = core::Value::Kind;
    switch (value.GetKind()) {
        case Kind::None:
            return nullptr;
        case Kind::Bool:
            return *value.As<bool>();
        case Kind::Int32:
            return *value.As<std::int32_t>();
        case Kind::Int64:
            return *value.As<std::int64_t>();
        case Kind::Float: {
            // The shortest text of the single-precision value, so 0.1F is written as 0.1.
            const float number = *value.As<float>();
            // JSON has no number for infinity or NaN, so these are stored as text.
            if (!std::isfinite(number)) {
                return value.ToString();
            }
            std::array<char, 32> text{};
            const auto end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
            // std::to_chars writes no terminating zero, so the text is copied into a std::string
            // before strtod reads it. Widening the float directly would store 0.10000000149011612
            // for 0.1F; going through the text gives the double 0.1.
            return std::strtod(std::string(text.data(), end).c_str(), nullptr);
        }
        case Kind::Double:
            return *value.As<double>();
        default:
            return value.ToString();
    }
}

}  // namespace

// UserConfiguration::RecordGuiState converts through this as well, so a value recorded on its own
// has the same form as one written by Update.
Json GuiValueToJson(const core::Value& value) {
    return ToJson(value);
}

SettingsLoader::SettingsLoader(std::shared_ptr<SettingsTargets> targets,
                               std::shared_ptr<GlobalConfigModel> oldConfig,
                               std::shared_ptr<GlobalConfigModel> newConfig, bool replace,
                               ConfigAreaSettings areaSettings, FinishedCallback finishedCallback)
    : _targets(std::move(targets)),
      _old(std::move(oldConfig)),
      _new(std::move(newConfig)),
      _replace(replace),
      _areas(std::move(areaSettings)),
      _finishedCallback(std::move(finishedCallback)) {}

SettingsLoader::~SettingsLoader() {
    // Ended early (the executor dropped the job): the caller still hears of it.
    Finish();
}

// Called at the end of Execute and again from the destructor; _called lets only the first call
// through. It is set before the callback runs, so a callback that leads back here does nothing.
void SettingsLoader::Finish() {
    if (_called) {
        return;
    }
    _called = true;
    SetIsRunning(false);
    SetIsFinished(true);
    if (_finishedCallback) {
        auto callback = std::move(_finishedCallback);
        callback(_error);
    }
}

core::Routine SettingsLoader::Execute() {
    SetIsRunning(true);
    const std::pair<ConfigAreas, SettingAreas> phases[] = {{ConfigAreas::Common, SettingAreas::Common},
                                                           {ConfigAreas::User, SettingAreas::User}};
    for (const auto& [configArea, settingArea] : phases) {
        core::Routine migration =
            PrepareSettingMigration(_targets, _old, _new, _replace, _areas, configArea, settingArea);
        while (true) {
            // Stays false when Step throws, so a failed phase ends here while the next one still
            // runs: an error in the common area does not keep the user area from being migrated.
            bool more = false;
            try {
                more = migration.Step();
            } catch (const std::exception& error) {
                // A later failure replaces an earlier one: if both phases throw, the callback gets
                // the error of the user phase, while the log has both.
                _error = std::current_exception();
                core::Logger().LogError(std::string("Loading the settings failed: ") + error.what());
            }
            if (!more) {
                break;
            }
            co_yield nullptr;
        }
        co_yield nullptr;
    }
    Finish();
}

core::Routine SettingsLoader::PrepareSettingMigration(std::shared_ptr<SettingsTargets> targets,
                                                      std::shared_ptr<GlobalConfigModel> oldConfig,
                                                      std::shared_ptr<GlobalConfigModel> newConfig,
                                                      bool replace, ConfigAreaSettings areaSettings,
                                                      ConfigAreas configArea, SettingAreas settingArea) {
    IConfigModel& fresh = *newConfig->Settings;
    // An area that is not selected ignores the file: what the new model read for it is cleared
    // before the current values come in. Without the clearing, a setting named only by the file
    // could survive.
    if (!areaSettings[configArea]) {
        fresh.ClearArea(settingArea);
        fresh.ExtractArea(oldConfig->Settings.get(), settingArea);
        co_return;
    }
    if (!replace) {
        // The merged settings are the current ones with the file's laid over them: the new model takes
        // them all, so that what the file does not name stays as it was.
        oldConfig->Settings->ExtractArea(&fresh, settingArea);
        // The order matters: the old model has to hold the file's values by now, or the current
        // ones would come back over them.
        fresh.ExtractArea(oldConfig->Settings.get(), settingArea);
        co_return;
    }
    co_yield ResetSettings(std::move(targets), settingArea, fresh.Areas());
}

core::Routine SettingsLoader::ResetSettings(std::shared_ptr<SettingsTargets> targetsHeld,
                                            SettingAreas areaToReset, SettingAreaRelation settingAreas) {
    core::Logger().Log("Resetting settings in " + std::string(ToString(areaToReset)));
    // The shared pointer is a by-value parameter and so lives in the coroutine's frame; this
    // reference stays valid across the yield at the end.
    SettingsTargets& targets = *targetsHeld;
    const auto inArea = [&](SettingKeys key) { return settingAreas.GetArea(key) == areaToReset; };
    if (inArea(SettingKeys::KioskMode)) {
        targets.ApplyKioskMode(false);
    }
    if (inArea(SettingKeys::LodFrustumTrianglesFactor)) {
        targets.SetLodFrustumTrianglesFactor(0.5);
    }
    if (inArea(SettingKeys::LodAlwaysLoadHighest)) {
        targets.SetLodAlwaysLoadHighest(false);
    }
    if (inArea(SettingKeys::AutomaticLabelingAttributes)) {
        targets.AutomaticLabelingAttributes.clear();
        // When the hooks are joined, Update reads the list through them and not from the held
        // copy, so both places are emptied.
        if (targets.SetAutomaticLabelingAttributes) {
            targets.SetAutomaticLabelingAttributes({});
        }
    }
    if (inArea(SettingKeys::PriorityAttributes) && targets.SetPriorityAttributes) {
        targets.SetPriorityAttributes(kDefaultSource, {});
    }
    if (inArea(SettingKeys::SorviPidPriorityAttributes) && targets.SetPriorityAttributes) {
        targets.SetPriorityAttributes(kSorviPidSource, {});
    }
    if (inArea(SettingKeys::CogData)) {
        targets.CogData = Json::array();
    }
    if (inArea(SettingKeys::HiddenMenuItems)) {
        targets.SetHiddenMenuItems({});
    }
    if (core::GuiStateHandler* store = targets.GuiState ? targets.GuiState() : nullptr) {
        const auto& defaults = core::GuiStateHandler::DefaultConfig();
        for (const core::ConfigKey key : core::GuiStateHandler::KeysToSave()) {
            const std::string_view name = core::ToString(key);
            if (name.empty()) {
                core::Logger().LogError("Could not parse GuiState:" + std::to_string(static_cast<int>(key)));
                continue;
            }
            // The GUI state store and the settings have separate keys that meet by name. A key
            // without a matching setting has no area to compare, so it is logged and left as it
            // is, and the loop goes on.
            const auto setting = SettingKeyFromName(name, true);
            if (!setting || *setting == SettingKeys::Unknown) {
                core::Logger().LogError("Unmapped SettingKey/GuiState: " + std::string(name));
                continue;
            }
            if (inArea(*setting)) {
                // A key that has no entry in the defaults is still reset, to a default-constructed
                // value, instead of keeping what it holds.
                const auto found = defaults.find(key);
                store->Set(key, found == defaults.end() ? core::Value() : found->second);
            }
        }
    }
    // The one reset that is itself a routine, so it is yielded to the caller; everything above
    // runs without a suspension in between.
    if (inArea(SettingKeys::TreeConfig) && targets.ResetTreeConfig) {
        co_yield targets.ResetTreeConfig();
    }
}

UpdateConfigModelTask::UpdateConfigModelTask(std::shared_ptr<SettingsTargets> targets,
                                             std::function<void()> callback,
                                             std::shared_ptr<ConfigModel> model)
    : _targets(std::move(targets)), _callback(std::move(callback)), _model(std::move(model)) {
    if (!_targets) {
        throw base::ArgumentError("targets");
    }
    if (!_model) {
        throw base::ArgumentError("model");
    }
}

core::Routine UpdateConfigModelTask::Execute() {
    SetIsRunning(true);
    // The flags are set before rethrowing, so a failed job does not look as if it were still
    // running. The callback is skipped then, so it runs only after a complete update.
    try {
        Update(*_targets, *_model);
    } catch (...) {
        SetIsRunning(false);
        SetIsFinished(true);
        throw;
    }
    if (_callback) {
        _callback();
    }
    SetIsRunning(false);
    SetIsFinished(true);
    co_return;
}

void UpdateConfigModelTask::Update(const SettingsTargets& targets, ConfigModel& model) {
    // The live values are laid over the model as it stands: what no part of the program interprets (the
    // carried settings, kiosk mode) stays as it was read.
    if (const core::GuiStateHandler* store = targets.GuiState ? targets.GuiState() : nullptr) {
        for (const auto& [name, value] : store->GetGuiStatesToSave()) {
            // None means there is no value to save; the entry the model already has for the name
            // is kept.
            if (value.IsNone()) {
                continue;
            }
            model.TrySetData(name, ToJson(value));
        }
    }
    // An empty list is written too, so a list that was emptied in the program does not keep its
    // old entries in the model.
    const auto setList = [&model](SettingKeys key, const std::vector<std::string>& list) {
        model.SetData(key, Json(list));
    };
    setList(SettingKeys::AutomaticLabelingAttributes, targets.GetAutomaticLabelingAttributes
                                                          ? targets.GetAutomaticLabelingAttributes()
                                                          : targets.AutomaticLabelingAttributes);
    if (targets.GetPriorityAttributes) {
        setList(SettingKeys::PriorityAttributes, targets.GetPriorityAttributes(kDefaultSource));
        setList(SettingKeys::SorviPidPriorityAttributes, targets.GetPriorityAttributes(kSorviPidSource));
    }
    if (targets.CommonViewsCubeText) {
        model.SetData(SettingKeys::CommonViewsCubeText, *targets.CommonViewsCubeText);
    }
    if (targets.GetTreeConfig) {
        setList(SettingKeys::TreeConfig, targets.GetTreeConfig());
    }
    model.SetData(SettingKeys::CogData, targets.CogData);
    setList(SettingKeys::HiddenMenuItems, targets.HiddenMenuItems());
    model.SetData(SettingKeys::LocalizationLanguage, targets.CurrentLanguage());
    if (targets.LodAlwaysLoadHighest()) {
        model.SetData(SettingKeys::LodAlwaysLoadHighest, true);
    } else {
        model.Remove(SettingKeys::LodAlwaysLoadHighest);
    }
    // 0.5 has an exact binary form, so the doubles can be compared directly: 0.5 removes the key,
    // 0.7 stores it. The number has to stay equal to DefaultLodFrustumTrianglesFactor, or a
    // default would be written and a real choice dropped.
    if (targets.LodFrustumTrianglesFactor() != 0.5) {
        model.SetData(SettingKeys::LodFrustumTrianglesFactor, targets.LodFrustumTrianglesFactor());
    } else {
        model.Remove(SettingKeys::LodFrustumTrianglesFactor);
    }
    // An unset optional leaves the model's entry alone, here and for the other optional values
    // below; only a value that is present overwrites it.
    if (targets.GpsCalibration) {
        model.SetData(SettingKeys::GpsCalibration, *targets.GpsCalibration);
    }
    if (targets.GpsDebug) {
        model.SetData(SettingKeys::GpsDebug, true);
    } else {
        model.Remove(SettingKeys::GpsDebug);
    }
    if (targets.RenderStreaming) {
        model.SetData(SettingKeys::RenderStreaming, *targets.RenderStreaming);
    }
    if (targets.TavConnection) {
        model.SetData(SettingKeys::TavConnection, *targets.TavConnection);
    }
    if (targets.TavAuthority) {
        model.SetData(SettingKeys::TavAuthority, *targets.TavAuthority);
    }
    if (const auto level = targets.RenderQualityLevel()) {
        model.SetData(SettingKeys::RenderQualityLevel, *level);
    }
}

}  // namespace qzr::shell::settings
