/*
 * Turns the bounds of a drawing's content into a view box, a print scale and a picture size, and
 * the edge picture into PNG, SVG paths or DXF lines. Points are rotated into the view frame and
 * widen a content box; CalculatePrintScale reads that box, fixes the sizes and empties it for the
 * next round. The outlines are placed with those sizes, so they must be settled first.
 * ViewDirection has to be set before the first use of the camera, which is built once and kept.
 * SVG and DXF text share one string, which each run replaces.
 */
#include "output/drawings/DrawingArea.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "math/mesh/MeshClipper.h"
#include "math/tracer/Tracer.h"
#include "output/drawings/DrawingText.h"
#include "output/drawings/MidLineDetector.h"
#include "output/drawings/SvgDrawing.h"
#include "shared/collections/OptionalParallel.h"
#include "shared/images/ImageCodec.h"

namespace qzr::output::drawings {

namespace {

using math::Vector3D;
using math::types::Color32;

constexpr double kMax = std::numeric_limits<double>::max();
// Page units of a metre at scale 1 on the reference screen of the templates.
constexpr double kScaleReference = 3692.322998046875;

std::array<Vector3D, 8> Corners(const Vector3D& min, const Vector3D& max) {
    return {Vector3D(min.X, min.Y, min.Z), Vector3D(max.X, min.Y, min.Z), Vector3D(min.X, max.Y, min.Z),
            Vector3D(max.X, max.Y, min.Z), Vector3D(min.X, min.Y, max.Z), Vector3D(max.X, min.Y, max.Z),
            Vector3D(min.X, max.Y, max.Z), Vector3D(max.X, max.Y, max.Z)};
}

// The corners of the box, or of its part inside the clip box; none when they do not meet.
std::optional<std::array<Vector3D, 8>> ClippedCorners(const math::BoundsD& box,
                                                      const std::optional<math::BoundsD>& clip) {
    Vector3D min = box.Min();
    Vector3D max = box.Max();
    if (clip) {
        min = Vector3D::Max(min, clip->Min());
        max = Vector3D::Min(max, clip->Max());
        // The test is strict, so boxes that only touch still give corners, of a flat box.
        if (min.X > max.X || min.Y > max.Y || min.Z > max.Z) {
            return std::nullopt;
        }
    }
    return Corners(min, max);
}

// Rounds to the nearest whole number, halves to even.
int RoundEven(double value) {
    // 2.5 gives 2 and 3.5 gives 4. This relies on the default floating-point rounding mode.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

DrawingArea::DrawingArea() {
    ResetContentBox();
}

// The box starts inside out, so the first point sets both ends on every axis. Until then min is
// above max, which is how CalculateBounds recognises that nothing was added.
void DrawingArea::ResetContentBox() {
    _boundsMin = Vector3D(kMax, kMax, kMax);
    _boundsMax = Vector3D(-kMax, -kMax, -kMax);
}

// Takes the first listed scale that is not smaller: 73 gives 100, 100 stays 100 and 7000 gives
// 10000. Anything from 10000 up is returned unrounded.
double DrawingArea::GetStandardScale(double scale) {
    for (const double standard : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0}) {
        if (standard >= scale) {
            return standard;
        }
    }
    return scale < 10000.0 ? 10000.0 : scale;
}

// Note the order of the arguments: max comes before min.
void DrawingArea::WidenBounds(const Vector3D& point, Vector3D& max, Vector3D& min) {
    max = Vector3D::Max(max, point);
    min = Vector3D::Min(min, point);
}

// Builds the camera and the inverse of its matrix together on first use. A later change of
// ViewDirection has no effect on them. _inverse is filled only here, so code that reads it must
// call this first.
const math::CameraInfo& DrawingArea::Camera() const {
    if (!_camera) {
        _camera.emplace(ViewDirection);
        _inverse = _camera->Matrix.Inverse();
    }
    return *_camera;
}

void DrawingArea::AddPoint(const Vector3D& engineering) {
    WidenBounds(Camera().Matrix.MultiplyPoint(engineering), _boundsMax, _boundsMin);
}

// Costs eight points whatever the shape. All eight are needed because after the rotation any
// corner can be the outermost one. In an oblique view the result can be larger than the content
// itself.
void DrawingArea::CalculateBoundFast(const math::BoundsD& box, const std::optional<math::BoundsD>& clip) {
    if (const auto corners = ClippedCorners(box, clip)) {
        for (const Vector3D& corner : *corners) {
            AddPoint(corner);
        }
    }
}

void DrawingArea::CalculateBound(const math::PseudoMesh& mesh, const std::optional<math::BoundsD>& clip) {
    const math::PseudoMesh clipped = clip ? math::MeshClipper::Clip(mesh, *clip) : math::PseudoMesh();
    // Binds to one of two existing meshes, so an unclipped mesh is not copied.
    const math::PseudoMesh& inside = clip ? clipped : mesh;
    if (inside.Triangles.size() < 3) {
        return;
    }
    const auto vertices = inside.GetVertices(false);
    // Going through the indices leaves out vertices that no triangle uses.
    for (const std::int32_t index : inside.Triangles) {
        AddPoint(vertices[index]);
    }
}

// True means that CalculateBoundFast with the same arguments would leave the content box as it is.
// On a freshly reset box the answer is false for any box that is not clipped away.
bool DrawingArea::IsInTheBounds(const math::BoundsD& box, const std::optional<math::BoundsD>& clip) const {
    const auto corners = ClippedCorners(box, clip);
    if (!corners) {
        // A box wholly outside the clip box would add nothing, so it counts as held.
        return true;
    }
    Vector3D min(kMax, kMax, kMax);
    Vector3D max(-kMax, -kMax, -kMax);
    for (const Vector3D& corner : *corners) {
        WidenBounds(Camera().Matrix.MultiplyPoint(corner), max, min);
    }
    const auto inside = [this](const Vector3D& p) {
        return p.X >= _boundsMin.X && p.Y >= _boundsMin.Y && p.Z >= _boundsMin.Z && p.X <= _boundsMax.X &&
               p.Y <= _boundsMax.Y && p.Z <= _boundsMax.Z;
    };
    return inside(min) && inside(max);
}

void DrawingArea::CalculateBounds() {
    // One axis is enough to test, since every point widens all three together.
    if (_boundsMin.X > _boundsMax.X) {
        // Nothing widened the box: an empty view box at the origin.
        _bounds = math::BoundsD(Vector3D(), Vector3D());
        return;
    }
    const Vector3D centre = (_boundsMin + _boundsMax) * 0.5;
    // Called for its side effect: it makes sure that _inverse has a value.
    Camera();
    // Only the centre is rotated back. The size stays in the view frame, where Y is the picture's
    // width and Z its height.
    _bounds = math::BoundsD(_inverse->MultiplyPoint(centre), _boundsMax - _boundsMin);
}

// Works from the content box gathered so far. A preliminary run leaves PrintScale alone but still
// computes the picture size.
void DrawingArea::CalculatePrintScale(bool midLine, bool preliminary, int maxTextureSize) {
    CalculateBounds();
    const Vector3D size = _bounds.Size();
    // A content without width or height (a single point, nothing at all) is drawn as a square.
    const double a = size.Y > 0.0 && size.Z > 0.0 ? size.Z / size.Y : 1.0;
    if (!preliminary && PrintScale == 0.0) {
        const double w = Width * PxToMm;
        const double h = Height * PxToMm;
        // The side that is tighter decides. Content 10 m wide and 2 m high has a = 0.2; in a
        // rectangle of 200 x 100 mm, h / w is 0.5, so the width counts and the scale is 10 /
        // (708.66 / 3692.32), about 52.1. Fit keeps that, otherwise it becomes 100. As 1000 *
        // PxToMm is about 3543, below kScaleReference, fitted content fills about 96 % of the
        // tighter side.
        double scale = a < h / w ? size.Y / (w / kScaleReference) : size.Z / (h / kScaleReference);
        // Written as a negation so that NaN is caught along with zero and negative values. A
        // rectangle without width or height can lead here.
        if (!(scale > 0.0) || !std::isfinite(scale)) {
            scale = 1.0;
        }
        PrintScale = Fit ? scale : GetStandardScale(scale);
    }
    // The extra 0.1 % keeps the content's edges just inside the picture.
    const float contentHeight = static_cast<float>(size.Z) * 1.001F;
    // The content's pixels leave room for the margin on both sides within the cap.
    const int limit = std::max(std::max(maxTextureSize, 1) - 2 * MarginPixels, 1);
    const double perMm = midLine ? MidLinePixelsPerMm : OutlinePixelsPerMm;
    _height = static_cast<int>(std::min(perMm * std::max(Height, 0.0), static_cast<double>(limit)));
    // Capping at limit + 1 keeps the value small enough for an int while still triggering the
    // branch below. With limit 4088, height 2000 and a = 0.2 the width would be 10000; it is
    // capped to 4089, then set to 4088, and the height becomes 818.
    _width = RoundEven(std::min(_height / a, static_cast<double>(limit) + 1.0));
    if (_width > limit) {
        _width = limit;
        _height = RoundEven(a * limit);
    }
    // At least one pixel a side, so that the divisions below never divide by zero.
    _height = std::clamp(_height, 1, limit);
    _width = std::clamp(_width, 1, limit);
    // Whole pixels cannot keep the content's shape exactly (a long pipe is a few pixels high): the
    // pixel is as large as the content needs on either side, so that all of it is seen.
    _metersPerPixel = std::max(contentHeight / static_cast<float>(_height),
                               static_cast<float>(size.Y) * 1.001F / static_cast<float>(_width));
    // The margin is added after the pixel size is fixed, so it does not shrink the content. The
    // camera height below uses the widened height and so covers the margin as well.
    _width += 2 * MarginPixels;
    _height += 2 * MarginPixels;
    _orthographicCameraHeight = _metersPerPixel * static_cast<float>(_height);
    ResetContentBox();
}

void DrawingArea::SetEdgeImage(Grid<std::uint32_t> edges,
                               const std::function<std::optional<std::uint32_t>(std::uint32_t)>& colorOf) {
    ResultImage = std::move(edges);
    ExistingColors = {BackgroundColor};
    // Remembers each index already resolved, so colorOf is asked once per distinct value. The
    // background maps to itself and is not looked up.
    std::unordered_map<std::uint32_t, std::uint32_t> mapping{{BackgroundColor, BackgroundColor}};
    std::unordered_map<std::uint32_t, bool> reported;
    for (int x = 0; x < ResultImage.Width(); ++x) {
        for (int y = 0; y < ResultImage.Height(); ++y) {
            // The colour overwrites the index in place. Each pixel is visited once, so a colour is
            // not read again as an index.
            std::uint32_t& pixel = ResultImage(x, y);
            auto found = mapping.find(pixel);
            if (found == mapping.end() && !reported.contains(pixel)) {
                if (const auto color = colorOf(pixel)) {
                    found = mapping.emplace(pixel, *color).first;
                    // Objects that share a colour give one entry, and so later one outline group.
                    if (std::find(ExistingColors.begin(), ExistingColors.end(), *color) ==
                        ExistingColors.end()) {
                        ExistingColors.push_back(*color);
                    }
                } else {
                    core::Logger().LogError(
                        "Element Id is unexpected! Can't add to existing id list. Possibly too many "
                        "elements.");
                    core::Logger().LogError(
                        "Element Id is unexpected! Can't find in existing color mapping. Possibly too many "
                        "elements.");
                    // Keeps an unknown index from being looked up and logged again at every pixel
                    // that holds it.
                    reported.emplace(pixel, true);
                }
            }
            if (found != mapping.end()) {
                pixel = found->second;
            }
        }
    }
}

// Alpha is the top byte: 0xFF102030 gives r 16, g 32, b 48 and a 255.
Color32 DrawingArea::ToColor32(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

std::uint32_t DrawingArea::ToUint(const Color32& c) {
    // Each byte is widened before the shift, because an alpha of 128 or more would otherwise reach
    // the sign bit of an int.
    return static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

std::vector<std::uint8_t> DrawingArea::GetImage() const {
    shared::Image image;
    image.width = ResultImage.Width();
    image.height = ResultImage.Height();
    image.rgba.resize(ResultImage.Values().size() * 4);
    // Every column writes only its own bytes, so columns can run in parallel without a lock.
    shared::OptionalParallel::For(0, image.width, [&](int x) {
        for (int y = 0; y < image.height; ++y) {
            const Color32 c = ToColor32(ResultImage(x, y));
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
            image.rgba[at] = c.r;
            image.rgba[at + 1] = c.g;
            image.rgba[at + 2] = c.b;
            image.rgba[at + 3] = c.a;
        }
    });
    return shared::ImageCodec::EncodePng(image);
}

// Replaces the picture only. ExistingColors stays as it was, and coloured outlines go by that
// list.
void DrawingArea::SetTexture(std::span<const std::uint8_t> png) {
    const shared::Image image = shared::ImageCodec::Decode(png);
    ResultImage = Grid<std::uint32_t>(image.width, image.height);
    shared::OptionalParallel::For(0, image.width, [&](int x) {
        for (int y = 0; y < image.height; ++y) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
            ResultImage(x, y) =
                ToUint({image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]});
        }
    });
}

// Reads from the source alone, so a line grows once and not again with every step; the two grids
// must be different objects. Later blocks overwrite earlier ones: a lone opaque pixel at (5, 5) on
// an empty ground ends up covering (4, 4) to (5, 5). The last row and column keep their copied
// values.
void DrawingArea::MakeFatter(const Grid<std::uint32_t>& source, Grid<std::uint32_t>& result) {
    result = source;
    for (int i = 1; i + 1 < source.Width(); ++i) {
        for (int j = 1; j + 1 < source.Height(); ++j) {
            const std::uint32_t v =
                std::max({source(i - 1, j - 1), source(i, j - 1), source(i - 1, j), source(i, j)});
            result(i - 1, j - 1) = v;
            result(i, j - 1) = v;
            result(i - 1, j) = v;
            result(i, j) = v;
        }
    }
}

SvgDrawing::Placement DrawingArea::OutlinePlacement() const {
    // The picture is centred on the view box, as the view box is on the rectangle; its margin lies
    // around the content.
    const double s = PrintScale > 0.0 ? 1000.0 / PrintScale : 0.0;
    const double pixel = _metersPerPixel * PxToMm * s;
    return {pixel,
            {(Left + Width * 0.5) * PxToMm - pixel * _width * 0.5,
             (Top + Height * 0.5) * PxToMm - pixel * _height * 0.5}};
}

bool DrawingArea::CreateOutlineVhl(bool useColors, float drawingCreationStep,
                                   const DrawingProgress& progress) {
    const SvgDrawing::Placement placement = OutlinePlacement();
    D.clear();
    Grid<std::uint32_t> fat;
    // Thickens a copy, so that ResultImage keeps its thin lines.
    MakeFatter(ResultImage, fat);
    const int width = fat.Width();
    const int height = fat.Height();

    // Each colour's bounding box, found in one pass: a colour is traced inside its box only.
    struct Box {
        int MinX, MinY, MaxX, MaxY;
    };
    std::unordered_map<std::uint32_t, Box> boxes;
    Box any{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = fat(x, y);
            if (v == BackgroundColor) {
                continue;
            }
            auto [at, added] = boxes.try_emplace(v, Box{x, y, x, y});
            if (!added) {
                Box& b = at->second;
                b.MinX = std::min(b.MinX, x);
                b.MaxX = std::max(b.MaxX, x);
                // Rows are scanned from the top, so the current y is the largest so far and MinY
                // is already right from the first pixel.
                b.MaxY = y;
            }
            any = {std::min(any.MinX, x), std::min(any.MinY, y), std::max(any.MaxX, x), y};
        }
    }
    // Traces the pixels that `selected` takes inside the box.
    const auto trace = [&](const Box& box, const auto& selected) {
        std::vector<std::vector<math::Segment>> curves;
        // The starting box has MaxX -1, which remains when the whole picture is empty.
        if (box.MaxX < 0) {
            return curves;
        }
        const int minX = box.MinX;
        const int minY = box.MinY;
        const int w = box.MaxX - minX + 1;
        const int h = box.MaxY - minY + 1;
        // Selected pixels become 0 and the rest all ones, whatever their real colour; the tracer
        // is told to follow colour 0.
        std::vector<std::uint32_t> bitmap(static_cast<std::size_t>(w) * h, 0xFFFFFFFFu);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (selected(fat(x + minX, y + minY))) {
                    bitmap[static_cast<std::size_t>(y) * w + x] = 0;
                }
            }
        }
        math::Tracer tracer(std::move(bitmap), w, h);
        tracer.SetColor(0u);
        tracer.Trace();
        curves = std::move(tracer.CurveList);
        // The tracer counts from the corner of the box, so every control point is moved back to
        // picture coordinates.
        const math::Vector2D shift(minX, minY);
        for (auto& curve : curves) {
            for (math::Segment& segment : curve) {
                segment.C0 = segment.C0 + shift;
                segment.C1 = segment.C1 + shift;
                segment.C2 = segment.C2 + shift;
                segment.Vertex = segment.Vertex + shift;
            }
        }
        return curves;
    };

    if (!useColors) {
        if (!progress("Creating outline", 0.0F)) {
            return false;
        }
        const auto curves = trace(any, [](std::uint32_t v) { return v != BackgroundColor; });
        D += SvgDrawing::GetPath(curves, placement, SvgDrawing::OutlineStyle(0, 0, 0), "GroupOutline");
        return progress({}, drawingCreationStep);
    }
    const std::size_t n = ExistingColors.size();
    // The background entry takes its share too, so a full run adds up to drawingCreationStep: a
    // step of 0.3 with 4 entries gives 0.075 each.
    const float share = n > 0 ? drawingCreationStep / static_cast<float>(n) : 0.0F;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t color = ExistingColors[i];
        if (color == BackgroundColor) {
            if (!progress({}, share)) {
                return false;
            }
            continue;
        }
        if (!progress(
                Format("Creating outline on object group: {0}/{1}", {std::to_string(i), std::to_string(n)}),
                0.0F)) {
            return false;
        }
        // Thickening can cover a colour completely with larger neighbouring values. It then has no
        // box, and its group is made from no curves.
        const auto found = boxes.find(color);
        const auto curves = found != boxes.end()
                                ? trace(found->second, [color](std::uint32_t v) { return v == color; })
                                : std::vector<std::vector<math::Segment>>{};
        const Color32 c = ToColor32(color);
        D += SvgDrawing::GetPath(curves, placement, SvgDrawing::OutlineStyle(c.r, c.g, c.b),
                                 "Group" + std::to_string(color));
        if (!progress({}, share)) {
            return false;
        }
    }
    return true;
}

void DrawingArea::CreateMidLineVhl() {
    MidLineDetector detector;
    detector.GetLines(ResultImage);
    const double h = ResultImage.Height();
    // Collected apart from D because the header, which comes first, needs the extents of all
    // lines.
    std::string entities;
    double minX = kMax, minY = kMax, maxX = -kMax, maxY = -kMax;
    // A DXF text file is a series of pairs, a group code on one line and its value on the next.
    const auto pair = [](std::string& into, int code, const std::string& value) {
        into += std::to_string(code);
        into += '\n';
        into += value;
        into += '\n';
    };
    for (const auto& [color, lines] : detector.LineGroups) {
        for (const auto& line : lines) {
            // A line of n points gives n - 1 LINE entities; a single point gives none.
            for (std::size_t k = 1; k < line.size(); ++k) {
                // DXF has y pointing up while picture rows count down: in a picture 100 high, y 30
                // becomes 70.
                const double x1 = line[k - 1].X, y1 = h - line[k - 1].Y;
                const double x2 = line[k].X, y2 = h - line[k].Y;
                pair(entities, 0, "LINE");
                pair(entities, 8, "Ebene 1");
                pair(entities, 10, Fixed3(x1));
                pair(entities, 20, Fixed3(y1));
                pair(entities, 11, Fixed3(x2));
                pair(entities, 21, Fixed3(y2));
                minX = std::min({minX, x1, x2});
                maxX = std::max({maxX, x1, x2});
                minY = std::min({minY, y1, y2});
                maxY = std::max({maxY, y1, y2});
            }
        }
    }
    // Without any line the extents would still hold the huge starting values.
    if (maxX < minX) {
        minX = minY = maxX = maxY = 0.0;
    }
    D.clear();
    pair(D, 999, "Velqorin Skelvane");
    pair(D, 0, "SECTION");
    pair(D, 2, "HEADER");
    pair(D, 9, "$ACADVER");
    // AC1009 names the old R12 format, which allows a file as bare as this, with just a header and
    // entities.
    pair(D, 1, "AC1009");
    pair(D, 9, "$EXTMIN");
    pair(D, 10, Fixed3(minX));
    pair(D, 20, Fixed3(minY));
    pair(D, 9, "$EXTMAX");
    pair(D, 10, Fixed3(maxX));
    pair(D, 20, Fixed3(maxY));
    pair(D, 0, "ENDSEC");
    pair(D, 0, "SECTION");
    pair(D, 2, "ENTITIES");
    D += entities;
    pair(D, 0, "ENDSEC");
    pair(D, 0, "EOF");
}

}  // namespace qzr::output::drawings
