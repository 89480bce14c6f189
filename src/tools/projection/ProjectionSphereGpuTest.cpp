// What the user sees of a projection sphere, drawn by the real renderer: from outside a half-transparent
// red marker; entered, the photo of a picture sphere around the viewer at the sphere's opacity over the
// background, and beside the photo's field of view nothing of it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionTestSupport.h"
#include "model/render/TextureController.h"
#include "tools/ToolsInstaller.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/projection/ProjectionSphereTestSupport.h"

namespace qzr::tools {
namespace {

using math::types::Color32;

class ProjectionSphereGpuTest : public interaction::testing::InteractionTest {
protected:
    void SetUp() override {
        if (engine::gputest::SharedContext() == nullptr) {
            GTEST_SKIP() << "No EGL device on this machine";
        }
        InteractionTest::SetUp();
        target = std::make_shared<engine::RenderTexture>(64, 64, 24);
        camera->setTargetTexture(target);
        camera->setBackgroundColor({0.0F, 0.0F, 1.0F, 1.0F});
        management = engine::SceneObject::Create("Spheres");
        management->AddComponent<model::render::TextureController>(
            &Main(), model::render::TextureController::Services{nullptr, nullptr, &executor, {}});
        controller = management->AddComponent<ProjectionSphereController>(&Main(), rig.Selection, nullptr,
                                                                          ProgramProjectionSphereServices());
        Frame();
    }
    Color32 Centre() {
        camera->Render();
        const auto pixels = engine::gputest::ReadTexture(*target);
        return pixels[32 * 64 + 32];
    }

    std::shared_ptr<engine::RenderTexture> target;
    engine::SceneObject* management = nullptr;
    ProjectionSphereController* controller = nullptr;
};

TEST_F(ProjectionSphereGpuTest, TheEnteredPictureSphereShowsItsPhotoAroundTheViewer) {
    // A red photo, looking along the scene's forward axis.
    spheretest::MappedPhoto photo(spheretest::SolidPng(32, 32, {255, 0, 0, 255}));
    const CameraDefinition definition = spheretest::ForwardCamera(40.0F, 32, 32);
    auto* sphere = controller->AddPictureProjectionSphere(definition, &photo, nullptr);

    // From outside, 3 units in front of it: the red marker over the blue background. A picture sphere
    // shows its camera marker rather than its sphere until it is entered.
    Main().SetPosition(sphere->WorldPosition() + math::types::Vector3{0, 0, -3});
    Main().SetRotation(math::types::Quaternion::identity);
    const Color32 outside = Centre();
    EXPECT_GT(outside.r, 60) << "the marker " << int(outside.r) << "," << int(outside.g) << ","
                             << int(outside.b) << "," << int(outside.a);

    controller->SetActiveSphere(sphere, true, false);
    for (int i = 0;
         i < 40 && (controller->Moving() || static_cast<PictureProjectionSphere*>(sphere)->Loading()); ++i) {
        Frame(0.1);
    }
    ASSERT_EQ(controller->ActiveSphere(), sphere);
    ASSERT_NE(sphere->TextureIdentifier(), nullptr);
    // The texture registry loads the level of the entered use in one of its next updates; until then the
    // sphere shows the registry's white stand-in.
    Color32 inside{};
    for (int i = 0; i < 100; ++i) {
        Frame(0.1);
        inside = Centre();
        if (inside.g < 50) {
            break;
        }
    }
    // Red at the sphere's opacity 0.6 over blue.
    EXPECT_NEAR(inside.r, 153, 12);
    EXPECT_NEAR(inside.b, 102, 12) << int(inside.r) << "," << int(inside.g) << "," << int(inside.b) << ","
                                   << int(inside.a);

    // Looking away from the photo's field of view shows the background alone.
    Main().SetRotation(math::types::Quaternion::Euler(0.0F, 180.0F, 0.0F));
    const Color32 behind = Centre();
    EXPECT_LT(behind.r, 10);
    EXPECT_GT(behind.b, 245);

    // The opacity reaches the picture at once.
    Main().SetRotation(math::types::Quaternion::identity);
    controller->ChangeOpacity(20.0F);
    const Color32 faint = Centre();
    EXPECT_NEAR(faint.r, 51, 12);
}

}  // namespace
}  // namespace qzr::tools
