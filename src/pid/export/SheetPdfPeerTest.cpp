// A sheet drawn by its view and exported to PDF, checked with poppler's tools: pdfinfo reads one page of
// the sheet's size, pdftotext finds the sheet's texts, and the page that pdftoppm renders covers the same
// pixels as the sheet camera's own picture of the sheet, in the same colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/ids/Guid.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/view/SheetDrawingTestSupport.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;
using math::types::Color32;

// A page as pdftoppm renders it (binary PPM), the first row at the top.
struct Raster {
    int width = 0;
    int height = 0;
    // Three bytes a pixel, row after row without padding: pixel (x, y) starts at byte (y * width +
    // x) * 3.
    std::vector<std::uint8_t> rgb;

    // Coordinates outside the page read the nearest edge pixel, so a probe that lands one pixel
    // past the border still gets a colour. The page needs at least one pixel, as the clamp range
    // would otherwise be reversed.
    Color32 At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2], 255};
    }
};

// Parses the text header with stream extraction and then reads the samples as one raw block. If
// the file cannot be opened, the magic check fails and the raster comes back with no pixels.
Raster ReadPpm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Raster r;
    in >> magic >> r.width >> r.height >> maxValue;
    // Exactly one whitespace byte separates the header from the samples. Left in the stream, it
    // would shift every channel by one byte.
    in.get();
    EXPECT_EQ(magic, "P6");
    r.rgb.resize(static_cast<std::size_t>(std::max(0, r.width)) * std::max(0, r.height) * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    return r;
}

// The darkest channel decides, so pure red (255, 0, 0) counts as covered although its red is full,
// while white and a light grey of 210 do not.
bool Covered(const Color32& c) {
    return std::min({c.r, c.g, c.b}) < 200;
}

// Each test exports into a folder of its own process and looks at the result through command line
// tools. Export fills the folder, and Run, Pdf and the returned raster give the tests their views
// of the file.
class SheetPdfPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (engine::gputest::SharedContext() == nullptr) {
            GTEST_SKIP() << "No EGL device on this machine";
        }
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests within one process reuse the name, and TearDown removes the folder in between.
        _folder = fs::temp_directory_path() / ("qzr_sheet_pdf_" + std::to_string(::getpid()));
        fs::create_directories(_folder);
    }
    void TearDown() override { fs::remove_all(_folder); }

    // A command that fails is recorded with its output, but the test goes on with whatever text
    // came back.
    std::string Run(const std::string& command) {
        int status = 0;
        const std::string output = testing::RunCommand(command, status);
        EXPECT_EQ(status, 0) << command << "\n" << output;
        return output;
    }

    // Exports the drawn sheet and renders the page at the picture's pixels per unit.
    Raster Export(const sheettest::DrawnSheet& sheet, PidExportParameters& parameters, float& pixelsPerUnit) {
        const auto p = SorviPidToPdfExecuter::CalculatePdfExportParameters(sheet.View());
        EXPECT_TRUE(p.has_value());
        parameters = *p;
        const auto bytes = SheetPdfWriter::Write(sheet.View(), parameters);
        // WriteFile answers with a text, and an empty one counts as success here.
        EXPECT_TRUE(SorviPidToPdfExecuter::WriteFile(Pdf().string(), bytes).empty());
        // The picture's scale: world units between two screen points.
        const auto a = sheet.Camera().WorldToScreenPoint({0, 0, 0});
        const auto b = sheet.Camera().WorldToScreenPoint({1, 0, 0});
        pixelsPerUnit = b.x - a.x;
        // An unscaled page has one PDF point, 1/72 inch, for each sheet unit, so half a pixel a
        // unit asks for 36 dpi. The rounding to whole dpi makes the rendered scale differ slightly
        // from pixelsPerUnit: 0.51 gives 37 dpi, which is about 0.514.
        const int dpi = static_cast<int>(std::lround(pixelsPerUnit * 72.0F));
        // With -singlefile the output is named page.ppm without a page number, which is the name
        // read below.
        Run("pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + Pdf().string() + "' '" +
            (_folder / "page").string() + "'");
        return ReadPpm(_folder / "page.ppm");
    }

    // A second Export in the same test overwrites this file, so commands run later see the newest
    // page.
    fs::path Pdf() const { return _folder / "sheet.pdf"; }
    fs::path _folder;
};

TEST_F(SheetPdfPeerTest, TheSheetIsOnePageOfItsSizeWithItsTextsAndCoversThePixelsOfTheView) {
    const sheettest::DrawnSheet ours(sheettest::VesselSheet());
    PidExportParameters parameters;
    float scale = 0.0F;
    const Raster page = Export(ours, parameters, scale);

    // The output is kept in a variable because the matches in m are iterators into it and must not
    // outlive it.
    const std::string info = Run("pdfinfo '" + Pdf().string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) << info;
    EXPECT_EQ(m[1].str(), "1");
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) << info;
    // The page is compared with the unscaled sheet size, which holds while the larger side is
    // within SheetPdfWriter::MaxPageSize.
    EXPECT_FLOAT_EQ(std::stof(m[1].str()), parameters.PidWidth);
    EXPECT_FLOAT_EQ(std::stof(m[2].str()), parameters.PidHeight);

    // The dash sends the text to standard output, where Run collects it.
    const std::string text = Run("pdftotext '" + Pdf().string() + "' -");
    EXPECT_NE(text.find("V-100"), std::string::npos) << text;
    EXPECT_NE(text.find("FREE"), std::string::npos) << text;

    // Every page pixel against the view's pixel of the same sheet point.
    int coveredOurs = 0;
    int coveredTheirs = 0;
    int differ = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // Half a pixel is added to sample pixel centres. At a scale of 2, column 10 lies 5.25
            // units right of the section's left edge, and row 0 lies 0.25 units below its top, as
            // page rows run down and world y runs up.
            const float wx = parameters.PidViewSection.x + (static_cast<float>(x) + 0.5F) / scale;
            const float wy =
                parameters.PidViewSection.y + parameters.PidHeight - (static_cast<float>(y) + 0.5F) / scale;
            const auto s = ours.Camera().WorldToScreenPoint({wx, wy, 0});
            const int sx = static_cast<int>(s.x);
            const int sy = static_cast<int>(s.y);
            // Page pixels that fall outside the camera's picture have no counterpart and are left
            // out of all three counts.
            if (sx < 0 || sy < 0 || sx >= sheettest::kWidth || sy >= sheettest::kHeight) {
                continue;
            }
            const bool a = Covered(ours.Pixels()[static_cast<std::size_t>(sy) * sheettest::kWidth + sx]);
            const bool b = Covered(page.At(x, y));
            coveredOurs += a ? 1 : 0;
            coveredTheirs += b ? 1 : 0;
            differ += a != b ? 1 : 0;
        }
    }
    // A floor on the covered pixels keeps the ratio below from being judged on a nearly blank
    // picture.
    ASSERT_GT(coveredOurs, 1000);
    // Missing and surplus pixels both count as different. With 1200 covered pixels the limit is
    // 100, so 99 differing ones still pass, which leaves room for edges that the two renderers
    // smooth differently.
    EXPECT_LT(differ, coveredOurs / 12) << coveredOurs << " ours, " << coveredTheirs << " in the PDF";

    // The colours at the probes (sheet points, y down as the file has them).
    const float svgHeight = ours.View().SvgHeight;
    for (const auto& probe : sheettest::VesselProbes()) {
        const float wx = probe.x;
        // Probes are given with y down, so they are flipped into world coordinates first, and the
        // row below flips them back relative to the page's top.
        const float wy = svgHeight - probe.y;
        const int x = static_cast<int>((wx - parameters.PidViewSection.x) * scale);
        const int y = static_cast<int>((parameters.PidViewSection.y + parameters.PidHeight - wy) * scale);
        const Color32 c = page.At(x, y);
        EXPECT_NEAR(c.r, probe.colour.r, 24) << probe.what;
        EXPECT_NEAR(c.g, probe.colour.g, 24) << probe.what;
        EXPECT_NEAR(c.b, probe.colour.b, 24) << probe.what;
    }
}

// What other parts of the program keep for a sheet reaches the page through the export's layers.
class LabelLayer final : public ISheetPdfLayer {
public:
    void Paint(SheetPdfPainter& painter, const SorviPidView&) override {
        // The rectangle spans 100 to 130 by 10 to 25, and the text's baseline at y 30 lies above
        // it, so the test can probe (115, 17) inside the blue without meeting a letter.
        painter.FillPolygon({{100, 10}, {130, 10}, {130, 25}, {100, 25}}, {0, 0, 1, 1});
        painter.DrawText("NOTE-7", {102, 30}, 8, 0, "sans-serif", false, false, {0, 0, 0, 1});
    }
};

TEST_F(SheetPdfPeerTest, ALayerOfTheExportDrawsOverTheSheet) {
    const sheettest::DrawnSheet ours(sheettest::VesselSheet());
    auto layer = std::make_shared<LabelLayer>();
    // Layers are read when the writer finishes, so the layer has to be registered before Export
    // runs.
    SheetPdfWriter::AddLayer(layer);
    PidExportParameters parameters;
    float scale = 0.0F;
    const Raster page = Export(ours, parameters, scale);
    // The layer list belongs to the process and not to one writer. Without this the label would
    // also appear on pages exported by later tests.
    SheetPdfWriter::RemoveLayer(layer);
    EXPECT_NE(Run("pdftotext '" + Pdf().string() + "' -").find("NOTE-7"), std::string::npos);
    const int x = static_cast<int>((115 - parameters.PidViewSection.x) * scale);
    const int y = static_cast<int>((parameters.PidViewSection.y + parameters.PidHeight - 17) * scale);
    const Color32 c = page.At(x, y);
    // Low red rules out a white background and high blue rules out black, so both checks together
    // need the rectangle's fill.
    EXPECT_LT(c.r, 40);
    EXPECT_GT(c.b, 200);
}

// Colours the user gave the sheet's elements are exported as shown.
TEST_F(SheetPdfPeerTest, AssignedColoursAreExportedAsTheViewShowsThem) {
    const math::types::Color blue(0.1F, 0.2F, 0.9F, 1.0F);
    const sheettest::DrawnSheet ours(sheettest::VesselSheet(), [&](SorviPidView& view) {
        view.SetElementColor({view.GetId(core::Guid::FromHalves(7, 0x5653534c))}, blue);
    });
    PidExportParameters parameters;
    float scale = 0.0F;
    const Raster page = Export(ours, parameters, scale);
    const float svgHeight = ours.View().SvgHeight;
    bool changed = false;
    for (const auto& probe : sheettest::VesselProbes()) {
        // The expected colour is read from the drawn picture and not from the probe, because the
        // assigned colour replaces some of the probes' own.
        const Color32 shown = ours.At(probe.x, probe.y);
        const int x = static_cast<int>((probe.x - parameters.PidViewSection.x) * scale);
        const int y = static_cast<int>(
            (parameters.PidViewSection.y + parameters.PidHeight - (svgHeight - probe.y)) * scale);
        const Color32 exported = page.At(x, y);
        EXPECT_NEAR(exported.r, shown.r, 24) << probe.what;
        EXPECT_NEAR(exported.g, shown.g, 24) << probe.what;
        EXPECT_NEAR(exported.b, shown.b, 24) << probe.what;
        // If the assignment had no effect, picture and page would still agree. At least one probe
        // must therefore have moved by more than 60 levels of blue.
        changed = changed || std::abs(shown.b - probe.colour.b) > 60;
    }
    EXPECT_TRUE(changed) << "the assigned colour shows on the sheet";
}

// Small waves in wide strokes on a sheet that fits the picture at about three units a pixel, where the
// view draws them with fewer points.
std::string WavesSheet() {
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1500" viewBox="0 0 2000 1500">)";
    // Twelve waves in four columns and three rows: number 5 is in column 1 and row 1 and starts at
    // (550, 700). The s command mirrors the last control point to (10, -20), so the second half
    // repeats the first.
    for (int i = 0; i < 12; ++i) {
        svg += "<path d=\"M " + std::to_string(100 + (i % 4) * 450) + " " +
               std::to_string(300 + (i / 4) * 400) +
               R"( c 10 -20 30 20 40 0 s 30 20 40 0" style="fill:none;stroke:#000000;stroke-width:4"/>)";
    }
    return svg + "</svg>";
}

TEST_F(SheetPdfPeerTest, CurvesGoToThePageWithAllTheirSamplesWhateverTheViewLeftOut) {
    // The frames before drawing give the strokes the camera's scale.
    const sheettest::DrawnSheet ours(WavesSheet(), [](SorviPidView&) {});
    const std::vector<SorviPidLinePath*> paths = ours.View().ElementContainer->AllPaths();
    ASSERT_FALSE(paths.empty());
    // Both values are taken before the export, to show afterwards that it put the strokes back as
    // it found them.
    const float shownAt = paths.front()->UnitsPerPixel();
    const int shownVertices = paths.front()->GetMesh().vertexCount();
    PidExportParameters parameters;
    float scale = 0.0F;
    const Raster exported = Export(ours, parameters, scale);
    // The view goes on with what it left out.
    EXPECT_EQ(paths.front()->UnitsPerPixel(), shownAt);
    EXPECT_EQ(paths.front()->GetMesh().vertexCount(), shownVertices);

    // Now the view itself holds every sample, so the second export gives the reference page for
    // the first.
    for (SorviPidLinePath* path : paths) {
        path->SetUnitsPerPixel(0.0F);
    }
    // Without this difference the comparison of the two pages would prove nothing.
    EXPECT_GT(paths.front()->GetMesh().vertexCount(), shownVertices) << "the view left samples out";
    const Raster all = Export(ours, parameters, scale);
    ASSERT_EQ(exported.rgb.size(), all.rgb.size());
    EXPECT_TRUE(exported.rgb == all.rgb) << "the page is the same as with every sample drawn";
    // Two blank pages would be equal too, so some dark sample has to be there.
    EXPECT_TRUE(std::any_of(all.rgb.begin(), all.rgb.end(), [](std::uint8_t v) { return v < 128; }));
}

}  // namespace
}  // namespace qzr::pid
