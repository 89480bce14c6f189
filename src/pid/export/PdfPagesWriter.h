#pragma once

// A PDF document built page by page in memory: pages that show a JPEG picture (its bytes embedded
// unchanged), pages covered by a drawn picture of another document's page, and titles in the standard
// font Helvetica Bold. A page stays open for titles until the next page begins or the document is
// finished.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qzr::pid {

struct PdfColor {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
};

class PdfPagesWriter {
public:
    PdfPagesWriter();
    ~PdfPagesWriter();
    PdfPagesWriter(const PdfPagesWriter&) = delete;
    PdfPagesWriter& operator=(const PdfPagesWriter&) = delete;

    std::int32_t PageCount() const { return _pages; }
    // A new page of the size in points. A size below one point is a base::ArgumentError.
    void BeginPage(double width, double height);
    // Draws the JPEG at (x, y) from the page's top left in the size given and a rectangle of `frameWidth`
    // points in `frame` along its edges. No JPEG bytes are a base::ArgumentError.
    void DrawJpeg(std::span<const std::uint8_t> jpeg, double x, double y, double width, double height,
                  double frameWidth, PdfColor frame);
    // Covers the page with a picture of `pixelWidth` × `pixelHeight` RGBA pixels, top row first.
    void DrawPicture(std::span<const std::uint8_t> rgba, std::int32_t pixelWidth, std::int32_t pixelHeight);
    // The text centred on `centerX`, its top at `top`, in Helvetica Bold of `size` points.
    void DrawTitle(const std::string& text, double centerX, double top, double size, PdfColor color);
    // Ends the last page and the document. Failures are base::IOError naming the cause.
    std::vector<std::uint8_t> Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::int32_t _pages = 0;
};

}  // namespace qzr::pid
