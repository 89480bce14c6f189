#pragma once

// The configuration in force and the named views. Every configuration, from a default file, a user's
// file or a client, enters through LoadSettings: its views and comments are taken over at once, its
// settings and current view after the settings loader job has prepared them. Saving refreshes the
// configuration from the running program first (GetCurrentConfig).

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "shell/settings/ConfigModel.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::shell::settings {

class SettingsTargets;

class SettingsController : public engine::Component {
public:
    enum class ConfigSource { ManualLoad = 0, DefaultConfig = 1 };
    using FinishedCallback = std::function<void(std::exception_ptr error)>;
    // Where the views of a loaded configuration go: the user object tree, when the start-up joins it
    // (target the "Default" folder for default configurations, replacing views of the same name).
    // Without it they join this controller's view list.
    using ViewLoader = std::function<void(const ViewPtr& view, ConfigSource source, bool replace)>;

    // The settings act on `targets`; their loader jobs run on `executor` (none: a configuration cannot be
    // loaded, and the current configuration is read at once); `camera` is the main camera whose place the
    // views keep and restore (none: they keep no camera). Both outlive the component.
    SettingsController(std::shared_ptr<SettingsTargets> targets, core::ExecutionController* executor,
                       interaction::IMainCameraInterface* camera, ViewLoader loadViewObject = {});
    ~SettingsController() override;

    // Raised after every load of a configuration has ended, successful or not.
    static core::Event<>& OnSettingsChanged();

    void LoadSettings(std::shared_ptr<GlobalConfigModel> newConfig, bool replace,
                      ConfigAreaSettings areaSettings, ConfigSource source,
                      FinishedCallback finishedCallback);
    // Puts every setting that the model carries into force on `targets`.
    static void LoadSettings(SettingsTargets& targets, const ConfigModel& config);
    const std::shared_ptr<SettingsTargets>& Targets() const { return _targets; }
    void GetCurrentConfig(std::function<void(std::shared_ptr<GlobalConfigModel>)> callback);
    const std::shared_ptr<GlobalConfigModel>& CurrentConfig() const { return _config; }
    // True while a load of a configuration has not ended.
    bool IsLoading() const { return _loading > 0; }

    // Views.
    std::vector<ViewPtr> GetViewList() const;
    std::string GetDefaultViewName() const;
    std::optional<std::string> GetActiveViewName() const;
    void CreateView(const std::optional<ViewModelAreaSettings>& areaSettings, const std::string& viewName,
                    const std::function<void(ViewPtr)>& callback);
    void SetDefaultViewToCurrent();
    void ChangeView(const ViewPtr& view, const std::function<void()>& callback = {});
    void ChangeView(const std::string& viewName, const std::function<void()>& callback = {});
    void ApplyView(const ViewPtr& view, bool replace);
    void RenameView(const std::string& viewName, const std::string& newName);
    void RenameView(const ViewPtr& model, const std::string& newName);
    void DeleteView(const std::string& viewName);
    void DeleteView(const ViewPtr& model, const std::function<void()>& callback = {});
    void AddView(const ViewPtr& view);
    void AddViews(const GlobalConfigModel& config);
    void AddViews(const std::string& json);
    void ResetViews();

    // The live state of the ticked areas into `view`.
    void UpdateViewModel(IViewModel& view, const ViewModelAreaSettings& areas) const;
    static interaction::views::ViewAreas ToViewAreas(const ViewModelAreaSettings& areas);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<SettingsTargets> _targets;
    ViewPtr FindView(const std::string& name) const;

    core::ExecutionController* _executor;
    interaction::IMainCameraInterface* _camera;
    ViewLoader _loadViewObject;
    std::shared_ptr<GlobalConfigModel> _config = std::make_shared<GlobalConfigModel>();
    ViewPtr _activeView;
    std::vector<ViewPtr> _views;
    int _loading = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::shell::settings
