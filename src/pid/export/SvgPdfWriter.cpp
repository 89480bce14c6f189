/*
 * Turns an SVG into a one-page PDF held in memory. SvgReader parses the bytes into a tree of
 * elements, the elements draw themselves on CairoCanvas, and the canvas passes their calls to a
 * cairo context whose PDF surface appends to a byte vector. Page size and view box are settled
 * first, because the surface needs its size when it is made and the scaling depends on both. Cairo
 * keeps its first error, so success is judged once at the end.
 */
#include "pid/export/SvgPdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "pid/export/CairoBytes.h"
#include "pid/vector/Elements.h"
#include "pid/vector/PathOps.h"
#include "pid/vector/SvgReader.h"

namespace qzr::pid {

namespace {

using Lintava::Brush;
using Lintava::Pen;

// The PDF page limit of common readers.
constexpr double kMaxPage = 14400.0;

// Translates drawing calls to cairo. Each drawing method leaves the current path empty, so nothing
// carries over into the next shape.
class CairoCanvas final : public Lintava::ICanvas {
public:
    explicit CairoCanvas(cairo_t* cr) : _cr(cr) {}

    // Must be paired with RestoreState: a restore without a save puts the context into an error
    // state, which makes the whole export fail at the end.
    void SaveState() override { cairo_save(_cr); }
    void RestoreState() override { cairo_restore(_cr); }
    void Transform(const Lintava::NTransform& t) override {
        cairo_matrix_t matrix;
        // Cairo takes the values in the order A to F, so x becomes A*x + C*y + E and y becomes B*x
        // + D*y + F. The matrix is combined with the current one, not put in its place.
        cairo_matrix_init(&matrix, t.A, t.B, t.C, t.D, t.E, t.F);
        cairo_transform(_cr, &matrix);
    }
    Lintava::TextMetrics MeasureText(const std::string& text, const Lintava::Font& font) override {
        SelectFont(font);
        cairo_text_extents_t extents;
        cairo_text_extents(_cr, text.c_str(), &extents);
        cairo_font_extents_t fontExtents;
        cairo_font_extents(_cr, &fontExtents);
        // The width is the advance, not the inked width, so trailing spaces count. DrawText aligns
        // by the same value, which keeps measured and drawn text in agreement.
        return {extents.x_advance, fontExtents.ascent, fontExtents.descent};
    }
    // The frame gives the position and the width to align in; text is neither wrapped nor clipped
    // to it. In a frame at X 10 with width 100, a text 40 wide starts at 40 when centred and at 70
    // when aligned right.
    void DrawText(const std::string& text, const Lintava::Rect& frame, const Lintava::Font& font,
                  Lintava::TextAlignment alignment, std::shared_ptr<Pen> pen,
                  std::shared_ptr<Brush> brush) override {
        SelectFont(font);
        cairo_text_extents_t extents;
        cairo_text_extents(_cr, text.c_str(), &extents);
        double x = frame.X;
        if (alignment == Lintava::TextAlignment::Center) {
            x = frame.X + (frame.Width - extents.x_advance) / 2.0;
        } else if (alignment == Lintava::TextAlignment::Right) {
            x = frame.X + frame.Width - extents.x_advance;
        }
        cairo_font_extents_t fontExtents;
        cairo_font_extents(_cr, &fontExtents);
        // The brush gives the colour, without a usable one the pen does, and black is the last
        // resort. Otherwise the text would take the colour left by the shape before.
        if (!SetBrush(brush) && !SetPen(pen)) {
            cairo_set_source_rgb(_cr, 0, 0, 0);
        }
        // Cairo places text by its baseline while the frame gives the top, hence the ascent.
        cairo_move_to(_cr, x, frame.Y + fontExtents.ascent);
        cairo_show_text(_cr, text.c_str());
        // Showing text leaves a current point behind it, which is cleared here.
        cairo_new_path(_cr);
    }
    void DrawPath(const std::vector<Lintava::PathOp>& operations, std::shared_ptr<Pen> pen,
                  std::shared_ptr<Brush> brush) override {
        cairo_new_path(_cr);
        for (const Lintava::PathOp& op : operations) {
            std::visit(
                [this](const auto& o) {
                    using T = std::decay_t<decltype(o)>;
                    if constexpr (std::is_same_v<T, Lintava::MoveTo>) {
                        cairo_move_to(_cr, o.point.X, o.point.Y);
                    } else if constexpr (std::is_same_v<T, Lintava::LineTo>) {
                        cairo_line_to(_cr, o.point.X, o.point.Y);
                    } else if constexpr (std::is_same_v<T, Lintava::CurveTo>) {
                        cairo_curve_to(_cr, o.Control1.X, o.Control1.Y, o.Control2.X, o.Control2.Y, o.point.X,
                                       o.point.Y);
                    } else if constexpr (std::is_same_v<T, Lintava::ArcTo>) {
                        // Drawings have no arcs; one would be drawn as its chord.
                        cairo_line_to(_cr, o.point.X, o.point.Y);
                    } else {
                        // This branch takes whatever type is not named above, so a new kind of
                        // path operation would close the path unless it gets its own branch.
                        cairo_close_path(_cr);
                    }
                },
                op);
        }
        Paint(pen, brush);
    }
    void DrawRectangle(const Lintava::Rect& frame, const Lintava::Size&, std::shared_ptr<Pen> pen,
                       std::shared_ptr<Brush> brush) override {
        cairo_new_path(_cr);
        cairo_rectangle(_cr, frame.X, frame.Y, frame.Width, frame.Height);
        Paint(pen, brush);
    }
    void DrawEllipse(const Lintava::Rect& frame, std::shared_ptr<Pen> pen,
                     std::shared_ptr<Brush> brush) override {
        // A scale of zero cannot be inverted and would put the context into an error state, losing
        // the rest of the drawing too.
        if (frame.Width <= 0.0 || frame.Height <= 0.0) {
            return;
        }
        cairo_new_path(_cr);
        // A unit circle is stretched to the frame: 20 by 10 at the origin gives centre (10, 5) and
        // scales 10 and 5. The state is restored before painting, so the outline keeps an even
        // width; the path itself survives the restore.
        cairo_save(_cr);
        cairo_translate(_cr, frame.X + frame.Width / 2.0, frame.Y + frame.Height / 2.0);
        cairo_scale(_cr, frame.Width / 2.0, frame.Height / 2.0);
        cairo_arc(_cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
        cairo_restore(_cr);
        Paint(pen, brush);
    }
    void DrawImage(const std::vector<std::uint8_t>&, const Lintava::Rect&, double) override {}

private:
    void SelectFont(const Lintava::Font& font) {
        cairo_select_font_face(_cr, font.Name.empty() ? "sans-serif" : font.Name.c_str(),
                               CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(_cr, font.Size > 0.0 ? font.Size : 12.0);
    }
    bool SetBrush(const std::shared_ptr<Brush>& brush) {
        // The cast gives null for a missing brush and for one that is not solid, so both leave the
        // shape unfilled.
        const auto* solid = dynamic_cast<const Lintava::SolidBrush*>(brush.get());
        if (solid == nullptr) {
            return false;
        }
        const Lintava::Color& c = solid->Color;
        cairo_set_source_rgba(_cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
        return true;
    }
    bool SetPen(const std::shared_ptr<Pen>& pen) {
        if (!pen) {
            return false;
        }
        const Lintava::Color& c = pen->Color;
        cairo_set_source_rgba(_cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
        // The width is set in the coordinates current at the stroke, so it scales with the
        // drawing.
        cairo_set_line_width(_cr, pen->Width);
        return true;
    }
    // Fills first and strokes over it, so the inner half of the outline stays visible. The
    // preserving calls keep the path for the second step. With the even-odd rule an inner contour
    // cuts a hole whichever way it runs.
    void Paint(const std::shared_ptr<Pen>& pen, const std::shared_ptr<Brush>& brush) {
        cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
        if (SetBrush(brush)) {
            cairo_fill_preserve(_cr);
        }
        if (SetPen(pen)) {
            cairo_stroke_preserve(_cr);
        }
        cairo_new_path(_cr);
    }

    // Borrowed: WriteSvgAsPdf creates and destroys the context, which must outlive the canvas.
    cairo_t* _cr;
};

}  // namespace

// A page size that is not positive in both directions is replaced as a pair, first by the
// drawing's own size and then by a fixed one. Throws std::runtime_error if cairo reports a
// failure.
std::vector<std::uint8_t> WriteSvgAsPdf(std::span<const std::uint8_t> svg, double pageWidth,
                                        double pageHeight) {
    // 72 pixels an inch: lengths in points become page units one to one.
    Lintava::SvgReader reader(svg, 72.0);
    // Refers into the reader, which therefore has to live until the drawing is done.
    const Lintava::Graphic& graphic = *reader.Graphic;
    const Lintava::Rect box = graphic.ViewBox.Width > 0.0 && graphic.ViewBox.Height > 0.0
                                  ? graphic.ViewBox
                                  : Lintava::Rect(0, 0, graphic.Size.Width, graphic.Size.Height);
    if (!(pageWidth > 0.0) || !(pageHeight > 0.0)) {
        pageWidth = graphic.Size.Width > 0.0 ? graphic.Size.Width : box.Width;
        pageHeight = graphic.Size.Height > 0.0 ? graphic.Size.Height : box.Height;
    }
    if (!(pageWidth > 0.0) || !(pageHeight > 0.0)) {
        pageWidth = 595.0;
        pageHeight = 842.0;
    }
    // One factor for both sides keeps the proportions: 28800 by 7200 is halved to 14400 by 3600.
    // Smaller pages keep factor 1.
    const double shrink = std::min(1.0, kMaxPage / std::max(pageWidth, pageHeight));
    pageWidth *= shrink;
    pageHeight *= shrink;
    // Cairo appends to this vector through its address until the surface is finished, so it must
    // stay in place until then.
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(&AppendCairoBytes, &bytes, pageWidth, pageHeight);
    cairo_t* cr = cairo_create(surface);
    {
        CairoCanvas canvas(cr);
        if (box.Width > 0.0 && box.Height > 0.0) {
            // Points are shifted first and scaled second, the reverse of the call order. With a
            // box of 200 by 100 at (100, 50) on a page of 400 by 200, (100, 50) lands on (0, 0)
            // and (300, 150) on (400, 200). The axes scale separately, so a page of another shape
            // stretches the drawing.
            cairo_scale(cr, pageWidth / box.Width, pageHeight / box.Height);
            cairo_translate(cr, -box.X, -box.Y);
        }
        for (const auto& element : graphic.Children) {
            element->Draw(canvas);
        }
    }
    cairo_show_page(cr);
    // Read before the context is destroyed, as its error state goes with it.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Writes the rest of the document into the vector. Its status is read only afterwards, so that
    // failures of this last step count, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t surfaceStatus = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || surfaceStatus != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(
            std::string("The drawing cannot be written as PDF: ") +
            cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : surfaceStatus));
    }
    return bytes;
}

}  // namespace qzr::pid
