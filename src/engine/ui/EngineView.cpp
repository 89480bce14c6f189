#include "engine/ui/EngineView.h"

#include <QOpenGLContext>
#include <QResizeEvent>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "engine/Application.h"
#include "engine/IFrameRenderer.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/ScreenCanvas.h"

namespace qzr::engine {

namespace {

// Without a target frame rate the window still paces itself to the usual display rate.
constexpr int kDefaultFrameMilliseconds = 16;
// While work goes on over frames, the next frame follows after this pause, in which Qt handles input and
// shows the picture.
constexpr int kPromptFrameMilliseconds = 1;
// Input that arrives while the next frame is further off than this runs it at once (the loop slows down
// when nobody uses the program).
constexpr int kWakeMilliseconds = 50;

// The frames of a view that cannot be seen: nothing is drawn, and what was queued for drawing is dropped.
class NoPictureRenderer final : public IFrameRenderer {
public:
    bool NeedsRender() const override { return true; }
    void Render() override { Graphics::ClearQueuedDraws(); }
};

}  // namespace

void EngineView::ConfigureDefaultFormat() {
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

float EngineView::DeviceDotsPerInch(const QScreen& screen) {
    return static_cast<float>(screen.physicalDotsPerInch() * screen.devicePixelRatio());
}

EngineView::EngineView(QWidget* parent) : QOpenGLWidget(parent), _canvas(new ScreenCanvas(this)) {
    // The frames draw outside painting, so the framebuffer must keep their picture until Qt shows it. With
    // the default behaviour Qt clears the framebuffer before each paint (on desktop OpenGL, with whatever
    // clear colour the last frame left in the context), and only that colour would ever be seen.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    _input.setMousePresent(true);
    Input::setProvider(&_input);
    SceneRenderer::Install();
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        RunFrame();
        ScheduleNextFrame();
    });
}

EngineView::~EngineView() {
    _timer.stop();
    // After this no thread posts to the view any more.
    if (_wakingExecutor != nullptr && _executor && _executor() == _wakingExecutor) {
        _wakingExecutor->ClearWakeHandler(this);
    }
    if (Input::provider() == &_input) {
        Input::setProvider(nullptr);
    }
    // The device's objects belong to this widget's context: release them while it is current.
    makeCurrent();
    if (auto* gl = dynamic_cast<gl::GlGraphicsDevice*>(_device.get())) {
        gl->SetContextHooks(nullptr, nullptr);
    }
    if (GraphicsDevice::current() == _device) {
        GraphicsDevice::setCurrent(nullptr);
    }
    _device.reset();
    doneCurrent();
}

void EngineView::initializeGL() {
    try {
        auto device = gl::GlGraphicsDevice::Create();
        device->SetContextHooks([this] { return QOpenGLContext::currentContext() == context(); },
                                [this] { makeCurrent(); });
        _device = std::move(device);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The 3D view has no OpenGL 4.5: ") + error.what());
        _device = std::make_shared<NullGraphicsDevice>();
    }
    GraphicsDevice::setCurrent(_device);
    core::Logger().Log("Graphics device: " + _device->capabilities().graphicsDeviceName + ", " +
                       _device->capabilities().graphicsDeviceVersion);
    ScheduleNextFrame();
}

void EngineView::UpdateScreen() {
    const double ratio = devicePixelRatioF();
    Screen::SetSize(std::max(1, static_cast<int>(std::lround(width() * ratio))),
                    std::max(1, static_cast<int>(std::lround(height() * ratio))));
    if (const QScreen* display = screen()) {
        Screen::setDpi(DeviceDotsPerInch(*display));
    }
}

void EngineView::AdoptContext() {
    if (auto* gl = dynamic_cast<gl::GlGraphicsDevice*>(_device.get())) {
        gl->setScreenFramebuffer(defaultFramebufferObject());
        gl->RestoreContextState();
    }
}

void EngineView::resizeGL(int, int) {
    // Qt made a new framebuffer for the new size, and made and cleared it with the frames' context.
    AdoptContext();
    UpdateScreen();
    _presentRequested = true;
    // The widget's framebuffer is new and empty: the picture has to be drawn again.
    Application::RequestRender();
}

void EngineView::paintGL() {
    // The frames draw outside painting; the framebuffer keeps the last picture for Qt to show.
}

void EngineView::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    _canvas->setGeometry(rect());
}

bool EngineView::isShownOnScreen() const {
    if (!isVisible()) {
        return false;
    }
    const QWidget* top = window();
    if (top->isMinimized()) {
        return false;
    }
    const QWindow* handle = top->windowHandle();
    return handle != nullptr && handle->isExposed();
}

void EngineView::RunFrame() {
    if (!_device) {
        return;
    }
    const bool shown = isShownOnScreen();
    if (shown && !_wasShown) {
        // Seen again: the picture is drawn and shown anew.
        Application::RequestRender();
        _presentRequested = true;
    }
    _wasShown = shown;
    makeCurrent();
    AdoptContext();
    GraphicsDevice::setCurrent(_device);
    UpdateScreen();
    static NoPictureRenderer noPicture;
    IFrameRenderer* renderer = Application::renderer();
    if (!shown) {
        Application::setRenderer(&noPicture);
    }
    try {
        Application::Frame(_executor);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Frame failed: ") + error.what());
    }
    if (!shown) {
        Application::setRenderer(renderer);
    }
    doneCurrent();
    ListenForWork();
    ++_frames;
    if (shown && (!_presentOnRequest || _presentRequested)) {
        _presentRequested = false;
        ++_presented;
        update();
    }
    emit frameFinished();
}

void EngineView::setRunning(bool running) {
    _running = running;
    if (running) {
        ScheduleNextFrame();
    } else {
        _timer.stop();
    }
}

void EngineView::ScheduleNextFrame() {
    if (!_running || _timer.isActive()) {
        return;
    }
    int milliseconds = kDefaultFrameMilliseconds;
    if (Application::promptFrameRequested()) {
        milliseconds = kPromptFrameMilliseconds;
    } else if (Application::targetFrameRate() > 0) {
        milliseconds = static_cast<int>(std::lround(Application::secondsUntilNextFrame() * 1000.0));
    }
    _timer.start(std::max(0, milliseconds));
}

void EngineView::setExecutor(Application::Executor executor) {
    _executor = std::move(executor);
}

void EngineView::ListenForWork() {
    core::ExecutionController* executor = _executor ? _executor() : nullptr;
    if (executor == nullptr || executor == _wakingExecutor) {
        return;
    }
    _wakingExecutor = executor;
    // Called on the queuing thread, under the executor's lock: it only posts to this view's thread.
    executor->SetWakeHandler(this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { WakeForWork(); }, Qt::QueuedConnection);
    });
}

void EngineView::WakeForWork() {
    if (_running && _timer.isActive() && _timer.remainingTime() > kPromptFrameMilliseconds) {
        _timer.start(kPromptFrameMilliseconds);
    }
}

bool EngineView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            Application::setFocused(true);
            break;
        case QEvent::WindowDeactivate:
            Application::setFocused(false);
            break;
        default:
            break;
    }
    if (_input.HandleEvent(*this, *event)) {
        event->accept();
        // A slowed-down loop (nobody used the program for a while) answers input at once.
        if (_running && _timer.isActive() && _timer.remainingTime() > kWakeMilliseconds) {
            _timer.start(0);
        }
        return true;
    }
    return QOpenGLWidget::event(event);
}

void EngineView::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    Application::setFocused(isActiveWindow());
    _presentRequested = true;
}

void EngineView::focusOutEvent(QFocusEvent* event) {
    _input.ReleaseAll();
    QOpenGLWidget::focusOutEvent(event);
}

}  // namespace qzr::engine
