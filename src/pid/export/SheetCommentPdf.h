#pragma once

// A sheet comment on an exported PDF page: its leader line, the isolation circle of an isolation point and
// its text lines as real PDF text, in the comment's colour.

#include "pid/annotate/SvgCommentGraphics.h"

namespace qzr::pid {

class SheetPdfPainter;

void PaintSvgComment(SheetPdfPainter& painter, const annotate::SvgCommentShape& comment);

}  // namespace qzr::pid
