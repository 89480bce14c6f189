// A report definition workbook as people make it, written by openpyxl: its "Filter" sheet is read into
// filter groups through our XLSX reader.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "attributes/search/SearchFilterWorkbook.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "testing/base/RunCommand.h"

namespace qzr::attributes {
namespace {

namespace fs = std::filesystem;

// Reads a file from a different writer: the sheet is not the first one, the headers sit in columns
// B and D with one in lower case, row 4 is missing and one filter cell holds a number.
TEST(SearchFilterWorkbookPeerTest, FilterSheetWrittenByOpenpyxl) {
    const fs::path dir = fs::temp_directory_path() / ("qzr_filter_peer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path book = dir / "report.xlsx";
    // The stream is a temporary, so it is closed and the script flushed at the end of this
    // statement, before python runs it.
    std::ofstream(dir / "make.py") << "import sys, openpyxl\n"
                                      "wb = openpyxl.Workbook()\n"
                                      "wb.active.title = 'Report'\n"
                                      "ws = wb.create_sheet('Filter')\n"
                                      "ws['B1'] = 'name'; ws['D1'] = 'Filter'\n"
                                      "ws['B2'] = 'Pumps'; ws['D2'] = '  Type=Pump*  '\n"
                                      "ws['D3'] = 'Weight>=12,5'\n"
                                      "ws['B5'] = 'Valves'; ws['D5'] = 'Type=Valve'\n"
                                      "ws['B6'] = 'Lines'; ws['D6'] = 42\n"
                                      "wb.save(sys.argv[1])\n";
    int status = 0;
    const auto output = testing::RunCommand(
        "/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + book.string() + "'", status);
    ASSERT_EQ(status, 0) << output;
    std::ifstream in(book, std::ios::binary);
    const auto workbook = shared::ExcelWrapper::Open(in, book.string());
    const FilterGroupDefinitionBuilder groups(FilterExcelLine::ParseFilter(*workbook));
    // The groups hold their own copies by now, so the folder can go before the checks, and a
    // failed check below leaves no files behind.
    fs::remove_all(dir);

    EXPECT_TRUE(groups.Errors.empty());
    ASSERT_EQ(groups.Result.size(), 3u);
    // Row 3 has no name and joins Pumps from row 2; the comma in its text stays as typed.
    EXPECT_EQ(groups.Result.find("Pumps")->second.FilterClauses,
              (std::vector<std::optional<std::string>>{"Type=Pump*", "Weight>=12,5"}));
    // The numeric cell D6 comes back as text.
    EXPECT_EQ(groups.Result.find("Lines")->second.FilterClauses,
              (std::vector<std::optional<std::string>>{"42"}));
}

}  // namespace
}  // namespace qzr::attributes
