#include "engine/ui/EngineView.h"

#include <QOpenGLContext>
#include <QResizeEvent>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/input/Input.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/ScreenCanvas.h"

namespace qzr::engine {

namespace {

// Without a target frame rate the window still paces itself to the usual display rate.
constexpr int kDefaultFrameMilliseconds = 16;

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

EngineView::EngineView(QWidget* parent) : QOpenGLWidget(parent), _canvas(new ScreenCanvas(this)) {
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
        Screen::setDpi(static_cast<float>(display->physicalDotsPerInch()));
    }
}

void EngineView::resizeGL(int, int) {
    UpdateScreen();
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

void EngineView::RunFrame() {
    if (!_device) {
        return;
    }
    makeCurrent();
    if (auto* gl = dynamic_cast<gl::GlGraphicsDevice*>(_device.get())) {
        gl->setScreenFramebuffer(defaultFramebufferObject());
    }
    GraphicsDevice::setCurrent(_device);
    UpdateScreen();
    try {
        Application::Frame();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Frame failed: ") + error.what());
    }
    doneCurrent();
    ++_frames;
    update();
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
    if (Application::targetFrameRate() > 0) {
        milliseconds = static_cast<int>(std::lround(Application::secondsUntilNextFrame() * 1000.0));
    }
    _timer.start(std::max(0, milliseconds));
}

bool EngineView::event(QEvent* event) {
    if (_input.HandleEvent(*this, *event)) {
        event->accept();
        return true;
    }
    return QOpenGLWidget::event(event);
}

void EngineView::focusOutEvent(QFocusEvent* event) {
    _input.ReleaseAll();
    QOpenGLWidget::focusOutEvent(event);
}

}  // namespace qzr::engine
