#pragma once

// The panel of the entered projection sphere, a dock beside the 3D view shown while a sphere is entered
// (the GUI state "ProjectionSphereShowUi"): the opacity slider of the projected pictures, the button that
// leaves the sphere, and the dropdown of the recent spheres through which the user jumps to another one.
// Values the program sets on the slider and the dropdown never feed back into the controller.

#include <QDockWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/messages/Lifetime.h"
#include "engine/scene/Ref.h"

class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QSlider;

namespace qzr::tools {

class ProjectionSphere;
class ProjectionSphereController;
class TwoDToThreeDController;

namespace projectionsphere {

class UiHandler final : public QDockWidget {
public:
    // `controllers` gives the sphere controller of the loaded model (none before one is loaded).
    UiHandler(QWidget* parent, std::function<ProjectionSphereController*()> controllers);
    ~UiHandler() override;

    QSlider* Slider = nullptr;
    QPushButton* LeaveSphereMode = nullptr;
    QComboBox* RecentSpheresDropdown = nullptr;

    // The services, as they become available; the leave button calls them in that order.
    void SetController(ProjectionSphereController* controller);
    void SetMappingController(TwoDToThreeDController* mapping);
    ProjectionSphereController* Controller() const { return _controller.Get(); }

    void HandleOpacityChanged(float value);
    void OnOpacityChanged(float opacity);
    void OnActiveSphereChanged(ProjectionSphere* sphere);
    void RefreshRecentSpheresDropdown();
    void HandleRecentSphereSelected(std::optional<std::int32_t> index);

private:
    void Unbind();
    void FollowShowState();

    std::function<ProjectionSphereController*()> _controllers;
    engine::Ref<ProjectionSphereController> _controller;
    std::uint64_t _opacityToken = 0;
    std::uint64_t _activeToken = 0;
    std::vector<std::function<void()>> _leaveActions;
    bool _controllerActionAdded = false;
    // The spheres of the dropdown's entries, in their order.
    std::vector<ProjectionSphere*> _entries;
    std::optional<std::uint64_t> _guiStateToken;
    core::Lifetime _lifetime;
};

// Adds the panel to the window; it binds the sphere controller and the mapping as they are registered.
// (Defined with the other window parts' installers in ToolsUiInstaller.cpp.)
UiHandler* InstallProjectionSpherePanel(QMainWindow& window);

}  // namespace projectionsphere
}  // namespace qzr::tools
