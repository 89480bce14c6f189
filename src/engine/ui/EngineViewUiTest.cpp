#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QTest>

#include <memory>

#include "core/jobs/ExecutionController.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "math/types/Color32.h"
#include "testing/core/OneStepJob.h"

namespace qzr::engine {
namespace {

// A Qt application of the view's OpenGL format, and a scene.
class EngineViewUiTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[20] = "qzr_engine_ui_tests";
    char* argv[2] = {name, nullptr};
    const bool formatSet = (EngineView::ConfigureDefaultFormat(), true);
    QApplication application{argc, argv};
    Scene scene;
};

// The window shows the engine's picture with the canvas's widgets drawn over it.
TEST_F(EngineViewUiTest, WindowRunsFramesAndShowsThePictureUnderTheCanvas) {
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

// The view's frames step the executor whoever made the view hands it, not another one that lives at the
// same time; once that executor is gone (its getter answers null) the frames go on without one, and the view
// goes without touching it.
TEST_F(EngineViewUiTest, FramesStepTheExecutorTheViewIsHanded) {
    auto handed = std::make_unique<core::ExecutionController>();
    core::ExecutionController other;
    auto window = std::make_unique<QMainWindow>();
    auto* view = new EngineView();
    view->setExecutor([&handed] { return handed.get(); });
    view->setRunning(false);
    window->setCentralWidget(view);
    window->resize(160, 120);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    auto mine = std::make_shared<qzr::testing::OneStepJob>();
    auto others = std::make_shared<qzr::testing::OneStepJob>();
    handed->EnqueueJob(mine);
    other.EnqueueJob(others);
    view->RunFrame();
    EXPECT_TRUE(mine->Stepped);
    EXPECT_FALSE(others->Stepped);

    handed.reset();
    view->RunFrame();
    EXPECT_EQ(view->framesRun(), 2);
    EXPECT_FALSE(others->Stepped);
    window.reset();
    QApplication::processEvents();
}

}  // namespace
}  // namespace qzr::engine
