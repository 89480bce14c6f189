/*
 * Opens a PDF from memory with poppler and answers questions about single pages: size, turn, text
 * matches, links and pictures. Methods that read a page fetch it from the shared document by index
 * and release it before they return. A page poppler does not hand out gives a default instead of
 * an error: A4 size, no turn, an empty list or a white picture. Poppler measures found text and
 * links from the bottom-left corner, so Find and Links flip y with the page height, and RenderArea
 * flips its area for cairo in the same way.
 */
#include "pid/view/PdfPages.h"

#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace qzr::pid {

struct PdfPages::Impl {
    GBytes* bytes = nullptr;
    PopplerDocument* document = nullptr;

    // The document goes first because it reads from the bytes. Both may still be null when the
    // constructor of PdfPages failed, in which case this destructor releases whatever was made.
    ~Impl() {
        if (document != nullptr) {
            g_object_unref(document);
        }
        if (bytes != nullptr) {
            g_bytes_unref(bytes);
        }
    }
};

PdfPages::PdfPages(std::span<const std::uint8_t> bytes) : _impl(std::make_unique<Impl>()) {
    // Poppler reads from the bytes for as long as the document lives; GBytes keeps its own copy.
    _impl->bytes = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    _impl->document = poppler_document_new_from_bytes(_impl->bytes, nullptr, &error);
    if (_impl->document == nullptr) {
        // The message is copied before g_error_free releases the memory it lies in.
        const std::string cause =
            error != nullptr && error->message != nullptr ? error->message : "unreadable";
        if (error != nullptr) {
            g_error_free(error);
        }
        throw std::runtime_error(cause);
    }
}

PdfPages::~PdfPages() = default;

std::int32_t PdfPages::Count() const {
    return poppler_document_get_n_pages(_impl->document);
}

std::pair<double, double> PdfPages::Size(std::int32_t index) const {
    double w = 0;
    double h = 0;
    if (PopplerPage* page = poppler_document_get_page(_impl->document, index)) {
        poppler_page_get_size(page, &w, &h);
        g_object_unref(page);
    }
    // Written as a negated test so that NaN fails it too. A missing page leaves both sides at 0
    // and ends here as well.
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
        return {595, 842};
    }
    return {w, h};
}

std::int32_t PdfPages::Rotation(std::int32_t index) const {
    PopplerPage* page = poppler_document_get_page(_impl->document, index);
    if (page == nullptr) {
        return 0;
    }
    // Poppler's interface does not tell the turn itself. An annotation laid on the page as it is shown
    // keeps its rectangle in the page's own space: where a narrow probe lands tells the turn. The probe is
    // taken off again at once; this process never writes the document.
    double w = 0;
    double h = 0;
    poppler_page_get_size(page, &w, &h);
    PopplerRectangle crop{};
    poppler_page_get_crop_box(page, &crop);
    PopplerRectangle shown{1, 2, 3, 6};
    PopplerAnnot* probe = poppler_annot_square_new(_impl->document, &shown);
    // The probe is made without a page, so it has to be added before its rectangle is read: only
    // then can the page's turn affect it.
    poppler_page_add_annot(page, probe);
    PopplerRectangle own{};
    poppler_annot_get_rectangle(probe, &own);
    poppler_page_remove_annot(page, probe);
    g_object_unref(probe);
    g_object_unref(page);
    // Where (1..3, 2..6) as shown lies in the page's own space, for each turn (own size ow x oh).
    const double ow = std::fabs(crop.x2 - crop.x1);
    const double oh = std::fabs(crop.y2 - crop.y1);
    struct Turn {
        std::int32_t degrees;
        double x1, y1;
    };
    // The probe's lower left corner for each turn. For an own size of 595 x 842 these are (1, 2),
    // (589, 1), (592, 836) and (2, 839), far enough apart that the nearest one is clear even if
    // the rectangle is slightly off. The probe's unequal sides and offsets keep the four corners
    // distinct.
    const Turn turns[] = {{0, 1, 2}, {90, ow - 6, 1}, {180, ow - 3, oh - 6}, {270, 2, oh - 3}};
    std::int32_t best = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (const Turn& t : turns) {
        const double d =
            std::fabs(std::min(own.x1, own.x2) - t.x1) + std::fabs(std::min(own.y1, own.y2) - t.y1);
        // The comparison is strict, so a tie keeps the earlier turn, and a distance that is not a
        // number leaves the answer at 0.
        if (d < nearest) {
            nearest = d;
            best = t.degrees;
        }
    }
    return best;
}

std::vector<PdfFoundLine> PdfPages::Find(std::int32_t index, const std::string& term) const {
    std::vector<PdfFoundLine> found;
    PopplerPage* page = poppler_document_get_page(_impl->document, index);
    if (page == nullptr) {
        return found;
    }
    double w = 0;
    double h = 0;
    poppler_page_get_size(page, &w, &h);
    // Poppler gives the rectangles from the page's bottom-left corner.
    GList* matches = poppler_page_find_text_with_options(
        page, term.c_str(), static_cast<PopplerFindFlags>(POPPLER_FIND_DEFAULT | POPPLER_FIND_MULTILINE));
    for (GList* m = matches; m != nullptr; m = m->next) {
        const auto* r = static_cast<const PopplerRectangle*>(m->data);
        PdfFoundLine line;
        line.Left = std::min(r->x1, r->x2);
        line.Right = std::max(r->x1, r->x2);
        // The upper edge has the larger y in poppler's space: on a page 842 high, a match from 700
        // to 712 gets Top 130 and Bottom 142.
        line.Top = h - std::max(r->y1, r->y2);
        line.Bottom = h - std::min(r->y1, r->y2);
        line.Continued = poppler_rectangle_find_get_match_continued(r) ? 1 : 0;
        found.push_back(line);
    }
    // The caller owns both the list and its rectangles, so each element is freed along with the
    // list.
    g_list_free_full(matches, [](gpointer r) { poppler_rectangle_free(static_cast<PopplerRectangle*>(r)); });
    g_object_unref(page);
    return found;
}

// The whole page is stretched to the given pixels; a width and height in another proportion than
// the page distort it. `rgba` must have room for width * height * 4 bytes.
void PdfPages::Render(std::int32_t index, std::int32_t width, std::int32_t height, std::uint8_t* rgba) const {
    const auto [w, h] = Size(index);
    RenderArea(index, 0, 0, w, h, width, height, rgba);
}

std::vector<PdfPages::Link> PdfPages::Links(std::int32_t index, std::size_t maxLinks,
                                            std::size_t maxBytes) const {
    std::vector<Link> links;
    PopplerPage* page = poppler_document_get_page(_impl->document, index);
    if (page == nullptr) {
        return links;
    }
    double w = 0;
    double h = 0;
    poppler_page_get_size(page, &w, &h);
    std::size_t bytes = 0;
    GList* mapping = poppler_page_get_link_mapping(page);
    // Only links that are kept count towards `maxLinks`; other kinds of action are skipped without
    // using it up.
    for (GList* m = mapping; m != nullptr && links.size() < maxLinks; m = m->next) {
        const auto* link = static_cast<const PopplerLinkMapping*>(m->data);
        // The action is a union, so its type is checked before the uri member is read.
        if (link->action == nullptr || link->action->type != POPPLER_ACTION_URI ||
            link->action->uri.uri == nullptr) {
            continue;
        }
        std::string uri(link->action->uri.uri);
        // Compares with what is left of the budget, which cannot wrap around as a sum could. With
        // 100 allowed and 90 used, an address of 15 bytes ends the search, and later links are
        // left out even if they would fit.
        if (uri.size() > maxBytes - std::min(bytes, maxBytes)) {
            break;
        }
        bytes += uri.size();
        // Poppler gives the rectangles from the page's bottom-left corner.
        const PopplerRectangle& r = link->area;
        links.push_back({std::min(r.x1, r.x2), h - std::max(r.y1, r.y2), std::fabs(r.x2 - r.x1),
                         std::fabs(r.y2 - r.y1), std::move(uri)});
    }
    poppler_page_free_link_mapping(mapping);
    g_object_unref(page);
    return links;
}

void PdfPages::RenderArea(std::int32_t index, double x, double y, double areaWidth, double areaHeight,
                          std::int32_t width, std::int32_t height, std::uint8_t* rgba) const {
    const double h = Size(index).second;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through the status of a surface object, not through a null pointer,
    // and that object has to be destroyed too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::bad_alloc();
    }
    cairo_t* cr = cairo_create(surface);
    // Painted before the scale is set, so the white covers the whole surface whatever the area is.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The transform set last applies first: points are shifted in page units, then scaled to
    // pixels. For a page 842 high, an area 200 high at y = 100 is moved up by 542, the distance
    // from the page's top to the area's top.
    cairo_scale(cr, static_cast<double>(width) / areaWidth, static_cast<double>(height) / areaHeight);
    // Cairo counts from the page's top-left corner.
    cairo_translate(cr, -x, -(h - y - areaHeight));
    if (PopplerPage* page = poppler_document_get_page(_impl->document, index)) {
        poppler_page_render(page, cr);
        g_object_unref(page);
    }
    cairo_destroy(cr);
    // Cairo requires the flush before its pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are read by cairo's stride, which may exceed width * 4, and written without gaps. Here
    // `x` and `y` are pixel counters that hide the parameters of the same names.
    for (std::int32_t y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            // Cairo's pixels are native-endian ARGB; the white under the page leaves them opaque.
            const std::uint32_t p = row[x];
            // 0xFF112233 becomes the bytes 11 22 33 FF. Cairo's colours are premultiplied by
            // alpha, which changes nothing while the pixels are opaque.
            out[x * 4 + 0] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
            out[x * 4 + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
            out[x * 4 + 2] = static_cast<std::uint8_t>(p & 0xFF);
            out[x * 4 + 3] = static_cast<std::uint8_t>((p >> 24) & 0xFF);
        }
    }
    cairo_surface_destroy(surface);
}

}  // namespace qzr::pid
