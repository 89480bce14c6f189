#pragma once

// The viewer's main window: the 3D view fills it, with the screen canvas over it.

#include <QMainWindow>

namespace qzr::engine {
class EngineView;
}

namespace qzr::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    engine::EngineView* view() const { return _view; }

private:
    engine::EngineView* _view;
};

// Opens the window and runs the event loop until it closes; returns the exit code.
int RunWindow(int argc, char** argv, int width, int height);

}  // namespace qzr::app
