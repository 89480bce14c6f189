#pragma once

// Draws an open sheet as it is shown into a one-page PDF on cairo's PDF surface: fills and strokes as
// vector areas in their shown colours, texts as real PDF text, pictures as images, on the sheet's
// background. The page is the sheet's size in view units (scaled down only where a page would pass the
// PDF limit). The drawables are taken in the order the sheet camera draws them and painted in as many
// portions as the sheet has tiles, one portion a step, so a large sheet does not hold up a frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "pid/export/SorviPidToPdfInput.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace qzr::engine {
class MeshGraphic;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::pid {

class SorviPidView;

// Drawing on the page in the sheet's world coordinates (y up, as the sheet camera sees them).
class SheetPdfPainter {
public:
    using Vector2 = math::types::Vector2;

    SheetPdfPainter(cairo_t* cr, const PidExportParameters& parameters) : _cr(cr), _parameters(parameters) {}

    // The page point of a world point: its origin top left, y down.
    Vector2 ToPage(const Vector2& world) const;
    void FillPolygon(const std::vector<Vector2>& world, const math::types::Color& color);
    void StrokePolyline(const std::vector<Vector2>& world, float width, const math::types::Color& color);
    // `origin` is the start of the baseline; `size` the em in world units; `angle` the baseline's
    // direction in degrees, counter-clockwise.
    void DrawText(const std::string& text, const Vector2& origin, float size, float angle,
                  const std::string& family, bool bold, bool italic, const math::types::Color& color);
    // RGBA pixels, the first row at the top, over the world rectangle from `bottomLeft` spanned by the
    // two edge vectors.
    void DrawImage(const std::vector<std::uint8_t>& rgba, int width, int height, const Vector2& bottomLeft,
                   const Vector2& right, const Vector2& up, float alpha);

    cairo_t* Context() const { return _cr; }

private:
    cairo_t* _cr;
    PidExportParameters _parameters;
};

// What a sheet shows that is not a drawable under its view (the sheet's sketch items and comments where
// they are kept elsewhere): painted over the sheet, in the order the layers were added.
class ISheetPdfLayer {
public:
    virtual ~ISheetPdfLayer() = default;
    virtual void Paint(SheetPdfPainter& painter, const SorviPidView& view) = 0;
};

class SheetPdfWriter {
public:
    // The page limit of common PDF readers, in PDF units.
    static constexpr double MaxPageSize = 14400.0;

    // Takes the drawables of the view as they are now. A cairo failure is a runtime error naming its
    // cause.
    SheetPdfWriter(const SorviPidView& view, const PidExportParameters& parameters);
    ~SheetPdfWriter();
    SheetPdfWriter(const SheetPdfWriter&) = delete;
    SheetPdfWriter& operator=(const SheetPdfWriter&) = delete;

    std::size_t Portions() const;
    // Paints the next portion; false when all were painted.
    bool PaintNext();
    // Paints what is left and the layers, and closes the page: the PDF file's bytes.
    std::vector<std::uint8_t> Finish();

    static void AddLayer(std::shared_ptr<ISheetPdfLayer> layer);
    static void RemoveLayer(const std::shared_ptr<ISheetPdfLayer>& layer);

    // Writes the whole sheet at once.
    static std::vector<std::uint8_t> Write(const SorviPidView& view, const PidExportParameters& parameters);

private:
    void Paint(engine::MeshGraphic& graphic);
    void Check(const char* what) const;

    const SorviPidView& _view;
    PidExportParameters _parameters;
    std::vector<std::uint8_t> _bytes;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
    std::unique_ptr<SheetPdfPainter> _painter;
    // Weak: a drawable destroyed between two steps is left out.
    std::vector<engine::Ref<engine::MeshGraphic>> _items;
    std::size_t _next = 0;
    std::size_t _perPortion = 1;
    bool _finished = false;
};

}  // namespace qzr::pid
