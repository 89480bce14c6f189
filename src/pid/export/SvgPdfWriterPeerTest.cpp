/*
 * Writes a small SVG page as PDF and checks the result through poppler's own programs instead of
 * reading the PDF bytes. One temporary file goes to pdfinfo for the page size, to pdftotext for
 * the text and to pdftoppm for a picture, which is decoded and sampled at three points. The last
 * check needs no file: a cut-off SVG has to end in a format error.
 */
#include "pid/export/SvgPdfWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Errors.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"

// A generated drawing page as PDF, read back by poppler's command-line tools.

namespace qzr::pid {
namespace {

using qzr::testing::CommandOutput;

TEST(SvgPdfWriterPeerTest, PopplerFindsThePagesSizeItsFilledOutlinesAndItsText) {
    const std::string svg =
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
        "viewBox=\"0 0 354.33 177.165\"><g id=\"layer1\"><text x=\"20\" y=\"160\" "
        "style=\"font-size:12px;fill:#000000\">Pump P-101 1:50</text></g><g id=\"layer3\"><g id=\"Group1\">"
        "<path d=\" M 50.000 50.000 L 150.000 50.000 L 150.000 100.000 L 50.000 100.000 Z\" "
        "style=\"stroke:#C00000;stroke-width:0.7;fill:#C00000;fill-rule:evenodd;\" /></g></g></svg>";
    // Millimetres to points: 100 mm give 283.465 and 50 mm give 141.7325, the size pdfinfo has to
    // report below.
    const double width = 100 * 2.83465;
    const double height = 50 * 2.83465;
    const std::vector<std::uint8_t> pdf =
        WriteSvgAsPdf(std::vector<std::uint8_t>(svg.begin(), svg.end()), width, height);
    // The process id keeps test runs that share the temporary directory apart.
    const auto directory =
        std::filesystem::temp_directory_path() / ("qzr-svgpdf-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const auto file = directory / "page.pdf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before pdfinfo opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    const std::string info = CommandOutput("pdfinfo '" + file.string() + "'");
    EXPECT_NE(info.find("Page size:       283.465 x 141.732 pts"), std::string::npos) << info;
    EXPECT_NE(CommandOutput("pdftotext '" + file.string() + "' -").find("Pump P-101 1:50"),
              std::string::npos);
    int status = -1;
    // At 72 dpi one pixel is one point, and -singlefile names the picture page.png without a page
    // number.
    CommandOutput(
        "pdftoppm -r 72 -png -singlefile '" + file.string() + "' '" + (directory / "page").string() + "'",
        &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(directory / "page.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const shared::Image image = shared::ImageCodec::Decode(bytes);
    // The point (100, 75) becomes pixel (80, 60), whose first byte is at (60 * width + 80) * 4.
    const auto at = [&](double x, double y) {
        // User units to the 72 dpi picture: 283.46 / 354.33 = 0.8.
        const std::size_t i =
            (static_cast<std::size_t>(y * 0.8) * image.width + static_cast<std::size_t>(x * 0.8)) * 4;
        return std::array<int, 3>{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
    };
    // The rectangle spans x 50 to 150 and y 50 to 100: the first point is inside, the second to
    // its right, the third below it and above the text.
    EXPECT_EQ(at(100, 75), (std::array<int, 3>{0xC0, 0, 0}));
    EXPECT_EQ(at(200, 75), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(at(100, 130), (std::array<int, 3>{255, 255, 255}));
    // With an error code the removal reports a failure there instead of throwing, so a leftover
    // directory does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    EXPECT_THROW(WriteSvgAsPdf(std::vector<std::uint8_t>{'<', 's'}, 10, 10), base::FormatError);
}

}  // namespace
}  // namespace qzr::pid
