// A sheet view built by the sheet reader, drawn by its camera: the sample plant's sheet shows its lines
// and texts on the white paper, and a symbol drawn with both a fill and an outline shows both, with its tag.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "pid/view/SheetDrawingTestSupport.h"
#include "pid/view/SorviPidGapHandler.h"
#include "shared/crypto/Base64.h"
#include "shared/images/ImageCodec.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid {
namespace {

using math::types::Color32;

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

}  // namespace
}  // namespace qzr::pid
