#include "app/ui/MainWindow.h"

// The window's run: the checks before the window (a display, OpenGL 4.5), the job executor, the start
// scene, the command API and the window, then the event loop with the login redirects of the program's
// own scheme.

#include <QApplication>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/ApiInstaller.h"
#include "api/links/MobileDeeplinkHandler.h"
#include "app/StartScene.h"
#include "app/ui/CommandApiCollaborators.h"
#include "app/ui/QtClipboard.h"
#include "app/ui/WindowServicesInstaller.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/EngineView.h"
#include "platform/auth/RedirectChannel.h"
#include "qzr/Version.h"
#include "trees/ObjectTypeRegistry.h"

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
          _dpi(engine::EngineView::DeviceDotsPerInch(screen)) {}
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

int RunWindow(int argc, char** argv, int width, int height, const std::optional<std::string>& model) {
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
    // The job executor of the whole run: start-ups that fail make way for others without taking it along.
    core::ExecutionController jobs;
    // The kinds of tree objects of the whole run: every start-up's trees and the window's panels register
    // theirs in it.
    trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    const StartScene scene = CreateStartScene(kinds, jobs, fonts);
    // Other programs drive the viewer through the command API for the whole run.
    const WindowServices services = InstallWindowServices(scene);
    auto mainWindow = std::make_shared<QPointer<MainWindow>>();
    api::ApiInstallation commandApi =
        api::InstallApi(CommandApiCollaborators(scene, services, mainWindow, model, jobs));
    MainWindow window(scene);
    *mainWindow = &window;
    InstallLinkGenerator(window, commandApi);
    InstallQrScanner(window, commandApi);
    window.ResizeToFit(width, height);
    window.show();
    // Login redirects of the program's own scheme, handed over by the instance the desktop starts for them.
    std::unique_ptr<platform::RedirectChannel> redirects;
    std::unique_ptr<QSocketNotifier> redirectNotifier;
    // Senders that have connected but not finished are looked at again shortly, never waited for.
    QTimer redirectPoll;
    redirectPoll.setInterval(50);
    const auto receiveRedirects = [&redirects, &redirectPoll, &commandApi] {
        for (const std::string& url : redirects->Receive()) {
            // A sign-in redirect is the login's; every other link is a command link.
            if (api::MobileDeeplinkHandler::IsLoginRedirect(url)) {
                platform::RedirectChannel::Deliver(url);
            } else if (commandApi.Deeplinks) {
                commandApi.Deeplinks->Call(url);
            }
        }
        if (redirects->HasPending()) {
            redirectPoll.start();
        } else {
            redirectPoll.stop();
        }
    };
    QObject::connect(&redirectPoll, &QTimer::timeout, receiveRedirects);
    try {
        redirects = std::make_unique<platform::RedirectChannel>(platform::RedirectChannel::SocketPath());
        std::string problem;
        if (redirects->Listen(&problem)) {
            redirectNotifier =
                std::make_unique<QSocketNotifier>(redirects->Descriptor(), QSocketNotifier::Read);
            QObject::connect(redirectNotifier.get(), &QSocketNotifier::activated, receiveRedirects);
        } else {
            core::Logger().LogWarning("Login redirects are not taken: " + problem);
        }
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("Login redirects are not taken: ") + error.what());
    }
    return QApplication::exec();
}
}  // namespace qzr::app
