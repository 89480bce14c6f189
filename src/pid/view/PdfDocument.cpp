#include "pid/view/PdfDocument.h"

#include <poppler.h>

#include <algorithm>
#include <cmath>

#include "base/Errors.h"

namespace qzr::pid {

struct PdfDocument::Impl {
    GBytes* bytes = nullptr;
    PopplerDocument* document = nullptr;
    std::vector<math::types::Vector2> sizes;

    ~Impl() {
        if (document != nullptr) {
            g_object_unref(document);
        }
        if (bytes != nullptr) {
            g_bytes_unref(bytes);
        }
    }
};

PdfDocument::PdfDocument(std::span<const std::uint8_t> bytes, const std::string& name)
    : _impl(std::make_unique<Impl>()) {
    if (bytes.size() > MaxBytes) {
        throw base::FormatError("The PDF file " + name + " is larger than " + std::to_string(MaxBytes) +
                                " bytes");
    }
    // Poppler reads from the bytes for as long as the document lives; GBytes keeps its own copy.
    _impl->bytes = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    _impl->document = poppler_document_new_from_bytes(_impl->bytes, nullptr, &error);
    if (_impl->document == nullptr) {
        const std::string cause =
            error != nullptr && error->message != nullptr ? error->message : "unreadable";
        if (error != nullptr) {
            g_error_free(error);
        }
        throw base::FormatError("The PDF file " + name + " cannot be read: " + cause);
    }
    _pageCount = poppler_document_get_n_pages(_impl->document);
    if (_pageCount < 1) {
        throw base::FormatError("The PDF file " + name + " has no pages");
    }
    _impl->sizes.reserve(static_cast<std::size_t>(_pageCount));
    for (std::int32_t i = 0; i < _pageCount; ++i) {
        PopplerPage* page = poppler_document_get_page(_impl->document, i);
        double w = 0;
        double h = 0;
        if (page != nullptr) {
            poppler_page_get_size(page, &w, &h);
            g_object_unref(page);
        }
        // A page without a usable size is shown as an A4 sheet rather than as nothing.
        if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
            w = 595;
            h = 842;
        }
        _impl->sizes.emplace_back(static_cast<float>(w), static_cast<float>(h));
    }
}

PdfDocument::~PdfDocument() = default;

math::types::Vector2 PdfDocument::PageSize(std::int32_t index) const {
    if (index < 0 || index >= _pageCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _impl->sizes[static_cast<std::size_t>(index)];
}

float PdfDocument::ScaleForSide(std::int32_t index, std::int32_t side) const {
    const math::types::Vector2 size = PageSize(index);
    float scale = static_cast<float>(std::clamp(side, 1, MaxSide)) / std::max(size.x, size.y);
    const double pixels = static_cast<double>(size.x) * size.y * scale * scale;
    if (pixels > static_cast<double>(MaxPixels)) {
        scale *= static_cast<float>(std::sqrt(static_cast<double>(MaxPixels) / pixels));
    }
    return scale;
}

PdfDocument::Picture PdfDocument::RenderPage(std::int32_t index, float scale) const {
    const math::types::Vector2 size = PageSize(index);
    const float limit = ScaleForSide(index, MaxSide);
    if (!(scale > 0) || scale > limit) {
        scale = std::min(limit, scale > 0 ? scale : 1.0F);
    }
    Picture picture;
    picture.Width = std::max(1, static_cast<std::int32_t>(std::lround(size.x * scale)));
    picture.Height = std::max(1, static_cast<std::int32_t>(std::lround(size.y * scale)));
    if (static_cast<std::int64_t>(picture.Width) * picture.Height > MaxPixels ||
        std::max(picture.Width, picture.Height) > MaxSide) {
        // Rounding up at the limits would pass them by a row.
        picture.Width = std::max(1, static_cast<std::int32_t>(size.x * scale));
        picture.Height = std::max(1, static_cast<std::int32_t>(size.y * scale));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.Width, picture.Height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, static_cast<double>(picture.Width) / size.x,
                static_cast<double>(picture.Height) / size.y);
    if (PopplerPage* page = poppler_document_get_page(_impl->document, index)) {
        poppler_page_render(page, cr);
        g_object_unref(page);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    picture.Rgba.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) *
                        4);
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = picture.Rgba.data() + static_cast<std::size_t>(y) * picture.Width * 4;
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            // Cairo's pixels are native-endian ARGB; the white under the page leaves them opaque.
            const std::uint32_t p = row[x];
            out[x * 4 + 0] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
            out[x * 4 + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
            out[x * 4 + 2] = static_cast<std::uint8_t>(p & 0xFF);
            out[x * 4 + 3] = static_cast<std::uint8_t>((p >> 24) & 0xFF);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace qzr::pid
