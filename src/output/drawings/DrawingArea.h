#pragma once

// One area of a drawing template: the drawing's objects seen from one direction, fitted into a
// rectangle of the page at a print scale. The area computes its view box, scale and picture size, keeps
// its coloured edge picture (PNG form, outlines for SVG, centre lines for DXF).
//
// Units: template rectangles in millimetres from the page's top left; model points in engineering
// coordinates (metres); pictures in pixels.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector3D.h"
#include "math/conversions/DrawingViews.h"
#include "math/mesh/PseudoMesh.h"
#include "math/types/Color32.h"
#include "output/drawings/EdgeDetector.h"
#include "output/drawings/Grid.h"
#include "output/drawings/SvgDrawing.h"

namespace qzr::output::drawings {

using math::CameraInfo;
using math::ViewDirection;

// Asked once per outline colour and once at the end; false stops the work (the user cancelled).
// `text` is empty when the text stays; `advance` is the share of the progress bar to add.
using DrawingProgress = std::function<bool(const std::string& text, float advance)>;

class DrawingArea {
public:
    // SVG user units per millimetre of the page.
    static constexpr double PxToMm = 3.5433082437275987;
    static constexpr std::uint32_t BackgroundColor = drawings::BackgroundColor;
    // Pixels per millimetre of the area's height: outlines, centre lines.
    static constexpr int OutlinePixelsPerMm = 20;
    static constexpr int MidLinePixelsPerMm = 8;
    // Empty pixels around the content on every side of the picture: the outlines of content that fills
    // its view box (a long pipe seen from the side) lie inside the picture, where edges are found.
    static constexpr int MarginPixels = 4;

    // Template keys.
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;
    double PrintScale = 0.0;
    bool Fit = false;
    bool UseCommonScale = false;
    math::ViewDirection ViewDirection = math::ViewDirection::FromNorth;
    bool IgnoreBearing = false;
    double CompassRoseLeft = 0.0;
    double CompassRoseTop = 0.0;
    double CompassRoseWidth = 0.0;
    double CompassRoseHeight = 0.0;

    // The picture: ARGB per pixel, BackgroundColor where empty, and its colours in the order they were
    // met (BackgroundColor first).
    Grid<std::uint32_t> ResultImage;
    std::vector<std::uint32_t> ExistingColors;
    // The generated vector text: SVG path groups or a DXF file.
    std::string D;

    DrawingArea();

    static double GetStandardScale(double scale);
    // Raises max and lowers min per axis to include the point.
    static void WidenBounds(const math::Vector3D& point, math::Vector3D& max, math::Vector3D& min);

    // The rotation from engineering coordinates into the area's view frame (X along the line of sight,
    // Y across the picture to the right, Z up the picture) and the scene camera's angles.
    const math::CameraInfo& Camera() const;
    // Widens the content box by a point in engineering coordinates.
    void AddPoint(const math::Vector3D& engineering);
    // Widens it by the corners of a box (the part of it inside `clip`, when given; nothing when they do
    // not meet).
    void CalculateBoundFast(const math::BoundsD& box, const std::optional<math::BoundsD>& clip);
    // Widens it by the vertices of every triangle of a mesh in engineering coordinates; with `clip`, by
    // those of the mesh cut to the clip box (nothing when no triangle is left inside it).
    void CalculateBound(const math::PseudoMesh& mesh, const std::optional<math::BoundsD>& clip);
    // Whether the content box already holds the box (clipped as CalculateBoundFast clips it).
    bool IsInTheBounds(const math::BoundsD& box, const std::optional<math::BoundsD>& clip) const;
    // The view box from the content box: centre in engineering coordinates, size in the view frame.
    void CalculateBounds();
    // Fixes the scale (a template's non-zero scale stays) and the picture size (the content's pixels and
    // the margin around them), and resets the content box. `maxTextureSize` caps either side of the
    // picture.
    void CalculatePrintScale(bool midLine, bool preliminary, int maxTextureSize);
    void ResetContentBox();

    const math::BoundsD& ViewBox() const { return _bounds; }
    int PictureWidth() const { return _width; }
    int PictureHeight() const { return _height; }
    float MetersPerPixel() const { return _metersPerPixel; }
    float OrthographicCameraHeight() const { return _orthographicCameraHeight; }
    long GetApproximateImageSize() const { return static_cast<long>(_width) * _height * 20; }

    // Takes an edge picture of object indices and colours it: `colorOf(index)` is the ARGB colour of
    // that object, none for an index the drawing does not have (logged, the pixel left as it is).
    void SetEdgeImage(Grid<std::uint32_t> edges,
                      const std::function<std::optional<std::uint32_t>(std::uint32_t index)>& colorOf);

    // ResultImage as PNG (row 0 at the top); SetTexture reads one back (base::FormatError when it is no
    // readable PNG).
    std::vector<std::uint8_t> GetImage() const;
    void SetTexture(std::span<const std::uint8_t> png);

    static math::types::Color32 ToColor32(std::uint32_t argb);
    static std::uint32_t ToUint(const math::types::Color32& color);

    // Thickens lines: each 2 × 2 block takes the largest value of its pixels, so opaque colours spread
    // over empty pixels.
    static void MakeFatter(const Grid<std::uint32_t>& source, Grid<std::uint32_t>& result);
    // Picture pixels to page units: the view box drawn at the print scale, centred in the rectangle (the
    // picture's margin around it).
    SvgDrawing::Placement OutlinePlacement() const;
    // Traces the picture into SVG path groups in D: one group a colour with colours, else one black
    // group. False when `progress` stopped it (D then holds the groups written so far).
    bool CreateOutlineVhl(bool useColors, float drawingCreationStep, const DrawingProgress& progress);
    // The centre lines of the picture as a DXF file in D (picture pixels, y up).
    void CreateMidLineVhl();

private:
    math::Vector3D _boundsMin;
    math::Vector3D _boundsMax;
    math::BoundsD _bounds;
    int _width = 0;
    int _height = 0;
    float _metersPerPixel = 0.0F;
    float _orthographicCameraHeight = 0.0F;
    mutable std::optional<math::CameraInfo> _camera;
    mutable std::optional<math::Matrix4D> _inverse;
};

}  // namespace qzr::output::drawings
