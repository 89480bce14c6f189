// A 3D markup's strokes lie on the screen: the renderer draws them into a kept picture once and shows
// that picture in the frames after. The picture must give the pixels the strokes give drawn one by one
// (translucent strokes over the model included), follow every change of the strokes at once, and survive
// the camera going back to the markup's pose without being drawn again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Targets.h"
#include "annotations/markup/VectorRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"

namespace qzr::annotations {
namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

class VectorRendererGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        picture = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 4);
        model = Camera("Main Camera");
        model->transform().setPosition({0, 2, -20});
        model->setClearFlags(engine::CameraClearFlags::SolidColor);
        model->setBackgroundColor(math::types::Color(0.2F, 0.5F, 0.3F, 1.0F));
        model->setCullingMask(~(1 << MarkupScreenLayer));
        overlay = Camera("Overlay");
        overlay->sceneObject().transform().setPosition({0, 0, -100});
        overlay->setOrthographic(true);
        overlay->setOrthographicSize(kHeight / 2.0F);
        overlay->setClearFlags(engine::CameraClearFlags::Depth);
        overlay->setCullingMask(1 << MarkupScreenLayer);
        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->setLayer(MarkupScreenLayer);
        auto environment = std::make_shared<TargetEnvironment>();
        environment->MainCamera = [this] { return model; };
        environment->ScreenCanvas = [canvas] { return canvas; };
        target = std::make_shared<Targets::ThreeD>(model->transform().position(),
                                                   model->transform().rotation(), environment);
        engine::SceneObject* container = engine::SceneObject::Create("MarkupContainer");
        target->MoveContainer(*container);
        renderer = std::make_unique<VectorRenderer>(*container, fonts);
        renderer->SetActiveTarget(target);
    }
    void TearDown() override { renderer.reset(); }

    engine::Camera* Camera(const char* name) {
        auto* camera = engine::SceneObject::Create(name)->AddComponent<engine::Camera>();
        camera->setTargetTexture(picture);
        camera->setEnabled(false);
        return camera;
    }

    RenderCommandPtr Stroke(std::vector<Vector2> screen, Color32 colour, std::int32_t size) {
        std::vector<Vector3> points;
        for (const Vector2& p : screen) {
            points.push_back(target->ConvertScreenToTargetCoordinate(p));
        }
        return std::make_shared<LineRenderCommand>(std::move(points), false, colour, size);
    }

    std::vector<Color32> Frame() {
        model->Render();
        overlay->Render();
        return engine::gputest::ReadTexture(*picture);
    }

    // The frame drawn both ways: from the kept picture, then stroke by stroke.
    void ExpectSameAsDrawnDirectly(const char* what) {
        renderer->setKeepScreenPicture(true);
        const std::vector<Color32> kept = Frame();
        renderer->setKeepScreenPicture(false);
        const std::vector<Color32> direct = Frame();
        renderer->setKeepScreenPicture(true);
        ASSERT_EQ(kept.size(), direct.size());
        int worst = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            worst = std::max({worst, std::abs(kept[i].r - direct[i].r), std::abs(kept[i].g - direct[i].g),
                              std::abs(kept[i].b - direct[i].b)});
        }
        EXPECT_LE(worst, 2) << what;
    }

    Color32 At(const std::vector<Color32>& frame, int x, int y) {
        return frame[static_cast<std::size_t>(y) * kWidth + x];
    }

    // The faces of the texts, which outlive them.
    engine::FontLibrary fonts;
    engine::Scene scene;
    std::shared_ptr<engine::RenderTexture> picture;
    engine::Camera* model = nullptr;
    engine::Camera* overlay = nullptr;
    std::shared_ptr<Targets::ThreeD> target;
    std::unique_ptr<VectorRenderer> renderer;
};

TEST_F(VectorRendererGpuTest, TheKeptPictureShowsWhatTheStrokesDrawnOneByOneShowAndFollowsEveryChange) {
    const RenderCommandPtr red = Stroke({{40, 100}, {160, 60}, {280, 100}}, Color32(255, 0, 0, 255), 5);
    const RenderCommandPtr blue = Stroke({{160, 20}, {160, 180}}, Color32(0, 0, 255, 120), 9);
    const RenderCommandPtr white = Stroke({{20, 150}, {300, 150}}, Color32(255, 255, 255, 200), 3);
    renderer->AddCommand(red);
    renderer->AddCommand(blue);
    renderer->AddCommand(white);
    ExpectSameAsDrawnDirectly("opaque and translucent strokes over the model");

    const Color32 crossing = At(Frame(), 160, 150);
    renderer->RemoveCommand(white);
    EXPECT_NE(At(Frame(), 160, 150), crossing) << "a removed stroke leaves the picture at once";
    ExpectSameAsDrawnDirectly("after a removal");

    renderer->SetCommandVisibility(red, false);
    ExpectSameAsDrawnDirectly("with a hidden stroke");
    renderer->SetCommandVisibility(red, true);

    // The camera leaves and comes back to the markup's pose: the strokes are where they were.
    const std::vector<Color32> before = Frame();
    model->transform().setPosition({5, 5, -30});
    target->MoveCamera();
    EXPECT_EQ(Frame(), before);
    ExpectSameAsDrawnDirectly("after the camera came back");
}

}  // namespace
}  // namespace qzr::annotations
