// Workbooks checked against openpyxl and LibreOffice: what we write they read, what they write we read.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/base/RunCommand.h"

namespace qzr::shared {
namespace {

using testing::RunCommand;

// Passes workbooks both ways between the wrapper and two other programs: openpyxl inspects a file
// saved here, and files made by openpyxl, then converted by LibreOffice, are opened here. Each
// test works in a temporary directory that is created before it and removed after it, and scripts,
// workbooks and the LibreOffice profile all live there. The Python helper stores a script, runs it
// with one argument and returns what it printed, which the first test compares as a whole. Running
// them takes /usr/bin/python3 with openpyxl, and soffice on the search path.
class ExcelWrapperPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files;
        // tests within one process reuse the name after TearDown has emptied it.
        _dir = std::filesystem::temp_directory_path() / ("qzr_excel_peer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // The argument reaches the script as sys.argv[1]. Path and argument are put in single quotes
    // for the shell, so neither may contain one. A failing script is reported with its output, but
    // the test goes on.
    std::string Python(const std::string& script, const std::string& argument) {
        const auto path = _dir / "script.py";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before the interpreter reads it.
        std::ofstream(path) << script;
        int status = 0;
        auto output = RunCommand("/usr/bin/python3 '" + path.string() + "' '" + argument + "'", status);
        EXPECT_EQ(status, 0) << output;
        return output;
    }

    std::filesystem::path _dir;
};

TEST_F(ExcelWrapperPeerTest, OpenpyxlReadsTheCellsWeWrite) {
    auto workbook = ExcelWrapper::CreateNew();
    workbook->SetValue(0, 0, "Name");
    workbook->SetValue(0, 1, "Ünïcödé & <xml>");
    workbook->SetValue(1, 0, 3.25);
    workbook->SetValue(1, 1, true);
    workbook->SetValue(2, 2, core::Value::Object(core::DateTime(2024, 2, 29, 13, 45, 30)));
    workbook->SetValue(3, 0, -1e-7);
    // Row 3, column 0 is A4 in the script below. Alpha is 0 here, yet the fill must come back as
    // the opaque FF123456.
    workbook->SetCellColor(3, 0, math::types::Color32(0x12, 0x34, 0x56, 0));
    const auto path = _dir / "ours.xlsx";
    {
        // The inner scope closes the stream, so the file is complete when Python opens it.
        std::ofstream out(path, std::ios::binary);
        workbook->Save(out);
    }
    const auto output = Python(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.active\n"
        "print(ws.title)\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is not None: print(c.coordinate, type(c.value).__name__, repr(c.value))\n"
        "print('fill', ws['A4'].fill.fill_type, ws['A4'].fill.fgColor.rgb)\n",
        path.string());
    EXPECT_EQ(output,
              "New Worksheet\n"
              "A1 str 'Name'\n"
              "B1 str 'Ünïcödé & <xml>'\n"
              "A2 float 3.25\n"
              "B2 bool True\n"
              "C3 datetime datetime.datetime(2024, 2, 29, 13, 45, 30)\n"
              "A4 float -1e-07\n"
              "fill solid FF123456\n");
}

TEST_F(ExcelWrapperPeerTest, WorkbooksOfOpenpyxlAndLibreOfficeReadBackTheSame) {
    const auto xlsx = _dir / "theirs.xlsx";
    Python(
        "import sys, datetime, openpyxl\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.title = 'Symbol'\n"
        "ws.append(['Name', 'Value', 'Flag', 'When'])\n"
        "ws.append(['pi', 3.25, True, datetime.datetime(2024, 2, 29, 13, 45, 30)])\n"
        "ws.append(['answer', 42, False, datetime.date(1999, 12, 31)])\n"
        "ws['E7'] = 'far'\n"
        "ws['B7'] = '=1+1'\n"
        "wb.create_sheet('Empty')\n"
        "wb.save(sys.argv[1])\n",
        xlsx.string());

    // Runs on both files; the flag matters just for the formula cell. A failed ASSERT leaves the
    // lambda, not the test around it.
    auto check = [](ExcelElement& workbook, bool xlsx) {
        ASSERT_EQ(workbook.Worksheets().size(), 2u);
        EXPECT_EQ(workbook.ActiveSheet(), "Symbol");
        // The far corner is E7, row 6 and column 4 counted from 0, so the range is 7 by 5 although
        // rows 4 to 6 of the sheet are empty.
        EXPECT_EQ(workbook.CellRangeRows(), 7);
        EXPECT_EQ(workbook.CellRangeColumns(), 5);
        EXPECT_EQ(workbook.GetValue(0, 1), "Value");
        EXPECT_EQ(workbook.GetValueDouble(1, 1), 3.25);
        EXPECT_EQ(workbook.GetValue(1, 2), "TRUE");
        EXPECT_EQ(workbook.GetValue(2, 2), "FALSE");
        // openpyxl stores the formula without a result; LibreOffice computes it.
        EXPECT_EQ(workbook.GetValue(6, 1), xlsx ? std::nullopt : std::optional<std::string>("2"));
        EXPECT_EQ(workbook.GetValue(1, 3), "2024-02-29 13:45:30");
        EXPECT_EQ(workbook.GetValue(2, 3), "1999-12-31 00:00:00");
        EXPECT_EQ(workbook.GetValue(2, 1), "42");
        EXPECT_EQ(workbook.GetValue(6, 4), "far");
        // Stays last, since it changes the active sheet that the checks above read from.
        EXPECT_TRUE(workbook.SetActive("empty"));
        EXPECT_EQ(workbook.CellRangeRows(), 0);
    };
    {
        std::ifstream in(xlsx, std::ios::binary);
        check(*ExcelWrapper::Open(in, xlsx.string()), true);
    }

    int status = 0;
    // The converter puts theirs.xls into the current directory, hence the cd. A profile inside the
    // test directory keeps the run apart from the user's own LibreOffice settings and goes away
    // with the directory.
    const auto output =
        RunCommand("cd '" + _dir.string() + "' && soffice --headless -env:UserInstallation=file://" +
                       _dir.string() + "/lo --convert-to xls theirs.xlsx",
                   status);
    ASSERT_EQ(status, 0) << output;
    std::ifstream in(_dir / "theirs.xls", std::ios::binary);
    ASSERT_TRUE(in) << output;
    check(*ExcelWrapper::Open(in, "theirs.xls"), false);
}

}  // namespace
}  // namespace qzr::shared
