/*
 * Runs the two handle components on scene objects with a null graphics device in place of a real
 * one. The fixture holds the device, scene, four images and one shared material, and its helpers
 * build a handle or camera and measure a handle's size on the screen. The first test follows a
 * direction through Initialise to the resulting rotation, image and warning. The second calls
 * AdjustHandleSize directly and compares scales and pixel sizes. The current device and the
 * screen's dots per inch are global, so the fixture sets them back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/handles/DragHandles.h"
#include "interaction/views/ViewMeshes.h"
#include "math/types/Quaternion.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction {
namespace {

using engine::SceneObject;
using math::types::Vector3;

class DragHandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        // Four separate textures, so that comparing pointers tells which position of the array was
        // chosen.
        for (auto& image : images) {
            image = std::make_shared<engine::Texture2D>(2, 2, false);
        }
        material = std::make_shared<engine::Material>("Unlit/Color");
    }
    void TearDown() override {
        engine::Screen::setDpi(dpi);
        engine::GraphicsDevice::setCurrent(nullptr);
    }
    // A unit square handle with its own renderer.
    SceneObject* Handle(const Vector3& at) {
        SceneObject* handle = SceneObject::Create("Handle");
        handle->transform().setPosition(at);
        handle->AddComponent<engine::MeshFilter>()->setSharedMesh(
            views::QuadMesh(1.0F, {255, 255, 255, 255}));
        // All handles share one material, which lets a test see whether an image went to the
        // renderer's own copy or to the shared one.
        handle->AddComponent<engine::MeshRenderer>()->setSharedMaterial(material);
        return handle;
    }
    engine::Camera* MakeCamera() {
        SceneObject* eye = SceneObject::Create("Eye");
        auto* camera = eye->AddComponent<engine::Camera>();
        // The target texture fixes the view at 800 by 600 pixels for the size measurements.
        camera->setTargetTexture(std::make_shared<engine::RenderTexture>(800, 600, 24));
        return camera;
    }
    // The size is the diagonal of the screen rectangle around the bounds: a square of about 13.4
    // pixels a side measures 18.9.
    float ScreenSize(engine::Camera& camera, SceneObject& handle) {
        const auto rect = WorldToScreenBounds(camera, handle.GetComponent<engine::MeshRenderer>()->bounds());
        return std::sqrt(rect.width * rect.width + rect.height * rect.height);
    }

    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    std::array<std::shared_ptr<engine::Texture>, 4> images;
    std::shared_ptr<engine::Material> material;
    // Read while the fixture is built, before a test body can change it, so TearDown restores the
    // value found at the start.
    const float dpi = engine::Screen::dpi();
};

TEST_F(DragHandlesTest, AHandleTurnsAlongItsAxisAndTakesThatAxisImage) {
    struct Case {
        Vector3 Direction;
        std::size_t Image;
        Vector3 Euler;
    };
    // Opposite directions share an image but not a rotation: a yaw of 270 degrees turns forward
    // (0, 0, 1) to (-1, 0, 0), and a yaw of 90 to (1, 0, 0).
    const Case cases[] = {
        {{-1, 0, 0}, 0, {0, 270, 180}}, {{1, 0, 0}, 0, {0, 90, 180}}, {{0, 1, 0}, 2, {270, 0, 0}},
        {{0, -1, 0}, 2, {90, 0, 0}},    {{0, 0, 1}, 1, {0, 0, 180}},  {{0, 0, -1}, 1, {0, 180, 180}},
    };
    // The capture spans the whole test, so its count accumulates: none after the six axes, one
    // after the slanted direction, and still one at the end.
    testing::ScopedLogCapture log;
    for (const Case& c : cases) {
        SceneObject* handle = Handle(Vector3::zero);
        auto* setter = handle->AddComponent<HandleDirectionSetter>();
        setter->DirectionTextures = images;
        setter->Initialise(c.Direction);
        auto* renderer = handle->GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(renderer->material()->mainTexture(), images[c.Image]) << c.Direction.ToString();
        EXPECT_EQ(material->mainTexture(), nullptr) << "the shared material keeps its image";
        const Vector3 turned = handle->transform().rotation() * Vector3::forward;
        const Vector3 expected = math::types::Quaternion::Euler(c.Euler) * Vector3::forward;
        EXPECT_LT((turned - expected).magnitude(), 1e-4F) << c.Direction.ToString();
    }
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Wrong direction given"), 0);

    // Any other direction: image 3 and a warning, or, without a fourth image, the image stays.
    const Vector3 slanted(0.6F, 0.8F, 0.0F);
    SceneObject* handle = Handle(Vector3::zero);
    auto* setter = handle->AddComponent<HandleDirectionSetter>();
    setter->DirectionTextures = images;
    setter->Initialise(slanted);
    EXPECT_EQ(handle->GetComponent<engine::MeshRenderer>()->material()->mainTexture(), images[3]);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Wrong direction given : " + slanted.ToString()), 1);
    // The direction has length 1 (0.36 + 0.64), so it compares with the turned unit vector without
    // being normalised.
    EXPECT_LT((handle->transform().rotation() * Vector3::forward - slanted).magnitude(), 1e-4F);

    SceneObject* three = Handle(Vector3::zero);
    auto* partial = three->AddComponent<HandleDirectionSetter>();
    partial->DirectionTextures = images;
    partial->DirectionTextures[3] = nullptr;
    partial->ShowWarningForNotStandart = false;
    // The z axis first puts image 1 in place, so that the slanted direction has an image to leave
    // unchanged; the rotation must follow it all the same.
    partial->Initialise(Vector3(0, 0, 1));
    partial->Initialise(slanted);
    EXPECT_EQ(three->GetComponent<engine::MeshRenderer>()->material()->mainTexture(), images[1]);
    EXPECT_LT((three->transform().rotation() * Vector3::forward - slanted).magnitude(), 1e-4F);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Wrong direction given"), 1);
}

TEST_F(DragHandlesTest, AHandleKeepsItsScreenSizeWithinItsScaleLimits) {
    engine::Screen::setDpi(0.0F);
    engine::Camera* camera = MakeCamera();
    SceneObject* handle = Handle(Vector3(0, 0, 20));
    auto* resizer = handle->AddComponent<HandleResizer>(nullptr);
    resizer->SetSceneCamera(camera);
    // A screen that reports no dots per inch counts 96: 5 mm are about 18.9 pixels.
    EXPECT_NEAR(resizer->HandleSizeInPixels(), 96.0F * 5.0F / 25.4F, 1e-4F);

    resizer->AdjustHandleSize();
    EXPECT_NEAR(ScreenSize(*camera, *handle), resizer->HandleSizeInPixels(), 0.05F);
    const Vector3 sized = handle->transform().localScale();
    resizer->AdjustHandleSize();
    // The comparison is exact because Update repeats the adjustment: even a tiny change on each
    // pass would let the scale drift.
    EXPECT_EQ(handle->transform().localScale(), sized) << "a handle of the right size is left as it is";

    // One that would need a scale below the smallest, or above the largest, takes the limit on all axes.
    struct Case {
        float Distance;
        float Scale;
    };
    // The expected scales are the defaults of MinHandleScale and MaxHandleScale. Near the camera
    // the square covers far more than the wanted 18.9 pixels, and far away far less.
    for (const Case c : {Case{0.2F, 0.05F}, Case{2000.0F, 5.0F}}) {
        SceneObject* other = Handle(Vector3(0, 0, c.Distance));
        // Uneven on purpose: the lower limit must give 0.05 on all three axes, not 0.05, 0.1 and
        // 0.15.
        other->transform().setLocalScale(Vector3(1, 2, 3));
        auto* limited = other->AddComponent<HandleResizer>(nullptr);
        limited->SetSceneCamera(camera);
        limited->AdjustHandleSize();
        EXPECT_EQ(other->transform().localScale(), Vector3::one * c.Scale) << c.Distance;
    }
}

}  // namespace
}  // namespace qzr::interaction
