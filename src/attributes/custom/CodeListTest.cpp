// Code lists read from definition workbooks made here: a far last row, many rows.
#include "attributes/custom/CodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::attributes {
namespace {

std::shared_ptr<CodeList> Named(const std::vector<std::shared_ptr<CodeList>>& lists,
                                const std::string& name) {
    for (const auto& list : lists) {
        if (list->Name == name) {
            return list;
        }
    }
    return nullptr;
}

TEST(LinkedCodeListSheetTest, AFarLastRowCostsNothingForTheRowsAboveIt) {
    // 512 linked columns and one cell in the sheet's last row: a grid of rows × columns was once made
    // before reading, 4.7 GB and then std::bad_alloc for a workbook of 6 KB.
    shared::ExcelSheet sheet("LinkedCodeList1");
    for (std::int32_t column = 0; column < 512; ++column) {
        sheet.SetValue(0, column, "Level " + std::to_string(column));
    }
    sheet.SetValue(1048575, 0, std::string("North"));
    shared::ExcelElement file({sheet});
    const auto trees = CodeListSheets::ParseLinkedCodeLists(file, true);
    ASSERT_EQ(trees.size(), 1U);
    const auto& tree = *trees[0];
    ASSERT_EQ(tree.ColumnLists.size(), 512U);
    // The blank row before the first row after a gap is read once, then the row itself.
    ASSERT_EQ(tree.Root->Children().size(), 2U);
    EXPECT_EQ(tree.Root->Children()[0]->Value()->Value, "");
    EXPECT_EQ(tree.Root->Children()[1]->Value()->Value, "North");
    EXPECT_EQ(tree.ColumnLists[0]->Entries.size(), 2U);
    EXPECT_EQ(tree.ColumnLists[511]->Entries.size(), 1U);
}

TEST(LinkedCodeListSheetTest, ManyRowsAreReadAndMergedInTimeLinearInTheirCount) {
    // Each row once looked through its column's values and each node through its list's entries: 50 000
    // rows took 21.5 s, growing with the square of the count, so these would take many minutes.
    constexpr std::int32_t count = 200000;
    shared::ExcelSheet linked("LinkedCodeList1");
    linked.SetValue(0, 0, std::string("Area"));
    linked.SetValue(0, 1, std::string("Pump"));
    for (std::int32_t i = 0; i < count; ++i) {
        linked.SetValue(i + 1, 0, "A" + std::to_string(i % 1000));
        linked.SetValue(i + 1, 1, "P" + std::to_string(i));
    }
    shared::ExcelSheet codes("CodeList");
    codes.SetValue(0, 0, std::string("Name"));
    codes.SetValue(0, 1, std::string("Value"));
    codes.SetValue(0, 2, std::string("Color"));
    codes.SetValue(0, 3, std::string("Line_Width_Factor"));
    codes.SetValue(1, 0, std::string("Pump"));
    codes.SetValue(1, 1, std::string("P5"));
    codes.SetValue(1, 2, std::string("#FF0000"));
    shared::ExcelElement file({codes, linked});
    const auto lines = CodeListSheets::ParseCodeList(file);
    const auto trees = CodeListSheets::ParseLinkedCodeLists(file, false);
    ASSERT_EQ(trees.size(), 1U);
    const CodeListBuilder built(lines, trees);
    EXPECT_TRUE(built.Errors.empty());
    ASSERT_EQ(built.Result.size(), 2U);
    const auto pumps = Named(built.Result, "Pump");
    ASSERT_NE(pumps, nullptr);
    ASSERT_EQ(pumps->Entries.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(pumps->Entries[0]->Value, "P5");
    EXPECT_EQ(pumps->Entries[1]->Value, "P0");
    const auto areas = Named(built.Result, "Area");
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->Entries.size(), 1000U);
    // The linked entry takes the colour of its namesake in the code list.
    const auto& root = trees[0]->Root->Children();
    ASSERT_EQ(root.size(), 1000U);
    const auto& fifth = root[5]->Children();
    ASSERT_EQ(fifth[0]->Value()->Value, "P5");
    EXPECT_TRUE(fifth[0]->Value()->Color);
    EXPECT_FALSE(fifth[1]->Value()->Color);
    EXPECT_EQ(trees[0]->Related.size(), 2U);
}

}  // namespace
}  // namespace qzr::attributes
