#pragma once

// A one-page PDF that shows a JPEG picture: the page measures the picture's pixel size in PDF points and
// the picture covers it without margin. The JPEG's bytes go into the file unchanged (a DCT image), so
// nothing is decoded or compressed again.

#include <cstdint>
#include <span>
#include <vector>

namespace qzr::pid {

// Throws base::ArgumentError for a size below one pixel and base::IOError when the PDF cannot be made.
std::vector<std::uint8_t> WriteJpegPdfPage(std::span<const std::uint8_t> jpeg, int width, int height);

}  // namespace qzr::pid
