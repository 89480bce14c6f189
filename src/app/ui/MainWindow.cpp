#include "app/ui/MainWindow.h"

#include <QApplication>

#include "app/StartScene.h"
#include "app/ui/QtClipboard.h"
#include "engine/ui/EngineView.h"
#include "qzr/Version.h"

namespace qzr::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), _view(new engine::EngineView(this)) {
    setWindowTitle(QString("QZR Viewer ") + qzr::ApplicationVersion);
    setCentralWidget(_view);
}

int RunWindow(int argc, char** argv, int width, int height) {
    engine::EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);
    const ScopedQtClipboard clipboard;
    CreateStartScene();
    MainWindow window;
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}

}  // namespace qzr::app
