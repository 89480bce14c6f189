#pragma once

// The 3D view of the window: an OpenGL 4.5 widget that runs the engine's frames from Qt's event loop, shows
// the engine's picture (the screen of the cameras) and carries the screen canvas over it. Frames keep
// running while the window is minimised or hidden (jobs and streaming go on), but then nothing is drawn.
// The window's activation is the application's input focus.

#include <QOpenGLWidget>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "engine/Application.h"
#include "engine/ui/QtInputProvider.h"

class QScreen;

namespace qzr::core {
class ExecutionController;
}

namespace qzr::engine {

class GraphicsDevice;
class ScreenCanvas;

class EngineView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget* parent = nullptr);
    ~EngineView() override;

    // Asks every OpenGL surface for a 4.5 core context with depth; call before the QApplication exists.
    static void ConfigureDefaultFormat();
    // The dots per inch of `screen` in device pixels, the unit of the 3D view and of the screen size the
    // device class reads. Qt reports them per unit of its own, which a scale factor makes larger than a
    // pixel.
    static float DeviceDotsPerInch(const QScreen& screen);

    ScreenCanvas* screenCanvas() const { return _canvas; }
    QtInputProvider& inputProvider() { return _input; }
    // The device the frames draw with: OpenGL once the widget's context exists (null device if that fails).
    const std::shared_ptr<GraphicsDevice>& device() const { return _device; }
    std::int64_t framesRun() const { return _frames; }

    // Runs one frame now with the widget's context current, and schedules the picture to be shown.
    void RunFrame();
    // Frames run by themselves from the event loop (the default) or only through RunFrame.
    void setRunning(bool running);
    // The job executor the frames step, as whoever made the view hands it before the first frame (none:
    // the frames step no jobs). The getter answers null once its executor is gone. Work queued on it from
    // another thread brings the next frame at once.
    void setExecutor(Application::Executor executor);

    // With present on request, a frame hands its picture to the window only after RequestPresent (or a
    // resize or re-exposure), so a picture that did not change costs no composition and no buffer swap.
    // Off by default: every frame is shown.
    void setPresentOnRequest(bool onRequest) { _presentOnRequest = onRequest; }
    void RequestPresent() { _presentRequested = true; }
    // Whether the view can be seen: shown, in a window that is not minimised and is exposed.
    bool isShownOnScreen() const;
    // Frames whose picture was handed to the window.
    std::int64_t framesPresented() const { return _presented; }

signals:
    void frameFinished();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ScheduleNextFrame();
    // Work queued from another thread between frames (a transfer's news): the next frame comes at once.
    void WakeForWork();
    void ListenForWork();
    // With the widget's context current: the device draws the screen into the widget's framebuffer of
    // the moment, and the context state Qt's own use of the context changed is put back.
    void AdoptContext();
    void UpdateScreen();

    std::shared_ptr<GraphicsDevice> _device;
    // Before the canvas: creating the canvas as a child already delivers an event to event(), which
    // reads the input provider.
    QtInputProvider _input;
    ScreenCanvas* _canvas;
    QTimer _timer;
    bool _running = true;
    Application::Executor _executor;
    // The executor this view has asked to be told of work queued between frames.
    core::ExecutionController* _wakingExecutor = nullptr;
    bool _presentOnRequest = false;
    bool _presentRequested = true;
    bool _wasShown = false;
    std::int64_t _frames = 0;
    std::int64_t _presented = 0;
};

}  // namespace qzr::engine
