#pragma once

// The project commands of the main window: save the user object tree as a project file (Ctrl+S) and
// open a project file into it (Ctrl+O). They act on the tree of the open model and do nothing before one
// is open.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace qzr::app {

// Asks for a file: to save to (`save` true, extension "qzrf") or to open (extensions joined by "|").
// None when the user cancels.
using ProjectFileChooser =
    std::function<std::optional<std::string>(QWidget* parent, bool save, const std::string& extensions)>;

// Adds the two commands to `window` as actions with their keys; without a chooser the desktop's file
// dialog asks.
void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser = {});

}  // namespace qzr::app
