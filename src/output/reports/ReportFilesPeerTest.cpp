// Report files as other programs read them: the CSV file through Python's csv module, the workbook
// through openpyxl (column positions, colour fills, texts that look like formulas).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "output/reports/ReportResultProcessors.h"
#include "output/reports/ReportTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::output {
namespace {

// Each test hands freshly produced bytes to a real Python process and compares what that process
// prints, so the expectations rest on a second implementation of each format rather than on the
// writer's own idea of it.
class ReportFilesPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files;
        // tests within one process reuse the path, which TearDown removes after each.
        _dir = std::filesystem::temp_directory_path() / ("qzr_report_peer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // Saves the bytes and the script, runs the script with the data file as argv[1], and returns
    // what it printed. The name matters beyond the path: openpyxl rejects a file whose extension
    // it does not know.
    std::string Python(const std::string& script, const std::vector<std::uint8_t>& file, const char* name) {
        const auto data = _dir / name;
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Python opens it. A named stream would still be open at that point.
        std::ofstream(data, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const auto path = _dir / "script.py";
        std::ofstream(path) << script;
        int status = 0;
        auto output = testing::CommandOutput(
            "/usr/bin/python3 '" + path.string() + "' '" + data.string() + "'", &status);
        EXPECT_EQ(status, 0) << output;
        return output;
    }

    // The rows cover a cell with separator, quotes and line break, texts that start like formulas,
    // and a last row with two cells for three columns.
    std::shared_ptr<ReportGeneratorResult> Result() {
        auto result =
            std::make_shared<ReportGeneratorResult>(std::make_shared<test::FixedReportAttributeConfig>(
                std::vector<std::string>{"Tag", "Note", "Color"}));
        ReportRows rows;
        for (std::vector<std::string> cells :
             {std::vector<std::string>{"P-1", "a;b \"quoted\"\nnext", "#FF0000"},
              std::vector<std::string>{"=1+2", "@cmd", "<does not exist>"},
              std::vector<std::string>{"Ünï", "-3"}}) {
            rows.push_back(
                std::make_shared<ReportResultRow>(cells, std::vector<model::elements::ElementIdentifier>{}));
        }
        result->SetRows(std::move(rows));
        return result;
    }

    std::filesystem::path _dir;
};

// Plant reference designations begin with "=", "+" or "-", and "-" stands for no value: the cells read
// back as they were, unless the user chose to have texts that look like formulas written as text.
TEST_F(ReportFilesPeerTest, PythonsCsvModuleReadsTheRecordsInKeyOrderWithTheCellsAsTheyAre) {
    const auto result = Result();
    // The order moves Tag to position 2, yet the expected header stays Tag, Note, Color: the CSV
    // follows the key order and leaves the column order aside.
    result->PostProcessorConfig().ColumnOrder = {{0, 2}, {1, 0}, {2, 1}};
    auto rows = *result->Rows();
    rows.push_back(std::make_shared<ReportResultRow>(std::vector<std::string>{"=P1-M1", "+L2", "-K3"},
                                                     std::vector<model::elements::ElementIdentifier>{}));
    rows.push_back(std::make_shared<ReportResultRow>(std::vector<std::string>{"-", "@Site", "-12.5"},
                                                     std::vector<model::elements::ElementIdentifier>{}));
    result->SetRows(std::move(rows));
    const std::string script =
        "import sys, csv\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for record in csv.reader(f, delimiter=';'):\n"
        "        print(repr(record))\n";
    const std::string common =
        "['Tag', 'Note', 'Color']\n"
        "['P-1', 'a;b \"quoted\"\\nnext', '#FF0000']\n";
    EXPECT_EQ(Python(script, ExcelReportResultProcessor::WriteCsv(*result, false), "report.csv"),
              common +
                  "['=1+2', '@cmd', '<does not exist>']\n"
                  "['Ünï', '-3']\n"
                  "['=P1-M1', '+L2', '-K3']\n"
                  "['-', '@Site', '-12.5']\n");
    // With the flag set, a leading apostrophe marks texts starting with "=", "+", "-" or "@", even
    // the lone "-". The numbers "-3" and "-12.5" stay as they are.
    EXPECT_EQ(Python(script, ExcelReportResultProcessor::WriteCsv(*result, true), "report.csv"),
              common +
                  "[\"'=1+2\", \"'@cmd\", '<does not exist>']\n"
                  "['Ünï', '-3']\n"
                  "[\"'=P1-M1\", \"'+L2\", \"'-K3\"]\n"
                  "[\"'-\", \"'@Site\", '-12.5']\n");
}

TEST_F(ReportFilesPeerTest, OpenpyxlReadsColumnsAtTheirPositionsColourFillsAndTextsThatLookLikeFormulas) {
    const auto result = Result();
    // Each pair is a key's index and its position, so Note comes first, Tag second and Color stays
    // third.
    result->PostProcessorConfig().ColumnOrder = {{0, 1}, {1, 0}, {2, 2}};
    const auto output = Python(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.active\n"
        "print(ws.title)\n"
        "for row in ws.iter_rows():\n"
        "    print(repr([(c.value, c.data_type) for c in row]))\n"
        "print(ws.cell(2, 3).fill.fgColor.rgb[-6:], ws.cell(3, 3).fill.fgColor.rgb[-6:], ws.cell(3, "
        "3).fill.fill_type)\n",
        ExcelReportResultProcessor::CreateExcelElement(*result), "report.xlsx");
    // Type 's' for "=1+2" shows it was stored as text, not as a formula. The fill type is printed
    // too because openpyxl also reports 000000 for a cell without a fill; "solid" tells them
    // apart.
    EXPECT_EQ(output,
              "New Worksheet\n"
              "[('Note', 's'), ('Tag', 's'), ('Color', 's')]\n"
              "[('a;b \"quoted\"\\nnext', 's'), ('P-1', 's'), ('#FF0000', 's')]\n"
              "[('@cmd', 's'), ('=1+2', 's'), ('<does not exist>', 's')]\n"
              "[('-3', 's'), ('Ünï', 's'), (None, 'n')]\n"
              "FF0000 000000 solid\n");
}

}  // namespace
}  // namespace qzr::output
