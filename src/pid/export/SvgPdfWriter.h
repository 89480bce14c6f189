#pragma once

// An SVG page (a generated drawing) as a one-page PDF: read with the sheet reader, its paths filled and
// stroked as vectors and its texts as PDF text on cairo's PDF surface.

#include <cstdint>
#include <span>
#include <vector>

namespace qzr::pid {

// The page is `pageWidth` × `pageHeight` points (the SVG's own size when either is not positive); the
// SVG's view box is scaled to fill it. A document the reader refuses is a base::FormatError naming the
// cause; a cairo failure a runtime error.
std::vector<std::uint8_t> WriteSvgAsPdf(std::span<const std::uint8_t> svg, double pageWidth,
                                        double pageHeight);

}  // namespace qzr::pid
