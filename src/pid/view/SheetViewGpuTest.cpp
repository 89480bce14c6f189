// A sheet view built by the sheet reader, drawn by its camera: the sample plant's sheet shows its lines
// and texts on the white paper, and a symbol drawn with both a fill and an outline shows both, with its tag.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "pid/view/SheetDrawingTestSupport.h"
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

}  // namespace
}  // namespace qzr::pid
