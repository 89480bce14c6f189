#pragma once

// The search panel in a dock of its own, hidden until asked for, and the window's Find key that shows it.
// The search history lives in the stored settings.

#include <memory>

#include "attributes/ui/SearchPanelServices.h"

class QAction;
class QDockWidget;
class QWidget;

namespace qzr::attributes {

class SearchPanelController;

// What `InstallSearchPanel` (AttributesUiInstaller.h) made: the dock (for the window to place), its panel and
// the Find action on the window. It removes the action when it goes; the dock goes with the window that holds
// it.
class SearchPanelInstallation {
public:
    SearchPanelInstallation(QWidget& window, SearchPanelServices services);
    ~SearchPanelInstallation();
    SearchPanelInstallation(const SearchPanelInstallation&) = delete;
    SearchPanelInstallation& operator=(const SearchPanelInstallation&) = delete;

    QDockWidget& Dock() const { return *_dock; }
    SearchPanelController& Panel() const { return *_panel; }
    // Shows and raises the dock and puts the focus into the search text, selected.
    void Show() const;

private:
    QWidget& _window;
    QDockWidget* _dock;
    SearchPanelController* _panel;
    QAction* _show;
};

}  // namespace qzr::attributes
