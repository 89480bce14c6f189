#pragma once

// The menu's object file commands in the window: "Export objects" opens the export panel over
// `window`, "Import object" asks for an OBJ file and lets the user place the imported object as a
// custom avatar (it follows the pointer until let go).

#include <memory>

class QWidget;

namespace qzr::interaction {
class Selection;
}

namespace qzr::output::ui {

class ObjectFileCommands {
public:
    ObjectFileCommands(QWidget& window, interaction::Selection* selection);
    ~ObjectFileCommands();
    ObjectFileCommands(const ObjectFileCommands&) = delete;
    ObjectFileCommands& operator=(const ObjectFileCommands&) = delete;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Adds the two commands to the menu for as long as the returned installation lives.
std::unique_ptr<ObjectFileCommands> InstallObjectFileCommands(QWidget& window,
                                                              interaction::Selection* selection);

}  // namespace qzr::output::ui
