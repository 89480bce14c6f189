#include "shared/images/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "base/Errors.h"

namespace qzr::shared {

namespace {

void CheckSize(std::int64_t width, std::int64_t height, const ImageLimits& limits, const char* format) {
    if (width <= 0 || height <= 0 || width > limits.MaxSide || height > limits.MaxSide ||
        width * height > limits.MaxPixels) {
        throw base::FormatError(std::string(format) + ": the image size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is out of range.");
    }
}

// A file's pixels cannot come from fewer bytes than the best its compression does: deflate gives at most
// 1032 bytes for one, a JPEG of one grey level about 2048 bytes of RGBA for one (a bit for each block of
// 8 × 8 pixels; twice that is allowed). A header that claims more is not believed, and nothing is kept
// for the picture before it is checked.
void CheckData(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow, std::size_t fileBytes,
               std::int64_t bestRatio, const char* format) {
    constexpr std::int64_t slack = 1 << 16;
    if (height * bytesPerRow > static_cast<std::int64_t>(fileBytes) * bestRatio + slack) {
        throw base::FormatError(std::string(format) + ": the image size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is more than its " + std::to_string(fileBytes) +
                                " bytes of data can hold.");
    }
}

void CheckPixels(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        throw base::ArgumentError("The image has no pixels or its size does not match its data.");
    }
}

class Jpeg {
public:
    explicit Jpeg(bool compress) : _handle(compress ? tjInitCompress() : tjInitDecompress()) {
        if (_handle == nullptr) {
            throw base::InvalidOperationError("JPEG: cannot start the codec.");
        }
    }
    ~Jpeg() { tjDestroy(_handle); }
    Jpeg(const Jpeg&) = delete;
    Jpeg& operator=(const Jpeg&) = delete;
    tjhandle get() const { return _handle; }

    void ReadHeader(std::span<const std::uint8_t> bytes, int& width, int& height) const {
        int subsampling = 0;
        int colorspace = 0;
        if (tjDecompressHeader3(_handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                                &height, &subsampling, &colorspace) != 0) {
            throw base::FormatError(std::string("JPEG: ") + tjGetErrorStr2(_handle));
        }
    }

private:
    tjhandle _handle;
};

struct PngReadState {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep target, png_size_t length) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (state->offset + length > state->bytes.size()) {
        png_error(png, "unexpected end of data");
    }
    std::memcpy(target, state->bytes.data() + state->offset, length);
    state->offset += length;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    // libpng expects the handler not to return; jump back to the setjmp in the caller.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr) {
        *text = message;
    }
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

Image DecodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    if (png == nullptr) {
        throw base::FormatError("PNG: cannot start the decoder.");
    }
    png_infop info = png_create_info_struct(png);
    PngReadState state{bytes, 0};
    Image image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw base::FormatError("PNG: " + error);
    }
    png_set_read_fn(png, &state, ReadFromMemory);
    png_set_user_limits(png, static_cast<png_uint_32>(limits.MaxSide),
                        static_cast<png_uint_32>(limits.MaxSide));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (static_cast<std::int64_t>(width) * height > limits.MaxPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        CheckSize(width, height, limits, "PNG");
    }
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // Each row is stored as a filter byte and its samples.
    const std::int64_t storedRow =
        1 + (static_cast<std::int64_t>(width) * png_get_channels(png, info) * bitDepth + 7) / 8;
    try {
        CheckData(width, height, storedRow, bytes.size(), 1032, "PNG");
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

Image DecodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    const Jpeg jpeg(false);
    int width = 0;
    int height = 0;
    jpeg.ReadHeader(bytes, width, height);
    CheckSize(width, height, limits, "JPEG");
    CheckData(width, height, static_cast<std::int64_t>(width) * 4, bytes.size(), 2048 * 2, "JPEG");
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (tjDecompress2(jpeg.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), image.rgba.data(),
                      width, 0, height, TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
        tjGetErrorCode(jpeg.get()) == TJERR_FATAL) {
        throw base::FormatError(std::string("JPEG: ") + tjGetErrorStr2(jpeg.get()));
    }
    return image;
}

}  // namespace

namespace ImageCodec {

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

void ReadSize(std::span<const std::uint8_t> bytes, std::int32_t& width, std::int32_t& height) {
    if (IsPng(bytes)) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
            throw base::FormatError(std::string("PNG: ") + image.message);
        }
        width = static_cast<std::int32_t>(image.width);
        height = static_cast<std::int32_t>(image.height);
        png_image_free(&image);
        return;
    }
    if (IsJpeg(bytes)) {
        const Jpeg jpeg(false);
        int w = 0;
        int h = 0;
        jpeg.ReadHeader(bytes, w, h);
        width = w;
        height = h;
        return;
    }
    throw base::FormatError("The image is neither PNG nor JPEG.");
}

Image Decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    if (IsPng(bytes)) {
        return DecodePng(bytes, limits);
    }
    if (IsJpeg(bytes)) {
        return DecodeJpeg(bytes, limits);
    }
    throw base::FormatError("The image is neither PNG nor JPEG.");
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    CheckPixels(image);
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    if (png == nullptr) {
        throw base::InvalidOperationError("PNG: cannot start the encoder.");
    }
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw base::InvalidOperationError("PNG: " + error);
    }
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A screenshot of the window is written while the user (or a script) waits for it. One filter for
    // every row and the fastest deflate level take a third of the time of the adaptive filters at level 3,
    // for a tenth more bytes on a rendered view (a third more on a line drawing).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < image.height; ++y) {
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality) {
    CheckPixels(image);
    const Jpeg jpeg(true);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (tjCompress2(jpeg.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &buffer, &size,
                    TJSAMP_420, quality, 0) != 0) {
        tjFree(buffer);
        throw base::InvalidOperationError(std::string("JPEG: ") + tjGetErrorStr2(jpeg.get()));
    }
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    tjFree(buffer);
    return bytes;
}

void WritePng(const Image& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodePng(image);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw base::IOError("Cannot write '" + path + "'.");
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw base::IOError("Cannot write '" + path + "'.");
    }
}

}  // namespace ImageCodec

}  // namespace qzr::shared
