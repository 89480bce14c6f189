// The point markers in a 3D scene with the main camera: sizes kept on the screen or in the world, the
// pool that hands back the objects of disposed markers, and a feature's helper that hides, shows and
// gives back its markers with its object.
#include "shell/PointOverlays.h"

#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "interaction/InteractionTestSupport.h"

namespace qzr::shell {
namespace {

using math::types::Vector3;

class PointOverlaysTest : public interaction::testing::InteractionTest {};

// The checks read the renderer's Width, which is the size after scaling by distance, and not the
// marker's own Width, which is the plain number its owner set. Positions are taken relative to the
// camera's start, so the expected sizes hold wherever the fixture places it.
TEST_F(PointOverlaysTest, AMarkerKeepsItsScreenSizeOrItsWorldSize) {
    ASSERT_NE(interaction::MainCameraController::Instance(), nullptr);
    const Vector3 camera = Main().Position();
    PointRendererWrapper point;
    EXPECT_EQ(point.Width(), 0.0F) << "no size until the owner gives one";
    point.SetPosition(camera + Vector3(0, 0, 5));
    point.SetWidth(0.02F);
    ASSERT_NE(point.Renderer(), nullptr);
    EXPECT_NEAR(point.Renderer()->Width(), 0.1F, 1e-5F) << "0.02 at 5 units from the camera";
    // The object's scale is half the renderer's width, so 0.1 gives 0.05.
    EXPECT_NEAR(point.Renderer()->transform().localScale().x, 0.05F, 1e-5F);
    // The camera moves: the next frame's update sizes it anew.
    Main().SetPosition(camera + Vector3(0, 0, -5));
    // The camera is now 10 units away, so the same 0.02 becomes 0.02 * 10 = 0.2.
    point.Update();
    EXPECT_NEAR(point.Renderer()->Width(), 0.2F, 1e-5F);
    // The switch of mode must resize the marker by itself: no Update runs before the next check.
    point.SetRenderMode(LineRenderMode::InPerspective);
    EXPECT_NEAR(point.Renderer()->Width(), 0.02F, 1e-6F);
    Main().SetPosition(camera);
    point.Update();
    EXPECT_NEAR(point.Renderer()->Width(), 0.02F, 1e-6F) << "a world size never follows the camera";

    point.SetColor({255, 0, 0, 128});
    EXPECT_EQ(point.Renderer()->Color(), (math::types::Color32{255, 0, 0, 128}));
}

TEST_F(PointOverlaysTest, ADisposedMarkersObjectIsKeptInactiveAndHandedToTheNextMarker) {
    auto& pool = PointRendererWrapper::Pool();
    auto first = std::make_unique<PointRendererWrapper>();
    // Kept as a raw pointer because a disposed marker no longer leads to its object, while the
    // pool keeps that object alive for the checks below.
    PointRenderer* object = first->Renderer();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->sceneObject().activeSelf());
    EXPECT_EQ(object->sceneObject().transform().parent()->sceneObject().name(),
              "PointRendererHelperContainer");
    // The pool is shared by the whole program and may already hold objects of other tests, so the
    // checks compare with counts read here and not with fixed numbers.
    const std::size_t kept = pool.Count();
    first->Dispose();
    EXPECT_TRUE(first->IsDisposed());
    first->SetActive(true);  // a disposed marker does nothing
    EXPECT_EQ(pool.Count(), kept + 1);
    EXPECT_FALSE(object->sceneObject().activeSelf());
    EXPECT_EQ(object->sceneObject().name(), "PointRendererHelper");
    const std::size_t created = pool.CreatedCount();
    PointRendererWrapper second;
    EXPECT_EQ(second.Renderer(), object) << "the kept object is used again";
    EXPECT_EQ(pool.CreatedCount(), created);
    EXPECT_TRUE(object->sceneObject().activeSelf());
    EXPECT_EQ(second.Position(), Vector3::zero);
}

TEST_F(PointOverlaysTest, AHelpersMarkersFollowItsObject) {
    engine::SceneObject* feature = engine::SceneObject::Create("Feature");
    auto* helper = feature->AddComponent<PointRendererHelper>();
    PointRendererWrapper* a = helper->CreatePointRenderer();
    PointRendererWrapper* b = helper->CreatePointRenderer();
    // Read before the helper goes: the helper owns the marker behind `a`, but the marker's object
    // returns to the pool and can still be looked at afterwards.
    PointRenderer* objectA = a->Renderer();
    Frame();
    feature->SetActive(false);
    EXPECT_FALSE(objectA->sceneObject().activeSelf());
    feature->SetActive(true);
    EXPECT_TRUE(objectA->sceneObject().activeSelf());
    // The helper owns `b`, so the pointer must not be used after this call.
    helper->DestroyPointRenderer(b);
    EXPECT_EQ(helper->Count(), 1u);
    engine::DestroyImmediate(feature);
    EXPECT_FALSE(objectA->sceneObject().activeSelf()) << "given back to the pool";
    EXPECT_EQ(objectA->sceneObject().name(), "PointRendererHelper");
}

}  // namespace
}  // namespace qzr::shell
