#include "pid/view/PdfDocument.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::pid {
namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PDF whose first page (200 × 100 points) has a black square at (20, 10)–(60, 50) from its top-left
// corner, and whose second page is an empty 300 × 400 points.
std::vector<std::uint8_t> TwoPages() {
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bytes, 200, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 20, 10, 40, 40);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_pdf_surface_set_size(surface, 300, 400);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

std::uint8_t Red(const PdfDocument::Picture& p, int x, int y) {
    return p.Rgba[(static_cast<std::size_t>(y) * p.Width + x) * 4];
}

TEST(PdfDocumentTest, PagesAreCountedSizedAndDrawnTopRowFirst) {
    const PdfDocument document(TwoPages(), "two.pdf");
    ASSERT_EQ(document.PageCount(), 2);
    EXPECT_EQ(document.PageSize(0), math::types::Vector2(200, 100));
    EXPECT_EQ(document.PageSize(1), math::types::Vector2(300, 400));
    EXPECT_THROW(document.PageSize(2), base::ArgumentOutOfRangeError);

    const PdfDocument::Picture picture = document.RenderPage(0, 2.0F);
    ASSERT_EQ(picture.Width, 400);
    ASSERT_EQ(picture.Height, 200);
    // Inside the square (from the top-left), then the white page around it, everything opaque.
    EXPECT_LT(Red(picture, 80, 60), 20);
    EXPECT_GT(Red(picture, 80, 150), 235);
    EXPECT_GT(Red(picture, 300, 60), 235);
    EXPECT_EQ(picture.Rgba[3], 255);
}

TEST(PdfDocumentTest, AScaleBeyondTheLimitsIsReducedToThem) {
    const PdfDocument document(TwoPages(), "two.pdf");
    const PdfDocument::Picture picture = document.RenderPage(1, 1000.0F);
    EXPECT_LE(std::max(picture.Width, picture.Height), PdfDocument::MaxSide);
    EXPECT_LE(static_cast<std::int64_t>(picture.Width) * picture.Height, PdfDocument::MaxPixels);
    EXPECT_NEAR(static_cast<double>(picture.Width) / picture.Height, 0.75, 0.01);
    EXPECT_EQ(document.ScaleForSide(1, 800), 2.0F);
}

TEST(PdfDocumentTest, AFileThatIsNoPdfNamesTheFileAndTheCause) {
    const std::string text = "%PDF-1.4 this is no document";
    try {
        PdfDocument document(std::vector<std::uint8_t>(text.begin(), text.end()), "broken.pdf");
        FAIL() << "read a broken file";
    } catch (const base::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.pdf"), std::string::npos) << e.what();
    }
    EXPECT_THROW(PdfDocument(std::vector<std::uint8_t>(), "empty.pdf"), base::FormatError);
}

}  // namespace
}  // namespace qzr::pid
