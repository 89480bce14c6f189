#pragma once

// The menu's object file commands (export and import of model objects), installed in the window.

#include <memory>

#include "output/ui/ObjectFileCommands.h"

namespace qzr::output::ui {

// The window's and the open model's services of the commands, each found when a command asks.
ObjectFileWindow ObjectFileServices();

// Adds the two commands to the menu (rows of `commands`) for as long as the returned installation lives.
std::unique_ptr<ObjectFileCommands> InstallObjectFileCommands(QWidget& window,
                                                              interaction::Selection* selection,
                                                              shell::CommandTable& commands);

}  // namespace qzr::output::ui
