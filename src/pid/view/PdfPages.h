#pragma once

// The pages of a PDF read and drawn in this process by poppler. Poppler bounds neither the time nor the
// memory one page costs and cannot be stopped, so the viewer never calls this itself: PdfDocument runs it
// in the drawing program (PdfRenderProgram.cc) under limits. The benchmark's baseline calls it directly.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qzr::pid {

// One line of a text found on a page, in points from the page's top-left corner, y growing downward.
// `Continued` marks a line that the next one continues (a match over several lines).
struct PdfFoundLine {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    std::uint32_t Continued = 0;
    std::uint32_t Unused = 0;
};

class PdfPages {
public:
    // A file poppler cannot read is a std::runtime_error with poppler's cause.
    explicit PdfPages(std::span<const std::uint8_t> bytes);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    std::int32_t Count() const;
    // In points; a page without a usable size is an A4 sheet.
    std::pair<double, double> Size(std::int32_t index) const;
    // The page's own turn in degrees clockwise, as the document states it: 0, 90, 180 or 270. Poppler
    // shows pages turned by it (Size and the drawings are of the page as shown).
    std::int32_t Rotation(std::int32_t index) const;
    // Draws the page over white into `width` × `height` pixels of RGBA, top row first.
    void Render(std::int32_t index, std::int32_t width, std::int32_t height, std::uint8_t* rgba) const;
    // Draws the part of the page from (x, y) (points from its bottom-left corner, as it is shown) of
    // `areaWidth` × `areaHeight` points over white into `width` × `height` pixels, top row first.
    void RenderArea(std::int32_t index, double x, double y, double areaWidth, double areaHeight,
                    std::int32_t width, std::int32_t height, std::uint8_t* rgba) const;

    // The page's links to addresses, in its order, with their rectangles in points from its top-left
    // corner; at most `maxLinks`, with at most `maxBytes` of addresses together.
    struct Link {
        double Left = 0;
        double Top = 0;
        double Width = 0;
        double Height = 0;
        std::string Uri;
    };
    std::vector<Link> Links(std::int32_t index, std::size_t maxLinks, std::size_t maxBytes) const;

    // Every place on the page where `term` is written, ignoring case, one entry a line, in reading order.
    std::vector<PdfFoundLine> Find(std::int32_t index, const std::string& term) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qzr::pid
