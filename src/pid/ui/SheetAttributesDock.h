#pragma once

// The attributes of the elements selected on a P&ID sheet, in a dock of its own that shares the place of
// the 3D attributes (the window tabs the two); it comes to the front when the sheets' selection changes.
// With it the attribute info pop-up of the sheets over the 3D view, which shows the priority attributes of
// the sheet element under the resting pointer.

#include <cstdint>
#include <functional>
#include <memory>

class QDockWidget;
class QWidget;

namespace qzr::attributes {
class AttributesPanel;
struct AttributesDockServices;
}  // namespace qzr::attributes
namespace qzr::interaction {
class Selection;
}

namespace qzr::pid {

class SorviPidController;

// What `InstallSheetAttributesPanel` made: the dock "SheetAttributesDock" (for the window to place) and its
// panel. It withdraws the panel's sheet selection subscription when it goes; the dock and the pop-up go
// with the window and the view.
class SheetAttributesInstallation {
public:
    SheetAttributesInstallation(QWidget& window, QWidget& view, interaction::Selection& selection,
                                const attributes::AttributesDockServices& services,
                                std::function<SorviPidController*()> viewer);
    ~SheetAttributesInstallation();
    SheetAttributesInstallation(const SheetAttributesInstallation&) = delete;
    SheetAttributesInstallation& operator=(const SheetAttributesInstallation&) = delete;

    QDockWidget& Dock() const { return *_dock; }
    attributes::AttributesPanel& Panel() const { return *_panel; }

private:
    QDockWidget* _dock;
    attributes::AttributesPanel* _panel;
    std::uint64_t _selection = 0;
};

// Creates the sheets' attributes dock over `window`, follows the sheets' selection, and puts the sheets'
// attribute info pop-up over `view`. A row that leads to 3D objects selects them in `selection` (the
// rig's, which outlives the dock). The pop-up names the element under the pointer on `viewer`'s current
// sheet.
std::unique_ptr<SheetAttributesInstallation> InstallSheetAttributesPanel(
    QWidget& window, QWidget& view, interaction::Selection& selection,
    const attributes::AttributesDockServices& services, std::function<SorviPidController*()> viewer);

}  // namespace qzr::pid
