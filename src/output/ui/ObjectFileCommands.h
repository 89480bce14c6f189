#pragma once

// The menu's object file commands in the window: "Export objects" opens the export panel over
// `window`, "Import object" asks for an OBJ file and lets the user place the imported object as a
// custom avatar (it follows the pointer until let go).

#include <memory>

#include "output/ui/ObjectFileWindow.h"

class QWidget;

namespace qzr::interaction {
class Selection;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::output::ui {

class ObjectFileCommands {
public:
    // `services`: what the commands and the export panel work with; the commands are rows of `commands`,
    // which outlives them.
    ObjectFileCommands(QWidget& window, interaction::Selection* selection, ObjectFileWindow services,
                       shell::CommandTable& commands);
    ~ObjectFileCommands();
    ObjectFileCommands(const ObjectFileCommands&) = delete;
    ObjectFileCommands& operator=(const ObjectFileCommands&) = delete;

private:
    struct State;
    shell::CommandTable& _commands;
    std::unique_ptr<State> _state;
};

}  // namespace qzr::output::ui
