// The strokes of a sheet markup as the vector renderer tessellates them for the GPU, against
// rsvg-convert's rendering of the same strokes written as SVG paths: the pixels each picture covers must
// agree within a small share, and the colours inside the strokes (a translucent one included) must match.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Targets.h"
#include "annotations/markup/VectorRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"

namespace qzr::annotations {
namespace {

namespace fs = std::filesystem;
using math::types::Color32;
using math::types::Vector3;

// Both pictures have this size, and the camera shows one sheet unit per pixel, so the points of
// the strokes can be read as pixel positions.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct Picture {
    std::vector<Color32> pixels;  // top row first
    // No bounds check; x and y must lie inside the picture. At(120, 55) reads element 55 * 400 +
    // 120 = 22120.
    Color32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
    // A pixel counts once any channel is more than 20 below the white ground, which passes over
    // faint edge pixels. The half-transparent yellow is found by its blue channel alone: 4 and 255
    // mix to about 129, while red stays at 255 and green near 245.
    bool Covered(int x, int y) const {
        const Color32 c = At(x, y);
        return c.r < 235 || c.g < 235 || c.b < 235;
    }
};

std::string SvgOf(const RenderCommandList& commands) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
                      "\" height=\"" + std::to_string(kHeight) + "\">\n";
    std::int32_t id = 1;
    for (const RenderCommandPtr& command : commands) {
        for (const SvgElement& element : command->ToSvgElement(kHeight, id, Targets::SorviPid::SizeScale)) {
            svg += "<" + element.Name;
            // The pair is taken by value, so the change of the caps does not touch the element
            // itself.
            for (auto [name, value] : element.Attributes) {
                // The view draws round caps; the sheet export keeps its butt caps.
                if (name == "style") {
                    // 19 is the length of "stroke-linecap:butt". Should the style lack that text,
                    // find gives npos and replace throws, so the test fails instead of comparing
                    // different caps.
                    value.replace(value.find("stroke-linecap:butt"), 19, "stroke-linecap:round");
                }
                svg += " " + name + "=\"" + value + "\"";
            }
            svg += "/>\n";
        }
    }
    return svg + "</svg>\n";
}

class MarkupPicturePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        // The process id keeps test processes that run side by side out of each other's files.
        folder = fs::temp_directory_path() / ("qzr_markup_picture_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    Picture Ours(const RenderCommandList& commands) {
        engine::FontLibrary fonts;
        engine::Scene scene;
        auto target = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 4);
        engine::SceneObject* eye = engine::SceneObject::Create("SheetCamera");
        eye->transform().setPosition({kWidth / 2.0F, kHeight / 2.0F, -10.0F});
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->setOrthographic(true);
        // Half the height: with the camera at (200, 150), sheet y from 0 to 300 fills the 300
        // rows.
        camera->setOrthographicSize(kHeight / 2.0F);
        camera->setTargetTexture(target);
        camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        // The same ground that rsvg-convert gets with "-b white"; Covered and the blended colours
        // depend on it.
        camera->setBackgroundColor(math::types::Color::white);
        // Leaves the explicit Render call below, made once all commands are in, as the one that
        // draws.
        camera->setEnabled(false);
        auto environment = std::make_shared<TargetEnvironment>();
        environment->SorviPidCamera = [camera] { return camera; };
        auto sheet = std::make_shared<Targets::SorviPid>(math::types::Vector2(kWidth / 2.0F, kHeight / 2.0F),
                                                         kHeight / 2.0F, "sheet.svg", environment);
        engine::SceneObject* container = engine::SceneObject::Create("MarkupContainer");
        sheet->MoveContainer(*container);
        VectorRenderer renderer(*container, fonts);
        renderer.SetActiveTarget(sheet);
        for (const RenderCommandPtr& command : commands) {
            renderer.AddCommand(command);
        }
        camera->Render();
        const auto bottomUp = engine::gputest::ReadTexture(*target);
        Picture picture;
        // The texture is read bottom row first and Picture wants the top row first. The loop
        // therefore starts with row 299, the elements from 119600 up to 120000.
        for (int y = kHeight - 1; y >= 0; --y) {
            picture.pixels.insert(picture.pixels.end(),
                                  bottomUp.begin() + static_cast<std::ptrdiff_t>(y) * kWidth,
                                  bottomUp.begin() + static_cast<std::ptrdiff_t>(y + 1) * kWidth);
        }
        return picture;
    }

    Picture Theirs(const RenderCommandList& commands) {
        const fs::path svg = folder / "markup.svg";
        const fs::path png = folder / "markup.png";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before rsvg-convert opens it.
        std::ofstream(svg) << SvgOf(commands);
        int status = 0;
        const std::string output = testing::RunCommand(
            "rsvg-convert -b white '" + svg.string() + "' -o '" + png.string() + "'", status);
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(status, 0) << output;
        std::ifstream in(png, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const auto image = shared::ImageCodec::Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        Picture picture;
        for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            picture.pixels.emplace_back(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2],
                                        image.rgba[i + 3]);
        }
        // The count of pixels alone would not show a wrong shape: 300 by 400 also has 120000 of
        // them, but At would read the wrong places.
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        return picture;
    }

    fs::path folder;
};

TEST_F(MarkupPicturePeerTest, StrokesCoverWhatRsvgCoversInTheirColours) {
    // The three shapes lie apart from one another, so each probe below sees one colour over white.
    const RenderCommandList commands{
        // A thick red zigzag (size 9: 40 units at the sheet's scale 0.5, 20 pixels).
        std::make_shared<LineRenderCommand>(std::vector<Vector3>{{30, 40, 0}, {120, 250, 0}, {200, 60, 0}},
                                            false, Color32(255, 0, 0, 255), 9),
        // A closed blue rectangle of size 5.
        std::make_shared<LineRenderCommand>(
            std::vector<Vector3>{{240, 40, 0}, {240, 140, 0}, {370, 140, 0}, {370, 40, 0}}, true,
            Color32(0, 0, 255, 255), 5),
        // A half-transparent yellow stroke that crosses itself: no spot is blended twice.
        std::make_shared<LineRenderCommand>(
            std::vector<Vector3>{{230, 200, 0}, {380, 270, 0}, {380, 200, 0}, {230, 270, 0}}, false,
            Color32(255, 235, 4, 128), 7),
    };
    const Picture ours = Ours(commands);
    const Picture theirs = Theirs(commands);
    // Fatal, because the loops below index both pictures without a bounds check.
    ASSERT_EQ(ours.pixels.size(), theirs.pixels.size());
    int either = 0;
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool a = ours.Covered(x, y);
            const bool b = theirs.Covered(x, y);
            either += (a || b) ? 1 : 0;
            differ += (a != b) ? 1 : 0;
        }
    }
    // Two blank pictures would agree perfectly. This makes sure that strokes were drawn, and keeps
    // the division below from having a zero divisor.
    ASSERT_GT(either, 5000);
    // Relative to the pixels covered in either picture, not to the whole area, where the white
    // ground would hide differences. With 10000 covered, 199 may differ.
    EXPECT_LT(static_cast<double>(differ) / either, 0.02) << differ << " of " << either << " pixels differ";

    // Inside the strokes (sheet y up, pictures top row first).
    struct Probe {
        int x, y;
    };
    // In sheet coordinates: the zigzag just below its peak at (120, 250), the middle of the
    // rectangle's left side, the point (305, 235) where the yellow stroke crosses itself, and
    // (260, 214) on one arm of it. Blending twice at the crossing would bring blue from about 129
    // down to about 66, far beyond the tolerance of 14.
    for (const Probe& p : {Probe{120, kHeight - 245}, Probe{240, kHeight - 90}, Probe{305, kHeight - 235},
                           Probe{260, kHeight - 214}}) {
        const Color32 a = ours.At(p.x, p.y);
        const Color32 b = theirs.At(p.x, p.y);
        EXPECT_NEAR(a.r, b.r, 14) << p.x << "," << p.y;
        EXPECT_NEAR(a.g, b.g, 14) << p.x << "," << p.y;
        EXPECT_NEAR(a.b, b.b, 14) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace qzr::annotations
