#pragma once

// The work card panel in a dock of the main window, and the menu's work card command, offered once the
// open package's work card workbook was read.

#include <memory>

class QMainWindow;
class QDockWidget;

namespace qzr::interaction {
class CameraFittingController;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::output {

class WorkcardPanelInstallation {
public:
    virtual ~WorkcardPanelInstallation() = default;
    virtual QDockWidget& Dock() = 0;
    // Builds the panel anew on the open package's cards and shows it.
    virtual void Open() = 0;
};

// `fitting` fits the camera to a card's report objects (null: the camera stays); the menu's command is a
// row of `commands`, through which the panel also opens the report selection. `commands` outlives it.
std::unique_ptr<WorkcardPanelInstallation> InstallWorkcardPanel(QMainWindow& window,
                                                                interaction::CameraFittingController* fitting,
                                                                shell::CommandTable& commands);

}  // namespace qzr::output
