#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Scene.h"
#include "testing/base/RunCommand.h"

namespace qzr::engine {
namespace {

using math::types::Color32;

using qzr::testing::CommandOutput;

// Our screenshot, read by an independent PNG reader: size, orientation and exact colours must agree.
TEST(ScreenCapturePeerTest, PillowReadsTheScreenshotAsRendered) {
    QZR_REQUIRE_GPU();
    const std::string path =
        (std::filesystem::temp_directory_path() / "qzr-screenshot-peer-test.png").string();
    {
        Scene scene;
        Screen::setOffscreenTarget(std::make_shared<RenderTexture>(20, 10, 24));
        auto mesh = std::make_shared<Mesh>("Left half");
        const Color32 teal(0, 128, 128, 255);
        mesh->SetVertices({{-10, -10, 0}, {-10, 10, 0}, {0, 10, 0}, {0, -10, 0}});
        mesh->SetColors32({teal, teal, teal, teal});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(indices);
        SceneObject* quad = SceneObject::Create("Quad");
        quad->AddComponent<MeshFilter>()->setSharedMesh(mesh);
        quad->AddComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
        auto* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
        camera->transform().setPosition({0, 0, -10});
        camera->setClearFlags(CameraClearFlags::SolidColor);
        camera->setBackgroundColor(math::types::Color(1.0F, 1.0F, 0.0F, 1.0F));
        camera->Render();
        ScreenCapture::CaptureScreenshot(path);
        Screen::setOffscreenTarget(nullptr);
    }
    const std::string output = CommandOutput(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
        "Image.open(sys.argv[1]).convert('RGBA'); "
        "print(im.size, im.getpixel((2, 1)), im.getpixel((17, 8)))\" " +
        path + " 2>&1");
    std::filesystem::remove(path);
    EXPECT_EQ(output, "(20, 10) (0, 128, 128, 255) (255, 255, 0, 255)\n");
}

}  // namespace
}  // namespace qzr::engine
