#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QTest>

#include <memory>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "math/types/Color32.h"

namespace qzr::engine {
namespace {

// The window shows the engine's picture with the canvas's widgets drawn over it.
TEST(EngineViewUiTest, WindowRunsFramesAndShowsThePictureUnderTheCanvas) {
    int argc = 1;
    char name[] = "qzr_engine_ui_tests";
    char* argv[] = {name, nullptr};
    EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);
    Scene scene;
    SceneObject* eye = SceneObject::Create("Main Camera");
    eye->setTag("MainCamera");
    auto* camera = eye->AddComponent<Camera>();
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(1.0F, 0.0F, 0.0F, 1.0F));

    auto window = std::make_unique<QMainWindow>();
    auto* view = new EngineView();
    view->setRunning(false);
    window->setCentralWidget(view);
    window->resize(320, 240);
    auto* label = new QLabel("overlay", view->screenCanvas());
    label->setStyleSheet("background: rgb(0, 255, 0);");
    label->setGeometry(10, 10, 60, 30);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_NE(view->device(), nullptr);
    ASSERT_EQ(window->findChild<ScreenCanvas*>(), view->screenCanvas());
    EXPECT_EQ(view->screenCanvas()->size(), view->size());

    for (int i = 0; i < 3; ++i) {
        view->RunFrame();
        QApplication::processEvents();
    }
    EXPECT_EQ(view->framesRun(), 3);
    EXPECT_NE(view->device()->capabilities().graphicsDeviceName, "Null Device");

    const QImage picture = view->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const double ratio = picture.devicePixelRatio();
    EXPECT_EQ(QColor(picture.pixel(static_cast<int>(200 * ratio), static_cast<int>(150 * ratio))),
              QColor(255, 0, 0));  // the camera's picture
    EXPECT_EQ(QColor(picture.pixel(static_cast<int>(15 * ratio), static_cast<int>(15 * ratio))),
              QColor(0, 255, 0));  // the overlay on top

    // Between frames Qt's context is not current; work from event handlers still reaches the view's device.
    QApplication::processEvents();
    view->doneCurrent();
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    {
        auto target = std::make_shared<RenderTexture>(8, 8, 24);
        camera->setTargetTexture(target);
        camera->Render();
        camera->setTargetTexture(nullptr);
        std::vector<math::types::Color32> pixels(64);
        target->Read(*view->device(), IntRect{0, 0, 8, 8}, reinterpret_cast<std::uint8_t*>(pixels.data()));
        EXPECT_EQ(pixels[36], math::types::Color32(255, 0, 0, 255));
    }
    view->RunFrame();

    window->close();
    window.reset();
    QApplication::processEvents();
}

}  // namespace
}  // namespace qzr::engine
