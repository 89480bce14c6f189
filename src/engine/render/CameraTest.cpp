/*
 * Exercises camera projection, frustum planes, main-camera lookup, layer culling, queued draws,
 * material copies and render-target limits without a GPU. The fixture installs a null graphics
 * device as the current one, and tests create their objects while its scene member is alive.
 * Rendering is judged by the device's draw count, since no pixels are read back. The draw queue
 * lives outside the fixture, so a test that leaves a draw in it has to clear it.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Errors.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

using math::types::Rect;
using math::types::Vector3;

// GoogleTest builds a new fixture for each test, so device and scene start fresh. TearDown runs
// before the members are destroyed, so the scene goes away when no device is current.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { GraphicsDevice::setCurrent(device); }
    void TearDown() override { GraphicsDevice::setCurrent(nullptr); }

    // The default 200 × 100 target gives an aspect of 2 without touching a display. The camera
    // stays enabled, and the returned pointer is not the caller's to delete.
    Camera* MakeCamera(const Vector3& position, int width = 200, int height = 100) {
        SceneObject* object = SceneObject::Create("Camera");
        object->transform().setPosition(position);
        auto* camera = object->AddComponent<Camera>();
        camera->setTargetTexture(std::make_shared<RenderTexture>(width, height, 24));
        return camera;
    }

    std::shared_ptr<NullGraphicsDevice> device = std::make_shared<NullGraphicsDevice>();
    Scene scene;
};

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWaysInsideTheViewport) {
    Camera* camera = MakeCamera({1, 2, -10});
    camera->setRect(Rect(0.5F, 0.0F, 0.5F, 1.0F));  // the right half: 100 × 100 pixels from x = 100
    // On the 200 × 100 target, x = 0.5 · 200 = 100 and the width is also 100, so the aspect
    // follows the viewport (100 / 100) and not the whole texture.
    EXPECT_EQ(camera->pixelRect(), Rect(100, 0, 100, 100));
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0F);

    struct Case {
        bool orthographic;
        Vector3 world;
    };
    // The cases cover a point straight ahead, one off the axis and an orthographic view. The z
    // from WorldToScreenPoint is the depth that ScreenToWorldPoint needs to find the way back.
    for (const Case& c : {Case{false, {1, 2, 0}}, Case{false, {3, -1, 5}}, Case{true, {1.5F, 2.5F, 3}}}) {
        camera->setOrthographic(c.orthographic);
        const Vector3 screen = camera->WorldToScreenPoint(c.world);
        const Vector3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR((back - c.world).magnitude(), 0.0F, 1e-3F) << c.world.ToString();
        const auto ray = camera->ScreenPointToRay(screen);
        const Vector3 offset = c.world - ray.origin();
        // The cross product vanishes when the offset is parallel to the ray, so this holds only if
        // the point lies on the ray's line, wherever along it.
        EXPECT_NEAR(Vector3::Cross(offset, ray.direction()).magnitude(), 0.0F, 1e-3F) << c.world.ToString();
    }
    // The point straight ahead lands in the middle of the viewport, its distance as depth.
    camera->setOrthographic(false);
    // The viewport spans x from 100 to 200, so its middle is 150, and the depth is 20 − (−10) =
    // 30.
    const Vector3 centre = camera->WorldToScreenPoint({1, 2, 20});
    EXPECT_NEAR(centre.x, 150.0F, 1e-3F);
    EXPECT_NEAR(centre.y, 50.0F, 1e-3F);
    EXPECT_NEAR(centre.z, 30.0F, 1e-3F);
}

TEST_F(CameraTest, FrustumPlanesPointInwards) {
    Camera* camera = MakeCamera({0, 0, 0});
    camera->transform().setEulerAngles({0, 90, 0});  // looking along +x
    const auto planes = camera->CalculateFrustumPlanes();
    // A positive distance means the inner side, so a point 10 units ahead must be positive for
    // each plane. Unit normals make those distances true lengths.
    for (const auto& plane : planes) {
        EXPECT_GT(plane.GetDistanceToPoint({10, 0, 0}), 0.0F);
        EXPECT_NEAR(plane.normal().magnitude(), 1.0F, 1e-5F);
    }
    EXPECT_LT(planes[4].GetDistanceToPoint({0.1F, 0, 0}), 0.0F);  // in front of the near plane
    EXPECT_LT(planes[5].GetDistanceToPoint({2000, 0, 0}), 0.0F);  // beyond the far plane
    // The point is 50 to the side but only 10 ahead, so it is outside one side plane and inside
    // the other. The negative product checks this without fixing which of the two is left.
    EXPECT_LT(planes[0].GetDistanceToPoint({10, 0, 50}) * planes[1].GetDistanceToPoint({10, 0, 50}), 0.0F);
}

TEST_F(CameraTest, OnlyEnabledCamerasOnActiveObjectsMakeTheFrameRender) {
    SceneRenderer renderer;
    EXPECT_FALSE(renderer.NeedsRender());
    Camera* camera = MakeCamera({0, 0, 0});
    camera->sceneObject().setTag("MainCamera");
    EXPECT_TRUE(renderer.NeedsRender());
    EXPECT_EQ(Camera::main(), camera);
    // The component itself stays enabled here; deactivating its object is enough to hide it from
    // both lookups.
    camera->sceneObject().SetActive(false);
    EXPECT_FALSE(renderer.NeedsRender());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, RenderDrawsRenderersOfMaskedLayersInsideTheViewAndQueuedDraws) {
    auto mesh = std::make_shared<Mesh>("Triangle");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    const std::int32_t indices[] = {0, 1, 2};
    mesh->SetTriangles(indices);
    auto material = std::make_shared<Material>("Unlit/Color");
    // Mesh and material are shared, so the placed objects differ only in position and layer.
    auto place = [&](const Vector3& position, int layer) {
        SceneObject* object = SceneObject::Create("Shown");
        object->transform().setPosition(position);
        object->setLayer(layer);
        object->AddComponent<MeshFilter>()->setSharedMesh(mesh);
        object->AddComponent<MeshRenderer>()->setSharedMaterial(material);
    };
    place({0, 0, 0}, 0);    // drawn
    place({0, 0, 0}, 3);    // masked out
    place({0, 0, -50}, 0);  // behind the camera
    Camera* camera = MakeCamera({0, 0, -10});
    // Being disabled does not stop an explicit Render call, which is what this test drives.
    camera->setEnabled(false);
    camera->setCullingMask(~(1 << 3));
    Graphics::DrawMesh(mesh, math::types::Matrix4x4::identity, material, 0, camera);
    Graphics::DrawMesh(mesh, math::types::Matrix4x4::identity, material, 0, nullptr);

    // Counting from here leaves out whatever the device drew before the render.
    const auto before = device->drawCount();
    camera->Render();
    EXPECT_EQ(device->drawCount() - before, 3);  // one renderer and both queued draws
    EXPECT_EQ(Graphics::queuedDrawCount(), 1U);  // the draw for every camera stays for the frame
    // The queue is static, so the remaining draw would otherwise reach later tests.
    Graphics::ClearQueuedDraws();
}

TEST_F(CameraTest, MaterialsFallBackToShaderDefaultsAndRendererInstancesAreCopies) {
    auto shared = std::make_shared<Material>("Custom/SpecularWithoutCulling");
    EXPECT_EQ(shared->GetFloat("_Shininess"), 32.0F);
    EXPECT_EQ(shared->GetInt("UseUvTexture"), 0);
    EXPECT_EQ(shared->renderQueue(), Shader::kGeometryQueue);
    EXPECT_EQ(Material("Custom/SpecularTransparentWithoutCulling").renderQueue(), Shader::kTransparentQueue);
    EXPECT_THROW(Material("No/Such Shader"), base::KeyNotFoundError);

    auto* renderer = SceneObject::Create("Shown")->AddComponent<MeshRenderer>();
    renderer->setSharedMaterial(shared);
    // The first material() call gives the renderer its own copy, and later calls return that same
    // copy. From then on sharedMaterial() returns it too, which is why it differs from the
    // original below.
    renderer->material()->SetInt("UseUvTexture", 1);
    EXPECT_EQ(shared->GetInt("UseUvTexture"), 0);
    EXPECT_EQ(renderer->material()->GetInt("UseUvTexture"), 1);
    EXPECT_NE(renderer->sharedMaterial(), shared);
}

TEST_F(CameraTest, RenderTexturesClampMultisamplingToTheDevice) {
    // The requested sample count is kept as given until Create, which lowers it to what the device
    // offers. Once created, the count can't be changed.
    RenderTexture target(16, 16, 24, 8);
    EXPECT_EQ(target.antiAliasing(), 8);
    ASSERT_TRUE(target.Create());
    EXPECT_EQ(target.antiAliasing(), 1);  // the null device offers none
    EXPECT_THROW(target.setAntiAliasing(2), base::InvalidOperationError);
    target.Release();
    EXPECT_FALSE(target.isCreated());
    EXPECT_THROW(RenderTexture(0, 16), base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::engine
