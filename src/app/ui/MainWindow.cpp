#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QScreen>
#include <QStackedWidget>
#include <QSurfaceFormat>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "app/StartScene.h"
#include "app/ui/QtClipboard.h"
#include "app/ui/ShellPidTabBar.h"
#include "app/ui/StartScreen.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/Globals.h"
#include "engine/ui/EngineView.h"
#include "qzr/Version.h"
#include "shell/ui/Shell.h"

namespace qzr::app {

namespace {

constexpr int kNeededMajor = 4;
constexpr int kNeededMinor = 5;

std::string NoDisplay(const std::string& reason) {
    return "Cannot open the window: " + reason + ". '--offscreen' renders without a display.";
}

// The Qt platform this run asks for: "-platform NAME" among the arguments, else QT_QPA_PLATFORM.
std::string RequestedPlatform(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return argv[i + 1];
        }
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform ? platform : "";
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Platforms that draw into memory: they make windows that no one sees and no OpenGL for them.
bool HasNoDisplay(std::string_view platform) {
    return platform.starts_with("offscreen") || platform.starts_with("minimal");
}

// Before the application exists: the reasons Qt would abort for, told in our words.
std::optional<std::string> DisplayProblem(int argc, char** argv) {
    const std::string platform = RequestedPlatform(argc, argv);
    if (HasNoDisplay(platform)) {
        return NoDisplay("Qt's '" + platform + "' platform has no display");
    }
    if ((platform.empty() && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) ||
        (platform.starts_with("xcb") && !IsSet("DISPLAY"))) {
        return NoDisplay("there is no display (DISPLAY is not set)");
    }
    return std::nullopt;
}

// While the application starts, Qt's messages are held back: when the platform cannot start, Qt ends
// the process after a few lines about plugins, and one line of ours says what went wrong instead.
struct StartMessages {
    static inline bool holding = false;
    static inline std::vector<std::pair<QtMsgType, QString>> held;
    static inline QtMessageHandler previous = nullptr;

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!holding) {
            previous(type, context, text);
            return;
        }
        if (type == QtFatalMsg) {
            const char* display = std::getenv("DISPLAY");
            core::Logger().LogError(
                NoDisplay("cannot connect to the display '" + std::string(display ? display : "") + "'"));
            std::_Exit(1);
        }
        held.emplace_back(type, text);
    }

    static void Hold() {
        holding = true;
        previous = qInstallMessageHandler(&StartMessages::Handle);
    }

    // The application started: what Qt said goes out as it would have.
    static void Release() {
        holding = false;
        const QMessageLogContext context;
        for (const auto& [type, text] : held) {
            previous(type, context, text);
        }
        held.clear();
    }
};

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

std::optional<std::string> WindowOpenGlProblem() {
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create()) {
        QSurfaceFormat none;
        none.setVersion(0, 0);
        return OpenGlProblem(none);
    }
    return OpenGlProblem(context.format());
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), _view(new engine::EngineView(this)) {
    setWindowTitle(QString("QZR Viewer ") + qzr::ApplicationVersion);
    // Without a package on the command line the start screen comes first; the 3D view keeps running
    // behind it, so the checks it starts are stepped frame by frame.
    auto* pages = new QStackedWidget(this);
    pages->addWidget(shell::CreateShell(_view, pages));
    if (core::Globals::LoadedProjectPath.empty()) {
        auto* start = new StartScreen(
            [pages](const std::string& url) {
                if (!OpenModel(url)) {
                    return false;
                }
                pages->setCurrentIndex(0);
                return true;
            },
            pages);
        pages->addWidget(start);
        pages->setCurrentWidget(start);
    }
    setCentralWidget(pages);
    ShellPidTabBar::Install();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (shell::ShellAllowsQuit()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void SetApplicationIdentity() {
    QCoreApplication::setOrganizationName("QZR");
    QCoreApplication::setApplicationName("qzrviewer");
    QCoreApplication::setApplicationVersion(qzr::ApplicationVersion);
    QGuiApplication::setApplicationDisplayName("QZR Viewer");
    QGuiApplication::setDesktopFileName("qzrviewer");
}

std::optional<std::string> OpenGlProblem(const QSurfaceFormat& found) {
    const std::string needed = "The 3D view needs OpenGL " + std::to_string(kNeededMajor) + "." +
                               std::to_string(kNeededMinor) + " (core profile), but this display offers ";
    if (found.majorVersion() < 1) {
        return needed + "no OpenGL.";
    }
    if (found.majorVersion() > kNeededMajor ||
        (found.majorVersion() == kNeededMajor && found.minorVersion() >= kNeededMinor)) {
        return std::nullopt;
    }
    return needed + "OpenGL " + std::to_string(found.majorVersion()) + "." +
           std::to_string(found.minorVersion()) + ".";
}

int RunWindow(int argc, char** argv, int width, int height) {
    if (const std::optional<std::string> problem = DisplayProblem(argc, argv)) {
        core::Logger().LogError(*problem);
        return 1;
    }
    engine::EngineView::ConfigureDefaultFormat();
    SetApplicationIdentity();
    StartMessages::Hold();
    QApplication application(argc, argv);
    StartMessages::Release();
    if (HasNoDisplay(QGuiApplication::platformName().toStdString())) {
        core::Logger().LogError(NoDisplay("Qt's '" + QGuiApplication::platformName().toStdString() +
                                          "' platform has no display"));
        return 1;
    }
    if (const std::optional<std::string> problem = WindowOpenGlProblem()) {
        core::Logger().LogError(*problem);
        QMessageBox::critical(nullptr, "QZR Viewer", QString::fromStdString(*problem));
        return 1;
    }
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
