#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

using math::types::Color;
using math::types::Color32;
using math::types::Vector3;

// An axis-aligned quad in the z = 0 plane from (x0, y0) to (x1, y1), coloured through its vertices.
std::shared_ptr<Mesh> Quad(float x0, float y0, float x1, float y1, Color32 color) {
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->SetVertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
    mesh->SetColors32({color, color, color, color});
    const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(indices);
    return mesh;
}

SceneObject* AddQuad(std::shared_ptr<Mesh> mesh, int layer = 0) {
    SceneObject* object = SceneObject::Create("Quad");
    object->setLayer(layer);
    object->AddComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    object->AddComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    return object;
}

Camera* AddCamera(std::shared_ptr<RenderTexture> target, const Vector3& position) {
    SceneObject* object = SceneObject::Create("Camera");
    object->transform().setPosition(position);
    auto* camera = object->AddComponent<Camera>();
    camera->setTargetTexture(std::move(target));
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color::black);
    camera->setEnabled(false);
    return camera;
}

Color32 At(const std::vector<Color32>& pixels, int width, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * width + x];
}

constexpr Color32 kRed(255, 0, 0, 255);
constexpr Color32 kGreen(0, 255, 0, 255);
constexpr Color32 kBlue(0, 0, 255, 255);
constexpr Color32 kBlack(0, 0, 0, 255);

TEST(CameraGpuTest, ColouredMeshThroughPerspectiveCameraLandsOnExpectedPixels) {
    QZR_REQUIRE_GPU();
    Scene scene;
    AddQuad(Quad(0, -1, 1, 1, kRed));    // right half
    AddQuad(Quad(-1, 0, 0, 1, kGreen));  // upper left quarter
    auto target = std::make_shared<RenderTexture>(64, 64, 24);
    Camera* camera = AddCamera(target, {0, 0, -5});

    camera->Render();
    const auto pixels = gputest::ReadTexture(*target);

    // The unit square at distance 5 with a 60° view spans tan⁻¹ 1/5 ÷ tan 30° of the half height: 11.1 px.
    const Vector3 corner = camera->WorldToScreenPoint({1, 1, 0});
    EXPECT_NEAR(corner.x, 32.0F + 11.085F, 0.01F);
    EXPECT_NEAR(corner.y, 32.0F + 11.085F, 0.01F);
    EXPECT_NEAR(corner.z, 5.0F, 1e-4F);
    EXPECT_EQ(At(pixels, 64, 37, 32), kRed);    // right of the centre
    EXPECT_EQ(At(pixels, 64, 37, 24), kRed);    // right, below the centre
    EXPECT_EQ(At(pixels, 64, 27, 37), kGreen);  // upper left (rows count from the bottom)
    EXPECT_EQ(At(pixels, 64, 27, 27), kBlack);  // lower left stays background
    EXPECT_EQ(At(pixels, 64, 45, 32), kBlack);  // outside the square
    EXPECT_EQ(At(pixels, 64, 0, 63), kBlack);

    // The ray through the centre pixel runs straight ahead from the near plane.
    const auto ray = camera->ScreenPointToRay({32, 32, 0});
    EXPECT_NEAR(ray.direction().z, 1.0F, 1e-5F);
    EXPECT_NEAR(ray.origin().z, -5.0F + camera->nearClipPlane(), 1e-4F);
}

TEST(CameraGpuTest, EventsComeBeforeCullingBeforeAndAfterRenderingAndQueuedDrawsAreDrawn) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto target = std::make_shared<RenderTexture>(16, 16, 24);
    Camera* camera = AddCamera(target, {0, 0, -5});
    std::vector<std::string> calls;
    auto& preCull = Camera::onPreCull();
    auto& preRender = Camera::onPreRender();
    auto& postRender = Camera::onPostRender();
    const auto a = preCull.Subscribe([&](Camera& c) {
        calls.push_back("cull");
        // Draws issued before culling belong to this render, as the instanced renderers expect.
        Graphics::DrawMesh(Quad(-10, -10, 10, 10, kBlue), math::types::Matrix4x4::identity,
                           std::make_shared<Material>("Unlit/Color"), 0, &c);
    });
    const auto b = preRender.Subscribe([&](Camera&) { calls.push_back("pre"); });
    const auto c = postRender.Subscribe([&](Camera&) { calls.push_back("post"); });

    camera->Render();
    preCull.Unsubscribe(a);
    preRender.Unsubscribe(b);
    postRender.Unsubscribe(c);

    EXPECT_EQ(calls, (std::vector<std::string>{"cull", "pre", "post"}));
    EXPECT_EQ(gputest::ReadTexture(*target)[8 * 16 + 8], kBlue);
    EXPECT_EQ(Graphics::queuedDrawCount(), 0U);
}

TEST(CameraGpuTest, OrthographicCameraWithCullingMaskSkipsALayer) {
    QZR_REQUIRE_GPU();
    Scene scene;
    constexpr int kHidden = 8;
    AddQuad(Quad(-2, -2, 0, 2, kRed));           // left half, layer 0
    AddQuad(Quad(0, -2, 2, 2, kBlue), kHidden);  // right half, hidden layer
    auto target = std::make_shared<RenderTexture>(40, 20, 24);
    Camera* camera = AddCamera(target, {0, 0, -10});
    camera->setOrthographic(true);
    camera->setOrthographicSize(1.0F);  // 2 units high, 4 wide at this aspect

    camera->Render();
    auto pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 40, 5, 10), kRed);
    EXPECT_EQ(At(pixels, 40, 35, 10), kBlue);

    camera->setCullingMask(~(1 << kHidden));
    camera->Render();
    pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 40, 5, 10), kRed);
    EXPECT_EQ(At(pixels, 40, 35, 10), kBlack);
    // Orthographic projection keeps sizes: x = 1 lies three quarters across.
    EXPECT_NEAR(camera->WorldToScreenPoint({1, 0, 0}).x, 30.0F, 1e-4F);
}

// The on-demand renderer keeps showing its last picture by copying it onto the screen camera's target
// from a command list attached before transparent geometry.
TEST(CameraGpuTest, AttachedCommandBufferCopiesATextureBeforeTransparentGeometry) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto picture = std::make_shared<RenderTexture>(16, 16, 24);
    Camera* painter = AddCamera(picture, {0, 0, -5});
    painter->setBackgroundColor(Color(0.0F, 1.0F, 0.0F, 1.0F));
    painter->Render();

    auto screen = std::make_shared<RenderTexture>(16, 16, 24);
    Camera* shower = AddCamera(screen, {0, 0, -5});
    auto copy = std::make_shared<CommandBuffer>("SceneImage");
    copy->Blit(picture);
    shower->AddCommandBuffer(CameraEvent::BeforeForwardAlpha, copy);
    EXPECT_EQ(shower->GetCommandBuffers(CameraEvent::BeforeForwardAlpha).size(), 1U);
    shower->Render();
    EXPECT_EQ(gputest::ReadTexture(*screen)[8 * 16 + 8], kGreen);

    shower->RemoveCommandBuffer(CameraEvent::BeforeForwardAlpha, copy);
    shower->Render();
    EXPECT_EQ(gputest::ReadTexture(*screen)[8 * 16 + 8], kBlack);
}

TEST(CameraGpuTest, MultisampledRenderTextureResolvesToBlendedEdges) {
    QZR_REQUIRE_GPU();
    Scene scene;
    // A triangle whose long edge crosses pixels diagonally.
    auto mesh = std::make_shared<Mesh>("Triangle");
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
    mesh->SetColors32(
        {Color32(255, 255, 255, 255), Color32(255, 255, 255, 255), Color32(255, 255, 255, 255)});
    const std::int32_t indices[] = {0, 1, 2};
    mesh->SetTriangles(indices);
    AddQuad(mesh);
    const std::int32_t limit = GraphicsDevice::current()->capabilities().maxSamples;
    auto target = std::make_shared<RenderTexture>(32, 32, 24, 64);
    ASSERT_TRUE(target->Create());
    EXPECT_LE(target->antiAliasing(), limit);  // clamped to the device
    EXPECT_GE(target->antiAliasing(), std::min(limit, 4));
    Camera* camera = AddCamera(target, {0, 0, -10});
    camera->setOrthographic(true);
    camera->setOrthographicSize(1.0F);

    camera->Render();
    const auto pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 32, 4, 28).r, 255);  // inside
    EXPECT_EQ(At(pixels, 32, 28, 4).r, 0);    // outside
    if (limit > 1) {
        int partial = 0;
        for (const Color32& p : pixels) {
            partial += (p.r > 0 && p.r < 255) ? 1 : 0;
        }
        EXPECT_GT(partial, 10) << "the diagonal edge should be blended by the resolve";
    }
}

// A render in parts (one entry a call here) draws the picture of one render, pixel for pixel: opaque
// entries nearest first, transparent ones blended farthest first, the draws queued before each culling and
// the command lists between the two kinds once. A scene that changes between the parts stops the render.
TEST(CameraGpuTest, ARenderInPartsDrawsThePictureOfOneRenderAndStopsWhenTheSceneChanges) {
    QZR_REQUIRE_GPU();
    Scene scene;
    const Color32 glass(255, 255, 255, 100);
    auto blending = std::make_shared<Material>("Custom/SpecularTransparentWithoutCulling");
    AddQuad(Quad(-1, -1, 1, 1, kRed));
    AddQuad(Quad(-0.5F, -1.5F, 0.5F, 0.5F, kGreen))->transform().setPosition({0, 0, -1});
    AddQuad(Quad(0, 0, 2, 2, kBlue))->transform().setPosition({0, 0, 1});
    for (const float z : {-2.0F, -3.0F}) {
        SceneObject* pane = AddQuad(Quad(-1.5F, -0.5F, 0.2F, 1.2F, glass));
        pane->transform().setPosition({z * 0.3F, 0, z});
        pane->GetComponent<MeshRenderer>()->setSharedMaterial(blending);
    }
    const auto picture = [] { return std::make_shared<RenderTexture>(48, 40, 24, 4); };
    Camera* camera = AddCamera(picture(), {0.3F, 0.2F, -8});
    camera->setBackgroundColor(Color(0.1F, 0.2F, 0.3F, 1.0F));
    // A command list draws a bar between the opaque and the transparent entries.
    auto bar = std::make_shared<CommandBuffer>("Bar");
    bar->DrawMesh(Quad(-2.8F, -2.5F, -1.6F, -1.2F, Color32(255, 255, 0, 255)),
                  math::types::Matrix4x4::identity, std::make_shared<Material>("Unlit/Color"));
    camera->AddCommandBuffer(CameraEvent::BeforeForwardAlpha, bar);
    int preCulls = 0;
    int postRenders = 0;
    auto& preCull = Camera::onPreCull();
    auto& postRender = Camera::onPostRender();
    const auto a = preCull.Subscribe([&](Camera& c) {
        if (&c != camera) {
            return;
        }
        ++preCulls;
        Graphics::DrawMesh(Quad(1, -2, 2.5F, 0, Color32(0, 255, 255, 255)), math::types::Matrix4x4::identity,
                           std::make_shared<Material>("Unlit/Color"), 0, &c);
    });
    const auto b = postRender.Subscribe([&](Camera& c) { postRenders += &c == camera ? 1 : 0; });

    camera->Render();
    const auto whole = gputest::ReadTexture(*camera->targetTexture());

    camera->setTargetTexture(picture());
    preCulls = postRenders = 0;
    Camera::PartialRender progress;
    int calls = 0;
    while (!progress.complete && calls < 20) {
        ASSERT_TRUE(camera->RenderPart(progress, [] { return true; }));
        ++calls;
        EXPECT_EQ(postRenders, progress.complete ? 1 : 0);
    }
    EXPECT_EQ(calls, 6);  // one entry a call: three quads, the queued draw and two panes
    EXPECT_EQ(preCulls, calls);
    EXPECT_EQ(progress.entryCount, 6U);
    const auto parts = gputest::ReadTexture(*camera->targetTexture());
    EXPECT_EQ(parts, whole);
    EXPECT_NE(std::count(whole.begin(), whole.end(), Color32(255, 255, 0, 255)), 0);

    Camera::PartialRender changed;
    ASSERT_TRUE(camera->RenderPart(changed, [] { return true; }));
    AddQuad(Quad(-3, -3, -2, -2, kRed));
    EXPECT_FALSE(camera->RenderPart(changed, [] { return true; }));
    EXPECT_FALSE(changed.complete);
    preCull.Unsubscribe(a);
    postRender.Unsubscribe(b);
}

// While its picture is held, a multisampled target shows the picture resolved before: what is drawn
// meanwhile is seen once the hold ends.
TEST(CameraGpuTest, AHeldPictureStaysWhatIsSampledUntilTheHoldEnds) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto target = std::make_shared<RenderTexture>(16, 16, 24, 4);
    ASSERT_TRUE(target->Create());
    if (target->antiAliasing() < 2) {
        GTEST_SKIP() << "No multisampling on this device";
    }
    Camera* camera = AddCamera(target, {0, 0, -5});
    camera->setBackgroundColor(Color(0.0F, 1.0F, 0.0F, 1.0F));
    camera->Render();
    target->HoldResolvedPicture(true);  // resolves the green picture first
    camera->setBackgroundColor(Color(0.0F, 0.0F, 1.0F, 1.0F));
    camera->Render();
    EXPECT_EQ(gputest::ReadTexture(*target)[8 * 16 + 8], kGreen);
    target->HoldResolvedPicture(false);
    EXPECT_EQ(gputest::ReadTexture(*target)[8 * 16 + 8], kBlue);
}

}  // namespace
}  // namespace qzr::engine
