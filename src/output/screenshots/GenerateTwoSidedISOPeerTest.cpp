// The two-sided isometric documents and the picture pages as independent readers see them: poppler's
// pdfinfo (pages and sizes), pdftotext (the titles, page by page) and pdftoppm (where the picture and its
// frame lie).

#include "output/screenshots/GenerateTwoSidedISO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/screenshots/PdfGenerationUtils.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"
#include "testing/core/TempFolder.h"

namespace qzr::output {
namespace {

namespace fs = std::filesystem;

// A JPEG of one colour.
std::vector<std::uint8_t> Jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    shared::Image image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the product is computed in std::size_t and not in int.
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = 255;
    }
    // JPEG is lossy, so the tests below compare colours with thresholds and not with exact values.
    return shared::ImageCodec::EncodeJpeg(image, 95);
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode matters: a text stream may change line end bytes on some platforms and damage
    // the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A command that fails marks the test as failed but does not stop it; the output is returned
// either way, so the caller's own checks still run on it.
std::string Checked(const std::string& command) {
    int status = 0;
    std::string out = testing::RunCommand(command, status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

// A sheet drawing of `pages` A4 pages, each with its number written on it.
fs::path Sheet(const fs::path& folder, const std::string& name, int pages) {
    pid::PdfPagesWriter writer;
    for (int page = 1; page <= pages; ++page) {
        // The sheet's name is part of its own text, which matters for the title checks: it must
        // not be mistaken for the title that AddDoublePage draws.
        writer.BeginPage(595, 842);
        writer.DrawTitle(name + " page " + std::to_string(page), 297, 400, 20, {0, 0, 0});
    }
    const fs::path path = folder / (name + ".pdf");
    Write(path, writer.Finish());
    return path;
}

shared::Image Rendered(const fs::path& pdf, int page, const fs::path& folder) {
    const fs::path out = folder / ("page" + std::to_string(page));
    // At 72 dots an inch one pixel is one point, so page sizes and positions in points can be
    // compared with pixels directly. With -singlefile pdftoppm adds no page number to the name, so
    // the result is `out` plus ".png".
    Checked("pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
        pdf.string() + "' '" + out.string() + "'");
    std::ifstream in(out.string() + ".png", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return shared::ImageCodec::Decode(bytes);
}

// Points into the image's own buffer, so the image must outlive the pointer. Rows run from the
// top, four bytes a pixel: in an image 1000 wide, (500, 250) starts at byte (250 * 1000 + 500) * 4
// = 1002000. The coordinates are not checked.
const std::uint8_t* Pixel(const shared::Image& image, int x, int y) {
    return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST(GenerateTwoSidedISOPeerTest, ThePicturePageIsThePicturesSizeWithThePictureScaledAndFramedInItsMiddle) {
    testing::TempFolder folder("qzr-picture-page");
    struct Case {
        float scale;
        int left;  // where the picture begins, in pixels at 72 dots an inch
        int top;
    };
    // The page keeps the size of the 1000 x 500 picture. At scale 0.9 a tenth of each side is left
    // over and split in two: 1000 * 0.1 / 2 = 50 on the left and 500 * 0.1 / 2 = 25 at the top. At
    // scale 1 there is no margin.
    for (const Case c : {Case{1.0F, 0, 0}, Case{0.9F, 50, 25}}) {
        SCOPED_TRACE(c.scale);
        pid::PdfPagesWriter writer;
        PdfGenerationUtils::DrawImageScaled(writer, Jpeg(1000, 500, 200, 40, 40), c.scale, 0, 0);
        const fs::path pdf = folder.Path() / "picture.pdf";
        Write(pdf, writer.Finish());
        const std::string info = Checked("pdfinfo '" + pdf.string() + "'");
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        EXPECT_NE(info.find("1000 x 500 pts"), std::string::npos) << info;
        const shared::Image page = Rendered(pdf, 1, folder.Path());
        ASSERT_EQ(page.width, 1000);
        ASSERT_EQ(page.height, 500);
        // Red inside the picture, white outside it, the frame's blue grey along its edge.
        const std::uint8_t* inside = Pixel(page, c.left + 20, c.top + 20);
        EXPECT_GT(inside[0], 150);
        EXPECT_LT(inside[1], 90);
        // The middle of the picture's top edge. The picture's red is 200, so a value below 150 can
        // only come from the frame.
        const std::uint8_t* frame = Pixel(page, c.left + 500, std::max(0, c.top));
        EXPECT_LT(frame[0], 150) << "the frame's colour, not the picture's red";
        // A picture that fills its page has no margin to look at, so these checks need a left edge
        // above 0.
        if (c.left > 0) {
            const std::uint8_t* margin = Pixel(page, c.left / 2, c.top / 2);
            EXPECT_GT(margin[0], 240);
            EXPECT_GT(margin[1], 240);
            EXPECT_GT(margin[2], 240);
            // At 0.9 the picture ends at (950, 475): the pixel (930, 455) still lies inside it,
            // and (975, 488) below lies in the far margin.
            const std::uint8_t* end = Pixel(page, 1000 - c.left - 20, 500 - c.top - 20);
            EXPECT_GT(end[0], 150) << "the picture ends where its scale says";
            EXPECT_GT(Pixel(page, 1000 - c.left / 2, 500 - c.top / 2)[1], 240);
        }
    }
}

TEST(GenerateTwoSidedISOPeerTest, EachSheetsPagesAreTitledOnTheFirstAndFollowedByItsPicture) {
    testing::TempFolder folder("qzr-two-sided");
    const fs::path output = folder.Path() / "iso.pdf";
    GenerateTwoSidedISO document(output.string());
    const struct {
        std::string title;
        int pages;
    } sheets[] = {{"P-100-Sheet1", 2}, {"P-200-Sheet1", 1}};
    for (const auto& sheet : sheets) {
        core::Routine add =
            document.AddDoublePage(sheet.title, Jpeg(1000, 500, 40, 40, 200),
                                   "file://" + Sheet(folder.Path(), sheet.title, sheet.pages).string());
        // Each Step runs the routine to its next yield; the loop ends when it has finished, so the
        // first sheet is complete before the second begins.
        while (add.Step()) {
        }
    }
    // Creating and stepping the routine are both inside the block, so the error is caught
    // whichever of them raises it.
    EXPECT_THROW(
        {
            core::Routine add =
                document.AddDoublePage("Broken", Jpeg(10, 10, 0, 0, 0), (folder.Path() / "no.pdf").string());
            while (add.Step()) {
            }
        },
        std::exception);
    // Two sheet pages and a picture, then one sheet page and a picture: 2 + 1 + 1 + 1 = 5. The
    // pictures are therefore pages 3 and 5, and the second sheet starts on page 4.
    EXPECT_EQ(document.PageCount(), 5) << "the sheet that cannot be read adds nothing";
    bool finished = false;
    document.Finish([&finished] { finished = true; });
    EXPECT_TRUE(finished);

    const std::string info = Checked("pdfinfo '" + output.string() + "'");
    EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
    const auto text = [&](int page) {
        return Checked("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                   output.string() + "' -");
    };
    EXPECT_NE(text(1).find("P-100-Sheet1"), std::string::npos) << "the title on the sheet's first page";
    // The sheet's own second page reads "P-100-Sheet1 page 2", but sheet pages are added as
    // rendered pictures, which hold no text for pdftotext. What it finds is the drawn title alone.
    EXPECT_EQ(text(2).find("P-100-Sheet1"), std::string::npos) << "not on its second";
    EXPECT_NE(text(4).find("P-200-Sheet1"), std::string::npos);
    for (const int picture : {3, 5}) {
        const shared::Image page = Rendered(output, picture, folder.Path());
        EXPECT_EQ(page.width, 1000) << picture;
        EXPECT_EQ(page.height, 500) << picture;
        EXPECT_GT(Pixel(page, 500, 250)[2], 150) << "the picture on page " << picture;
        // The picture is drawn at 0.9, so its margin is 50 wide and 25 high and (20, 10) lies in
        // it.
        EXPECT_GT(Pixel(page, 20, 10)[1], 240) << "the margin of page " << picture;
    }
    const shared::Image sheetPage = Rendered(output, 1, folder.Path());
    // The sheet is rendered at three times its size in pixels, yet the page keeps the size in
    // points.
    EXPECT_EQ(sheetPage.width, 595) << "the sheet's own page size";
    EXPECT_EQ(sheetPage.height, 842);
}

}  // namespace
}  // namespace qzr::output
