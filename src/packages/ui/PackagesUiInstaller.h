#pragma once

// The packages panel in a dock of the main window, with the services it finds as it works.

#include "packages/ui/PackagesPanel.h"

class QMainWindow;

namespace qzr::interaction {
class Selection;
}
namespace qzr::shell {
class CommandTable;
}
namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::packages {

// The window's and the open model's services of the panel as they register themselves, each found when
// the panel asks; the job executor is not among them (the window hands the open package's).
PackagesPanelServices PanelServices();

// Docks the panel in the window, hidden, and lets the side menu's command (a row of `commands`) show it;
// its packages select in `selection` (both outlive the window), and it reaches the program through
// `services`, as do the package objects of the user object tree, whose kind joins `kinds` (the run's
// registry of tree objects' kinds, which outlives the window) while the dock lives.
PackagesPanel* AddPackagesDock(QMainWindow& window, interaction::Selection& selection,
                               PackagesPanelServices services, shell::CommandTable& commands,
                               trees::ObjectTypeRegistry& kinds);

}  // namespace qzr::packages
