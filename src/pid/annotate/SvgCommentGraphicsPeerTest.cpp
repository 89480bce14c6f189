// A sheet comment written as SVG is read by rsvg-convert (the text where the comment stands, the leader
// line between it and the element, XML special characters kept as text), and painted on a PDF page that
// pdftotext reads back.

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "pid/annotate/SvgCommentGraphics.h"
#include "pid/export/SheetCommentPdf.h"
#include "pid/export/SheetPdfWriter.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid::annotate {
namespace {

namespace fs = std::filesystem;
using math::types::Vector2;

// Each test gets a scratch folder named after the process id, so test processes running side by
// side do not overwrite each other's sheet files.
class SvgCommentGraphicsPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qzr_svg_comment_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code the removal does not throw for a file system error, so a leftover
        // folder cannot fail a test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A non-zero exit status is recorded as a failure together with the command and its output,
    // but the test goes on and the caller still gets the output.
    std::string Run(const std::string& command) {
        int status = 0;
        std::string out = testing::RunCommand(command, status);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        return out;
    }
    shared::Image Render(const std::string& svg) {
        const fs::path file = folder / "sheet.svg";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the converter opens it.
        std::ofstream(file, std::ios::binary) << svg;
        const fs::path png = folder / "sheet.png";
        // The white background is needed because the pixel checks ignore alpha: a transparent
        // black pixel would count as dark.
        Run("rsvg-convert -b white '" + file.string() + "' -o '" + png.string() + "'");
        std::ifstream in(png, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        return shared::ImageCodec::Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // True when the three colour channels average below 128. The pixel has to lie inside the
    // image, as the index is not checked.
    static bool Dark(const shared::Image& image, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] < 3 * 128;
    }
    // Counts over half-open ranges: column x1 and row y1 are not included.
    static int DarkIn(const shared::Image& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += Dark(image, x, y) ? 1 : 0;
            }
        }
        return n;
    }

    fs::path folder;
};

TEST_F(SvgCommentGraphicsPeerTest, TheSvgShowsTheTextAndTheLeaderLineWhereTheyStand) {
    // A 200 x 100 sheet; y up in the sheet, so the text's top at y 80 is 20 pixels below the SVG's top.
    SvgCommentShape comment;
    comment.Id = "c1";
    comment.Text = "P&ID <pump> \"A\"\nsecond line";
    comment.Position = {100, 80};
    // From the element to the text's lower left corner.
    comment.LeaderLine = {{20, 20}, {100, 77.5F}};
    // At this size the text box reaches a quarter em, 2.5, below the position, which is the 77.5
    // of the leader line's second point.
    comment.FontSize = 10;
    const auto elements = SvgCommentToSvgElements(comment, 100);
    ASSERT_EQ(elements.size(), 3U) << "the leader line and a text a line";
    EXPECT_EQ(elements[0].Name, "path");
    EXPECT_EQ(elements[1].Text, "P&ID <pump> \"A\"");
    EXPECT_EQ(elements[2].Text, "second line");
    const std::string svg = WriteSvgDocument(200, 100, elements);
    EXPECT_NE(svg.find("P&amp;ID &lt;pump&gt; &quot;A&quot;"), std::string::npos) << svg;

    const shared::Image page = Render(svg);
    ASSERT_EQ(page.width, 200);
    ASSERT_EQ(page.height, 100);
    // The baselines fall on pixel rows 100 - 80 + 10 = 30 and 42, so rows 20 to 45 take in both
    // lines.
    EXPECT_GT(DarkIn(page, 100, 20, 180, 46), 20) << "the two lines of text below the comment's top";
    EXPECT_EQ(DarkIn(page, 0, 0, 95, 15), 0) << "nothing above and left of the text";
    // The leader line runs from the element (20, 80 in pixels) towards the text's box.
    const std::vector<Vector2>& leader = comment.LeaderLine;
    // The midpoint is (60, 48.75), or row 51.25 in the picture. The 5 x 5 window round it, columns
    // 58 to 62 and rows 50 to 54, absorbs the truncation to whole pixels.
    const Vector2 mid = (leader[0] + leader[1]) * 0.5F;
    EXPECT_GT(DarkIn(page, static_cast<int>(mid.x) - 2, 100 - static_cast<int>(mid.y) - 2,
                     static_cast<int>(mid.x) + 3, 100 - static_cast<int>(mid.y) + 3),
              0);

    // Hidden, the line is left out; an isolation point draws its circle around the text.
    comment.LineVisible = false;
    comment.IsIsolationPoint = true;
    comment.Text = "7";
    const auto isolation = SvgCommentToSvgElements(comment, 100);
    ASSERT_EQ(isolation.size(), 2U);
    EXPECT_EQ(isolation[0].Name, "circle");
    const shared::Image circled = Render(WriteSvgDocument(200, 100, isolation));
    int edge = 0;
    // The circle is centred on pixel (100, 20) with radius 8, so its stroke, one unit wide, covers
    // about half of columns 107 and 108. That leaves mid grey, hence the looser limit of 200
    // instead of Dark.
    for (int x = 106; x <= 110; ++x) {
        const std::size_t i = (static_cast<std::size_t>(20) * circled.width + x) * 4;
        edge += circled.rgba[i] < 200 ? 1 : 0;
    }
    EXPECT_GT(edge, 0) << "the circle's right edge";
    // This pixel is about 7.1 from the centre, inside the stroke's inner edge at 7.5, and right of
    // the text box, which ends at x 102.5.
    EXPECT_FALSE(Dark(circled, 100 + 4, 20 - 6)) << "inside the circle away from the text is white";
    EXPECT_EQ(DarkIn(circled, 10, 60, 60, 95), 0) << "no leader line";
}

TEST_F(SvgCommentGraphicsPeerTest, TheCommentIsRealTextOnThePdfPage) {
    const auto parameters = PidExportParameters::Calculate(math::types::Rect(0, 0, 200, 100));
    ASSERT_TRUE(parameters);
    const fs::path pdf = folder / "sheet.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 200, 100);
    cairo_t* cr = cairo_create(surface);
    SheetPdfPainter painter(cr, *parameters);
    SvgCommentShape comment;
    comment.Text = "CHECK-VALVE-12\nopen";
    comment.Position = {100, 80};
    comment.LeaderLine = {{20, 20}, {100, 78}};
    comment.FontSize = 8;
    PaintSvgComment(painter, comment);
    cairo_destroy(cr);
    // Finishing the surface completes the PDF file, so it has to come before pdftotext reads it.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    const std::string text = Run("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(text.find("CHECK-VALVE-12"), std::string::npos) << text;
    EXPECT_NE(text.find("open"), std::string::npos) << text;
}

TEST(SvgCommentGraphicsTest, LinesSplitAtEveryKindOfBreakAndFontSizesGrowWithTheBox) {
    // The "\r\n" pair counts as one break; taken as two it would put an empty line between "a" and
    // "b".
    EXPECT_EQ(SvgCommentLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SvgCommentLines(""), (std::vector<std::string>{""}));
    const struct {
        float side;
        double factor;
    } sizes[] = {{0, 1}, {10, 1}, {-3, 1}, {10.5F, 2}, {50, 2}, {100, 2}, {101, 3}, {500, 3}};
    for (const auto& c : sizes) {
        // The other side is 1000 longer, so the side in the table is the smaller one and decides
        // the factor.
        EXPECT_DOUBLE_EQ(SvgCommentFontSize(c.side, c.side + 1000), c.factor) << c.side;
    }
    EXPECT_DOUBLE_EQ(SvgCommentFontSize(std::numeric_limits<float>::quiet_NaN(), 5), 1.0);
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // "\x01b" would be a single character.
    EXPECT_EQ(SvgEscape(std::string("a\x01"
                                    "b<")),
              "ab&lt;")
        << "control characters XML cannot hold go";
}

}  // namespace
}  // namespace qzr::pid::annotate
