#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "remote/streaming/WebRtcStream.h"

namespace qzr::remote::streaming {
namespace {

using math::types::Color32;

// A black picture whose upper half is red, drawn into `target`.
void DrawUpperHalfRed(const std::shared_ptr<engine::RenderTexture>& target) {
    auto mesh = std::make_shared<engine::Mesh>("Upper half");
    const Color32 red(255, 0, 0, 255);
    mesh->SetVertices({{-4, 0, 0}, {-4, 2, 0}, {4, 2, 0}, {4, 0, 0}});
    mesh->SetColors32({red, red, red, red});
    const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(indices);
    engine::SceneObject* quad = engine::SceneObject::Create("Quad");
    quad->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    quad->AddComponent<engine::MeshRenderer>()->setSharedMaterial(
        std::make_shared<engine::Material>("Unlit/Color"));
    engine::SceneObject* eye = engine::SceneObject::Create("Camera");
    eye->transform().setPosition({0, 0, -10});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(1.0F);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color::black);
    camera->setTargetTexture(target);
    camera->Render();
}

// The frame's red value at the middle of row `y` (top row first).
int RedAt(const VideoFrame& frame, int y) {
    return frame.Rgba.at((static_cast<std::size_t>(y) * frame.Width + frame.Width / 2) * 4);
}

// The streamed picture comes top row first from the streaming texture and from the screen, for even and
// odd heights (an odd one keeps its middle row where it is).
TEST(FrameCaptureGpuTest, PicturesComeTopRowFirstFromATextureAndFromTheScreen) {
    QZR_REQUIRE_GPU();
    for (const int height : {16, 15}) {
        for (const bool fromScreen : {false, true}) {
            SCOPED_TRACE(testing::Message() << height << " rows, " << (fromScreen ? "screen" : "texture"));
            engine::Scene scene;
            auto target = std::make_shared<engine::RenderTexture>(32, height, 24);
            engine::Screen::setOffscreenTarget(fromScreen ? target : nullptr);
            DrawUpperHalfRed(target);
            const VideoFrame frame = fromScreen ? CaptureScreenFrame() : CaptureTextureFrame(*target);
            engine::Screen::setOffscreenTarget(nullptr);
            ASSERT_EQ(frame.Width, 32);
            ASSERT_EQ(frame.Height, height);
            ASSERT_EQ(frame.Rgba.size(), static_cast<std::size_t>(32 * height * 4));
            for (int y = 0; y < height / 2; ++y) {
                EXPECT_EQ(RedAt(frame, y), 255) << "row " << y;
                EXPECT_EQ(RedAt(frame, height - 1 - y), 0) << "row " << height - 1 - y;
            }
            EXPECT_EQ(engine::RenderTexture::active(), nullptr) << "the active target is given back";
        }
    }
}

}  // namespace
}  // namespace qzr::remote::streaming
