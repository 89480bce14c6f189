/*
 * Paints one comment of a sheet through the PDF painter, from back to front: the leader line, the
 * filled circle of an isolation point, then the text line by line. The order matters, as the
 * circle's fill hides whatever part of the leader runs beneath it.
 */
#include "pid/export/SheetCommentPdf.h"

#include <cmath>

#include "pid/export/SheetPdfWriter.h"

namespace qzr::pid {

using annotate::SvgCommentFontFamily;
using annotate::SvgCommentIsolationCircleRadius;
using annotate::SvgCommentLines;
using annotate::SvgCommentShape;
using annotate::SvgCommentTextBox;
using math::types::Rect;
using math::types::Vector2;

void PaintSvgComment(SheetPdfPainter& painter, const SvgCommentShape& comment) {
    const std::vector<Vector2>& leader = comment.LeaderLine;
    if (comment.LineVisible && leader.size() >= 2) {
        // The line grows with the text: font size 20 gives a width of 2.
        painter.StrokePolyline(leader, comment.FontSize / 10.0F, comment.Color);
    }
    Vector2 origin = comment.Position;
    if (comment.IsIsolationPoint) {
        std::vector<Vector2> circle;
        constexpr int kSegments = 48;
        // The inclusive bound yields 49 points, the last back at the start, so the polyline
        // closes.
        for (int i = 0; i <= kSegments; ++i) {
            const double a = 2.0 * 3.14159265358979323846 * i / kSegments;
            circle.emplace_back(
                comment.Position.x + SvgCommentIsolationCircleRadius * static_cast<float>(std::cos(a)),
                comment.Position.y + SvgCommentIsolationCircleRadius * static_cast<float>(std::sin(a)));
        }
        painter.FillPolygon(circle, math::types::Color(1, 1, 1, 1));
        painter.StrokePolyline(circle, 1.0F, comment.Color);
        const Rect box = SvgCommentTextBox(comment);
        // Moves the origin to the top left of a text box centred on the position; y grows upwards
        // here.
        origin = Vector2(comment.Position.x - box.width / 2.0F, comment.Position.y + box.height / 2.0F);
    }
    const std::vector<std::string> lines = SvgCommentLines(comment.Text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Skipped lines still count in `i`, so blank lines leave their gap.
        if (lines[i].empty()) {
            continue;
        }
        const Vector2 baseline(
            origin.x,
            origin.y - comment.FontSize * (1.0F + annotate::SvgCommentLineHeight * static_cast<float>(i)));
        painter.DrawText(lines[i], baseline, comment.FontSize, 0.0F, SvgCommentFontFamily, false, false,
                         comment.Color);
    }
}

}  // namespace qzr::pid
