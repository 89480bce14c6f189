#pragma once

// A PDF file held in memory for showing its pages: the number of pages, each page's size in points and the
// page drawn into an RGBA picture at a scale. Reading and drawing go through poppler, which nothing outside
// this file sees.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::pid {

class PdfDocument {
public:
    // The largest page picture drawn: a bigger scale is reduced to fit.
    static constexpr std::int32_t MaxSide = 8192;
    static constexpr std::int64_t MaxPixels = 1LL << 24;
    static constexpr std::size_t MaxBytes = 512u * 1024u * 1024u;

    struct Picture {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        // Top row first, four bytes a pixel (red, green, blue, alpha), the page's white under its content.
        std::vector<std::uint8_t> Rgba;
    };

    // A file that is no PDF, a locked one, one without pages or one beyond MaxBytes is a base::FormatError
    // naming `name` and the cause.
    PdfDocument(std::span<const std::uint8_t> bytes, const std::string& name);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    std::int32_t PageCount() const { return _pageCount; }
    // In points; an index outside the pages is a base::ArgumentOutOfRangeError.
    math::types::Vector2 PageSize(std::int32_t index) const;
    // The page drawn at `scale` pixels a point (reduced to the limits above).
    Picture RenderPage(std::int32_t index, float scale) const;
    // The scale at which the page's longer side is `side` pixels, within the limits.
    float ScaleForSide(std::int32_t index, std::int32_t side) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::int32_t _pageCount = 0;
};

}  // namespace qzr::pid
