/*
 * Checks the reading and writing of workbooks without other programs, from the wrapper's open
 * functions down to the XLSX and XLS readers, the record scanner, the header helper and the date
 * conversions. Input is either built in memory, by saving a new workbook or by zipping
 * hand-written XML, or read from XLS fixtures in the source tree. Several tests then damage such
 * bytes with a fixed pseudo-random sequence, so a failing round can be repeated. Through the
 * wrapper a failure shows up as an IOError around the cause, while the readers called directly
 * throw the FormatError itself.
 */
#include "shared/spreadsheet/ExcelWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <sstream>

#include "base/Errors.h"
#include "shared/containers/ZipArchiveWriter.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/XlsReader.h"
#include "shared/spreadsheet/XlsRecordScanner.h"
#include "shared/spreadsheet/XlsxReader.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::shared {
namespace {

using core::DateTime;

// A file that can't be opened gives an empty vector rather than an error, so a wrong path first
// shows in what the caller does with the bytes.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A minimal XLSX package around hand-written sheet XML.
std::vector<std::uint8_t> Package(const std::string& sheetXml, const std::string& sharedStrings = "",
                                  const std::string& styles = "", const std::string& workbookPr = "") {
    // Parts are tied together by relationships, as the content types list none of them. The
    // workbook part uses the prefixes x and rel, so names must be matched without counting on the
    // usual prefixes; a workbookPr passed in has to carry the x prefix too.
    ZipArchiveWriter zip;
    zip.Add("[Content_Types].xml", std::string_view("<Types/>"));
    zip.Add(
        "_rels/.rels",
        std::string_view(
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"));
    zip.Add(
        "xl/workbook.xml",
        R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
            workbookPr +
            R"(<x:sheets><x:sheet name="Data" sheetId="1" rel:id="rId1"/></x:sheets></x:workbook>)");
    // The two target forms are mixed on purpose of coverage: "worksheets/sheet1.xml" is relative
    // to xl/, while "/xl/strings.xml" starts at the package root. An empty strings or styles
    // argument leaves out both the part and its relationship.
    std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
    if (!sharedStrings.empty()) {
        rels +=
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/>)";
        zip.Add("xl/strings.xml", sharedStrings);
    }
    if (!styles.empty()) {
        rels +=
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
        zip.Add("xl/styles.xml", styles);
    }
    // Has to follow both optional blocks, which still append to the relationships.
    zip.Add("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    zip.Add("xl/worksheets/sheet1.xml", sheetXml);
    return zip.Finish();
}

TEST(ExcelWrapperTest, WrittenCellsReadBackWithTheirTypesAndTexts) {
    auto workbook = ExcelWrapper::CreateNew();
    // Has to come before the first SetValue, which brings the first sheet into being.
    EXPECT_TRUE(workbook->Worksheets().empty());
    workbook->SetValue(0, 0, "Name");
    // Widened plainly to double, 0.1f would read back as 0.10000000149011612; the "0.1" expected
    // below shows that the float's own shortest text is kept.
    workbook->SetValue(0, 2, 0.1f);
    workbook->SetValue(1, 0, true);
    workbook->SetValue(1, 1, 1e17);
    workbook->SetValue(1, 2, core::Value::Object(DateTime(2024, 2, 29, 13, 45, 30)));
    workbook->SetValue(2, 0, 7);  // neither text, truth value, float, double nor date: its text
    workbook->SetValue(3, 3, "soon cleared");
    workbook->SetCellColor(2, 1, math::types::Color32(255, 0, 0, 0));
    // Clearing D4 has to shrink the used range again: with that cell still counted, rows and
    // columns would both be 4 instead of 3.
    workbook->SetValue(3, 3, std::nullopt);
    EXPECT_EQ(workbook->ActiveSheet(), "New Worksheet");
    EXPECT_EQ(workbook->CellRangeRows(), 3);
    EXPECT_EQ(workbook->CellRangeColumns(), 3);

    std::stringstream stream;
    workbook->Save(stream);
    // The upper-case extension behind a Windows path must still select the XLSX reader.
    const auto back = ExcelWrapper::Open(stream, "C:\\data\\Book.XLSX");
    EXPECT_EQ(back->ActiveSheet(), "New Worksheet");
    EXPECT_EQ(back->CellRangeRows(), 3);
    EXPECT_EQ(back->CellRangeColumns(), 3);
    EXPECT_EQ(back->GetValue(0, 0), "Name");
    EXPECT_EQ(back->GetValue(0, 1), std::nullopt);
    EXPECT_EQ(back->GetValue(0, 2), "0.1");
    EXPECT_EQ(back->GetValue(1, 0), "TRUE");
    EXPECT_EQ(back->GetValue(1, 1), "1E+17");
    EXPECT_EQ(back->GetValueDouble(1, 1), 1e17);
    EXPECT_EQ(back->GetValue(1, 2), "2024-02-29 13:45:30");
    // A date is stored as a serial number in the file but doesn't count as a numeric cell, and the
    // 7 written above has become text; both therefore give no double.
    EXPECT_EQ(back->GetValueDouble(1, 2), std::nullopt);
    EXPECT_EQ(back->GetValue(2, 0), "7");
    EXPECT_EQ(back->GetValueDouble(2, 0), std::nullopt);
    EXPECT_EQ(back->GetValue(2, 1), std::nullopt);  // a fill alone is no value
    EXPECT_EQ(back->GetValue(-1, 0), std::nullopt);
    EXPECT_EQ(back->GetValue(99, 99), std::nullopt);
    // Reading outside the sheet gives none, whereas writing to a negative row is an error.
    EXPECT_THROW(workbook->SetValue(-1, 0, "x"), base::ArgumentOutOfRangeError);
}

TEST(ExcelWrapperTest, SheetsAreChosenByNameIgnoringCase) {
    // Two names differ just in case, so "units" fits both; the text "first" at A1 proves that the
    // earlier sheet was taken.
    std::vector<ExcelSheet> sheets{ExcelSheet("Code"), ExcelSheet("Units"), ExcelSheet("UNITS")};
    sheets[1].SetValue(0, 0, std::string("first"));
    sheets[2].SetValue(4, 1, std::string("second"));
    ExcelElement workbook(std::move(sheets));
    EXPECT_EQ(workbook.ActiveSheet(), "Code");
    EXPECT_EQ(workbook.CellRangeRows(), 0);
    EXPECT_TRUE(workbook.SetActive("units"));
    EXPECT_EQ(workbook.ActiveSheet(), "Units");
    EXPECT_EQ(workbook.GetValue(0, 0), "first");
    // A failed choice leaves the active sheet as it was.
    EXPECT_FALSE(workbook.SetActive("Missing"));
    EXPECT_EQ(workbook.ActiveSheet(), "Units");
    EXPECT_EQ(workbook.Worksheets().size(), 3u);
}

TEST(ExcelWrapperTest, ReaderUnderstandsTheCellFormsOfTheFileFormat) {
    // The second string is split into formatted runs, which are joined to "rich text" while the
    // phonetic hint is left out. In the third, _x000D_ is the format's escape for a carriage
    // return.
    const std::string strings =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>plain</t></si>)"
        R"(<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh><t>PHONETIC</t></rPh></si>)"
        R"(<si><t>line_x000D_break</t></si></sst>)";
    // A cell's s attribute is an index into cellXfs, not a format id: s="2" leads to format 164, a
    // date. Format 165 has the letters of "Day" in quotes, where they are literal text, so s="3"
    // stays the number 2.5.
    const std::string styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/>)"
        R"(<numFmt numFmtId="165" formatCode="&quot;Day &quot;0.00"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>)";
    // The third cell of row 1 has no reference and takes the column after B1. Row 3 is missing, so
    // "4" must be taken from the row's own number, and E4 has a style but no value, which reads as
    // empty.
    const std::string sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:A1"/><sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c t="s"><v>2</v></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>inline</t></is></c><c r="B2" t="b"><v>0</v></c>)"
        R"(<c r="C2" t="e"><v>#DIV/0!</v></c><c r="D2" t="str"><f>A1</f><v>formula text</v></c></row>)"
        R"(<row r="4"><c r="A4" s="1"><v>45351</v></c><c r="B4" s="2"><v>45351.5</v></c><c r="C4" s="3"><v>2.5</v></c>)"
        R"(<c r="D4" t="d"><v>2024-02-29T10:00:00</v></c><c r="E4" s="1"/><c r="AA4"><v>-1.5E-3</v></c></row>)"
        R"(</sheetData></worksheet>)";
    const auto workbook = ExcelWrapper::OpenXlsx(Package(sheet, strings, styles));
    EXPECT_EQ(workbook->ActiveSheet(), "Data");
    EXPECT_EQ(workbook->GetValue(0, 0), "plain");
    EXPECT_EQ(workbook->GetValue(0, 1), "rich text");
    EXPECT_EQ(workbook->GetValue(0, 2), "line\rbreak");
    EXPECT_EQ(workbook->GetValue(1, 0), "inline");
    EXPECT_EQ(workbook->GetValue(1, 1), "FALSE");
    EXPECT_EQ(workbook->GetValue(1, 2), "#DIV/0!");
    EXPECT_EQ(workbook->GetValue(1, 3), "formula text");
    EXPECT_EQ(workbook->GetValue(3, 0), "2024-02-29 00:00:00");
    EXPECT_EQ(workbook->GetValue(3, 1), "2024-02-29 12:00:00");
    EXPECT_EQ(workbook->GetValue(3, 2), "2.5");
    EXPECT_EQ(workbook->GetValue(3, 3), "2024-02-29 10:00:00");
    EXPECT_EQ(workbook->GetValue(3, 4), std::nullopt);
    // AA is the 27th column (26 + 1), index 26, and so also sets the column count of 27.
    EXPECT_EQ(workbook->GetValueDouble(3, 26), -0.0015);
    // The used range comes from the cells, not from the dimension the file claims.
    EXPECT_EQ(workbook->CellRangeRows(), 4);
    EXPECT_EQ(workbook->CellRangeColumns(), 27);

    // Neither row nor cell has a reference here, so they fall on A1. With the 1904 date system,
    // serial 0 is 1 January 1904.
    const auto in1904 = ExcelWrapper::OpenXlsx(
        Package(R"(<worksheet><sheetData><row><c s="1"><v>0</v></c></row></sheetData></worksheet>)", "",
                styles, R"(<x:workbookPr date1904="1"/>)"));
    EXPECT_EQ(in1904->GetValue(0, 0), "1904-01-01 00:00:00");
}

TEST(ExcelWrapperTest, ReaderExpandsNoEntitiesAndRefusesBrokenFiles) {
    // Declares an entity built from four others, which expanded would read "lollollollol", and an
    // external one that names a local file. Neither text may turn up in the cell.
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;">)"
        R"(<!ENTITY ext SYSTEM "file:///etc/passwd">]>)"
        R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&lol2;&ext;</t></is></c></row></sheetData></worksheet>)";
    try {
        const auto workbook = ExcelWrapper::OpenXlsx(Package(laughs));
        const auto text = workbook->GetValue(0, 0).value_or("");
        EXPECT_EQ(text.find("lollol"), std::string::npos) << text;
        EXPECT_EQ(text.find("root:"), std::string::npos) << text;
    } catch (const base::IOError&) {
        // Refusing the file is just as safe.
    }

    // In order: a shared string index without a string table, a cell whose reference names another
    // row, columns running backwards, a column one past XFD (the 16384th and last), a number that
    // is none, and XML that ends early.
    const std::string bad[] = {
        R"(<worksheet><sheetData><row><c t="s"><v>5</v></c></row></sheetData></worksheet>)",
        R"(<worksheet><sheetData><row r="2"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)",
        R"(<worksheet><sheetData><row><c r="B1"><v>1</v></c><c r="A1"><v>2</v></c></row></sheetData></worksheet>)",
        R"(<worksheet><sheetData><row><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>)",
        R"(<worksheet><sheetData><row><c><v>abc</v></c></row></sheetData></worksheet>)",
        R"(<worksheet><sheetData><row>)",
    };
    for (const auto& sheet : bad) {
        try {
            ExcelWrapper::OpenXlsx(Package(sheet));
            ADD_FAILURE() << sheet;
        } catch (const base::IOError& e) {
            try {
                // Throws the nested cause on into the inner handlers. If nothing is nested it
                // simply returns, and the next line records the failure.
                std::rethrow_if_nested(e);
                ADD_FAILURE() << sheet;
            } catch (const base::FormatError& cause) {
                EXPECT_EQ(std::string(e.what()), std::string("Can't open XLSX File: ") + cause.what());
            }
        }
    }
}

// One string of 10,000 characters used by 500 cells makes 5,000,000 characters of cell text, while
// the parts themselves stay under 30 KB. The limit of 1,048,576 bytes is thus passed by the
// repeated text and not by unpacking the archive. The first read shows that the same bytes are
// accepted under the default limits.
TEST(ExcelWrapperTest, RepeatedSharedStringsCannotExpandBeyondTheLimit) {
    const std::string strings = "<sst><si><t>" + std::string(10000, 'x') + "</t></si></sst>";
    std::string sheet = "<worksheet><sheetData>";
    for (int row = 1; row <= 500; ++row) {
        sheet += "<row><c t=\"s\"><v>0</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const auto bytes = Package(sheet, strings);
    EXPECT_EQ(XlsxReader::Read(bytes).at(0).RowCount(), 500);
    ZipReadLimits limits;
    limits.MaxTotalUncompressedBytes = 1 << 20;
    EXPECT_THROW(XlsxReader::Read(bytes, limits), base::FormatError);
}

// Damaged workbooks either read or fail with the wrapper's error; nothing else may happen to them.
TEST(ExcelWrapperTest, DamagedWorkbookPartsFailCleanly) {
    const std::string strings = R"(<sst><si><t>a</t></si><si><r><t>b</t></r></si></sst>)";
    const std::string styles =
        R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    const std::string sheet =
        R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" s="1"><v>45000</v></c></row>)"
        R"(<row r="3"><c r="C3" t="inlineStr"><is><t>x_x0041_</t></is></c><c r="D3" t="b"><v>1</v></c></row>)"
        R"(</sheetData></worksheet>)";
    // Unsigned arithmetic wraps at 32 bits, so the fixed seed yields the same damage in each run.
    // The second loop carries the sequence on from where the first stops.
    std::uint32_t seed = 7;
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        // Fresh copies in each round keep the damage to at most three characters instead of
        // letting it pile up.
        std::string parts[] = {strings, styles, sheet};
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            auto& part = parts[seed % 3];
            // Position and character come from the higher bits of the state, since the low bits of
            // such a generator repeat after short periods.
            part[(seed >> 8) % part.size()] = "<>/\"=0123456789ABZrcsvt \xff"[(seed >> 20) % 24];
        }
        try {
            // Reading without an error is fine too. An exception of another type isn't caught here
            // and fails the test.
            ExcelWrapper::OpenXlsx(Package(parts[2], parts[0], parts[1]));
        } catch (const base::IOError&) {
            ++failures;
        }
    }
    // Guards the test itself: with no failure at all, the damage would not be reaching the reader.
    EXPECT_GT(failures, 0);
    auto bytes = Package(sheet, strings, styles);
    for (int round = 0; round < 300; ++round) {
        auto damaged = bytes;
        seed = seed * 1664525u + 1013904223u;
        // The value lies between 1 and 255 and is never 0, so the XOR really changes the byte.
        // This time the zip archive is hit, not the XML inside it.
        damaged[seed % damaged.size()] ^= static_cast<std::uint8_t>(1 + (seed >> 24) % 255);
        try {
            ExcelWrapper::OpenXlsx(damaged);
        } catch (const base::IOError&) {
        }
    }
}

TEST(ExcelWrapperTest, OpenChoosesTheFormatByFileNameAndNamesTheFailure) {
    std::istringstream notAWorkbook("just text");
    try {
        // The same plain text goes in under two names, so the differing messages show that the
        // name picks the reader. For XLS the prefix alone is fixed, whatever the cause behind it
        // says.
        ExcelWrapper::Open(notAWorkbook, "list.xls");
        FAIL();
    } catch (const base::IOError& e) {
        EXPECT_TRUE(std::string_view(e.what()).starts_with("Can't open XLS File: ")) << e.what();
    }
    // A new stream, because the first attempt may have read the other one to its end.
    std::istringstream again("just text");
    try {
        ExcelWrapper::Open(again, "LIST.XLSX");
        FAIL();
    } catch (const base::IOError& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open XLSX File: Not a zip archive");
    }
}

// Made once by LibreOffice from the workbook that testing/data/shared/make_workbook_fixture.py writes.
TEST(ExcelWrapperTest, LegacyWorkbookFixtureReadsBack) {
    std::ifstream file(std::string(QZR_SOURCE_DIR) + "/testing/data/shared/workbook-fixture.xls",
                       std::ios::binary);
    ASSERT_TRUE(file);
    const auto workbook = ExcelWrapper::Open(file, "workbook-fixture.xls");
    ASSERT_EQ(workbook->Worksheets().size(), 2u);
    EXPECT_EQ(workbook->ActiveSheet(), "Code");
    EXPECT_EQ(workbook->CellRangeRows(), 5);
    // The cell at row 4, column 5 is the outermost one and accounts for the 5 rows and 6 columns;
    // row 3 above it holds nothing.
    EXPECT_EQ(workbook->CellRangeColumns(), 6);
    EXPECT_EQ(workbook->GetValue(0, 3), "When");
    EXPECT_EQ(workbook->GetValue(1, 1), "3.25");
    EXPECT_EQ(workbook->GetValueDouble(2, 1), 42.0);
    EXPECT_EQ(workbook->GetValue(1, 3), "2024-02-29 13:45:30");
    EXPECT_EQ(workbook->GetValue(2, 3), "1999-12-31 00:00:00");
    EXPECT_EQ(workbook->GetValue(1, 2), "TRUE");
    EXPECT_EQ(workbook->GetValue(2, 2), "FALSE");
    EXPECT_EQ(workbook->GetValue(4, 0), "gap row above");
    EXPECT_EQ(workbook->GetValueDouble(4, 5), -0.5);
    EXPECT_TRUE(ExcelHelper::IsEmptyRow(*workbook, 3));
    EXPECT_FALSE(ExcelHelper::IsEmptyRow(*workbook, 4));
    ASSERT_TRUE(workbook->SetActive("units"));
    // The expected UTF-8 bytes are cut into pieces because a hex escape takes in all hex digits
    // that follow: "\xaf" directly before "c" would be read as one escape, "\xafc".
    EXPECT_EQ(workbook->GetValue(1, 1),
              "\xc3\x9c"
              "n"
              "\xc3\xaf"
              "c"
              "\xc3\xb6"
              "d"
              "\xc3\xa9"
              " "
              "\xe2\x9c\x93");
}

TEST(XlsRecordScannerTest, DamagedLegacyFilesGiveNoCellsOrSomeButNeverReadOutside) {
    const auto fixture = ReadFile(std::string(QZR_SOURCE_DIR) + "/testing/data/shared/workbook-fixture.xls");
    ASSERT_FALSE(fixture.empty());
    const auto sheets = XlsRecordScanner::Scan(fixture);
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].size(), 2u);  // the two truth values
    EXPECT_EQ(sheets[0][0].Value, ExcelValue(true));
    EXPECT_EQ(sheets[0][1].Row, 2);

    // The cuts include the empty file and both sides of 512 bytes, the size of a compound file's
    // header. The scanner is expected to return normally for each of them, with no more sheets
    // than the intact file has.
    for (std::size_t cut : {0ul, 100ul, 511ul, 512ul, 2000ul, fixture.size() - 1}) {
        const std::vector<std::uint8_t> truncated(fixture.begin(),
                                                  fixture.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_LE(XlsRecordScanner::Scan(truncated).size(), 2u);
    }
    std::uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        auto damaged = fixture;
        for (int flips = 0; flips < 8; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            damaged[seed % damaged.size()] = static_cast<std::uint8_t>(seed >> 24);
        }
        // Up to eight overwritten bytes may change what looks like a sheet, so the bound is looser
        // than for the truncated files.
        EXPECT_LE(XlsRecordScanner::Scan(damaged).size(), 16u);
    }
}

// hostile-shared-string.xls is the legacy fixture whose first shared string claims 65535 wide
// characters in a record of 88 bytes: FreeXL would read far past its buffer.
TEST(XlsReaderTest, RecordsAreCheckedBeforeFreeXlSeesTheFile) {
    const auto fixture = ReadFile(std::string(QZR_SOURCE_DIR) + "/testing/data/shared/workbook-fixture.xls");
    // Check returns one list per sheet, holding cell positions as row and column. The result for
    // the intact fixture also serves as the reference for the chart case below.
    const auto sheets = XlsRecordScanner::Check(fixture);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].front(), (XlsRecordScanner::Position{0, 0}));
    EXPECT_EQ(sheets[1], (std::vector<XlsRecordScanner::Position>{{1, 1}}));

    // hostile-sheet-without-area.xls is the fixture whose first sheet lost its area record, over which
    // FreeXL loses memory (also when the sheet starts as a chart, hostile-sheet-kind.xls, since FreeXL
    // goes by the workbook's list), as it does over hostile-sheet-without-end.xls, whose first sheet lost
    // its end record and runs into the second; hostile-root-size.xls claims a 3.8 GB root stream, which
    // FreeXL allocates.
    const std::pair<const char*, const char*> hostiles[] = {
        {"hostile-shared-string.xls", "Unreadable XLS workbook: shared string longer than its record"},
        {"hostile-sheet-without-area.xls",
         "Unreadable XLS workbook: a worksheet without exactly one area record"},
        {"hostile-sheet-kind.xls", "Unreadable XLS workbook: a worksheet without exactly one area record"},
        {"hostile-sheet-without-end.xls", "Unreadable XLS workbook: a substream without its end record"},
        {"hostile-root-size.xls",
         "Unreadable XLS workbook: no Excel 97 (BIFF8) workbook stream in a sound compound file"},
    };
    for (const auto& [name, message] : hostiles) {
        try {
            // Calls the reader without the wrapper, so the FormatError arrives bare and its
            // message can be compared in full.
            XlsReader::Read(ReadFile(std::string(QZR_SOURCE_DIR) + "/testing/data/shared/" + name));
            ADD_FAILURE() << name;
        } catch (const base::FormatError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }

    // A chart inside the first sheet, before its cells (in place of a row record of the same size: a
    // filler record, the chart's start and its end): the cells after it are still the sheet's.
    auto chart = fixture;
    const std::uint8_t nested[] = {0x00, 0x00, 0x04, 0x00, 0,    0,    0,    0,    0x09, 0x08,
                                   0x04, 0x00, 0x00, 0x06, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00};
    // Offsets are tied to this very fixture. If the file is ever made anew with another layout,
    // the test stops here instead of overwriting some other record.
    ASSERT_EQ(chart[0xE6D], 0x08);  // the fourth row record of the first sheet
    // The 20 bytes replace 20 others, so the records that follow keep their places in the stream.
    std::copy(std::begin(nested), std::end(nested), chart.begin() + 0xE6D);
    EXPECT_EQ(XlsRecordScanner::Check(chart), sheets);

    // A directory entry whose name claims more than its 64 bytes (here the root's, in the directory at
    // sector 10 of the fixture): FreeXL would convert that many bytes from its 512-byte sector.
    for (const std::uint16_t nameBytes : {std::uint16_t{66}, std::uint16_t{0xFFFF}}) {
        auto longName = fixture;
        // Sectors are counted after the 512-byte header, so sector 10 begins at 11 * 512 = 5632.
        constexpr std::size_t root = (10 + 1) * 512;
        // Names are UTF-16: ten characters and the terminator, at two bytes each, make 22. The
        // size follows the 64-byte name, low byte first, which is why the next two lines split it
        // that way.
        ASSERT_EQ(longName[root + 64], 22);  // "Root Entry" and its end
        longName[root + 64] = static_cast<std::uint8_t>(nameBytes & 0xFF);
        longName[root + 65] = static_cast<std::uint8_t>(nameBytes >> 8);
        try {
            XlsReader::Read(longName);
            ADD_FAILURE() << nameBytes;
        } catch (const base::FormatError& e) {
            EXPECT_STREQ(
                e.what(),
                "Unreadable XLS workbook: no Excel 97 (BIFF8) workbook stream in a sound compound file");
        }
    }

    // A code page no reader knows.
    auto codePage = fixture;
    const std::uint8_t record[] = {0x42, 0x00, 0x02, 0x00};
    // Finds the first place where these four bytes occur; the two bytes after them are then set to
    // 0x1234, low byte first.
    const auto at = std::search(codePage.begin(), codePage.end(), std::begin(record), std::end(record));
    ASSERT_NE(at, codePage.end());
    at[4] = 0x34;
    at[5] = 0x12;
    EXPECT_THROW(XlsReader::Read(codePage), base::FormatError);
}

TEST(ExcelHelperTest, HeadersAreFoundIgnoringCaseAsWrittenRightmostFirst) {
    auto workbook = ExcelWrapper::CreateNew();
    // "Name" stands in columns 0 and 3, and the lookup gives 3. Padding counts as part of a
    // header, so "Padded" is not found while " padded " is, and a blank header can't be looked up
    // at all.
    const char* headers[] = {"Name", " Padded ", "   ", "NAME", "Value"};
    for (int i = 0; i < 5; ++i) {
        workbook->SetValue(0, i, headers[i]);
    }
    // Column 5 stays empty, so the search has to get past a gap. The number is matched by its text
    // form, "2024".
    workbook->SetValue(0, 6, 2024.0);
    workbook->SetValue(2, 1, "data");
    const ExcelHelper helper(*workbook);
    EXPECT_EQ(helper.GetColumnIndex("name"), 3);
    EXPECT_EQ(helper.GetColumnIndex("VALUE"), 4);
    EXPECT_EQ(helper.GetColumnIndex("Padded"), -1);
    EXPECT_EQ(helper.GetColumnIndex(" padded "), 1);
    EXPECT_EQ(helper.GetColumnIndex("   "), -1);
    EXPECT_EQ(helper.GetColumnIndex(""), -1);
    EXPECT_EQ(helper.GetColumnIndex("2024"), 6);
    EXPECT_TRUE(helper.HasColumns({"Name", "value"}));
    EXPECT_FALSE(helper.HasColumns({"Name", "Other"}));
    EXPECT_TRUE(helper.IsEmptyRow(1));
    EXPECT_FALSE(helper.IsEmptyRow(2));
    // A row far below the used range counts as empty rather than as an error.
    EXPECT_TRUE(helper.IsEmptyRow(50));
}

TEST(XlsxReaderTest, DateFormatsAndSerialDays) {
    // Date letters count just where they act as format codes. The d in "[Red]", in quotes or after
    // a backslash does not make a date, whereas the elapsed hours "[h]" do, and a locale tag such
    // as "[$-409]" doesn't hide the codes behind it.
    const std::pair<const char*, bool> codes[] = {
        {"General", false},     {"0.00", false},      {"#,##0", false},         {"0.0E+00", false},
        {"@", false},           {"yyyy-mm-dd", true}, {"h:mm AM/PM", true},     {"[h]:mm:ss", true},
        {"[Red]0.00", false},   {"\"Day \"0", false}, {"0\\d", false},          {"0;[Red]-0;\"d\"", false},
        {"dd/mm/yyyy;@", true}, {"mmm-yy", true},     {"[$-409]d-mmm;@", true},
    };
    for (const auto& [code, date] : codes) {
        // Custom formats start at id 164, so here the code text decides. The built-in ids 14, 22
        // and 2 below are judged by their number.
        EXPECT_EQ(XlsxReader::IsDateFormat(164, code), date) << code;
    }
    EXPECT_TRUE(XlsxReader::IsDateFormat(14, ""));
    EXPECT_TRUE(XlsxReader::IsDateFormat(22, ""));
    EXPECT_FALSE(XlsxReader::IsDateFormat(2, ""));

    // Excel counts a 29 February 1900 that never existed as day 60. Hence 59 is 28 February and 61
    // is 1 March, and 60 is left out because no real date could be turned back into it. The
    // fraction is the time of day: .75 gives 18:00.
    const std::pair<double, DateTime> days[] = {
        {1, DateTime(1900, 1, 1)},
        {59, DateTime(1900, 2, 28)},
        {61, DateTime(1900, 3, 1)},
        {45351.75, DateTime(2024, 2, 29, 18, 0, 0)},
        {0.25, DateTime(1899, 12, 30, 6, 0, 0)},
    };
    for (const auto& [serial, date] : days) {
        EXPECT_EQ(XlsxReader::FromSerial(serial, false), date) << serial;
        // Each pair is also converted back, so reader and writer must agree on the shift around
        // day 60.
        EXPECT_DOUBLE_EQ(XlsxWriter::ToSerial(date), serial) << serial;
    }
    // A serial beyond the range of dates gives none instead of an overflowed date.
    EXPECT_EQ(XlsxReader::FromSerial(1e12, false), std::nullopt);
}

}  // namespace
}  // namespace qzr::shared
