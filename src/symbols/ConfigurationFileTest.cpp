/*
 * Turns sheets built in memory into XLSX bytes, opens them through the same workbook layer the
 * fuzz target uses, and checks the tables that loading fills. Those tables are static and shared
 * by the process, so both sample workbooks load into the same ones. The second pass starts from
 * what the first left behind.
 */
#include "symbols/ConfigurationFile.h"

#include <gtest/gtest.h>

#include "math/shapes/Aspect.h"
#include "math/units/Units.h"
#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "symbols/ConfigurationWorkbooks.h"

namespace qzr::symbols {
namespace {

bool Load(const std::vector<shared::ExcelSheet>& sheets) {
    const auto excel =
        std::make_shared<shared::workbook::Excel>(std::make_shared<shared::SpreadsheetExcelProvider>());
    const auto book = excel->Workbooks()->Open(shared::XlsxWriter::Write(sheets));
    return ConfigurationFile::Load(*book, true);
}

TEST(ConfigurationFileTest, AWorkbookWhoseSheetsSpanTheirWholeExtentLoadsTheCellsItHolds) {
    // A cell at XFD1048576 once made every used range ask for its extent in memory.
    for (const auto& sheets :
         {ConfigurationWorkbooks::Sample(), ConfigurationWorkbooks::SpanningTheWholeSheet()}) {
        ASSERT_TRUE(Load(sheets));
        ASSERT_EQ(math::Units::Items().size(), 4u);
        EXPECT_EQ(math::Units::Items()[0].Symbol(), "mm");
        EXPECT_EQ(math::Units::Items()[3].Name(), "kilogram");
        // One attribute after the second load too: loading the same row again must not add a
        // second entry.
        ASSERT_EQ(ConfigurationFile::SymbolAttributes.size(), 1u);
        EXPECT_EQ(ConfigurationFile::SymbolAttributes[0].AttributeName, "NominalDiameter");
        // The sheet gives bit number 20, which becomes the key 1 << 20 = 1048576; the name loses
        // its space.
        EXPECT_EQ(math::Aspect::List.at(1 << 20), "ExtraAspect");
    }
    math::Units::Clear();
}

}  // namespace
}  // namespace qzr::symbols
