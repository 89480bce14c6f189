#include "output/drawings/DrawingCreation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/GpuTestSupport.h"
#include "engine/scene/Scene.h"
#include "output/drawings/DrawingsTestSupport.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"

namespace qzr::output::drawings {
namespace {

using math::types::Matrix4x4;
using math::types::Vector3;
using qzr::testing::CommandOutput;

const std::string kTemplate =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"297mm\" height=\"210mm\" viewBox=\"0 0 1052.36 "
    "744.09\">"
    "<g id=\"layer1\"><rect x=\"10\" y=\"10\" width=\"1032\" height=\"724\" style=\"fill:none;stroke:#000\"/>"
    "<text x=\"800\" y=\"720\">###DRAWINGNAME### ###SCALE###</text></g><g id=\"layer3\" /></svg>";

// One area of 200 × 120 mm looking north at the objects.
DrawingInput Input(std::vector<DrawingObjectData> objects) {
    DrawingInput input;
    input.Name = "Tanks & pumps";
    input.TemplatePage.assign(kTemplate.begin(), kTemplate.end());
    DrawingArea area;
    area.Left = 20;
    area.Top = 20;
    area.Width = 200;
    area.Height = 120;
    area.ViewDirection = math::ViewDirection::FromSouth;
    input.Areas.push_back(area);
    input.Objects = std::move(objects);
    input.MaxTextureSize = 1024;
    return input;
}

struct Creation {
    std::optional<DrawingResult> result;
    bool done = false;
    std::vector<std::string> texts;
};

Creation Create(DrawingInput input, int cancelAtText = -1) {
    Creation run;
    core::Routine routine = SvgImporterAndExporter::CreateDrawing(
        std::move(input),
        [&run, cancelAtText](const std::string& text, float) {
            if (!text.empty()) {
                run.texts.push_back(text);
            }
            return cancelAtText < 0 || static_cast<int>(run.texts.size()) < cancelAtText;
        },
        [&run](std::optional<DrawingResult> result) {
            run.done = true;
            run.result = std::move(result);
        });
    while (routine.Step()) {
    }
    return run;
}

TEST(DrawingCreationGpuTest, DrawsTheObjectsOfAnAreaAsPictureAndOutlinesOnThePage) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    // Two boxes side by side on the ground (scene y up), seen from the south (looking along +z).
    const Creation run =
        Create(Input({{{{testing::Box({1, 1.5F, 1}), Matrix4x4::Translate({-2, 1.5F, 0})}}, 0xFFC00000u},
                      {{{testing::Box({1.5F, 1, 1}), Matrix4x4::Translate({2, 1, 0})}}, 0xFF0000C0u}}));
    ASSERT_TRUE(run.done);
    ASSERT_TRUE(run.result.has_value());
    const DrawingResult& result = *run.result;
    ASSERT_EQ(result.Png.size(), 1u);
    EXPECT_EQ(result.Png[0].first, "0");
    const shared::Image picture = shared::ImageCodec::Decode(result.Png[0].second);
    // Content 6.5 m wide and 3 m high: 20 pixels a millimetre of the area's height would make it 5200
    // pixels wide, so the picture's width is capped at 1024, the content's at 1024 less the margin on
    // both sides, and the height follows (1016 × 3 / 6.5, and the margin).
    constexpr int margin = DrawingArea::MarginPixels;
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.height, 469 + 2 * margin);
    EXPECT_NE(result.Svg.find("<g id=\"Group" + std::to_string(0xFFC00000u) + "\">"), std::string::npos);
    EXPECT_NE(result.Svg.find("<g id=\"Group" + std::to_string(0xFF0000C0u) + "\">"), std::string::npos);
    EXPECT_NE(result.Svg.find("Tanks &amp; pumps 1:50"), std::string::npos) << result.Svg.substr(0, 2000);
    EXPECT_NEAR(result.PageWidth, 297 * 2.83465, 1e-6);
    EXPECT_NEAR(result.PageHeight, 210 * 2.83465, 1e-6);
    EXPECT_NE(std::find(run.texts.begin(), run.texts.end(), "Creating renderings of area: 1"),
              run.texts.end());

    // The page is well-formed, and a renderer draws both objects' outlines inside the area.
    const auto directory =
        std::filesystem::temp_directory_path() / ("qzr-drawing-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const auto svg = directory / "drawing.svg";
    std::ofstream(svg) << result.Svg;
    int status = -1;
    const std::string lint = CommandOutput("xmllint --noout --nonet '" + svg.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    const auto png = directory / "drawing.png";
    CommandOutput("rsvg-convert -w 1052 -h 744 -o '" + png.string() + "' '" + svg.string() + "'", &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const shared::Image page = shared::ImageCodec::Decode(bytes);
    int red = 0;
    int blue = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const std::uint8_t* p = &page.rgba[(static_cast<std::size_t>(y) * page.width + x) * 4];
            const bool inArea =
                x >= 20 * 3.5433 && x <= 220 * 3.5433 && y >= 20 * 3.5433 && y <= 140 * 3.5433;
            if (p[0] == 0xC0 && p[1] == 0 && p[2] == 0) {
                red += 1;
                EXPECT_TRUE(inArea) << x << "," << y;
            } else if (p[0] == 0 && p[1] == 0 && p[2] == 0xC0) {
                blue += 1;
                EXPECT_TRUE(inArea) << x << "," << y;
            }
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

TEST(DrawingCreationGpuTest, AClippingVolumeBoundsWhatTheAreasMeasureAndShow) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    // The boxes of the first test: red over x -3..-1 and y 0..3, blue over x 0.5..3.5 and y 0..2.
    struct Case {
        const char* name;
        math::BoundsD clip;  // engineering axes: x east, y north, z up
        double aspect;       // width / height of what is left inside the volume
        bool blueShown;
    };
    const Case cases[] = {
        {"around the red box only", math::BoundsD({-2, 0, 1.5}, {4, 4, 5}), 2.0 / 3.0, false},
        // Cuts both boxes: the red from x -2.5 on, both at a height of 1.
        {"through both boxes", math::BoundsD({1.25, 0, 0.5}, {7.5, 10, 1}), 6.0 / 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingInput input =
            Input({{{{testing::Box({1, 1.5F, 1}), Matrix4x4::Translate({-2, 1.5F, 0})}}, 0xFFC00000u},
                   {{{testing::Box({1.5F, 1, 1}), Matrix4x4::Translate({2, 1, 0})}}, 0xFF0000C0u}});
        input.ClipBounds = c.clip;
        const Creation run = Create(std::move(input));
        ASSERT_TRUE(run.result.has_value());
        ASSERT_EQ(run.result->Png.size(), 1u);
        const shared::Image picture = shared::ImageCodec::Decode(run.result->Png[0].second);
        EXPECT_EQ(std::max(picture.width, picture.height), 1024);
        // The content's shorter side (inside the margin) follows its shape to a pixel.
        const int width = picture.width - 2 * DrawingArea::MarginPixels;
        const int height = picture.height - 2 * DrawingArea::MarginPixels;
        if (c.aspect >= 1.0) {
            EXPECT_NEAR(height, width / c.aspect, 1.0);
        } else {
            EXPECT_NEAR(width, height * c.aspect, 1.0);
        }
        int red = 0;
        int blue = 0;
        for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
            const std::uint8_t* p = &picture.rgba[i];
            red += p[0] == 0xC0 && p[1] == 0 && p[2] == 0 ? 1 : 0;
            blue += p[0] == 0 && p[1] == 0 && p[2] == 0xC0 ? 1 : 0;
        }
        EXPECT_GT(red, 100);
        EXPECT_EQ(blue > 0, c.blueShown) << blue;
        EXPECT_EQ(
            run.result->Svg.find("<g id=\"Group" + std::to_string(0xFF0000C0u) + "\">") != std::string::npos,
            c.blueShown);
    }
}

// A renderer's picture of the page, one pixel a page unit, and the page's "1:N" scale; empty when either
// is missing.
struct RenderedPage {
    shared::Image Page;
    double Scale = 0.0;
};

RenderedPage RenderPage(const std::string& svg, const std::string& name) {
    RenderedPage rendered;
    const auto directory =
        std::filesystem::temp_directory_path() / ("qzr-drawing-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const auto file = directory / (name + ".svg");
    std::ofstream(file) << svg;
    int status = -1;
    // The scale as an SVG reader finds it in the page's text.
    const std::string scale = CommandOutput(
        "xmllint --nonet --xpath 'string(//*[local-name()=\"text\"])' '" + file.string() + "'", &status);
    const std::size_t colon = scale.rfind("1:");
    if (status != 0 || colon == std::string::npos) {
        ADD_FAILURE() << scale;
        return rendered;
    }
    rendered.Scale = std::stod(scale.substr(colon + 2));
    const auto png = directory / (name + ".png");
    CommandOutput("rsvg-convert -w 1052 -h 744 -o '" + png.string() + "' '" + file.string() + "'", &status);
    if (status != 0) {
        ADD_FAILURE() << "rsvg-convert failed on " << file;
        return rendered;
    }
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    rendered.Page = shared::ImageCodec::Decode(bytes);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return rendered;
}

TEST(DrawingCreationGpuTest, ContentThatFillsItsViewBoxIsOutlinedOnEverySideWhereItsScalePutsIt) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    // Bars seen from the south whose view box is exactly their own: their long sides lie on the content's
    // first and last rows (a pipe seen from the side), the ends on its first and last columns.
    struct Case {
        const char* name;
        Vector3 half;  // scene half sizes: x east, y up
    };
    const Case cases[] = {
        {"a long flat bar", {16, 0.057F, 0.057F}}, {"a tall post", {0.2F, 3, 0.2F}}, {"a cube", {1, 1, 1}}};
    constexpr int margin = DrawingArea::MarginPixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingInput input =
            Input({{{{testing::Box(c.half), Matrix4x4::Translate({0, 5, 0})}}, 0xFFC00000u}});
        input.MaxTextureSize = 4096;
        const Creation run = Create(std::move(input));
        ASSERT_TRUE(run.result.has_value());
        ASSERT_EQ(run.result->Png.size(), 1u);
        const shared::Image picture = shared::ImageCodec::Decode(run.result->Png[0].second);
        const auto opaque = [&picture](int x, int y) {
            return picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4 + 3] == 255;
        };
        // Nothing on the margin; an outline along each side of the content, over most of its length.
        int inMargin = 0;
        int minX = picture.width;
        int maxX = -1;
        int minY = picture.height;
        int maxY = -1;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (!opaque(x, y)) {
                    continue;
                }
                const bool margins = x < margin - 1 || y < margin - 1 || x > picture.width - margin ||
                                     y > picture.height - margin;
                inMargin += margins ? 1 : 0;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        EXPECT_EQ(inMargin, 0);
        ASSERT_GE(maxX, 0);
        const auto rowCover = [&](int y) {
            int n = 0;
            for (int x = 0; x < picture.width; ++x) {
                n += opaque(x, y) ? 1 : 0;
            }
            return n;
        };
        const auto columnCover = [&](int x) {
            int n = 0;
            for (int y = 0; y < picture.height; ++y) {
                n += opaque(x, y) ? 1 : 0;
            }
            return n;
        };
        const int contentWidth = picture.width - 2 * margin;
        const int contentHeight = picture.height - 2 * margin;
        EXPECT_GT(rowCover(minY), contentWidth * 9 / 10) << "top side";
        EXPECT_GT(rowCover(maxY), contentWidth * 9 / 10) << "bottom side";
        EXPECT_GT(columnCover(minX), contentHeight * 9 / 10) << "west end";
        EXPECT_GT(columnCover(maxX), contentHeight * 9 / 10) << "east end";
        EXPECT_LE(std::abs(minY - margin), 1);
        EXPECT_LE(std::abs(maxY - (picture.height - 1 - margin)), 1);

        // On the page (as a renderer draws it) the outline spans the bar's size at the page's scale,
        // centred in the area (20..220 mm across, 20..140 mm down).
        const RenderedPage rendered = RenderPage(run.result->Svg, "bar");
        ASSERT_GT(rendered.Scale, 0.0);
        ASSERT_GT(rendered.Page.width, 0);
        int left = rendered.Page.width;
        int right = -1;
        int top = rendered.Page.height;
        int bottom = -1;
        for (int y = 0; y < rendered.Page.height; ++y) {
            for (int x = 0; x < rendered.Page.width; ++x) {
                const std::uint8_t* p =
                    &rendered.Page.rgba[(static_cast<std::size_t>(y) * rendered.Page.width + x) * 4];
                // Red ink, also where it is blended with the white paper (thin outlines are).
                if (p[0] > p[1] + 60 && std::abs(p[1] - p[2]) < 16) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, 0);
        const double unitsPerMetre = 1000.0 / rendered.Scale * DrawingArea::PxToMm;
        const double centreX = 120.0 * DrawingArea::PxToMm;
        const double centreY = 80.0 * DrawingArea::PxToMm;
        // The outline is traced over the pixels' edges and drawn with a stroke: within 3 page units.
        EXPECT_NEAR(left, centreX - c.half.x * unitsPerMetre, 3.0);
        EXPECT_NEAR(right, centreX + c.half.x * unitsPerMetre, 3.0);
        EXPECT_NEAR(top, centreY - c.half.y * unitsPerMetre, 3.0);
        EXPECT_NEAR(bottom, centreY + c.half.y * unitsPerMetre, 3.0);
    }
}

TEST(DrawingCreationGpuTest, WithoutObjectsThePageHasNoPicturesAndCancellingGivesNoResult) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    const Creation empty = Create(Input({}));
    ASSERT_TRUE(empty.result.has_value());
    EXPECT_TRUE(empty.result->Png.empty());
    EXPECT_NE(empty.result->Svg.find("Tanks &amp; pumps"), std::string::npos);
    EXPECT_EQ(empty.result->Svg.find("<g id=\"Group"), std::string::npos);

    const Creation cancelled =
        Create(Input({{{{testing::Box({1, 1, 1}), Matrix4x4::identity}}, 0xFF00FF00u}}), 2);
    EXPECT_TRUE(cancelled.done);
    EXPECT_FALSE(cancelled.result.has_value());

    DrawingInput tooBig = Input({{{{testing::Box({1, 1, 1}), Matrix4x4::identity}}, 0xFF00FF00u}});
    tooBig.MemoryFits = [](std::int64_t triangles, std::int64_t bytes) {
        return triangles < 12 && bytes < 1000;
    };
    const Creation refused = Create(std::move(tooBig));
    EXPECT_TRUE(refused.done);
    EXPECT_FALSE(refused.result.has_value());
}

}  // namespace
}  // namespace qzr::output::drawings
