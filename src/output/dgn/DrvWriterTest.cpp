/*
 * Compares the complete text from both PrepareContent methods with literals, so a change in line
 * ends, blanks or braces shows up.
 */
#include <gtest/gtest.h>

#include "output/dgn/DrvWriter.h"

namespace qzr::output::dgn {
namespace {

TEST(DrvWriterTest, TheLabelFileListsLinkagesAndAttributes) {
    // 0x8000 as a signed 16-bit value is -32768, which is how the label prints it. The blank
    // remark and both spellings of OID must be left out.
    const LinkageMapping mapping{Linkage{static_cast<std::int16_t>(0x8000), 21, 7, 0},
                                 {},
                                 {{"Name", "P-101"}, {"OID", "4711"}, {"Remark", "   "}, {"oid", "1"}}};
    EXPECT_EQ(DrvWriter::PrepareContent({mapping}),
              "\npds_file_type{ 2 00}\nlbl{-32768 21 7 0 text{\nName: P-101\n}}\n");
    EXPECT_EQ(DrvWriter::PrepareContent({}), "\npds_file_type{ 2 00}\n");
}

TEST(DrvWriterTest, ValuesCannotEndOrBreakTheirLabel) {
    // The CR LF before the last letter must become two blanks.
    const LinkageMapping mapping{Linkage{1, 2, 3, 4}, {}, {{"Note{x}", "a}}\nlbl{9 9 9 9 text{\r\nb"}}};
    EXPECT_EQ(DrvWriter::PrepareContent({mapping}),
              "\npds_file_type{ 2 00}\nlbl{1 2 3 4 text{\nNote(x): a)) lbl(9 9 9 9 text(  b\n}}\n");
}

TEST(DriWriterTest, TheControlFilePairsEachDesignFileWithTheLabels) {
    EXPECT_EQ(DriWriter::PrepareContent("/out/model.drv", {"/out/model.dgn", "/out/model_1.dgn"}),
              "DesignReview_Control {\ndgn{ name {model.dgn} label{model.drv} }\n"
              "dgn{ name {model_1.dgn} label{model.drv} }\n}\n");
}

}  // namespace
}  // namespace qzr::output::dgn
