#pragma once

// The two jobs that work on the settings of a configuration: the loader prepares the settings of a
// configuration being loaded area by area (keep the current values, merge the file's, or reset the
// program to its defaults so the file's replace them); the update task refreshes a settings model from
// the running program before it is saved.

#include <exception>
#include <functional>
#include <memory>

#include "core/jobs/IExecutable.h"
#include "shell/settings/ConfigModel.h"

namespace qzr::core {
class Value;
}

namespace qzr::shell::settings {

class SettingsTargets;

// A GUI state value as configuration files store it.
Json GuiValueToJson(const core::Value& value);

class SettingsJob : public core::IExecutable {
public:
    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }

private:
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

class SettingsLoader final : public SettingsJob {
public:
    using FinishedCallback = std::function<void(std::exception_ptr error)>;

    SettingsLoader(std::shared_ptr<SettingsTargets> targets, std::shared_ptr<GlobalConfigModel> oldConfig,
                   std::shared_ptr<GlobalConfigModel> newConfig, bool replace,
                   ConfigAreaSettings areaSettings, FinishedCallback finishedCallback);
    ~SettingsLoader() override;
    core::Routine Execute() override;

    // One area: not selected keeps the current values in the new model; merge lays the file's values
    // over the current ones (in both models, so that the merged model is what comes into force); replace
    // resets the program's values of the area first (on `targets`).
    static core::Routine PrepareSettingMigration(std::shared_ptr<SettingsTargets> targets,
                                                 std::shared_ptr<GlobalConfigModel> oldConfig,
                                                 std::shared_ptr<GlobalConfigModel> newConfig, bool replace,
                                                 ConfigAreaSettings areaSettings, ConfigAreas configArea,
                                                 SettingAreas settingArea);
    static core::Routine ResetSettings(std::shared_ptr<SettingsTargets> targets, SettingAreas areaToReset,
                                       SettingAreaRelation settingAreas);

private:
    void Finish();

    std::shared_ptr<SettingsTargets> _targets;
    std::shared_ptr<GlobalConfigModel> _old;
    std::shared_ptr<GlobalConfigModel> _new;
    bool _replace;
    ConfigAreaSettings _areas;
    FinishedCallback _finishedCallback;
    std::exception_ptr _error;
    bool _called = false;
};

class UpdateConfigModelTask final : public SettingsJob {
public:
    // `model` is required (base::ArgumentError "model").
    UpdateConfigModelTask(std::shared_ptr<SettingsTargets> targets, std::function<void()> callback,
                          std::shared_ptr<ConfigModel> model);
    core::Routine Execute() override;
    // The refresh itself, in one go, from the live values of `targets`.
    static void Update(const SettingsTargets& targets, ConfigModel& model);

private:
    std::shared_ptr<SettingsTargets> _targets;
    std::function<void()> _callback;
    std::shared_ptr<ConfigModel> _model;
};

}  // namespace qzr::shell::settings
