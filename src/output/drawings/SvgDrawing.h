#pragma once

// The SVG side of drawings: path groups of traced outlines and polylines, the scale text, and the
// template page filled with the drawing's name, scale and outlines.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/tracer/Segment.h"

namespace qzr::output::drawings {

class DrawingArea;

namespace SvgDrawing {

// The key of the page in a drawing's SVG results.
inline constexpr const char* SvgIdentifier = "All";

// Picture pixels to page units: p × size + offset.
struct Placement {
    double Size = 1.0;
    math::Vector2D Offset;
};

// "x y" of the placed point, three decimals each.
std::string PointString(const math::Vector2D& point, const Placement& placement);
// The stroke-and-fill style of outlines in that colour.
std::string OutlineStyle(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// One group `<g id>` with an empty description and title and one path of the closed traced curves.
std::string GetPath(const std::vector<std::vector<math::Segment>>& curves, const Placement& placement,
                    const std::string& style, const std::string& id);
// The same for open polylines.
std::string GetPath(const std::vector<std::vector<math::Vector2D>>& polylines, const Placement& placement,
                    const std::string& style, const std::string& id);

// "1:50", "1:100 (1:50)", "(1:20, 1:50)": the common scale and the others.
std::string GetScaleString(const std::vector<DrawingArea>& areas);

struct PageSize {
    double Width = 0.0;
    double Height = 0.0;
};
// The page size in points from the root's width and height (mm, cm, in, pt, pc, m, px or plain user
// units, a pixel being 0.75 point); 0 × 0 when they cannot be read.
PageSize ReadPageSize(std::span<const std::uint8_t> page);

// The template page as an SVG 1.1 document: the name and the scale text put in place of their
// placeholders (as text, so that markup in a name stays text), the outlines inside the empty group of
// id "layer3". FormatError naming the cause when the template is no SVG document.
std::string WritePage(std::span<const std::uint8_t> templatePage, const std::string& drawingName,
                      const std::string& scaleText, const std::string& outlines);

}  // namespace SvgDrawing
}  // namespace qzr::output::drawings
