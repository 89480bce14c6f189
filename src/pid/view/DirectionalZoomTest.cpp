// Zoom about the pointer and drag of an image element on a canvas.
#include "pid/view/DirectionalZoom.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"

namespace qzr::pid {
namespace {

// Puts a 200 by 100 image on a canvas with anchors and pivot at the bottom-left, so the anchored
// position is that of the image's bottom-left corner.
class DirectionalZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        image = engine::Canvas::CreateObject("Image", *canvas);
        image->setAnchorMin({0, 0});
        image->setAnchorMax({0, 0});
        image->setPivot({0, 0});
        image->setSizeDelta({200, 100});
        image->setAnchoredPosition({50, 40});
        zoom = image->sceneObject().AddComponent<DirectionalZoom>();
        // A fixed size keeps the expected numbers independent of the screen the tests run on.
        zoom->RootCanvasSize = Vector2(800, 600);
        // Called directly so that 200 is recorded as the unzoomed width without relying on a frame
        // to run Start.
        zoom->Init();
    }
    float Scale() const { return image->transform().localScale().x; }

    engine::Scene scene;
    engine::RectTransform* image = nullptr;
    DirectionalZoom* zoom = nullptr;
};

TEST_F(DirectionalZoomTest, ZoomStepsKeepThePointUnderThePointerAndStopAtTheLimits) {
    const Vector2 pointer(120, 70);
    const Vector2 before = zoom->GetPointOnImage(pointer);
    zoom->ZoomElement(1, pointer);
    EXPECT_NEAR(zoom->CurrentZoom(), 1.1F, 1e-5F);
    EXPECT_NEAR(Scale(), 1.1F, 1e-5F);
    const Vector2 after = zoom->GetPointOnImage(pointer);
    EXPECT_NEAR(after.x, before.x, 1e-3F);
    EXPECT_NEAR(after.y, before.y, 1e-3F);
    zoom->ZoomElement(-1, pointer);
    EXPECT_NEAR(Scale(), 1.0F, 1e-5F) << "a step and its opposite return to the former scale";
    EXPECT_NEAR(image->anchoredPosition().x, 50.0F, 1e-3F);

    // 17 steps are enough, as 1.1 to the 17th is about 5.05; the remaining ones check that the
    // limit holds.
    for (int i = 0; i < 40; ++i) {
        zoom->ZoomElement(1, pointer);
    }
    EXPECT_FLOAT_EQ(zoom->CurrentZoom(), 5.0F);
    EXPECT_NEAR(Scale(), 5.0F, 1e-3F);
    // From 5 down to 0.5 takes 25 steps of 1 / 1.1, so 80 again run well past the limit.
    for (int i = 0; i < 80; ++i) {
        zoom->ZoomElement(-1, pointer);
    }
    EXPECT_FLOAT_EQ(zoom->CurrentZoom(), 0.5F);
    EXPECT_NEAR(Scale(), 0.5F, 1e-3F);
}

TEST_F(DirectionalZoomTest, FitCentresARegionAndFillsAThirdOfTheCanvas) {
    zoom->Fit(math::types::Rect(20, 10, 40, 30));
    // min(800 / 3 / 40, 600 / 3 / 30) = 6.67, held at the largest zoom.
    EXPECT_FLOAT_EQ(zoom->CurrentZoom(), 5.0F);
    // The canvas centre must show the region's centre, (20 + 40 / 2, 10 + 30 / 2), even though the
    // zoom changed after centring.
    const Vector2 centre = zoom->GetPointOnImage({400, 300});
    EXPECT_NEAR(centre.x, 40.0F, 1e-2F);
    EXPECT_NEAR(centre.y, 25.0F, 1e-2F);
}

TEST_F(DirectionalZoomTest, OnlyThePrimaryButtonDragsTheElement) {
    auto* drag = image->sceneObject().AddComponent<DrawingDrag>();
    drag->OnDrag(1, {30, 30});
    EXPECT_EQ(image->anchoredPosition(), Vector2(50, 40));
    drag->OnDrag(0, {30, -10});
    EXPECT_EQ(image->anchoredPosition(), Vector2(80, 30));
}

TEST_F(DirectionalZoomTest, ALetGoElementCoastsSlowingDownUnlessItsInertiaIsOff) {
    auto* drag = image->sceneObject().AddComponent<DrawingDrag>();
    drag->SetInertia(true);
    // A flick of 10 units a frame of 0.02 s to the right, let go while moving.
    const auto flick = [&] {
        // The first step only records the pointer, so eleven steps make ten moves, 100 units in
        // all. The smoothed speed climbs towards 10 / 0.02 = 500 units a second and reaches about
        // 446.
        for (int i = 0; i <= 10; ++i) {
            drag->Step(true, {100.0F + 10.0F * static_cast<float>(i), 100}, 0.02F);
        }
        // The release frame already coasts, by about 8.6 units.
        drag->Step(false, {200, 100}, 0.02F);
    };
    flick();
    const float letGo = image->anchoredPosition().x;
    EXPECT_GT(letGo, 50.0F + 100.0F) << "it moved on past the pointer";
    // Starts far above any possible move, so the first comparison passes and the later ones
    // compare neighbouring frames.
    float step = letGo;
    for (int i = 0; i < 10; ++i) {
        const float before = image->anchoredPosition().x;
        drag->Step(false, {200, 100}, 0.02F);
        const float moved = image->anchoredPosition().x - before;
        EXPECT_GT(moved, 0.0F);
        EXPECT_LT(moved, step) << "slower each frame";
        step = moved;
    }
    // Coasting ends: after a few seconds it rests.
    for (int i = 0; i < 400 && drag->Coasting(); ++i) {
        drag->Step(false, {200, 100}, 0.02F);
    }
    EXPECT_FALSE(drag->Coasting());

    // Off, the element stops where the pointer lets it go, and a coasting one stops at once.
    image->setAnchoredPosition({50, 40});
    drag->SetInertia(false);
    flick();
    // Exactly the pointer's 100 units from 50: the release adds nothing.
    EXPECT_FLOAT_EQ(image->anchoredPosition().x, 150.0F);
    drag->SetInertia(true);
    flick();
    EXPECT_TRUE(drag->Coasting());
    drag->SetInertia(false);
    const float stopped = image->anchoredPosition().x;
    // A further released frame would move the element if any speed had survived.
    drag->Step(false, {200, 100}, 0.02F);
    EXPECT_EQ(image->anchoredPosition().x, stopped);
}

}  // namespace
}  // namespace qzr::pid
