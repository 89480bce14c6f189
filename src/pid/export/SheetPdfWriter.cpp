/*
 * Turns the live drawables below a view into one PDF page held in memory. The constructor opens
 * the page, paints the background and lists the drawables with texts last; PaintNext works through
 * that list in portions, and Finish paints the rest, lets the registered layers draw on top,
 * closes the page and hands over its bytes. Writer and painter share one cairo context in sheet
 * units with y down, so world points go through ToPage before they reach it. Cairo keeps its first
 * error, which is why the status is checked after groups of calls and then thrown.
 */
#include "pid/export/SheetPdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/export/CairoBytes.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

namespace {

using math::types::Color;
using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

// A local static is built on first use, so a layer can be added even while other static objects
// are being initialised. The list shares ownership and keeps a layer alive until it is removed.
std::vector<std::shared_ptr<ISheetPdfLayer>>& Layers() {
    static std::vector<std::shared_ptr<ISheetPdfLayer>> layers;
    return layers;
}

// Walks up the parents starting at the object itself, so the root counts as being below itself.
bool Below(const engine::SceneObject& object, const engine::SceneObject& root) {
    for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        if (&t->sceneObject() == &root) {
            return true;
        }
    }
    return false;
}

// The first family of a comma-separated list, without quotes.
std::string FirstFamily(const std::string& families) {
    // Without a comma the whole text is taken. A list such as 'Open Sans', Arial gives Open Sans,
    // and an empty or blank first entry falls back to sans-serif.
    std::string family = families.substr(0, families.find(','));
    std::erase_if(family, [](char c) { return c == '"' || c == '\''; });
    const auto first = family.find_first_not_of(' ');
    const auto last = family.find_last_not_of(' ');
    return first == std::string::npos ? std::string("sans-serif") : family.substr(first, last - first + 1);
}

// Never enlarges. A sheet of 28800 by 7200 gets 0.5 and becomes a page of 14400 by 3600, while one
// at or under the limit keeps 1.
double Scale(const PidExportParameters& p) {
    const double largest = std::max(p.PidWidth, p.PidHeight);
    return largest > SheetPdfWriter::MaxPageSize ? SheetPdfWriter::MaxPageSize / largest : 1.0;
}

}  // namespace

// With a section starting at (10, 20) and a height of 100, world (15, 30) becomes (5, 90). The
// result is still in sheet units; the context's own matrix applies the page scale.
Vector2 SheetPdfPainter::ToPage(const Vector2& world) const {
    return {world.x - _parameters.PidViewSection.x,
            _parameters.PidHeight - (world.y - _parameters.PidViewSection.y)};
}

void SheetPdfPainter::FillPolygon(const std::vector<Vector2>& world, const Color& color) {
    if (world.size() < 3 || color.a <= 0.0F) {
        return;
    }
    for (std::size_t i = 0; i < world.size(); ++i) {
        const Vector2 p = ToPage(world[i]);
        i == 0 ? cairo_move_to(_cr, p.x, p.y) : cairo_line_to(_cr, p.x, p.y);
    }
    cairo_close_path(_cr);
    cairo_set_source_rgba(_cr, color.r, color.g, color.b, color.a);
    // The fill rule stays set on the shared context, so it is chosen anew here. With the winding
    // rule, an outline that crosses itself in the same direction stays filled.
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(_cr);
}

void SheetPdfPainter::StrokePolyline(const std::vector<Vector2>& world, float width, const Color& color) {
    if (world.size() < 2 || color.a <= 0.0F) {
        return;
    }
    for (std::size_t i = 0; i < world.size(); ++i) {
        const Vector2 p = ToPage(world[i]);
        i == 0 ? cairo_move_to(_cr, p.x, p.y) : cairo_line_to(_cr, p.x, p.y);
    }
    cairo_set_source_rgba(_cr, color.r, color.g, color.b, color.a);
    // The width is in sheet units and shrinks with the page scale like the points do. Butt caps
    // end the line exactly at its first and last point.
    cairo_set_line_width(_cr, width);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(_cr);
}

void SheetPdfPainter::DrawText(const std::string& text, const Vector2& origin, float size, float angle,
                               const std::string& family, bool bold, bool italic, const Color& color) {
    // Written as a negation so that a size that is not a number is rejected as well.
    if (text.empty() || !(size > 0.0F) || color.a <= 0.0F) {
        return;
    }
    const Vector2 p = ToPage(origin);
    cairo_save(_cr);
    cairo_translate(_cr, p.x, p.y);
    // Cairo's positive angles turn clockwise on a page with y down, while the given angle is
    // counter-clockwise, hence the minus: 90 makes the text run up the page.
    cairo_rotate(_cr, -angle * M_PI / 180.0);
    // Cairo takes one family name here and not a list of fallbacks.
    cairo_select_font_face(_cr, FirstFamily(family).c_str(),
                           italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(_cr, size);
    cairo_set_source_rgba(_cr, color.r, color.g, color.b, color.a);
    cairo_move_to(_cr, 0, 0);
    cairo_show_text(_cr, text.c_str());
    cairo_restore(_cr);
}

void SheetPdfPainter::DrawImage(const std::vector<std::uint8_t>& rgba, int width, int height,
                                const Vector2& bottomLeft, const Vector2& right, const Vector2& up,
                                float alpha) {
    // A buffer shorter than four bytes a pixel would be read past its end below, so such a picture
    // is left out.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        return;
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
        // Cairo's stride is in bytes and may include padding, so rows are found by stride and not
        // by width.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const std::uint32_t a = px[3];
            // Cairo's ARGB32 wants colours already multiplied by alpha. Adding 127 rounds to the
            // nearest value: 255 at alpha 128 gives 32767 / 255, which is 128.
            const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24U) | (pre(px[0]) << 16U) | (pre(px[1]) << 8U) | pre(px[2]);
        }
    }
    // The pixels were written behind cairo's back, and it has to be told before it uses the
    // surface.
    cairo_surface_mark_dirty(image);
    // Image space (x right, y down over `height` rows) onto the page parallelogram.
    const Vector2 topLeft = ToPage(bottomLeft + up);
    // Differences of two page points drop the page origin and leave only the direction, with y
    // already flipped.
    const Vector2 pr = ToPage(bottomLeft + right) - ToPage(bottomLeft);
    const Vector2 pd = ToPage(bottomLeft) - ToPage(bottomLeft + up);
    cairo_matrix_t m;
    // Maps one image pixel to its share of each edge: 200 pixels across 50 units are 0.25 units
    // each. The origin is the top left corner because row 0 is the top row.
    cairo_matrix_init(&m, pr.x / width, pr.y / width, pd.x / height, pd.y / height, topLeft.x, topLeft.y);
    cairo_save(_cr);
    cairo_transform(_cr, &m);
    cairo_set_source_surface(_cr, image, 0, 0);
    // Painting fills the whole clip region, so the clip confines it to the picture, and the
    // restore lifts it again for later drawing.
    cairo_rectangle(_cr, 0, 0, width, height);
    cairo_clip(_cr);
    cairo_paint_with_alpha(_cr, alpha);
    cairo_restore(_cr);
    cairo_surface_destroy(image);
}

SheetPdfWriter::SheetPdfWriter(const SorviPidView& view, const PidExportParameters& parameters)
    : _view(view), _parameters(parameters) {
    const double scale = Scale(parameters);
    // Cairo writes the file piece by piece through a pointer to _bytes, so the writer must stay at
    // its address while the surface is open.
    _surface = cairo_pdf_surface_create_for_stream(&AppendCairoBytes, &_bytes, parameters.PidWidth * scale,
                                                   parameters.PidHeight * scale);
    _cr = cairo_create(_surface);
    Check("creating the PDF page");
    // Set before anything is drawn, so that all later coordinates and line widths can be in sheet
    // units.
    cairo_scale(_cr, scale, scale);
    _painter = std::make_unique<SheetPdfPainter>(_cr, parameters);

    const Color background = view.GetBackgroundColor();
    // A background with almost no alpha is painted opaque in its own colour: 0.05 becomes 1, while
    // 0.5 stays as it is.
    cairo_set_source_rgba(_cr, background.r, background.g, background.b,
                          background.a < 0.1F ? 1.0 : background.a);
    cairo_paint(_cr);

    // What the sheet camera draws: live drawables below the view, texts over the areas.
    std::vector<engine::Ref<engine::MeshGraphic>> texts;
    // The list spans every renderer there is, so disabled drawables and those of other parts of
    // the scene are sorted out here.
    for (engine::Renderer* renderer : engine::Renderer::all()) {
        auto* graphic = dynamic_cast<engine::MeshGraphic*>(renderer);
        if (graphic == nullptr || !graphic->isActiveAndEnabled() ||
            !Below(graphic->sceneObject(), view.sceneObject())) {
            continue;
        }
        (dynamic_cast<engine::TextGraphic*>(graphic) != nullptr ? texts : _items).push_back(graphic);
    }
    // Texts keep their order among themselves but follow all areas, so no fill can hide them.
    _items.insert(_items.end(), texts.begin(), texts.end());
    const auto tiles =
        static_cast<std::size_t>(std::max(1, parameters.AmountOfBlocksX * parameters.AmountOfBlocksY));
    // Rounded up so that the tiles suffice: 10 drawables on 4 tiles go 3, 3, 3 and 1. The minimum
    // of 1 keeps PaintNext moving forward.
    _perPortion = std::max<std::size_t>(1, (_items.size() + tiles - 1) / tiles);
}

// Also closes a page that was never finished. Cairo may still write to _bytes then, which works
// because members are destroyed only after this body has run.
SheetPdfWriter::~SheetPdfWriter() {
    if (_cr != nullptr) {
        cairo_destroy(_cr);
    }
    if (_surface != nullptr) {
        cairo_surface_destroy(_surface);
    }
}

// An upper bound on the steps and not their exact number: 2 drawables on 9 tiles are painted after
// two calls. The result of PaintNext tells when to stop.
std::size_t SheetPdfWriter::Portions() const {
    const auto tiles =
        static_cast<std::size_t>(std::max(1, _parameters.AmountOfBlocksX * _parameters.AmountOfBlocksY));
    return tiles;
}

void SheetPdfWriter::Check(const char* what) const {
    const cairo_status_t status = _cr != nullptr ? cairo_status(_cr) : cairo_surface_status(_surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PDF export: ") + what +
                                 " failed: " + cairo_status_to_string(status));
    }
}

// The call that paints the last portion already returns false. After Finish it returns at once
// without touching the released context.
bool SheetPdfWriter::PaintNext() {
    if (_finished || _next >= _items.size()) {
        return false;
    }
    const std::size_t end = std::min(_items.size(), _next + _perPortion);
    for (; _next < end; ++_next) {
        // A drawable that has been destroyed since the list was made is skipped but still uses up
        // its place in the portion.
        if (engine::MeshGraphic* graphic = _items[_next].Get()) {
            Paint(*graphic);
        }
    }
    Check("drawing the sheet");
    return _next < _items.size();
}

namespace {

// Draws a stroke with all the samples of its curves while it lasts.
class FullCurves {
public:
    // For a drawable that is not a line path the cast gives null, and the guard does nothing.
    explicit FullCurves(engine::MeshGraphic& graphic) : _line(dynamic_cast<SorviPidLinePath*>(&graphic)) {
        if (_line != nullptr) {
            _shownAt = _line->UnitsPerPixel();
            _line->SetUnitsPerPixel(0.0F);
        }
    }
    // Runs on every way out of the scope, including an early return or an exception, so the view
    // gets its own scale back.
    ~FullCurves() {
        if (_line != nullptr) {
            _line->SetUnitsPerPixel(_shownAt);
        }
    }
    FullCurves(const FullCurves&) = delete;
    FullCurves& operator=(const FullCurves&) = delete;

private:
    SorviPidLinePath* _line = nullptr;
    float _shownAt = 0.0F;
};

}  // namespace

// Texts and pictures are mesh graphics too, so they are tried first; otherwise they would reach
// the page as plain triangles.
void SheetPdfWriter::Paint(engine::MeshGraphic& graphic) {
    const engine::Transform& t = graphic.sceneObject().transform();
    const auto world = [&t](float x, float y) {
        const Vector3 w = t.TransformPoint({x, y, 0.0F});
        return Vector2{w.x, w.y};
    };
    if (auto* text = dynamic_cast<engine::TextGraphic*>(&graphic)) {
        if (text->text().empty()) {
            return;
        }
        // Size and direction come from the transformed unit step along x: an axis of (0, 2)
        // doubles the font size and turns the text by 90 degrees.
        const Vector2 o = world(0, 0);
        const Vector2 axis = world(1, 0) - o;
        const float scale = axis.magnitude();
        const float angle = std::atan2(axis.y, axis.x) * 180.0F / static_cast<float>(M_PI);
        // DrawText starts at the left end of the baseline, so other alignments move the start in
        // local units before the transform: a width of 40 gives -20 when centred and -40 when
        // right-aligned.
        float start = 0.0F;
        if (text->alignment() != engine::TextAlignment::Left) {
            const float width = text->preferredWidth();
            start = text->alignment() == engine::TextAlignment::Center ? -0.5F * width : -width;
        }
        _painter->DrawText(text->text(), world(start, 0), text->fontSize() * scale, angle,
                           text->font().family, text->font().bold, text->font().italic, text->color());
        return;
    }
    if (auto* raw = dynamic_cast<engine::RawImage*>(&graphic)) {
        const auto& texture = raw->texture();
        const auto* layout = raw->sceneObject().GetComponent<engine::RectTransform>();
        if (!texture || !texture->isReadable() || layout == nullptr) {
            return;
        }
        const auto& pixels = texture->GetPixels32();
        const int w = texture->width();
        const int h = texture->height();
        if (pixels.size() < static_cast<std::size_t>(w) * h) {
            return;
        }
        // The texture's first row is its bottom one.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        const Color tint = raw->color();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Turns the rows over: with a height of 3, output row 0 comes from texture row 2.
                const Color32 c = pixels[static_cast<std::size_t>(h - 1 - y) * w + x];
                std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                out[0] = static_cast<std::uint8_t>(std::lround(c.r * tint.r));
                out[1] = static_cast<std::uint8_t>(std::lround(c.g * tint.g));
                out[2] = static_cast<std::uint8_t>(std::lround(c.b * tint.b));
                // The tint's alpha is left out here because DrawImage applies it to the whole
                // picture; using it in both places would fade the picture twice.
                out[3] = c.a;
            }
        }
        const math::types::Rect r = layout->rect();
        // The edges are differences of transformed corners, so a turned or scaled picture keeps
        // its shape on the page.
        const Vector2 bl = world(r.x, r.y);
        _painter->DrawImage(rgba, w, h, bl, world(r.x + r.width, r.y) - bl, world(r.x, r.y + r.height) - bl,
                            tint.a);
        return;
    }
    // Every other drawable as the area its triangles cover, one fill per vertex colour, each triangle
    // turned the same way so that overlapping ones add up instead of cancelling. Strokes go to the page
    // with every sample of their curves, whatever the view's zoom left out.
    const FullCurves fullCurves(graphic);
    // Fetched only after the guard above has changed the stroke's scale, since the mesh depends on
    // it. The guard lasts until the end of the method, while the mesh is still being read.
    engine::Mesh& mesh = graphic.GetMesh();
    const std::vector<Vector3> vertices = mesh.vertices();
    const auto& colours = mesh.colors32();
    if (vertices.empty()) {
        return;
    }
    // Each vertex is transformed once, however many triangles share it.
    std::vector<Vector2> page(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        page[i] = _painter->ToPage(world(vertices[i].x, vertices[i].y));
    }
    using Key = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>;
    std::map<Key, std::vector<std::int32_t>> byColour;
    // The map sorts by colour value, so the order in which colours first appear is kept apart.
    // Later colours must paint over earlier ones.
    std::vector<Key> order;
    for (std::int32_t s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<std::int32_t> indices = mesh.GetIndices(s);
        for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
            const std::int32_t a = indices[k];
            // A triangle with an index outside the vertices is dropped alone, and the rest of the
            // mesh is still drawn.
            if (a < 0 || static_cast<std::size_t>(a) >= page.size() || indices[k + 1] < 0 ||
                static_cast<std::size_t>(indices[k + 1]) >= page.size() || indices[k + 2] < 0 ||
                static_cast<std::size_t>(indices[k + 2]) >= page.size()) {
                continue;
            }
            // The first corner's colour stands for the whole triangle. A mesh without a colour for
            // that vertex uses the drawable's own.
            const Color32 c =
                static_cast<std::size_t>(a) < colours.size() ? colours[a] : Color32(graphic.color());
            const Key key{c.r, c.g, c.b, c.a};
            auto [it, added] = byColour.try_emplace(key);
            if (added) {
                order.push_back(key);
            }
            it->second.insert(it->second.end(), {a, indices[k + 1], indices[k + 2]});
        }
    }
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    for (const Key& key : order) {
        const auto& tris = byColour[key];
        if (std::get<3>(key) == 0) {
            continue;
        }
        for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
            Vector2 p0 = page[tris[k]];
            Vector2 p1 = page[tris[k + 1]];
            Vector2 p2 = page[tris[k + 2]];
            // Twice the signed area. Corners (0, 0), (10, 0), (0, 10) give 100 and stay; the
            // opposite order gives -100 and has two corners swapped. Zero means a triangle without
            // area.
            const float cross = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
            if (cross == 0.0F) {
                continue;
            }
            if (cross < 0.0F) {
                std::swap(p1, p2);
            }
            cairo_move_to(_cr, p0.x, p0.y);
            cairo_line_to(_cr, p1.x, p1.y);
            cairo_line_to(_cr, p2.x, p2.y);
            cairo_close_path(_cr);
        }
        cairo_set_source_rgba(_cr, std::get<0>(key) / 255.0, std::get<1>(key) / 255.0,
                              std::get<2>(key) / 255.0, std::get<3>(key) / 255.0);
        // All triangles of a colour form one path, so where two half-transparent ones overlap the
        // colour is laid down once at 0.5 and does not build up to 0.75.
        cairo_fill(_cr);
    }
}

std::vector<std::uint8_t> SheetPdfWriter::Finish() {
    if (!_finished) {
        while (PaintNext()) {
        }
        // Layers run after the last drawable and before the page is closed, which is what puts
        // them over the sheet.
        for (const auto& layer : Layers()) {
            layer->Paint(*_painter, _view);
        }
        Check("drawing the sheet");
        cairo_show_page(_cr);
        cairo_destroy(_cr);
        _cr = nullptr;
        // Finishing writes the remaining parts of the file into _bytes. Only afterwards does the
        // status cover the whole output, and it must be read before the surface is released.
        cairo_surface_finish(_surface);
        const cairo_status_t status = cairo_surface_status(_surface);
        cairo_surface_destroy(_surface);
        _surface = nullptr;
        // Set before the throw, so that a further call does not use the released context and
        // surface.
        _finished = true;
        if (status != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error(std::string("PDF export: writing the PDF failed: ") +
                                     cairo_status_to_string(status));
        }
    }
    // The bytes are moved out, so they go to one caller only.
    return std::move(_bytes);
}

void SheetPdfWriter::AddLayer(std::shared_ptr<ISheetPdfLayer> layer) {
    // Null is dropped here, so Finish can call each entry without a test. A layer added twice is
    // painted twice.
    if (layer) {
        Layers().push_back(std::move(layer));
    }
}

void SheetPdfWriter::RemoveLayer(const std::shared_ptr<ISheetPdfLayer>& layer) {
    // Removes every entry of this layer; one that was never added changes nothing.
    std::erase(Layers(), layer);
}

std::vector<std::uint8_t> SheetPdfWriter::Write(const SorviPidView& view,
                                                const PidExportParameters& parameters) {
    // If painting throws, the local writer's destructor still releases the cairo objects.
    SheetPdfWriter writer(view, parameters);
    return writer.Finish();
}

}  // namespace qzr::pid
