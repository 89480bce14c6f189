/*
 * Places a title or a JPEG picture on PDF pages and saves finished documents. DrawImageScaled
 * reads the picture's size from its header bytes, starts a page of that size and centres the
 * scaled picture on it; GenerateDocumentFromJpg is the same at full size. DrawTitle starts no
 * page, so the caller must have begun one.
 */
#include "output/screenshots/PdfGenerationUtils.h"

#include "base/Errors.h"
#include "platform/access/CustomIO.h"
#include "shared/images/ImageCodec.h"

namespace qzr::output::PdfGenerationUtils {

namespace {

// A JPEG's size without its pixels: the first start-of-frame marker holds it.
std::pair<std::int32_t, std::int32_t> JpegSize(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        throw base::FormatError("The picture is no JPEG");
    }
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF) {
            break;
        }
        const std::uint8_t marker = jpeg[at + 1];
        // A marker may be preceded by extra 0xFF fill bytes; they are skipped one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        // C4, C8 and CC lie in the frame range but do not start a frame, so their bytes must not
        // be read as a size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 9 <= jpeg.size()) {
            const std::int32_t height = (std::int32_t{jpeg[at + 5]} << 8) | jpeg[at + 6];
            const std::int32_t width = (std::int32_t{jpeg[at + 7]} << 8) | jpeg[at + 8];
            if (width > 0 && height > 0) {
                return {width, height};
            }
            break;
        }
        // The length counts its own two bytes, so less than 2 is malformed. A length of 16 moves
        // on by 18, marker included.
        if (length < 2) {
            break;
        }
        at += 2 + length;
    }
    throw base::FormatError("The JPEG picture names no size");
}

}  // namespace

void DrawTitle(pid::PdfPagesWriter& document, double pageWidth, const std::string& title) {
    document.DrawTitle(title, pageWidth / 2.0, 15.0, TitleFontSize, TitleColor);
}

void DrawImageScaled(pid::PdfPagesWriter& document, std::span<const std::uint8_t> jpeg, float scale,
                     float xOffset, float yOffset) {
    // The size is read before the page begins, so a picture that is no JPEG throws without leaving
    // an empty page.
    const auto [width, height] = JpegSize(jpeg);
    const auto w = static_cast<double>(width);
    const auto h = static_cast<double>(height);
    document.BeginPage(w, h);
    // A width of 1000 at scale 0.9 leaves 100 points, half of them on each side: x is 50 plus the
    // offset.
    const double x = w * (1.0 - scale) * 0.5 + xOffset;
    const double y = h * (1.0 - scale) * 0.5 + yOffset;
    document.DrawJpeg(jpeg, x, y, w * scale, h * scale, borderWidth, BorderColor);
}

std::vector<std::uint8_t> GenerateDocumentFromJpg(std::span<const std::uint8_t> jpeg) {
    pid::PdfPagesWriter document;
    DrawImageScaled(document, jpeg, 1.0F, 0.0F, 0.0F);
    return document.Finish();
}

void Save(const std::vector<std::uint8_t>& document, const std::string& path) {
    platform::CustomIO::FileWriteAllBytes(path, document);
}

}  // namespace qzr::output::PdfGenerationUtils
