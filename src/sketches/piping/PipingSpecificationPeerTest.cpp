// Piping specification workbooks written by openpyxl (and turned into XLS by LibreOffice), read through
// our workbook readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sketches/piping/PipingSpecificationLoader.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingTestSupport.h"
#include "testing/base/ScriptedFolder.h"

namespace qzr::sketches::piping {
namespace {

using testing::Log;
using testing::SpecificationErrorOf;

// m.xlsx: four header rows, then DN25 in millimetres (unit text "MM " on the diameter), a row without a
// name, DN50 in inches and feet, and a row whose diameter is a number written as text.
// e.xlsx: a bolted end for DN25 that a later row replaces, a flange diameter without thickness for DN50,
// a hub for DN50, and a row for a size the measurements lack.
constexpr const char* kScript = R"(
import sys, openpyxl
def sheet(title):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = title
    for r in range(1, 5): ws.cell(r, 1, 'header %d' % r)
    return wb, ws
def lengths(values, unit):
    cells = []
    for v in values: cells += [v, unit]
    return cells
wb, ws = sheet('Sizes')
ws.append([25, ' DN25 ', 25.4, 'MM '] + lengths(range(1, 14), 'mm'))
ws.append([32, None, 42.4, 'mm'] + lengths(range(1, 14), 'mm'))
ws.append([50, 'DN50', 2, 'inch', 3, 'ft'] + lengths(range(1, 13), 'in'))
ws.append([80, 'DN80', '88.9', 'mm'] + lengths(range(1, 14), 'mm'))
wb.save(sys.argv[1] + '/m.xlsx')
wb, ws = sheet('Ends')
ws.append([25, 100, 'mm', 10, 'mm', 0, 'mm', 0, 'mm'])
ws.append([50, 150, 'mm', None, 'mm', 90, 'mm', 15, 'mm'])
ws.append([99, 1, 'm', 1, 'm', 1, 'm', 1, 'm'])
ws.append([25, 120, 'mm', 12, 'mm', 0, 'mm', 0, 'mm'])
wb.save(sys.argv[1] + '/e.xlsx')
wb, ws = sheet('Sizes')
ws.append([25, 'DN25', 25.4, 'mm', 1, 'mm'])
wb.save(sys.argv[1] + '/narrow.xlsx')
wb, ws = sheet('Ends')
ws.append([25, 'wide', 'mm', 10, 'mm', 0, 'mm', 0, 'mm'])
wb.save(sys.argv[1] + '/badends.xlsx')
)";

// The workbooks are written once for the whole suite and shared by its tests, which read them and
// leave them as they are. A test that needs other contents saves a copy under a new name.
class PipingSpecificationPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Only m.xlsx and e.xlsx get an XLS twin; narrow.xlsx and badends.xlsx exist as XLSX
        // alone. The profile directory "lo" lies inside the test's own folder, so the headless
        // LibreOffice doesn't share the user's profile, where a running instance could hold the
        // lock.
        const auto d = Folder().Dir().string();
        Folder().Make(kScript, "/usr/bin/python3 make.py '" + d +
                                   "' && soffice --headless -env:UserInstallation=file://" + d +
                                   "/lo --convert-to xls m.xlsx e.xlsx");
    }
    static void TearDownTestSuite() { Folder().Remove(); }
    // A fatal assertion here keeps the test body from running, so a machine without Python,
    // openpyxl or LibreOffice shows the command's output instead of misleading loader errors.
    void SetUp() override { ASSERT_TRUE(Folder().Made()) << Folder().Output(); }

    // Created at the first call, which SetUpTestSuite makes, and the same object for each later
    // call.
    static qzr::testing::ScriptedFolder& Folder() {
        static qzr::testing::ScriptedFolder folder("qzr_piping_spec_");
        return folder;
    }
    static std::filesystem::path Dir() { return Folder().Dir(); }
    // A file that cannot be opened gives an empty vector, not an error. For end preparations the
    // loader takes empty bytes as no workbook, so a mistyped name would quietly test the built-in
    // table.
    static std::vector<std::uint8_t> Bytes(const std::string& name) {
        std::ifstream in(Dir() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Row 8 is four header rows plus DN25, the nameless row, DN50 and DN80; column C is index 2. The
// message says Measurements.xlsx for the XLS bytes too, because the name is the loader's default
// argument and not the file read.
TEST_F(PipingSpecificationPeerTest, ANumberWrittenAsTextIsNamedByItsCellInXlsxAndXls) {
    for (const char* extension : {".xlsx", ".xls"}) {
        SCOPED_TRACE(extension);
        Log log;
        // The text diameter of DN80 is a wrong type: the loader names its cell.
        EXPECT_EQ(SpecificationErrorOf([&] {
                      (void)PipingSpecificationLoader::LoadFromXls(Bytes(std::string("m") + extension),
                                                                   Bytes(std::string("e") + extension), log);
                  }),
                  "Measurements.xlsx, sheet \"Sizes\", row 8, column C: expected a number, "
                  "found text \"88.9\"");
    }
}

TEST_F(PipingSpecificationPeerTest, ConvertsUnitsSkipsRowsWithoutANameAndAppliesTheLastEndOfASize) {
    // The measurements without the DN80 row whose diameter is text.
    const std::string drop =
        "cd '" + Dir().string() +
        "' && /usr/bin/python3 -c \"import openpyxl; wb = openpyxl.load_workbook('m.xlsx'); "
        "wb.active.delete_rows(8); wb.save('m7.xlsx')\" && soffice --headless "
        "-env:UserInstallation=file://" +
        Dir().string() + "/lo --convert-to xls m7.xlsx";
    // Starts as a failure, so only a status of 0 set by the command's run passes the check.
    int status = -1;
    const auto output = qzr::testing::RunCommand(drop, status);
    ASSERT_EQ(status, 0) << output;
    for (const char* extension : {".xlsx", ".xls"}) {
        SCOPED_TRACE(extension);
        Log log;
        const auto specification = PipingSpecificationLoader::LoadFromXls(
            Bytes(std::string("m7") + extension), Bytes(std::string("e") + extension), log);
        // Three data rows are left, and the one without a name gives no entry.
        ASSERT_EQ(specification.NPDs.size(), 2U);
        const auto& dn25 = specification.NPDs[0];
        EXPECT_EQ(dn25.Name, "DN25");
        EXPECT_FLOAT_EQ(dn25.NPD, 25);
        EXPECT_FLOAT_EQ(dn25.Diameter, 0.0254F);
        // The lengths 1 to 13 fill the value columns 4, 6 and so on up to 28, each with its unit
        // beside it. The flange length is therefore 1 mm and the ball valve's hand wheel diameter,
        // the thirteenth, 13 mm.
        EXPECT_FLOAT_EQ(dn25.FlangeLength, 0.001F);
        EXPECT_FLOAT_EQ(dn25.BallValveInfo.HandWheelDiameter, 0.013F);
        ASSERT_NE(dn25.BoltedParams, nullptr);
        // Size 25 has two rows in e.xlsx, with 100 mm and later 120 mm; the later one counts. Its
        // hub cells are both 0, which gives no FemaleParams.
        EXPECT_FLOAT_EQ(dn25.BoltedParams->Diameter, 0.12F);
        EXPECT_FLOAT_EQ(dn25.BoltedParams->Thickness, 0.012F);
        EXPECT_EQ(dn25.FemaleParams, nullptr);

        const auto& dn50 = specification.NPDs[1];
        EXPECT_FLOAT_EQ(dn50.Diameter, 0.0508F);
        // "ft" is not a known unit, so 3 stays 3 and is warned about below, while the next
        // column's 1 "in" becomes 0.0254.
        EXPECT_FLOAT_EQ(dn50.FlangeLength, 3);
        EXPECT_FLOAT_EQ(dn50.FlangeDiameter, 0.0254F);
        // The flange diameter of 150 mm has no thickness beside it, so no bolted end is made; the
        // hub of the same row is still taken.
        EXPECT_EQ(dn50.BoltedParams, nullptr);
        ASSERT_NE(dn50.FemaleParams, nullptr);
        EXPECT_FLOAT_EQ(dn50.FemaleParams->Diameter, 0.09F);
        EXPECT_EQ(log.Warnings,
                  std::vector<std::string>{"Unknown specification units:ft (1 cell of Measurements.xlsx)"});
    }
}

TEST_F(PipingSpecificationPeerTest, AWorkbookThatCannotBeReadLeavesTheSpecificationInForce) {
    struct Case {
        const char* Measurements;
        const char* Ends;
        const char* Error;
    };
    // A null name stands for a workbook the package lacks. Column G is index 6, the first one past
    // the six written; 30 columns are needed because the last value is at index 28 and its unit at
    // 29.
    const Case cases[] = {
        {"narrow.xlsx", nullptr,
         "Measurements.xlsx, sheet \"Sizes\", row 5, column G: the column is missing (the sheet has 6 of the "
         "30 "
         "columns)"},
        {nullptr, "badends.xlsx",
         "Endpreps.xlsx, sheet \"Ends\", row 5, column B: expected a number, found text \"wide\""},
        {"m.xlsx", "e.xlsx",
         "Measurements.xlsx, sheet \"Sizes\", row 8, column C: expected a number, found text \"88.9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        Log log;
        PipingSpecificationRepository repository(log);
        const auto builtIn = repository.Specification();
        // The spans below only view these vectors, so the vectors are declared outside the
        // branches to outlive the call to Load.
        std::vector<std::uint8_t> measurements;
        std::vector<std::uint8_t> ends;
        std::optional<std::span<const std::uint8_t>> m;
        std::optional<std::span<const std::uint8_t>> e;
        if (c.Measurements != nullptr) {
            measurements = Bytes(c.Measurements);
            m = measurements;
        }
        if (c.Ends != nullptr) {
            ends = Bytes(c.Ends);
            e = ends;
        }
        EXPECT_FALSE(repository.Load(m, e));
        // Compares the shared pointers: the very same object must stay in force, not merely an
        // equal one.
        EXPECT_EQ(repository.Specification(), builtIn);
        EXPECT_EQ(repository.LastError(), c.Error);
        ASSERT_EQ(log.Errors.size(), 1U);
        EXPECT_EQ(log.Errors.front(), std::string("Can't read the piping specification: ") + c.Error +
                                          "; the specification in force is kept");
    }
}

// With no measurements workbook the sizes come from the built-in table, and the entry is looked up
// by its nominal size 25, not by its diameter in metres.
TEST_F(PipingSpecificationPeerTest, APackagesEndPreparationsApplyToTheBuiltInSizes) {
    Log log;
    PipingSpecificationRepository repository(log);
    const auto ends = Bytes("e.xlsx");
    ASSERT_TRUE(repository.Load(std::nullopt, std::span<const std::uint8_t>(ends)));
    const auto* dn25 = repository.Specification()->GetInfoByNPD(25);
    ASSERT_NE(dn25, nullptr);
    ASSERT_NE(dn25->BoltedParams, nullptr);
    EXPECT_FLOAT_EQ(dn25->BoltedParams->Diameter, 0.12F);
}

}  // namespace
}  // namespace qzr::sketches::piping
