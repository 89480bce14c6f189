#pragma once

// What the shell's widget tests share: one application for the program, and a host window with a screen
// canvas over which the dialogs open, frames run by hand on a test clock.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenCanvas.h"
#include "interaction/selection/Selection.h"
#include "shell/CommandTable.h"
#include "shell/ILoadingScreen.h"
#include "shell/ModelSources.h"
#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/ShellInstaller.h"
#include "testing/core/TestClock.h"

namespace qzr::shell::testing {

// The shell's message boxes as the shell hands them to its parts: its manager behind the platform's
// interface, on the canvas of the window the test opens.
inline platform::IMessageBoxService& MessageBoxes() {
    static MessageBoxManager manager;
    static PlatformMessageBoxService service(manager);
    return service;
}

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "qzr_shell_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

class ShellHost {
public:
    explicit ShellHost(int width = 640, int height = 480) {
        App();
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        canvas = new engine::ScreenCanvas(window.get());
        canvas->setGeometry(window->rect());
        window->show();
        // A test of a window that never appeared, or never took the keyboard, would check nothing.
        if (!QTest::qWaitForWindowExposed(window.get())) {
            throw std::runtime_error("The test window was not shown.");
        }
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            throw std::runtime_error("The test window did not become active.");
        }
    }
    ~ShellHost() {
        window.reset();
        QApplication::processEvents();
    }

    void Frame(double seconds = 0.1) {
        clock.Advance(seconds);
        engine::Application::Frame(executor);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    QImage Grab() {
        QApplication::processEvents();
        return window->grab().toImage();
    }
    // The host's store, as the installers hand it to the shell's parts.
    GuiStateSource Store() {
        return [this] { return &guiState; };
    }

    // The command table the host's menu elements are handed; it outlives them.
    CommandTable commands{nullptr};
    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    // The 3D view's selection, as the start scene has it.
    interaction::ScopedSelection selection;
    engine::Scene scene;
    std::unique_ptr<QWidget> window;
    engine::ScreenCanvas* canvas = nullptr;
};

// What the shell's installer hands a start screen, from what the test set up: the loading screen and
// file chooser registered (none: none), the device's saved copies, recent projects and logins.
inline ModelSelectorServices StartScreenServices() {
    return shell::StartScreenServices([] { return core::InstanceLocator::Resolve<ILoadingScreen>(); },
                                      [] { return core::InstanceLocator::Resolve<FileChooserManager>(); });
}

// The login dialog open on the screen, if any.
inline AuthenticationViewer* OpenLoginDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<AuthenticationViewer*>(widget);
            viewer != nullptr && viewer->isVisible()) {
            return viewer;
        }
    }
    return nullptr;
}

// The visible labels and buttons below `root` whose text contains `text`.
inline bool ShowsText(QWidget* root, const QString& text) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) {
            continue;
        }
        const QString shown = w->property("text").toString();
        if (!shown.isEmpty() && shown.contains(text)) {
            return true;
        }
    }
    return false;
}

// Whether the grabbed image differs anywhere inside `area` from the pixel at its corner: something is
// drawn there.
inline bool DrawsSomething(const QImage& image, const QRect& area) {
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            if (image.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

// Lets Qt's events and timers run until `condition` holds, for at most a minute; the condition's answer.
template <typename Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// Runs the host's frames (each of `frameSeconds` on its clock) until `done` holds: what the frames wait for
// (a file read, a download) happens beside them, so this waits in real time, for at most a minute.
template <typename Condition>
bool FramesUntil(ShellHost& host, Condition done, double frameSeconds = 0.1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        host.Frame(frameSeconds);
        QTest::qWait(5);
    }
    return true;
}

}  // namespace qzr::shell::testing
