#pragma once

// The pages of a PDF read and drawn in this process by poppler. Poppler bounds neither the time nor the
// memory one page costs and cannot be stopped, so the viewer never calls this itself: PdfDocument runs it
// in the drawing program (PdfRenderProgram.cc) under limits. The benchmark's baseline calls it directly.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace qzr::pid {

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
    // Draws the page over white into `width` × `height` pixels of RGBA, top row first.
    void Render(std::int32_t index, std::int32_t width, std::int32_t height, std::uint8_t* rgba) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qzr::pid
