#pragma once

// PDF documents of pictures: a title on a page, a JPEG drawn scaled onto a page of the picture's size, a
// one-page document of a JPEG, a document written to a file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pid/export/PdfPagesWriter.h"

namespace qzr::output::PdfGenerationUtils {

inline constexpr float borderWidth = 1.0F;
inline constexpr pid::PdfColor BorderColor{94, 118, 151};
inline constexpr pid::PdfColor TitleColor{25, 25, 112};
inline constexpr double TitleFontSize = 14.0;

// `title` centred at half the page's width, 15 points from its top, in Helvetica Bold 14 points.
void DrawTitle(pid::PdfPagesWriter& document, double pageWidth, const std::string& title);
// Begins a page of the picture's size in pixels as points, and draws the picture at
// x = width × (1 − scale) × 0.5 + xOffset, y likewise, in the size scaled, framed by a line of
// `borderWidth`. A picture that is no JPEG is a base::FormatError.
void DrawImageScaled(pid::PdfPagesWriter& document, std::span<const std::uint8_t> jpeg, float scale,
                     float xOffset, float yOffset);
// One page whose picture fills it exactly.
std::vector<std::uint8_t> GenerateDocumentFromJpg(std::span<const std::uint8_t> jpeg);
// Writes the bytes in one write, replacing a file there; a failure is a base::IOError naming the file.
void Save(const std::vector<std::uint8_t>& document, const std::string& path);

}  // namespace qzr::output::PdfGenerationUtils
