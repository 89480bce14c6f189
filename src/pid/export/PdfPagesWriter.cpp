/*
 * Keeps one cairo PDF surface and one context alive over many pages, while the finished bytes
 * gather in a vector. BeginPage emits the page before it and sets the size of the new one, the
 * draw methods paint on the open page in call order, and Finish emits the last page and hands the
 * bytes over. Later drawing covers earlier drawing, so a title meant to lie on a page picture must
 * come after it.
 */
#include "pid/export/PdfPagesWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "base/Errors.h"
#include "pid/export/CairoBytes.h"

namespace qzr::pid {

// Lives on the heap at a fixed address, because the surface holds a pointer to Out for as long as
// it writes.
struct PdfPagesWriter::Impl {
    std::vector<std::uint8_t> Out;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Context = nullptr;
    bool PageOpen = false;
    double Width = 0;
    double Height = 0;

    // Runs before Out is destroyed, which matters when Finish was never reached: releasing the
    // surface then still writes to Out.
    ~Impl() {
        if (Context != nullptr) {
            cairo_destroy(Context);
        }
        if (Surface != nullptr) {
            cairo_surface_destroy(Surface);
        }
    }
    // Cairo ignores drawing calls once a context has failed and keeps the first error, so each
    // method asks once, at its end. Needs a live context, which Finish takes away.
    void Check(const char* what) const {
        const cairo_status_t status = cairo_status(Context);
        if (status != CAIRO_STATUS_SUCCESS) {
            throw base::IOError(std::string("The PDF ") + what +
                                " failed: " + cairo_status_to_string(status));
        }
    }
    void RequirePage() const {
        if (!PageOpen) {
            throw base::InvalidOperationError("A PDF page must be begun before it is drawn on");
        }
    }
};

PdfPagesWriter::PdfPagesWriter() : _impl(std::make_unique<Impl>()) {
    // The 1 x 1 size is only a placeholder; BeginPage replaces it before anything is drawn.
    _impl->Surface = cairo_pdf_surface_create_for_stream(&AppendCairoBytes, &_impl->Out, 1, 1);
    _impl->Context = cairo_create(_impl->Surface);
    _impl->Check("document");
}

// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
PdfPagesWriter::~PdfPagesWriter() = default;

void PdfPagesWriter::BeginPage(double width, double height) {
    // Written as a negated comparison so that NaN is refused too; `width < 1.0` would let it
    // through.
    if (!(width >= 1.0) || !(height >= 1.0)) {
        throw base::ArgumentError("A PDF page needs a size of at least one point, not " +
                                  std::to_string(width) + " x " + std::to_string(height));
    }
    // The open page has to be emitted before the size changes, since the new size applies to the
    // current page. The first call has no page to emit, which avoids an empty leading one.
    if (_impl->PageOpen) {
        cairo_show_page(_impl->Context);
    }
    cairo_pdf_surface_set_size(_impl->Surface, width, height);
    _impl->PageOpen = true;
    _impl->Width = width;
    _impl->Height = height;
    ++_pages;
    _impl->Check("page");
}

void PdfPagesWriter::DrawJpeg(std::span<const std::uint8_t> jpeg, double x, double y, double width,
                              double height, double frameWidth, PdfColor frame) {
    _impl->RequirePage();
    if (jpeg.empty()) {
        throw base::ArgumentError("A picture needs the bytes of a JPEG file");
    }
    // A one-pixel stand-in that carries the JPEG as its MIME data: the PDF surface embeds those bytes as
    // the image, so the picture is neither decoded nor compressed again.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    // The caller's span may be gone by the time cairo writes the image, so the surface owns this
    // copy until the lambda deletes it.
    auto* copy = new std::vector<std::uint8_t>(jpeg.begin(), jpeg.end());
    const cairo_status_t mime = cairo_surface_set_mime_data(
        image, CAIRO_MIME_TYPE_JPEG, copy->data(), copy->size(),
        [](void* data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, copy);
    if (mime != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        throw base::IOError(std::string("The PDF page could not take the JPEG: ") +
                            cairo_status_to_string(mime));
    }
    cairo_t* context = _impl->Context;
    // The scale stretches the unit image to width x height. Restoring afterwards keeps it away
    // from the frame, whose line width would otherwise be multiplied as well.
    cairo_save(context);
    cairo_translate(context, x, y);
    cairo_scale(context, width, height);
    cairo_set_source_surface(context, image, 0, 0);
    cairo_paint(context);
    cairo_restore(context);
    // Drops only this method's reference; cairo holds its own while the page still needs the
    // image.
    cairo_surface_destroy(image);
    cairo_set_source_rgb(context, frame.R / 255.0, frame.G / 255.0, frame.B / 255.0);
    cairo_set_line_width(context, frameWidth);
    // The stroke is centred on the picture's edge: a frame width of 2 covers one point inside and
    // one outside.
    cairo_rectangle(context, x, y, width, height);
    cairo_stroke(context);
    _impl->Check("picture");
}

void PdfPagesWriter::DrawPicture(std::span<const std::uint8_t> rgba, std::int32_t pixelWidth,
                                 std::int32_t pixelHeight) {
    _impl->RequirePage();
    // The sizes are widened before multiplying, so a large picture does not overflow 32-bit
    // arithmetic. A 2 x 3 picture needs exactly 24 bytes.
    if (pixelWidth < 1 || pixelHeight < 1 ||
        rgba.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4U) {
        throw base::ArgumentError("A page picture of " + std::to_string(pixelWidth) + " x " +
                                  std::to_string(pixelHeight) + " pixels needs four bytes a pixel");
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    // Rows are addressed by cairo's own stride, not by the pixel width, as cairo decides the row
    // length.
    const int stride = cairo_image_surface_get_stride(image);
    for (std::int32_t y = 0; y < pixelHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* from =
            rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth) * 4U;
        for (std::int32_t x = 0; x < pixelWidth; ++x) {
            const std::uint8_t* p = from + static_cast<std::size_t>(x) * 4U;
            // RGB24 keeps a pixel in a native 32-bit word with red in bits 16 to 23, so the bytes
            // 12, 34, 56 (hex) become 0x00123456. Alpha is dropped, not blended.
            row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
        }
    }
    // Tells cairo that the pixels were changed behind its back; it pairs with the flush above.
    cairo_surface_mark_dirty(image);
    cairo_t* context = _impl->Context;
    cairo_save(context);
    // Maps pixels to points on each axis separately: 1200 pixels on a 600 point page give 0.5. A
    // picture of other proportions is stretched to fill the page.
    cairo_scale(context, _impl->Width / pixelWidth, _impl->Height / pixelHeight);
    cairo_set_source_surface(context, image, 0, 0);
    cairo_paint(context);
    cairo_restore(context);
    cairo_surface_destroy(image);
    _impl->Check("page picture");
}

void PdfPagesWriter::DrawTitle(const std::string& text, double centerX, double top, double size,
                               PdfColor color) {
    _impl->RequirePage();
    cairo_t* context = _impl->Context;
    cairo_select_font_face(context, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(context, size);
    cairo_font_extents_t font{};
    cairo_font_extents(context, &font);
    cairo_text_extents_t extents{};
    cairo_text_extents(context, text.c_str(), &extents);
    cairo_set_source_rgb(context, color.R / 255.0, color.G / 255.0, color.B / 255.0);
    // Cairo places text by its baseline. With centre 300, advance 120, top 20 and ascent 15 the
    // text starts at (240, 35). The ascent is the font's, so titles with the same top share a
    // baseline whatever their letters.
    cairo_move_to(context, centerX - extents.x_advance / 2.0, top + font.ascent);
    cairo_show_text(context, text.c_str());
    _impl->Check("title");
}

std::vector<std::uint8_t> PdfPagesWriter::Finish() {
    if (_impl->PageOpen) {
        cairo_show_page(_impl->Context);
        _impl->PageOpen = false;
    }
    // The context goes first, and the null keeps the destructor from releasing it twice. No page
    // can be begun after this.
    cairo_destroy(_impl->Context);
    _impl->Context = nullptr;
    cairo_surface_finish(_impl->Surface);
    const cairo_status_t status = cairo_surface_status(_impl->Surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw base::IOError(std::string("The PDF could not be saved: ") + cairo_status_to_string(status));
    }
    return std::move(_impl->Out);
}

}  // namespace qzr::pid
