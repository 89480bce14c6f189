/*
 * Renders a small scene on the GPU through RenderBuffer and checks single pixels of the result.
 * The fixture supplies the square, the camera and the alpha shader; a test then creates a buffer,
 * renders into its targets and reads the texture back. The square covers only the left half, so
 * one picture offers both a drawn and an empty pixel.
 */
#include "model/render/RenderBuffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {
namespace {

using math::types::Color32;

// A camera that clears nothing (the buffer's targets come cleared), looking at a half-transparent red
// square over the left half of the view.
class RenderBufferGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        auto mesh = std::make_shared<engine::Mesh>("Left half");
        const Color32 red(255, 0, 0, 128);
        // An orthographic size of 1 shows y from -1 to 1, and a 32 by 16 target doubles that to x
        // from -2 to 2. The square from -2 to 0 therefore fills exactly the left half.
        mesh->SetVertices({{-2, -1, 0}, {-2, 1, 0}, {0, 1, 0}, {0, -1, 0}});
        mesh->SetColors32({red, red, red, red});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(indices);
        engine::SceneObject* quad = engine::SceneObject::Create("Quad");
        quad->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
        quad->AddComponent<engine::MeshRenderer>()->setSharedMaterial(
            std::make_shared<engine::Material>("Custom/SpecularTransparentWithoutCulling"));
        engine::SceneObject* eye = engine::SceneObject::Create("Camera");
        eye->transform().setPosition({0, 0, -10});
        camera = eye->AddComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(1.0F);
        // A clear by the camera would wipe out the black and white backgrounds that the two
        // pictures must differ in.
        camera->setClearFlags(engine::CameraClearFlags::Nothing);
        // CopyToTexture looks the shader up here and skips the merge when there is none, which
        // would leave the background opaque.
        engine::ResourceLocator::Instance().Printing.AlphaCalculateShader =
            RenderBuffer::AlphaCalculateShader();
    }

    void RenderInto(RenderBuffer& buffer) {
        // The scene stays the same between the passes, so the pictures differ only through their
        // backgrounds.
        for (const auto& target : buffer.GetTargetTextures()) {
            camera->setTargetTexture(target);
            camera->Render();
        }
    }

    engine::Scene scene;
    engine::Camera* camera = nullptr;
};

TEST_F(RenderBufferGpuTest, ATransparentBackgroundKeepsOnlyWhatWasDrawn) {
    RenderBuffer opaque(32, 16, false, false);
    EXPECT_EQ(opaque.GetTargetTextures().size(), 1U);
    RenderBuffer transparent(32, 16, false, true);
    const auto targets = transparent.GetTargetTextures();
    ASSERT_EQ(targets.size(), 2U);  // black, then white
    RenderInto(transparent);
    const auto texture = transparent.CreateTexture();
    const auto& pixels = texture->GetPixels32();
    // The index is row times width plus column: row 8, column 4 lies in the left half, and column
    // 28 lies right of the middle at 16.
    const Color32 drawn = pixels[8 * 32 + 4];
    const Color32 empty = pixels[8 * 32 + 28];
    EXPECT_EQ(empty.a, 0);
    // The square's alpha of 128 should come back, with some room for rounding in the blending and
    // the merge.
    EXPECT_NEAR(drawn.a, 128, 8);
    // The bound grows with green: at green 0 red must exceed 20, at green 39 it must exceed 137.
    EXPECT_GT(drawn.r, 3 * drawn.g + 20);  // red as lit, no longer darkened by the black behind it
    EXPECT_LT(drawn.g, 40);

    RenderInto(opaque);
    const auto solid = opaque.CreateTexture();
    EXPECT_EQ(solid->GetPixels32()[8 * 32 + 28], Color32(0, 0, 0, 255));  // black where nothing was drawn
    transparent.Dispose();
    EXPECT_TRUE(transparent.GetTargetTextures().empty());
    transparent.Dispose();  // nothing left to release
}

TEST_F(RenderBufferGpuTest, ClearingATargetLeavesTheCurrentTargetCurrent) {
    RenderBuffer buffer(8, 8, false, false);
    auto other = std::make_shared<engine::RenderTexture>(8, 8, 24, 1);
    other->Create();
    const auto target = buffer.GetTargetTextures().front();
    // Makes a target other than the default current, so that a failure to restore it would show.
    engine::Graphics::SetRenderTarget(other.get());
    RenderBuffer::ClearRenderTexture(*target, math::types::Color(0.0F, 0.0F, 1.0F, 1.0F));
    EXPECT_EQ(engine::RenderTexture::active(), other.get());
    // Stops `other` from being current before it is released below.
    engine::Graphics::SetRenderTarget(nullptr);
    const auto texture = buffer.CreateTexture();
    // The constructor cleared this target to black, so blue at row 3, column 3 can only come from
    // the explicit clear.
    EXPECT_EQ(texture->GetPixels32()[3 * 8 + 3], Color32(0, 0, 255, 255));
    other->Release();
}

}  // namespace
}  // namespace qzr::model::render
