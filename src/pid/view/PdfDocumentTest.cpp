/*
 * Checks the PDF document class from outside, through its public calls, on small files built in
 * memory. Plain pages come from cairo, so their sizes and the colours at chosen pixels are known
 * beforehand; costly files come from the test support helpers and are opened under tightened
 * limits. Tests that poll follow one pattern: start the work, see that nothing is ready yet, then
 * poll with short sleeps until a deadline. After a page fails, the same document is used again,
 * because one bad page must not spoil the others.
 */
#include "pid/view/PdfDocument.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "pid/view/PdfRenderWire.h"
#include "pid/view/PdfTestSupport.h"
#include "testing/base/PeakMemory.h"

namespace qzr::pid {
namespace {

using namespace testsupport;

// Cairo hands over the PDF in pieces through this callback, so each piece is added at the end.
// `closure` is the vector that TwoPages gave when it created the surface.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PDF whose first page (200 × 100 points) has a black square at (20, 10)–(60, 50) from its top-left
// corner, and whose second page is an empty 300 × 400 points.
std::vector<std::uint8_t> TwoPages() {
    // Cairo keeps a pointer to this vector and writes through it until the surface is finished.
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bytes, 200, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 20, 10, 40, 40);
    cairo_fill(cr);
    cairo_show_page(cr);
    // The size applies to the page begun after the last cairo_show_page, so it is set between the
    // two calls; the second call then emits a page with nothing drawn on it.
    cairo_pdf_surface_set_size(surface, 300, 400);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing flushes the rest of the PDF through Append, so it must happen before `bytes` is
    // returned.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

// Rows lie one after another from the top, four bytes a pixel: in a picture 400 wide, (80, 60) is
// at (60 * 400 + 80) * 4 = 96320. The position is not checked, so callers must stay inside the
// picture.
std::uint8_t Red(const PdfDocument::Picture& p, int x, int y) {
    return p.Rgba[(static_cast<std::size_t>(y) * p.Width + x) * 4];
}

TEST(PdfDocumentTest, PagesAreCountedSizedAndDrawnTopRowFirst) {
    const PdfDocument document(TwoPages(), "two.pdf");
    ASSERT_EQ(document.PageCount(), 2);
    EXPECT_EQ(document.PageSize(0), math::types::Vector2(200, 100));
    EXPECT_EQ(document.PageSize(1), math::types::Vector2(300, 400));
    EXPECT_THROW(document.PageSize(2), base::ArgumentOutOfRangeError);

    // At two pixels a point the square covers columns 40 to 120 and rows 20 to 100.
    const PdfDocument::Picture picture = document.RenderPage(0, 2.0F);
    ASSERT_EQ(picture.Width, 400);
    ASSERT_EQ(picture.Height, 200);
    // Inside the square (from the top-left), then the white page around it, everything opaque.
    EXPECT_LT(Red(picture, 80, 60), 20);
    // This pixel tells the row order: with the bottom row first the square would lie in rows 100
    // to 180 and row 150 would be black.
    EXPECT_GT(Red(picture, 80, 150), 235);
    EXPECT_GT(Red(picture, 300, 60), 235);
    EXPECT_EQ(picture.Rgba[3], 255);
}

TEST(PdfDocumentTest, AScaleBeyondTheLimitsIsReducedToThem) {
    const PdfDocument document(TwoPages(), "two.pdf");
    // Unreduced, this would be 300000 × 400000 pixels. For a 3:4 page MaxPixels binds before
    // MaxSide, at about 3547 × 4729.
    const PdfDocument::Picture picture = document.RenderPage(1, 1000.0F);
    EXPECT_LE(std::max(picture.Width, picture.Height), PdfDocument::MaxSide);
    EXPECT_LE(static_cast<std::int64_t>(picture.Width) * picture.Height, PdfDocument::MaxPixels);
    EXPECT_NEAR(static_cast<double>(picture.Width) / picture.Height, 0.75, 0.01);
    // The longer side is 400 points, so 800 pixels need a scale of 2.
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

TEST(PdfDocumentTest, APageOfEndlessWorkFailsAtTheTimeLimitWithoutHoldingUpTheCallerOrTheOtherPages) {
    // The shortened limit keeps the test quick, and its value is looked for in the error text
    // below.
    PdfDocument document(HostileThenPlain(FormFanOut()), "fan-out.pdf", {.Time = std::chrono::seconds(2)});
    ASSERT_EQ(document.PageCount(), 2);

    // Begun, the page is drawn elsewhere: asking for it gives nothing yet, and the caller goes on.
    ASSERT_TRUE(document.BeginPage(0, 4.0F));
    EXPECT_TRUE(document.PageInProgress());
    EXPECT_FALSE(document.PollPage().has_value());
    EXPECT_FALSE(document.BeginPage(1, 1.0F)) << "one page at a time";
    std::optional<PdfDocument::PageOutcome> outcome;
    // A deadline far beyond the limit turns a drawing that never ends into a failed test instead
    // of a stuck one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(outcome = document.PollPage()) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->Index, 0);
    EXPECT_TRUE(outcome->Drawn.Rgba.empty());
    // Messages count pages from 1, while Index counts from 0.
    EXPECT_NE(outcome->Error.find("The page 1 of the PDF file fan-out.pdf cannot be drawn"),
              std::string::npos)
        << outcome->Error;
    EXPECT_NE(outcome->Error.find("2 s"), std::string::npos) << outcome->Error;

    // The other page is drawn as before; waited for, the endless one is refused again.
    const PdfDocument::Picture plain = document.RenderPage(1, 1.0F);
    // At scale 1 pixels and points coincide.
    EXPECT_LT(Red(plain, 40, 30), 20);
    EXPECT_GT(Red(plain, 150, 30), 235);
    EXPECT_THROW(document.RenderPage(0, 1.0F), base::FormatError);
}

TEST(PdfDocumentTest, AHugePictureOnAPageCostsTheViewerNoMemory) {
    if (!pdfwire::MemoryLimited) {
        GTEST_SKIP() << "the drawing program's memory is not bounded under a sanitizer";
    }
    const std::vector<std::uint8_t> bytes = HostileThenPlain(HugeImage());
    ASSERT_LT(bytes.size(), 4u << 20);
    PdfDocument document(bytes, "picture.pdf", {.MemoryBytes = 512u << 20});
    // The peak is reset once the document is open, so that building and opening the file do not
    // count towards the drawing.
    testing::ResetPeakMemory();
    const std::int64_t before = testing::PeakKilobytes();
    // Either result is accepted, a picture 200 points × 2 = 400 pixels wide or an error naming the
    // page; the memory measured afterwards is what matters.
    try {
        const PdfDocument::Picture picture = document.RenderPage(0, 2.0F);
        EXPECT_EQ(picture.Width, 400);
    } catch (const base::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("The page 1 of the PDF file picture.pdf"), std::string::npos)
            << e.what();
    }
    // The page's picture is 320 KB; poppler's work stayed in the drawing program.
    EXPECT_LT(testing::PeakKilobytes() - before, 64 * 1024);
    EXPECT_EQ(document.RenderPage(1, 1.0F).Width, 200);
}

TEST(PdfDocumentTest, ADocumentOpensBesideTheCallerWhoPollsUntilItIsRead) {
    PdfDocument::Opening opening(testsupport::SlowToOpen(500), "slow.pdf");
    // The drawing program reads 250 000 pages while the caller goes on.
    EXPECT_EQ(opening.Poll(), nullptr);
    // Counts the poll made just above.
    int polls = 1;
    std::unique_ptr<PdfDocument> document;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (document == nullptr && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        document = opening.Poll();
        ++polls;
    }
    ASSERT_NE(document, nullptr);
    EXPECT_GT(polls, 1);
    EXPECT_EQ(document->PageCount(), 250000);
    EXPECT_EQ(document->PageSize(249999), math::types::Vector2(200, 100));
    EXPECT_EQ(document->RenderPage(7, 1.0F).Width, 200);
    // The opening has already given its document away and cannot answer twice.
    EXPECT_THROW(opening.Poll(), base::InvalidOperationError);
}

TEST(PdfDocumentTest, ADocumentThatTakesTooLongToOpenIsGivenUpAtTheLimitNamingTheFile) {
    PdfDocument::Opening opening(testsupport::SlowToOpen(1000), "slower.pdf",
                                 {.Time = std::chrono::seconds(1)});
    std::string error;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // A filled `error` ends the loop, so Poll is not called again here after it has thrown.
    while (error.empty() && std::chrono::steady_clock::now() < giveUp) {
        try {
            // Null means still reading; a document given here would mean that the limit did not
            // hold.
            ASSERT_EQ(opening.Poll(), nullptr);
        } catch (const base::FormatError& e) {
            error = e.what();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Past the time, or (without sanitizers) past the memory of a million pages.
    EXPECT_EQ(error.rfind("The PDF file slower.pdf cannot be read: it ", 0), 0u) << error;
    // An error uses up the opening just as a document does.
    EXPECT_THROW(opening.Poll(), base::InvalidOperationError);
    // A plain document opens the same way.
    PdfDocument::Opening plain(TwoPages(), "two.pdf");
    std::unique_ptr<PdfDocument> document;
    // Shares the deadline set before the first loop.
    while (document == nullptr && std::chrono::steady_clock::now() < giveUp) {
        document = plain.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->PageCount(), 2);
}

}  // namespace
}  // namespace qzr::pid
