#pragma once

// The custom attributes panel of the P&ID sheets in a dock of its own, hidden until the sheets' side menu
// asks for it (the command ShowSorvipidCustomAttributePanel); it edits the values of the elements selected
// on the sheet and colours the sheets.

#include <cstdint>
#include <memory>

class QDockWidget;
class QWidget;

namespace qzr::attributes {
class CustomAttributesPanel;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

// What `InstallSheetCustomAttributesPanel` made: the dock (for the window to place) and its panel. It
// withdraws the panel's sheet selection subscription and the command when it goes; the dock goes with the
// window that holds it.
class SheetCustomAttributesInstallation {
public:
    SheetCustomAttributesInstallation(QWidget& window, shell::CommandTable& commands);
    ~SheetCustomAttributesInstallation();
    SheetCustomAttributesInstallation(const SheetCustomAttributesInstallation&) = delete;
    SheetCustomAttributesInstallation& operator=(const SheetCustomAttributesInstallation&) = delete;

    QDockWidget& Dock() const { return *_dock; }
    attributes::CustomAttributesPanel& Panel() const { return *_panel; }
    // Connects the panel to the services of the open model, then shows and raises the dock.
    void Show() const;

private:
    shell::CommandTable& _commands;
    QDockWidget* _dock;
    attributes::CustomAttributesPanel* _panel;
    std::uint64_t _selection = 0;
};

// Creates the dock over `window` (hidden), follows the sheets' selection and serves the command as a row
// of `commands`, which outlives the installation.
std::unique_ptr<SheetCustomAttributesInstallation> InstallSheetCustomAttributesPanel(
    QWidget& window, shell::CommandTable& commands);

}  // namespace qzr::pid
