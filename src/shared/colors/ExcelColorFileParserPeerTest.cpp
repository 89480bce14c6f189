// Colour and link workbooks as people make them, written by openpyxl and read through our XLSX reader.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared/colors/ExcelColorFileParser.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "shared/text/DocumentLinkParser.h"
#include "testing/base/RunCommand.h"

namespace qzr::shared {
namespace {

namespace fs = std::filesystem;
using qzr::testing::RunCommand;

// Each test gets a scratch directory, builds its workbook there with a Python script and parses
// what the reader makes of it. It needs /usr/bin/python3 with openpyxl installed.
class ExcelColorFileParserPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        _dir = fs::temp_directory_path() / ("qzr_colorfile_peer_" + std::to_string(::getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Runs a script that writes the workbook to the path it is given, then opens the workbook.
    std::shared_ptr<IExcelElement> Workbook(const std::string& script) {
        const fs::path source = _dir / "make.py";
        const fs::path book = _dir / "book.xlsx";
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before Python reads the script.
        std::ofstream(source) << "import sys, openpyxl\nwb = openpyxl.Workbook()\n"
                              << script << "wb.save(sys.argv[1])\n";
        int status = 0;
        const std::string output =
            RunCommand("/usr/bin/python3 '" + source.string() + "' '" + book.string() + "'", status);
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed script is
        // reported here with its output and the method runs on.
        EXPECT_EQ(status, 0) << output;
        std::ifstream in(book, std::ios::binary);
        return ExcelWrapper::Open(in, book.string());
    }

    fs::path _dir;
};

// "Notes" comes first, so the parser has to select "QZR" by name, and the columns stand in an
// order of their own. The one skipped row is "red"; the blank row is not counted. "Other" is
// missing from the groups because its row was skipped, and "pumps" because it equals "Pumps"
// ignoring case. The last row has no group, which adds the empty name.
TEST_F(ExcelColorFileParserPeerTest, AColourWorkbookWithNumbersAndBlankRows) {
    auto workbook = Workbook(
        "wb.active.title = 'Notes'\n"
        "ws = wb.create_sheet('QZR')\n"
        "ws.append(['Condition', 'Color', 'Aspect', 'GroupName', 'Line_Width_Factor'])\n"
        "ws.append(['Name=P-*', '#FF0000', 'Piping,Steel', 'Pumps', 2.5])\n"
        "ws.append([None, None, None, None, None])\n"
        "ws.append(['Task=Valve', '00FF0080', None, 'pumps', 1])\n"
        "ws.append(['Name=X', 'red', None, 'Other', 1])\n"
        "ws.append(['Type=Line', '#0000ff', 'Lines', None, None])\n");
    const auto result = ExcelColorFileParser(*workbook).Parse();
    EXPECT_EQ(result.SkippedCount, 1);
    ASSERT_EQ(result.ColorDefinitions.size(), 3U);
    EXPECT_EQ(result.ColorDefinitions[0], ColorDefinition(math::types::Color32(255, 0, 0, 255),
                                                          {"Piping", "Steel"}, "Name=P-*", "Pumps", 2.5F));
    // The colour has no "#" and ends in 80, which is 128 in hexadecimal.
    EXPECT_EQ(result.ColorDefinitions[1].Color.a, 128);
    // The number cell 1 reaches the parser as text and still reads as a width.
    EXPECT_EQ(result.ColorDefinitions[1].LineWidthFactor, 1.0F);
    EXPECT_EQ(result.ColorDefinitions[2].GroupName, "");
    EXPECT_EQ(result.ColorDefinitions[2].Color.b, 255);
    EXPECT_EQ(result.Groups, (std::vector<std::string>{"Pumps", ""}));
}

// The count covers both data rows but not the header. The row without a query gives an error
// instead of a link.
TEST_F(ExcelColorFileParserPeerTest, ALinkWorkbook) {
    auto workbook = Workbook(
        "ws = wb.active\n"
        "ws.append(['Url', 'Query', 'Name'])\n"
        "ws.append(['http://docs/a.pdf', 'Name=P-1', 'Data sheet'])\n"
        "ws.append(['http://docs/b.pdf', None, 'No query'])\n");
    const auto result = DocumentLinkParser::ParseLinks(*workbook);
    EXPECT_EQ(result.AllLinesCount, 2);
    ASSERT_EQ(result.Links.size(), 1U);
    EXPECT_EQ(result.Links[0].Name, "Data sheet");
    EXPECT_EQ(result.Errors.size(), 1U);
}

}  // namespace
}  // namespace qzr::shared
