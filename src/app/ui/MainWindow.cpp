#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "app/StartScene.h"
#include "app/ui/QtClipboard.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/ui/EngineView.h"
#include "qzr/Version.h"

namespace qzr::app {
namespace {

// The primary screen as the device class sees it, read once at start-up.
class QtDeviceDisplayInfo final : public core::IDeviceDisplayInfo {
public:
    explicit QtDeviceDisplayInfo(const QScreen& screen)
        : _width(static_cast<int>(screen.geometry().width() * screen.devicePixelRatio())),
          _height(static_cast<int>(screen.geometry().height() * screen.devicePixelRatio())),
          _dpi(static_cast<float>(screen.physicalDotsPerInch())) {}
    int ScreenWidth() const override { return _width; }
    int ScreenHeight() const override { return _height; }
    float ScreenDpi() const override { return _dpi; }
    bool MousePresent() const override { return true; }

private:
    int _width;
    int _height;
    float _dpi;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), _view(new engine::EngineView(this)) {
    setWindowTitle(QString("QZR Viewer ") + qzr::ApplicationVersion);
    setCentralWidget(_view);
}

int RunWindow(int argc, char** argv, int width, int height) {
    engine::EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);
    const ScopedQtClipboard clipboard;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        core::DeviceSpecificSettingsController::SetDisplayInfo(
            std::make_shared<QtDeviceDisplayInfo>(*screen));
    }
    CreateStartScene();
    MainWindow window;
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}

}  // namespace qzr::app
