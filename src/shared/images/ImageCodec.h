#pragma once

// PNG and JPEG files to and from RGBA pixels with 8 bits a channel. Rows are kept from the top down, as
// the files store them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qzr::shared {

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes, top row first
};

// The largest pictures a decoder accepts.
struct ImageLimits {
    std::int32_t MaxSide = 16384;
    std::int64_t MaxPixels = 1ll << 28;
};

namespace ImageCodec {

bool IsPng(std::span<const std::uint8_t> bytes);
bool IsJpeg(std::span<const std::uint8_t> bytes);
// The size a PNG or JPEG file gives in its header, without decoding its pixels; anything else is a
// base::FormatError.
void ReadSize(std::span<const std::uint8_t> bytes, std::int32_t& width, std::int32_t& height);
// Decodes PNG or JPEG bytes (told apart by their signature); anything else, a damaged file, or one
// beyond the limits, is a base::FormatError. A JPEG file that the decoder can read past a warning (a
// missing end marker, say) still decodes.
Image Decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
std::vector<std::uint8_t> EncodePng(const Image& image);
// Baseline JPEG with 4:2:0 chroma subsampling; the alpha channel is dropped.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);
// Writes the PNG to a file; failures are base::IOError.
void WritePng(const Image& image, const std::string& path);

}  // namespace ImageCodec

}  // namespace qzr::shared
