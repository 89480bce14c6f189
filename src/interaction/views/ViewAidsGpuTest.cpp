// The drawings of the view aids read back from a headless picture: the wire boxes of a drawer over the
// main camera's picture, and the view cube's faces through its own camera.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/views/CommonViewsController.h"
#include "math/types/Quaternion.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {
namespace {

using math::types::Bounds;
using math::types::Color32;
using math::types::Vector3;

// The fixture keeps one camera at z = -10, switched off and clearing to black, and one 160 by 120
// target. The tests draw by calling Render themselves and read that target back, so a camera under
// test must have it as its target texture.
class ViewAidsGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        engine::SceneObject* eye = engine::SceneObject::Create("Eye");
        eye->transform().setPosition({0, 0, -10});
        camera = eye->AddComponent<engine::Camera>();
        camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        camera->setBackgroundColor(math::types::Color::black);
        camera->setEnabled(false);
        target = std::make_shared<engine::RenderTexture>(160, 120, 24, 1);
        target->Create();
        camera->setTargetTexture(target);
        // The main camera whose pictures get the boxes.
        main = eye->AddComponent<MainCameraController>(engine::SceneObject::Create("Target"),
                                                       RegisteredLoadedModelServices());
        // What the render controller does for the cameras it renders: its post-render event.
        token = engine::Camera::onPostRender().Subscribe([](engine::Camera& rendered) {
            model::render::RenderController::OnCameraPostRender().Invoke(rendered);
        });
    }
    void TearDown() override {
        // The event is static and outlives the fixture. Without this step the handler of a
        // finished test would still run, and later tests would raise the post-render event more
        // than once per picture.
        engine::Camera::onPostRender().Unsubscribe(token);
        core::InstanceLocator::ClearAll();
    }
    // Renders one picture and counts the pixels the predicate accepts. It reads the fixture's
    // target, not the target of the camera passed in, so a camera that draws elsewhere would be
    // judged by an old picture.
    template <typename Wanted>
    int Count(engine::Camera& eye, Wanted wanted) {
        eye.Render();
        int count = 0;
        for (const Color32& pixel : engine::gputest::ReadTexture(*target)) {
            count += wanted(pixel) ? 1 : 0;
        }
        return count;
    }

    // The faces of the cube's labels, which outlive them.
    engine::FontLibrary fonts;
    // Members are destroyed in reverse order of declaration, so the scene goes before the fonts
    // above it.
    engine::Scene scene;
    engine::Camera* camera = nullptr;
    MainCameraController* main = nullptr;
    std::shared_ptr<engine::RenderTexture> target;
    core::Event<engine::Camera&>::Token token = 0;
};

// A minimal boxed object with settable children. The instances share one unit box at the origin,
// so pixels could not tell a box drawn twice from one drawn once; the test compares the number of
// drawn boxes instead.
class BoxedObject final : public IBoundingBoxedObject {
public:
    std::vector<IBoundingBoxedObject*> Children;
    bool RotatedObject() const override { return false; }
    math::types::Quaternion Rotation() const override { return math::types::Quaternion::identity; }
    Vector3 Position() const override { return Vector3::zero; }
    math::types::Bounds Bounds() const override { return math::types::Bounds({0, 0, 0}, {1, 1, 1}); }
    std::int32_t ChildCount() const override { return static_cast<std::int32_t>(Children.size()); }
    IBoundingBoxedObject* GetChild(std::int32_t index) const override {
        return Children[static_cast<std::size_t>(index)];
    }
    std::optional<Color32> BoundingBoxColor() const override { return std::nullopt; }
    bool IgnoreRendering() const override { return false; }
    void SetIgnoreRendering(bool) override {}
};

// Offers a list set by the test as the objects to box. The pointers are not owned, so the objects
// must live as long as the drawer may draw them.
class BoxedDrawer final : public BoundingBoxDrawer {
public:
    using BoundingBoxDrawer::BoundingBoxDrawer;
    std::vector<IBoundingBoxedObject*> Objects;
    std::vector<IBoundingBoxedObject*> BoundingBoxedObjects() const override { return Objects; }
};

// Accepts strong red and blue with little green: (255, 0, 255) passes, while white fails on its
// green and the black background on its red.
bool Magenta(const Color32& c) {
    return c.r > 150 && c.b > 150 && c.g < 80;
}

TEST_F(ViewAidsGpuTest, AnActiveDrawerDrawsItsBoxesOverTheMainCamerasPictureOnly) {
    auto* drawer = engine::SceneObject::Create("Boxes")->AddComponent<CustomAttributeBoundingBoxDrawer>(main);
    drawer->BoundsToRender[model::elements::ElementIdentifier(1, model::elements::ElementSource::ThreeD)] =
        Bounds({0, 0, 0}, {4, 4, 4});
    engine::Application::Frame(nullptr);
    // Zero magenta before the drawer is switched on shows that the pixels counted afterwards come
    // from its boxes.
    EXPECT_EQ(Count(*camera, Magenta), 0) << "switched off";
    drawer->SetActive(true);
    const int drawn = Count(*camera, Magenta);
    EXPECT_GT(drawn, 200) << "twelve edges of a box in the middle of the picture";

    // Another camera's picture gets no boxes.
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    // Same place, background and target as the main camera, so the boxes would be in view if they
    // were drawn. Clearing to black also wipes the magenta of the previous picture from the shared
    // target.
    other->transform().setPosition({0, 0, -10});
    auto* second = other->AddComponent<engine::Camera>();
    second->setClearFlags(engine::CameraClearFlags::SolidColor);
    second->setBackgroundColor(math::types::Color::black);
    second->setEnabled(false);
    second->setTargetTexture(target);
    EXPECT_EQ(Count(*second, Magenta), 0);
}

TEST_F(ViewAidsGpuTest, AChildOfTwoDrawnObjectsIsDrawnOncePerPass) {
    BoxedObject shared;
    BoxedObject a;
    BoxedObject b;
    a.Children = {&shared};
    // The shared child is now reachable through both parents, so a plain walk over the children
    // would meet four objects, though only three differ.
    b.Children = {&shared};
    auto* drawer = engine::SceneObject::Create("Boxed")->AddComponent<BoxedDrawer>(main);
    drawer->Objects = {&a, &b};
    engine::Application::Frame(nullptr);
    drawer->SetActive(true);
    camera->Render();
    const std::int32_t passes = engine::Material("Lines/Color Multi").passCount();
    // With no passes the comparison below could hold as 0 == 0 and prove nothing, so the test
    // stops here.
    ASSERT_GT(passes, 0);
    // Three distinct objects per pass: with two passes that is 6, where drawing the shared child
    // twice would give 8.
    EXPECT_EQ(drawer->DrawnBoxCount(), 3 * passes);
}

TEST_F(ViewAidsGpuTest, TheCubeCameraShowsTheFaceThatLooksAtIt) {
    engine::Camera* cubeCamera = CreateCommonViewsCamera(*camera);
    cubeCamera->setClearFlags(engine::CameraClearFlags::SolidColor);
    cubeCamera->setBackgroundColor(math::types::Color::black);
    cubeCamera->setTargetTexture(target);
    CommonViewsCube* cube = CommonViewsCube::Create(main, fonts);
    engine::Application::Frame(nullptr);
    EXPECT_EQ(Count(*camera, [](const Color32& c) { return c.r > 20 || c.g > 20 || c.b > 20; }), 0)
        << "the scene camera does not draw the cube's layer";
    // Unturned, the cube camera looks north at the south face (blue).
    auto south = [](const Color32& c) { return c.b > 130 && c.r < 90 && c.g < 110; };
    auto east = [](const Color32& c) { return c.r > 180 && c.g < 120 && c.b < 120; };
    // The target has 160 * 120 = 19200 pixels, so 3000 is a little under a sixth of the picture.
    EXPECT_GT(Count(*cubeCamera, south), 3000);
    EXPECT_EQ(Count(*cubeCamera, east), 0);
    // Turned as for a camera looking west, the east face fills the view.
    cube->transform().setLocalRotation(
        math::types::Quaternion::Inverse(math::types::Quaternion::LookRotation({-1, 0, 0})));
    // The cube camera stays where it is. The cube gets the inverse of the look rotation instead,
    // which gives the same relative view, so the two counts swap.
    EXPECT_GT(Count(*cubeCamera, east), 3000);
    EXPECT_EQ(Count(*cubeCamera, south), 0);
}

}  // namespace
}  // namespace qzr::interaction::views
