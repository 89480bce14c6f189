// A sheet exported as SVG with its sketch: xmllint reads the document back (a break line renames the
// sheet's own path and adds none, other items add their elements) and rsvg-convert draws it (the sheet's
// line and a sketched rectangle where they stand).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pid/sketch/BreakLineItem.h"
#include "pid/sketch/SketchSvgExport.h"
#include "pid/sketch/SketchTestSupport.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"
#include "testing/core/TempFolder.h"

namespace qzr::pid::sketch {
namespace {

namespace fs = std::filesystem;

// Both paths of the test sheet carry this uid, so it names the line as a whole; a single path is
// told apart by its id.
constexpr const char* LineUid = "22222222-2222-2222-2222-222222222222";

// One line element of two paths along y = 50 (y down): p1 (10..60) and, after a gap, p2 (70..140).
std::string TwoPathSheet() {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" )"
                       R"(viewBox="0 0 200 100">)") +
           R"(<path id="p1" uid=")" + LineUid +
           R"(" d="M 10 50 L 60 50" style="stroke:#000000;stroke-width:2;fill:none"/>)"
           R"(<path id="p2" uid=")" +
           LineUid + R"(" d="M 70 50 L 140 50" style="stroke:#000000;stroke-width:2;fill:none"/></svg>)";
}

class SketchSvgExportPeerTest : public ::testing::Test {
protected:
    // A failing command is reported with its output but doesn't stop the test, as this is an
    // EXPECT.
    std::string Run(const std::string& command) {
        int status = 0;
        std::string out = qzr::testing::RunCommand(command, status);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        return out;
    }
    std::string XPath(const fs::path& file, const std::string& expression) {
        std::string out = Run("xmllint --xpath \"" + expression + "\" '" + file.string() + "'");
        // The tool's trailing line breaks are cut off so that results compare exactly, such as
        // "3".
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
            out.pop_back();
        }
        return out;
    }
    // Pixels are four bytes each, row by row from the top: (100, 50) in an image 200 wide starts
    // at byte (50 * 200 + 100) * 4 = 40400. Dark means red, green and blue sum to less than 480;
    // black gives 0, white 765. The point must lie inside the image.
    static bool Dark(const shared::Image& image, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] < 3 * 160;
    }

    testsupport::OpenSheet sheet{TwoPathSheet()};
    qzr::testing::TempFolder folder{"qzr_sketch_svg_"};
};

TEST_F(SketchSvgExportPeerTest, ABreakLineRenamesTheSheetsPathAndARectangleIsDrawnWhereItStands) {
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<BreakLineDescriptor>(SketchItemType::BreakLine);
    descriptor->ParentUid = core::Guid::Parse(LineUid);
    // Picks the second of the line's two paths; p1 has to stay as it is.
    descriptor->PathNames = std::vector<std::string>{"p2"};
    auto* breakLine = SketchItemFactory::CreateSketchItem<BreakLineItem>(*descriptor);
    ASSERT_NE(breakLine, nullptr);
    ASSERT_EQ(breakLine->ReplacedLinePathName, "p2");
    auto* box =
        SketchItemFactory::GetFactory(SketchItemType::Rectangle).CreateStandardItem([](BaseDescriptor& d) {
            d.Position = {100, 20};
            d.LineThickness = 2;
            d.Color = math::types::Color(0, 0, 0, 1);
        });
    ASSERT_NE(box, nullptr);
    const float height = sheet.view->SvgHeight;
    ASSERT_EQ(height, 100.0F);

    // The export gets the sheet's text afresh, so the renamed path checked below is the export's
    // work on its own document.
    const std::string svg = ExportSketchSvg(TwoPathSheet(), {breakLine, box}, height);
    const fs::path file = folder / "sheet.svg";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // xmllint opens it.
    std::ofstream(file, std::ios::binary) << svg;
    const std::string id = breakLine->SvgId();
    EXPECT_NE(id, "p2");
    EXPECT_EQ(XPath(file, "count(//*[local-name()='path'])"), "3") << "the two paths and the rectangle";
    EXPECT_EQ(XPath(file, "count(//*[@id='p2'])"), "0");
    EXPECT_EQ(XPath(file, "string(//*[@id='" + id + "']/@d)"), "M 70 50 L 140 50") << "the sheet's own path";

    const fs::path png = folder / "sheet.png";
    Run("rsvg-convert -b white '" + file.string() + "' -o '" + png.string() + "'");
    std::ifstream in(png, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const shared::Image image = shared::ImageCodec::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // At this width one pixel is one SVG unit, which lets the checks below use sheet coordinates
    // as pixel positions.
    ASSERT_EQ(image.width, 200);
    // p2 runs from x = 70 to 140 at y = 50 with a stroke 2 wide, so this pixel lies well within
    // it.
    EXPECT_TRUE(Dark(image, 100, 50)) << "the broken-off path is still drawn";
    const auto outline = box->VerticesWorld();
    ASSERT_GE(outline.size(), 2U);
    const auto middle = (outline[0] + outline[1]) / 2.0F;
    // World y grows upwards and image rows downwards, hence the flip: a world y of 20 would be row
    // 80.
    EXPECT_TRUE(Dark(image, static_cast<int>(middle.x), static_cast<int>(height - middle.y)))
        << "the rectangle's edge at " << middle.x << ", " << height - middle.y;
    EXPECT_FALSE(Dark(image, 5, 5)) << "paper elsewhere";

    // An unclosed tag fails in the parser, before the root element or any item is looked at.
    EXPECT_THROW(ExportSketchSvg("<svg", {}, height), base::FormatError);
}

}  // namespace
}  // namespace qzr::pid::sketch
