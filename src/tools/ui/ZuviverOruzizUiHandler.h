#pragma once

// The site-camera panel, a dock beside the 3D view shown while a site camera's sphere is entered: the
// active date (the capture time of the photograph shown), steps of a day, a week or a month back and forth,
// the calendar to pick a date, and, while the user is not logged in to the service, the login button. A new
// date makes the entered sphere load the camera's photograph nearest to it.

#include <QDockWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/messages/Lifetime.h"
#include "engine/scene/Ref.h"

class QLabel;
class QMainWindow;
class QPushButton;

namespace qzr::shell {
class CalendarManager;
}

namespace qzr::tools {

class ProjectionSphere;
class ProjectionSphereController;

namespace zuviveroruziz {

class Controller;

// What the panel works with, each none while it is not there: the site-camera client and the sphere
// controller of the loaded model, and the calendar the date is chosen in.
struct UiHandlerServices {
    std::function<Controller*()> SiteCameras;
    std::function<ProjectionSphereController*()> Spheres;
    std::function<shell::CalendarManager*()> Calendar;
};

enum class DateChangeDirection { Previous = 0, Next = 1 };
enum class DateChangeType { Day = 0, Week = 1, Month = 2 };

class UiHandler final : public QDockWidget {
public:
    UiHandler(QWidget* parent, UiHandlerServices services);
    ~UiHandler() override;

    QPushButton* DateSelectButton = nullptr;
    QLabel* DateText = nullptr;
    QPushButton* LoginButton = nullptr;
    QWidget* ZuviverOruzizPanel = nullptr;
    QPushButton* PreviousMonthButton = nullptr;
    QPushButton* PreviousWeekButton = nullptr;
    QPushButton* PreviousDayButton = nullptr;
    QPushButton* NextMonthButton = nullptr;
    QPushButton* NextWeekButton = nullptr;
    QPushButton* NextDayButton = nullptr;

    // The services, once both are there; either may be none.
    void SetControllers(Controller* controller, ProjectionSphereController* sphereController);
    void OnLogin();
    void OnDateSelect();
    // Raises base::ArgumentOutOfRangeError naming "direction" or "type" for a value outside the kinds.
    void OnDateChangeButtonClick(DateChangeDirection direction, DateChangeType type);
    void UpdateUiState();

private:
    void Unbind();
    // A model loaded again brings services of its own.
    void FindControllers();

    UiHandlerServices _services;
    engine::Ref<Controller> _controller;
    engine::Ref<ProjectionSphereController> _sphereController;
    std::optional<std::uint64_t> _activeSphereToken;
    std::optional<std::uint64_t> _loggedInToken;
    std::optional<std::uint64_t> _dateToken;
    std::optional<std::uint64_t> _guiStateToken;
    core::Lifetime _lifetime;
};

// Adds the panel to the window; it binds the site cameras of each model as a sphere is entered.
// (Defined with the other window parts' installers in ToolsUiInstaller.cpp.)
UiHandler* InstallZuviverOruzizPanel(QMainWindow& window);

}  // namespace zuviveroruziz
}  // namespace qzr::tools
