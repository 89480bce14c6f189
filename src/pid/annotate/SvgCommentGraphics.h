#pragma once

// How a comment on a sheet looks outside the window: its text and the leader line from the element it
// refers to, as elements of the sheet's SVG and painted on the sheet's PDF page. The comment is given in
// sheet world coordinates (y up, as the sheet camera sees them); SVG coordinates are flipped by the sheet
// height. An isolation point draws its text inside a circle at the end of the leader line.

#include <string>
#include <vector>

#include "math/types/Color.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "pid/sketch/BaseSketchItem.h"

namespace qzr::pid::annotate {

struct SvgCommentShape {
    std::string Id;
    // May hold line breaks: one line of text each.
    std::string Text;
    // Where the text starts: the left end of its baseline.
    math::types::Vector2 Position;
    // The leader line as the comment's line component holds it: its end at the element first, its origin
    // at the text last; nothing is drawn for fewer than two points.
    std::vector<math::types::Vector2> LeaderLine;
    // The em in sheet world units.
    float FontSize = 5.0F;
    math::types::Color Color{0, 0, 0, 1};
    bool LineVisible = true;
    bool IsIsolationPoint = false;
};

// The font comments are written in.
inline constexpr const char* SvgCommentFontFamily = "Arial Narrow";
// The radius of an isolation point's circle, in sheet world units.
inline constexpr float SvgCommentIsolationCircleRadius = 8.0F;
// Lines of a comment are 1.2 em apart.
inline constexpr float SvgCommentLineHeight = 1.2F;

// The font size factor of a box: 1 when its smaller side is at most 10, else one more than the last power
// of ten that brought the side, divided by 10, 100, 1000 ... in turn, to at most 10 (50 gives 2, 500 gives
// 3). Empty, negative and not-a-number sides give 1.
double SvgCommentFontSize(float width, float height);

std::vector<std::string> SvgCommentLines(const std::string& text);
// The box the text takes on the sheet (an estimate from the font size: the page reader's fonts differ).
math::types::Rect SvgCommentTextBox(const SvgCommentShape& comment);

// The leader line as a path (when visible), the isolation circle, then the text with one tspan a line.
std::vector<sketch::SvgElement> SvgCommentToSvgElements(const SvgCommentShape& comment, float svgHeight);

// Text with the five XML special characters written as references.
std::string SvgEscape(const std::string& text);
// One element as SVG text.
std::string WriteSvgElement(const sketch::SvgElement& element);
// A stand-alone SVG document of the sheet's size holding the elements.
std::string WriteSvgDocument(float width, float height, const std::vector<sketch::SvgElement>& elements);

}  // namespace qzr::pid::annotate
