/*
 * Runs line and point overlays against a live engine scene and reads the results back from the
 * engine's own renderers. The fixture holds one camera that tests move by assigning to it; an
 * overlay created with Camera() sees the change at its next Zoom or Update. Width checks go
 * through WidthAt, which turns a point index into a time on the width curve. Pool checks compare
 * counts taken before and after a step, so they do not depend on how many objects were stored
 * earlier.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Errors.h"
#include "engine/Application.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/overlays/LineOverlays.h"
#include "shell/overlays/PointOverlays.h"
#include "testing/core/TestClock.h"

namespace qzr::shell {
namespace {

using math::types::Vector3;

// A camera at the origin looking along +z with its near plane at 0.3.
class OverlaysTest : public ::testing::Test {
protected:
    // What the owner of the overlays hands them.
    OverlayCameraSource Camera() {
        // The lambda reads the member at each call instead of copying it, so a position changed
        // later reaches overlays that already exist. It is valid only while the fixture lives.
        return [this] { return camera; };
    }
    void Frame() {
        clock.Advance(0.1);
        engine::Application::Frame(nullptr);
    }
    // Measures the time of a point as Zoom does, by distance along the stored points, so the curve
    // is evaluated at that point's key. For points at z = -5, 0.3 and 10.3, index 1 gives 5.3 /
    // 15.3, about 0.346. The index counts centres too: in a line of two given points the end is 2.
    static float WidthAt(const LineRendererWrapper& line, std::size_t point) {
        const auto& points = line.Renderer()->positions();
        float along = 0;
        float length = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const float step = Vector3::Distance(points[i - 1], points[i]);
            length += step;
            along += i <= point ? step : 0;
        }
        return line.Renderer()->EvaluateWidth(length > 0 ? along / length : 0);
    }

    // Declared before the scene, so it is constructed first and destroyed after it.
    qzr::testing::TestClock clock;
    engine::Scene scene;
    std::optional<OverlayCamera> camera = OverlayCamera{Vector3::zero, Vector3(0, 0, 1), 0.3F};
};

TEST_F(OverlaysTest, PointsOfALineGetCentresBetweenThemAndTheLengthOfTheGivenOnes) {
    LineRendererWrapper line(Camera());
    EXPECT_EQ(line.LineWidth(), 0) << "a new line has no width until its owner sets one";
    line.SetPositions({{0, 0, 1}, {3, 4, 1}, {3, 4, 13}});
    EXPECT_EQ(line.Renderer()->positionCount(), 5);
    // The given segments measure 5 and 12; the two centres among the five stored points add
    // nothing.
    EXPECT_FLOAT_EQ(line.LineLength(), 17);
    // A single point has no neighbour and gets no centre. The length of 17 cached above must not
    // survive this call.
    line.SetPositions({{1, 1, 1}});
    EXPECT_EQ(line.Renderer()->positionCount(), 1);
    EXPECT_FLOAT_EQ(line.LineLength(), 0);
    line.SetPositions({{0, 0, 2}, {2, 0, 4}});
    ASSERT_EQ(line.Renderer()->positionCount(), 3);
    EXPECT_EQ(line.Renderer()->GetPosition(1), Vector3(1, 0, 3)) << "both ends in front: the midpoint";
    line.SetEndPoint({2, 0, 8});
    EXPECT_FLOAT_EQ(line.LineLength(), Vector3::Distance({0, 0, 2}, {2, 0, 8})) << "the length follows";
    // Moving the end also moves the centre: halfway between z = 2 and z = 8 is 5.
    EXPECT_EQ(line.Renderer()->GetPosition(1), Vector3(1, 0, 5));
}

TEST_F(OverlaysTest, AConstantSizeLineWidensWithTheDistanceFromTheNearPlaneAndFollowsTheCamera) {
    LineRendererWrapper line(Camera());
    line.SetLineWidth(0.002F);
    // From behind the camera to 10 units in front of the near plane.
    line.SetPositions({{0, 0, -5}, {0, 0, 10.3F}});
    ASSERT_EQ(line.Renderer()->positionCount(), 3);
    EXPECT_NEAR(line.Renderer()->GetPosition(1).z, 0.3F, 1e-5F) << "the centre lies on the near plane";
    EXPECT_NEAR(WidthAt(line, 0), 0.002F, 1e-6F) << "behind the near plane";
    EXPECT_NEAR(WidthAt(line, 1), 0.002F, 1e-6F) << "on the near plane";
    // 0.002 * (10 + 1).
    EXPECT_NEAR(WidthAt(line, 2), 0.022F, 1e-6F) << "10 units in front of it";

    // The near plane moves to z = -9.7, which leaves the end at z = 10.3 exactly 20 units in
    // front. Nothing is resized until Update compares the positions.
    camera->Position = {0, 0, -10};
    line.Update();
    EXPECT_NEAR(WidthAt(line, 2), 0.002F * (20 + 1), 1e-5F) << "the camera moved back";

    line.SetRenderMode(LineRenderMode::InPerspective);
    EXPECT_NEAR(WidthAt(line, 0), 0.002F, 1e-6F);
    EXPECT_NEAR(WidthAt(line, 2), 0.002F, 1e-6F) << "a fixed world width";
    // Update returns at once in this mode, so even a large move leaves the widths alone.
    camera->Position = {0, 0, -50};
    line.Update();
    EXPECT_NEAR(WidthAt(line, 2), 0.002F, 1e-6F);
}

// The fixture's camera exists, but the line has an empty source and never asks for it. Zoom then
// takes the plain width even in the constant-size mode.
TEST_F(OverlaysTest, ALineWhoseOwnerGaveNoCameraKeepsItsWidthInTheWorld) {
    LineRendererWrapper line;
    line.SetLineWidth(0.002F);
    line.SetPositions({{0, 0, 1}, {0, 0, 10.3F}});
    EXPECT_NEAR(WidthAt(line, 2), 0.002F, 1e-6F);
    camera->Position = {0, 0, -10};
    line.Update();
    EXPECT_NEAR(WidthAt(line, 2), 0.002F, 1e-6F) << "another owner's camera does not reach it";
}

TEST_F(OverlaysTest, AConstantSizePointScalesWithItsDistanceFromTheCamera) {
    PointRendererWrapper point(Camera());
    EXPECT_EQ(point.Width(), 0);
    point.SetWidth(0.02F);
    point.SetPosition({0, 3, 4});
    // Points use the distance to the camera itself, not to its near plane: (0, 3, 4) is 5 away, so
    // 0.02 * 5 gives 0.1. The scale is half of that because the marker mesh has radius 1.
    EXPECT_NEAR(point.Renderer()->Width(), 0.1F, 1e-6F);
    EXPECT_NEAR(point.Renderer()->transform().localScale().x, 0.05F, 1e-6F);
    EXPECT_NEAR(point.Renderer()->transform().localScale().z, 0.05F, 1e-6F);
    point.SetColor(math::types::Color(1, 0, 0, 1));
    EXPECT_EQ(point.Renderer()->Color(), math::types::Color32(255, 0, 0, 255));
    point.SetRenderMode(LineRenderMode::InPerspective);
    EXPECT_NEAR(point.Renderer()->Width(), 0.02F, 1e-6F);
}

TEST_F(OverlaysTest, ADisposedPointsObjectIsKeptInactiveAndHandedToTheNextPoint) {
    auto first = std::make_unique<PointRendererWrapper>();
    // Kept as a raw pointer because Dispose clears the wrapper's reference while the object lives
    // on in the pool.
    PointRenderer* object = first->Renderer();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->sceneObject().activeSelf());
    EXPECT_EQ(object->sceneObject().parent()->name(), PointRendererWrapper::ContainerName);
    // Counted while the first point is in use, so its return must raise the number by exactly one.
    const std::size_t kept = PointRendererWrapper::PooledCount();
    first->Dispose();
    EXPECT_TRUE(first->IsDisposed());
    first->SetActive(true);  // a disposed point does nothing
    EXPECT_EQ(PointRendererWrapper::PooledCount(), kept + 1);
    EXPECT_FALSE(object->sceneObject().activeSelf());
    EXPECT_EQ(object->sceneObject().name(), PointRendererWrapper::PooledName);

    PointRendererWrapper second(Camera());
    EXPECT_EQ(second.Renderer(), object) << "the kept object is used again";
    EXPECT_EQ(PointRendererWrapper::PooledCount(), kept);
    EXPECT_TRUE(object->sceneObject().activeSelf());
    // The camera moves: the next update sizes a constant-size point anew.
    second.SetWidth(0.02F);
    second.SetPosition({0, 0, 5});
    EXPECT_NEAR(second.Renderer()->Width(), 0.1F, 1e-5F);
    // The distance doubles from 5 to 10, and the width with it.
    camera->Position = {0, 0, -5};
    second.Update();
    EXPECT_NEAR(second.Renderer()->Width(), 0.2F, 1e-5F);
}

TEST_F(OverlaysTest, PooledLinesComeBackWithTheirLastLookAndAFullPoolDestroysThem) {
    auto first = std::make_unique<LineRendererWrapper>();
    engine::LineRenderer* renderer = first->Renderer();
    first->SetColor(math::types::Color(0, 1, 0, 1));
    first->SetConnectStartWithEnd(true);
    first->SetName("Axis");
    EXPECT_EQ(renderer->sceneObject().parent()->name(), LineRendererWrapper::ContainerName);
    const std::size_t kept = LineRendererWrapper::PooledCount();
    first->Dispose();
    first->SetActive(true);  // nothing happens on a disposed line
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(LineRendererWrapper::PooledCount(), kept + 1);
    EXPECT_FALSE(renderer->sceneObject().activeSelf());
    EXPECT_EQ(renderer->sceneObject().name(), LineRendererWrapper::PooledName);

    LineRendererWrapper second;
    ASSERT_EQ(second.Renderer(), renderer) << "the stored line is used again";
    // The pool's reset restores only the enabled flag, the inactive state and the name, so loop
    // and colour carry over to the next user.
    EXPECT_TRUE(second.ConnectStartWithEnd());
    EXPECT_EQ(math::types::Color32(renderer->startColor()), math::types::Color32(0, 255, 0, 255));
    EXPECT_TRUE(renderer->sceneObject().activeSelf());

    // With the pool full, a returned line's object goes.
    std::vector<std::unique_ptr<LineRendererWrapper>> lines;
    // As many lines as the pool can hold are in use beside the second one. Returning them fills
    // the pool whatever it held before, so the second line finds no room.
    for (std::size_t i = 0; i < LineRendererWrapper::MaximumPoolSize; ++i) {
        lines.push_back(std::make_unique<LineRendererWrapper>());
    }
    lines.clear();
    ASSERT_EQ(LineRendererWrapper::PooledCount(), LineRendererWrapper::MaximumPoolSize);
    // Fetched before Dispose, after which Renderer() is null.
    engine::SceneObject* object = &second.Renderer()->sceneObject();
    second.Dispose();
    EXPECT_TRUE(object->isDestroyed());
}

TEST_F(OverlaysTest, AHelpersLinesFollowItsObjectAndHiddenOnesStayHidden) {
    engine::SceneObject* owner = engine::SceneObject::Create("Measurement");
    auto* helper = owner->AddComponent<LineRendererHelper>(Camera());
    auto* points = owner->AddComponent<PointRendererHelper>(Camera());
    Frame();
    auto shown = helper->CreateLineRenderer();
    auto hidden = helper->CreateLineRenderer();
    auto point = points->CreatePointRenderer();
    shown->SetLineWidth(0.002F);
    shown->SetPositions({{0, 0, 1}, {0, 0, 11.3F}});
    helper->SetLineRendererActive(hidden, false);
    LineRendererWrapper stranger;
    EXPECT_THROW(
        helper->SetLineRendererActive(std::shared_ptr<LineRendererWrapper>(&stranger, [](auto*) {}), true),
        base::ArgumentError);

    // Lines are hidden by disabling their renderer, points by deactivating their whole object,
    // hence the two different checks.
    owner->SetActive(false);
    EXPECT_FALSE(shown->Renderer()->enabled());
    EXPECT_FALSE(point->Renderer()->sceneObject().activeSelf());
    owner->SetActive(true);
    EXPECT_TRUE(shown->Renderer()->enabled());
    EXPECT_FALSE(hidden->Renderer()->enabled()) << "its remembered state";
    EXPECT_TRUE(point->Renderer()->sceneObject().activeSelf());

    // Each frame the helper re-sizes its constant-size lines for the moved camera.
    camera->Position = {0, 0, -9.7F};
    Frame();
    // The near plane lies at -9.7 + 0.3 = -9.4, so the end is 20.7 units in front and the width is
    // 0.002 * 21.7 = 0.0434.
    EXPECT_NEAR(WidthAt(*shown, 2), 0.002F * (11.3F - (-9.7F + 0.3F) + 1), 1e-5F);

    // The stranger is still in use and not owned by the helper, so only two lines come back.
    const std::size_t kept = LineRendererWrapper::PooledCount();
    engine::Destroy(owner);
    Frame();
    // The local shared pointers keep the wrappers alive, so their disposal has to come from the
    // helper and not from a destructor.
    EXPECT_TRUE(shown->IsDisposed());
    EXPECT_TRUE(hidden->IsDisposed());
    EXPECT_TRUE(point->IsDisposed());
    EXPECT_EQ(LineRendererWrapper::PooledCount(), kept + 2);
}

}  // namespace
}  // namespace qzr::shell
