#include "shared/images/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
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

// Makes room for row `y` of a picture of `height` rows, doubling what is kept so that growing row by row
// costs no more than a copy of the picture.
void GrowForRow(std::vector<std::uint8_t>& rgba, std::size_t y, std::size_t stride, std::size_t height) {
    const std::size_t needed = (y + 1) * stride;
    if (needed > rgba.size()) {
        rgba.resize(std::min(height * stride, std::max(needed, rgba.size() * 2)));
    }
}

// An interlaced picture comes in seven passes, each a smaller picture of every so many pixels spread
// over the whole one. Libpng hands each pass's rows as they are (its interlace handling is left off), and
// each pass is kept in its own size, growing as its rows arrive; the picture is put together once the
// last pass has come. A file whose data ends early costs what it held, not what its header claims.
struct PngPasses {
    // Libpng writes a whole row's width into the row it is given, also for a pass of fewer pixels.
    std::vector<std::uint8_t> row;
    std::vector<std::vector<std::uint8_t>> passes;
};

// Libpng's errors jump back past this routine: what it keeps belongs to the caller (`kept`), whose
// frame is not skipped.
std::vector<std::uint8_t> ReadInterlacedPng(png_structp png, png_uint_32 width, png_uint_32 height,
                                            PngPasses& kept) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t>& row = kept.row;
    std::vector<std::vector<std::uint8_t>>& passes = kept.passes;
    row.resize(stride);
    passes.resize(PNG_INTERLACE_ADAM7_PASSES);
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const std::size_t columns = PNG_PASS_COLS(width, pass);
        const std::size_t rows = PNG_PASS_ROWS(height, pass);
        // Libpng skips an empty pass.
        if (columns == 0 || rows == 0) {
            continue;
        }
        std::vector<std::uint8_t>& rowsOfPass = passes[static_cast<std::size_t>(pass)];
        for (std::size_t y = 0; y < rows; ++y) {
            png_read_row(png, row.data(), nullptr);
            GrowForRow(rowsOfPass, y, columns * 4, rows);
            std::memcpy(rowsOfPass.data() + y * columns * 4, row.data(), columns * 4);
        }
    }
    std::vector<std::uint8_t> rgba(stride * height);
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const std::size_t columns = PNG_PASS_COLS(width, pass);
        const std::size_t rows = PNG_PASS_ROWS(height, pass);
        const std::uint8_t* from = passes[static_cast<std::size_t>(pass)].data();
        for (std::size_t y = 0; y < rows && columns > 0; ++y) {
            std::uint8_t* to =
                rgba.data() + static_cast<std::size_t>(PNG_ROW_FROM_PASS_ROW(y, pass)) * stride;
            for (std::size_t x = 0; x < columns; ++x, from += 4) {
                std::memcpy(to + static_cast<std::size_t>(PNG_COL_FROM_PASS_COL(x, pass)) * 4, from, 4);
            }
        }
        // What is put in place is let go at once: the peak is the picture and its passes, once.
        std::vector<std::uint8_t>().swap(passes[static_cast<std::size_t>(pass)]);
    }
    return rgba;
}

Image DecodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    if (png == nullptr) {
        throw base::FormatError("PNG: cannot start the decoder.");
    }
    png_infop info = png_create_info_struct(png);
    PngReadState state{bytes, 0};
    Image image;
    PngPasses passes;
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
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(png, info);
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (interlaced) {
        image.rgba = ReadInterlacedPng(png, width, height, passes);
    } else {
        // Row by row, the picture growing as its rows arrive: a file whose data ends early costs what
        // it held, not what its header claims.
        for (png_uint_32 y = 0; y < height; ++y) {
            GrowForRow(image.rgba, y, stride, height);
            png_read_row(png, image.rgba.data() + static_cast<std::size_t>(y) * stride, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

// libjpeg's errors leave through a jump back to the decoder; its warnings are noted, the end of the data
// among them.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool dataEnded = false;
};

[[noreturn]] void JpegFail(j_common_ptr jpeg) {
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    (*jpeg->err->format_message)(jpeg, errors->message);
    std::longjmp(errors->jump, 1);
}

void JpegNote(j_common_ptr jpeg, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    if (level < 0 && jpeg->err->msg_code == JWRN_JPEG_EOF) {
        errors->dataEnded = true;
    }
}

Image DecodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    jpeg_decompress_struct jpeg{};
    JpegErrors errors;
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegNote;
    Image image;
    // Set before the jump point: the handler below may not rely on anything changed after it.
    std::string failure;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&jpeg);
        throw base::FormatError(failure.empty() ? std::string("JPEG: ") + errors.message : failure);
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg, TRUE);
    const std::int64_t width = jpeg.image_width;
    const std::int64_t height = jpeg.image_height;
    try {
        CheckSize(width, height, limits, "JPEG");
        CheckData(width, height, width * 4, bytes.size(), 2048 * 2, "JPEG");
    } catch (...) {
        jpeg_destroy_decompress(&jpeg);
        throw;
    }
    jpeg.out_color_space = JCS_EXT_RGBA;
    jpeg.dct_method = JDCT_ISLOW;
    // What a progressive file keeps of its coefficients is bounded by the picture it may become.
    jpeg.mem->max_memory_to_use =
        static_cast<long>(std::min<std::int64_t>(width * height * 8 + (8 << 20), std::int64_t{1} << 40));
    jpeg_start_decompress(&jpeg);
    // The data may end in the last row of blocks: its rows are whole (the end marker alone is missing).
    // The decoder works a row of blocks ahead of the rows it gives, for the smoothing of colours stored
    // at half the size.
    const std::int64_t lastBlockRows = 2 * static_cast<std::int64_t>(jpeg.max_v_samp_factor) * DCTSIZE;
    const bool progressive = jpeg_has_multiple_scans(&jpeg);
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    while (jpeg.output_scanline < jpeg.output_height) {
        const JDIMENSION y = jpeg.output_scanline;
        GrowForRow(image.rgba, y, stride, static_cast<std::size_t>(height));
        JSAMPROW row = image.rgba.data() + static_cast<std::size_t>(y) * stride;
        jpeg_read_scanlines(&jpeg, &row, 1);
        // A baseline file is read as its rows are decoded: where its data ends, so does the picture. (A
        // progressive one was read whole before its first row, each scan refining all of it.)
        if (errors.dataEnded && !progressive &&
            static_cast<std::int64_t>(jpeg.output_scanline) + lastBlockRows < height) {
            failure = "JPEG: the data ends at row " + std::to_string(jpeg.output_scanline) + " of " +
                      std::to_string(height) + ".";
            std::longjmp(errors.jump, 1);
        }
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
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
