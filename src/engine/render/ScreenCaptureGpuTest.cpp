#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "shared/images/ImageCodec.h"

namespace qzr::engine {
namespace {

using math::types::Color32;

// A screen of 32 × 16 pixels, black, with its upper half red: rows in the file run from the top.
std::string RenderScreenshot(const std::string& name) {
    Scene scene;
    Screen::setOffscreenTarget(std::make_shared<RenderTexture>(32, 16, 24));
    auto mesh = std::make_shared<Mesh>("Upper half");
    const Color32 red(255, 0, 0, 255);
    mesh->SetVertices({{-2, 0, 0}, {-2, 1, 0}, {2, 1, 0}, {2, 0, 0}});
    mesh->SetColors32({red, red, red, red});
    const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(indices);
    SceneObject* quad = SceneObject::Create("Quad");
    quad->AddComponent<MeshFilter>()->setSharedMesh(mesh);
    quad->AddComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    SceneObject* eye = SceneObject::Create("Camera");
    eye->transform().setPosition({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(1.0F);
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color::black);
    camera->Render();
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    ScreenCapture::CaptureScreenshot(path);
    Screen::setOffscreenTarget(nullptr);
    return path;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ScreenCaptureGpuTest, ScreenshotPngDecodesToThePicture) {
    QZR_REQUIRE_GPU();
    const std::string path = RenderScreenshot("qzr-screenshot-gpu-test.png");
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    std::filesystem::remove(path);
    const shared::Image image = shared::ImageCodec::Decode(bytes);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 16);
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * 32 + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(pixel(3, 2), Color32(255, 0, 0, 255));  // top rows: the red half
    EXPECT_EQ(pixel(28, 13), Color32(0, 0, 0, 255));  // bottom rows: background

    Texture2D texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(bytes));
    EXPECT_EQ(texture.GetPixel32(3, 13), Color32(255, 0, 0, 255));  // the texture counts rows from the bottom
}

}  // namespace
}  // namespace qzr::engine
