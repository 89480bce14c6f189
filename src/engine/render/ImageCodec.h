#pragma once

// PNG and JPEG files to and from RGBA pixels with 8 bits a channel. Rows are kept from the top down, as
// the files store them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qzr::engine {

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes, top row first
};

namespace ImageCodec {

bool IsPng(std::span<const std::uint8_t> bytes);
bool IsJpeg(std::span<const std::uint8_t> bytes);
// Decodes PNG or JPEG bytes (told apart by their signature); anything else, or a damaged file, is a
// base::FormatError. Images larger than 16384 pixels on a side are refused the same way.
Image Decode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes the PNG to a file; failures are base::IOError.
void WritePng(const Image& image, const std::string& path);

}  // namespace ImageCodec

}  // namespace qzr::engine
