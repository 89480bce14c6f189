// The rules of the PDF menu's elements that follow the shown PDF: how far the shrinking element moves by
// the page count, and which kind of PDF shows a drawing-only element and its inverse. (The page box, the
// count and the multi-page row are clicked in the program's window: PdfDrawingUiTest.)

#include <gtest/gtest.h>

#include "pid/ui/PdfViewerCommands.h"

namespace qzr::pid {
namespace {

TEST(PdfPageWidgetsTest, TheShrinkingElementMovesByItsOffsetsAndOnlySidewaysForOnePage) {
    struct Case {
        int pages;
        bool expand;
        QPoint offset;
    };
    // Offsets count upwards; the screen's y runs down.
    for (const Case& c : {Case{1, false, {-4, 0}}, Case{2, false, {-4, 10}}, Case{9, false, {-4, 10}},
                          Case{1, true, {4, 0}}, Case{2, true, {4, -10}}}) {
        EXPECT_EQ(UIPdfShrinkElementOnMultiPagedPDF::Offset(c.pages, 4.0F, 10.0F, c.expand), c.offset)
            << c.pages << " pages, expand " << c.expand;
    }
}

TEST(PdfPageWidgetsTest, ADrawingOnlyElementShowsInDrawingsAndItsInverseInTheOtherPdfs) {
    EXPECT_TRUE(UIPdfShowElementOnPdfIso::Shown(true, false));
    EXPECT_FALSE(UIPdfShowElementOnPdfIso::Shown(false, false));
    EXPECT_FALSE(UIPdfShowElementOnPdfIso::Shown(true, true));
    EXPECT_TRUE(UIPdfShowElementOnPdfIso::Shown(false, true));
}

}  // namespace
}  // namespace qzr::pid
