// A sheet view built by the sheet reader, drawn by its camera: the sample plant's sheet shows its lines
// and texts on the white paper, and a symbol drawn with both a fill and an outline shows both, with its tag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/render/CombinedDraws.h"
#include "engine/ui2d/MeshGraphic.h"
#include "pid/view/SheetDrawingTestSupport.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidGapHandler.h"
#include "pid/view/SorviPidLinePath.h"
#include "shared/crypto/Base64.h"
#include "shared/images/ImageCodec.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid {
namespace {

using math::types::Color32;
using sheettest::DrawnSheet;

TEST(SheetViewGpuTest, TheSamplePlantsSheetIsDrawnOnItsPaper) {
    QZR_REQUIRE_GPU();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-sheet-view-gpu-" + std::to_string(::getpid()));
    testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
    std::ifstream in(root / "Data" / "sorviPids" / "PID-100.svg", std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all(root);
    ASSERT_FALSE(svg.empty());

    const sheettest::DrawnSheet sheet(svg);
    int inked = 0;
    for (const auto& pixel : sheet.Pixels()) {
        inked += pixel.r < 200 || pixel.g < 200 || pixel.b < 200 ? 1 : 0;
    }
    EXPECT_GT(inked, sheettest::kWidth * sheettest::kHeight / 200) << "inked pixels " << inked;
}

TEST(SheetViewGpuTest, AFilledAndOutlinedSymbolShowsItsOutlineOverItsFillAndItsTexts) {
    QZR_REQUIRE_GPU();
    const sheettest::DrawnSheet sheet(sheettest::VesselSheet());
    for (const auto& probe : sheettest::VesselProbes()) {
        const Color32 c = sheet.At(probe.x, probe.y);
        EXPECT_NEAR(c.r, probe.colour.r, 16) << probe.what;
        EXPECT_NEAR(c.g, probe.colour.g, 16) << probe.what;
        EXPECT_NEAR(c.b, probe.colour.b, 16) << probe.what;
    }
    for (const auto& box : sheettest::VesselTexts()) {
        EXPECT_GT(sheet.InkIn(box.left, box.top, box.right, box.bottom), 20) << box.what;
    }
}

// A 200 x 120 sheet in a grey border: a 2 x 2 picture (red, green over blue, white) in a 40 x 40 frame at
// (20, 20), and a black line with a gap of 6 at x 150 under a white line that crosses it.
std::string PictureAndGapSheet() {
    shared::Image picture;
    picture.width = 2;
    picture.height = 2;
    picture.rgba = {255, 0, 0, 255, 0, 200, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::string png = shared::Base64::Encode(shared::ImageCodec::EncodePng(picture));
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="120" viewBox="0 0 200 120">)"
           R"svg(<g transform="matrix(40 0 0 40 20 20)"><image width="1" height="1" xlink:href="data:image/png;base64,)svg" +
           png +
           R"("/></g>)"
           R"(<path d="M 2 2 H 198 V 118 H 2 Z" style="fill:none;stroke:#808080;stroke-width:1"/>)"
           R"(<path d="M 100 80 H 147 M 153 80 H 190" style="fill:none;stroke:#000000;stroke-width:4"/>)"
           R"(<path d="M 150 60 V 100" style="fill:none;stroke:#ffffff;stroke-width:4"/>)"
           "</svg>";
}

TEST(SheetViewGpuTest, AnEmbeddedPictureShowsItsPixelsInItsFrame) {
    QZR_REQUIRE_GPU();
    const sheettest::DrawnSheet sheet(PictureAndGapSheet());
    const std::pair<std::pair<float, float>, Color32> probes[] = {
        {{30, 30}, Color32(255, 0, 0, 255)},
        {{50, 30}, Color32(0, 200, 0, 255)},
        {{30, 50}, Color32(0, 0, 255, 255)},
        {{50, 50}, Color32(255, 255, 255, 255)},
    };
    for (const auto& [at, colour] : probes) {
        const Color32 c = sheet.At(at.first, at.second);
        EXPECT_NEAR(c.r, colour.r, 24) << at.first << "," << at.second;
        EXPECT_NEAR(c.g, colour.g, 24) << at.first << "," << at.second;
        EXPECT_NEAR(c.b, colour.b, 24) << at.first << "," << at.second;
    }
    // Outside the frame the paper shows.
    EXPECT_GT(sheet.At(70, 40).r, 230);
    EXPECT_GT(sheet.At(40, 70).b, 230);
}

TEST(SheetViewGpuTest, ALineGapIsWhiteUntilItIsClosedInTheLinesColour) {
    QZR_REQUIRE_GPU();
    const sheettest::DrawnSheet open(PictureAndGapSheet(), [](SorviPidView&) {});
    EXPECT_EQ(open.InkIn(148, 78, 152, 82), 0);
    EXPECT_GT(open.InkIn(120, 78, 140, 82), 0);
    const sheettest::DrawnSheet closed(PictureAndGapSheet(),
                                       [](SorviPidView& view) { view.GapHandler->FillLineGaps(); });
    EXPECT_GT(closed.InkIn(148, 78, 152, 82), 0);
    EXPECT_LT(closed.At(149, 80).r, 100) << "the closer shows over the white line that crosses the gap";
    const sheettest::DrawnSheet again(PictureAndGapSheet(), [](SorviPidView& view) {
        view.GapHandler->FillLineGaps();
        view.GapHandler->DeleteLineGaps();
    });
    EXPECT_EQ(again.InkIn(148, 78, 152, 82), 0);
}

// Overlapping fills and strokes of several colours, dashed curves, texts, a scaled group whose strokes are
// thinner than a pixel, a translucent fill and a crossing: what the sheets hold, drawn together.
std::string OverlappingSheet() {
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 300 200">)"
        R"(<path d="M 10.3 10.3 H 150.7 V 120.7 H 10.3 Z" style="fill:#e03030;stroke:none"/>)"
        R"(<path d="M 60.2 40.2 H 200.6 V 160.6 H 60.2 Z" style="fill:#30a030;stroke:#2020c0;stroke-width:3"/>)"
        R"(<path d="M 20 150 c 30 -60 60 60 90 0 s 60 60 90 0" style="fill:none;stroke:#c000c0;stroke-width:2;stroke-dasharray:6,3"/>)"
        R"(<path d="M 120.4 30.4 H 280.8 V 90.8 H 120.4 Z" style="fill:#ffcc00;fill-opacity:0.5;stroke:none"/>)"
        R"(<text x="70" y="100" style="fill:#000000;font-family:Arial;font-size:18px">P-100</text>)"
        R"(<text x="130" y="60" style="fill:#ffffff;font-family:Arial;font-size:14px">OVER</text>)"
        R"svg(<g transform="matrix(0.5 0 0 0.5 200 100)">)svg";
    for (int i = 0; i < 12; ++i) {
        const std::string y = std::to_string(10 + i * 15);
        svg += R"(<path d="M 10 )" + y + " L 170 " + y +
               R"(" style="fill:none;stroke:#404040;stroke-width:0.2"/>)";
    }
    svg += R"(</g>)"
           R"(<path d="M 20 185 H 137 M 143 185 H 280" style="fill:none;stroke:#000000;stroke-width:3"/>)"
           R"(<path d="M 140 170 V 199" style="fill:none;stroke:#ffffff;stroke-width:3"/>)"
           "</svg>";
    return svg;
}

int DifferingPixels(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        differing += a[i] == b[i] ? 0 : 1;
    }
    return differing + static_cast<int>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

// The sheet drawn again with its elements drawn one by one; combining is on again afterwards.
std::vector<Color32> OneByOne(DrawnSheet& sheet) {
    engine::CombinedDraws::setEnabled(false);
    sheet.Redraw();
    std::vector<Color32> pixels = sheet.Pixels();
    engine::CombinedDraws::setEnabled(true);
    sheet.Redraw();
    return pixels;
}

// The selection state of the element drawn in that colour.
SorviPidHighlighter* HighlighterOf(const DrawnSheet& sheet, Color32 colour) {
    for (SorviPidHighlighter* highlighter : sheet.View().ElementContainer->GetSorviPidHighlighters()) {
        auto* graphic = highlighter->GetComponent<engine::MeshGraphic>();
        if (graphic != nullptr && Color32(graphic->color()) == colour) {
            return highlighter;
        }
    }
    return nullptr;
}

const Color32 kGreen(0x30, 0xa0, 0x30, 255);

TEST(SheetViewGpuTest, ASheetDrawnInCombinedMeshesLooksExactlyAsItsElementsDrawnOneByOne) {
    QZR_REQUIRE_GPU();
    const std::uint64_t builtBefore = engine::CombinedDraws::builtCount();
    DrawnSheet sheet(OverlappingSheet(), [](SorviPidView& view) { view.GapHandler->FillLineGaps(); });
    EXPECT_GT(engine::CombinedDraws::builtCount(), builtBefore) << "the sheet's elements were combined";
    const std::vector<Color32> combined = sheet.Pixels();
    EXPECT_EQ(DifferingPixels(combined, OneByOne(sheet)), 0);
    // The later element covers the earlier one where they overlap, and the thin lines show.
    EXPECT_EQ(sheet.At(100, 80), kGreen);
    EXPECT_GT(sheet.InkIn(204, 104, 286, 190), 50);

    // Selecting the green rectangle shows at once in the combined meshes, as it does drawn one by one.
    SorviPidHighlighter* green = HighlighterOf(sheet, kGreen);
    ASSERT_NE(green, nullptr);
    green->SetSelectionState(true, true);
    sheet.Redraw();
    EXPECT_NE(sheet.At(180, 140), kGreen);
    EXPECT_GT(DifferingPixels(combined, sheet.Pixels()), 1000);
    const std::vector<Color32> selected = sheet.Pixels();
    EXPECT_EQ(DifferingPixels(selected, OneByOne(sheet)), 0);
    // Ending the selection gives back the first picture.
    green->SetSelectionState(false, true);
    sheet.Redraw();
    EXPECT_EQ(DifferingPixels(combined, sheet.Pixels()), 0);
}

TEST(SheetViewGpuTest, PanningTheSheetKeepsWhichOfTwoOverlappingElementsCoversTheOther) {
    QZR_REQUIRE_GPU();
    for (const bool combine : {true, false}) {
        engine::CombinedDraws::setEnabled(combine);
        DrawnSheet sheet(OverlappingSheet());
        // The green rectangle comes later in the file than the red one and covers it, wherever the view is.
        EXPECT_EQ(sheet.At(100, 80), kGreen) << combine;
        engine::Transform& eye = sheet.Camera().transform();
        const math::types::Vector3 start = eye.position();
        for (const float share : {-0.4F, 0.4F}) {
            eye.setPosition(start + math::types::Vector3(sheet.Camera().orthographicSize() * share, 0, 0));
            sheet.Redraw();
            EXPECT_EQ(sheet.At(100, 80), kGreen) << combine << " " << share;
        }
    }
    engine::CombinedDraws::setEnabled(true);
}

// Rows of small waves in thin dashed strokes and wide arches in thick ones, on a sheet that fits the
// picture at about three units a pixel.
std::string WavesSheet() {
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1500" viewBox="0 0 2000 1500">)";
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 20; ++column) {
            svg +=
                "<path d=\"M " + std::to_string(20 + column * 96) + " " + std::to_string(60 + row * 80) +
                R"( c 10 -20 30 20 40 0 s 30 20 40 0" style="fill:none;stroke:#c00000;stroke-width:0.35;stroke-dasharray:3,1"/>)";
        }
    }
    for (int i = 0; i < 4; ++i) {
        svg += "<path d=\"M " + std::to_string(100 + i * 450) +
               R"( 1450 c 0 -500 400 -500 400 0" style="fill:none;stroke:#000000;stroke-width:6"/>)";
    }
    return svg + "</svg>";
}

bool Inked(const Color32& c) {
    return c.r < 250 || c.g < 250 || c.b < 250;
}

// How many inked pixels of `a` have no inked pixel of `b` within `reach` pixels.
int InkFurtherThan(const std::vector<Color32>& a, const std::vector<Color32>& b, int reach) {
    int further = 0;
    for (int y = 0; y < sheettest::kHeight; ++y) {
        for (int x = 0; x < sheettest::kWidth; ++x) {
            if (!Inked(a[static_cast<std::size_t>(y) * sheettest::kWidth + x])) {
                continue;
            }
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy) {
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = std::clamp(x + dx, 0, sheettest::kWidth - 1);
                    const int ny = std::clamp(y + dy, 0, sheettest::kHeight - 1);
                    near = Inked(b[static_cast<std::size_t>(ny) * sheettest::kWidth + nx]);
                }
            }
            further += near ? 0 : 1;
        }
    }
    return further;
}

int SheetVertices(const DrawnSheet& sheet) {
    int vertices = 0;
    for (SorviPidLinePath* path : sheet.View().ElementContainer->AllPaths()) {
        vertices += path->GetMesh().vertexCount();
    }
    return vertices;
}

TEST(SheetViewGpuTest, CurvesDrawnWithFewerPointsFarOutLookAsThoughDrawnWithAllTheirSamples) {
    QZR_REQUIRE_GPU();
    // The frames before drawing give the strokes the camera's scale.
    DrawnSheet sheet(WavesSheet(), [](SorviPidView&) {});
    const std::vector<Color32> fewer = sheet.Pixels();
    const int fewerVertices = SheetVertices(sheet);
    EXPECT_EQ(DifferingPixels(fewer, OneByOne(sheet)), 0);

    for (SorviPidLinePath* path : sheet.View().ElementContainer->AllPaths()) {
        path->SetUnitsPerPixel(0.0F);
    }
    sheet.Redraw();
    const std::vector<Color32> all = sheet.Pixels();
    const int allVertices = SheetVertices(sheet);
    EXPECT_LT(fewerVertices * 10, allVertices * 7) << fewerVertices << " of " << allVertices;
    const auto inked = static_cast<int>(std::count_if(all.begin(), all.end(), Inked));
    EXPECT_GT(inked, sheettest::kWidth * sheettest::kHeight / 200);
    // Half a pixel off the curve at most: the ink moves by a pixel here and there, a tip of a wave a
    // pixel high may move by two.
    for (const auto& [from, to] : {std::pair{&fewer, &all}, std::pair{&all, &fewer}}) {
        EXPECT_EQ(InkFurtherThan(*from, *to, 2), 0);
        EXPECT_LE(InkFurtherThan(*from, *to, 1) * 200, inked);
    }
}

}  // namespace
}  // namespace qzr::pid
