/*
 * Builds a whole PDF in memory from one JPEG by driving cairo's PDF surface, which streams its
 * output through AppendCairoBytes into a vector. The picture is painted once through a short-lived
 * context, then the surface is finished, and only then is the vector a complete file. Cairo
 * reports trouble through status values, which become base::IOError here. PdfPagesWriter streams
 * through the same append function.
 */
#include "pid/export/JpegPdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "base/Errors.h"
#include "pid/export/CairoBytes.h"

namespace qzr::pid {

namespace {

// A cairo create call hands over one reference; the deleter gives it up on each way out, the
// throws included.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

}  // namespace

// Cairo delivers the file in successive pieces, so each one goes at the end of what came before.
cairo_status_t AppendCairoBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> WriteJpegPdfPage(std::span<const std::uint8_t> jpeg, int width, int height) {
    if (width < 1 || height < 1) {
        throw base::ArgumentError("A picture page needs a size of at least one pixel, not " +
                                  std::to_string(width) + " x " + std::to_string(height) + ".");
    }
    if (jpeg.empty()) {
        throw base::ArgumentError("A picture page needs the bytes of a JPEG file.");
    }
    // Declared before the surface so that it outlives it: when a throw unwinds, destroying an
    // unfinished surface can still write here.
    std::vector<std::uint8_t> out;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pdf(
        cairo_pdf_surface_create_for_stream(&AppendCairoBytes, &out, width, height));
    // The picture is a one-pixel stand-in that carries the JPEG as its MIME data: the PDF surface embeds
    // those bytes as the image, so the pixels are never decoded, and the scale makes the unit image
    // cover the page.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> image(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    // Cairo keeps this pointer instead of copying the bytes and may read them as late as the
    // finish, so the surface gets its own heap copy and deletes it through the lambda.
    auto* copy = new std::vector<std::uint8_t>(jpeg.begin(), jpeg.end());
    const cairo_status_t mime = cairo_surface_set_mime_data(
        image.get(), CAIRO_MIME_TYPE_JPEG, copy->data(), copy->size(),
        [](void* data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, copy);
    if (mime != CAIRO_STATUS_SUCCESS) {
        // Cairo has released the copy already.
        throw base::IOError(std::string("The picture page could not take the JPEG: ") +
                            cairo_status_to_string(mime));
    }
    {
        // A context's error status is sticky, so one check after the last call also covers the
        // calls before it.
        std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(pdf.get()));
        cairo_scale(context.get(), width, height);
        cairo_set_source_surface(context.get(), image.get(), 0, 0);
        cairo_paint(context.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            throw base::IOError(std::string("The picture page could not be drawn: ") +
                                cairo_status_to_string(cairo_status(context.get())));
        }
    }
    // Writes out what cairo still holds back, the end of the PDF included, so the status is read
    // after it.
    cairo_surface_finish(pdf.get());
    const cairo_status_t status = cairo_surface_status(pdf.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw base::IOError(std::string("The picture page could not be saved: ") +
                            cairo_status_to_string(status));
    }
    return out;
}

}  // namespace qzr::pid
