// Definition and attribute state workbooks as people make them, written by openpyxl and read through our
// readers; an exported state workbook read back by openpyxl.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attributes/custom/CodeList.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/base/RunCommand.h"

namespace qzr::attributes {
namespace {

namespace fs = std::filesystem;
using test::Element;

// A temporary directory with the process id in its name, so test processes running at once don't
// share files. It is deleted with its contents when the object goes out of scope.
struct Folder {
    fs::path Path;
    explicit Folder(const std::string& name)
        : Path(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        fs::create_directories(Path);
    }
    ~Folder() { fs::remove_all(Path); }
    // Runs the script with `argument` as sys.argv[1] and returns what it printed. Both paths stand
    // in single quotes in the shell command, so neither may contain one.
    std::string Python(const std::string& script, const std::string& argument) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before the interpreter reads it.
        std::ofstream(Path / "script.py") << script;
        int status = 0;
        const auto output = testing::RunCommand(
            "/usr/bin/python3 '" + (Path / "script.py").string() + "' '" + argument + "' 2>&1", status);
        // An ASSERT can't be used in a function that returns a value, so the test goes on after a
        // failed script. Error output is merged into `output`, which puts the Python traceback in
        // the message.
        EXPECT_EQ(status, 0) << output;
        return output;
    }
};

// Compares whole messages, so a change in wording or line number fails the test.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Follows one workbook through three stages: the reader collects rows, the code list builder turns
// entries into lists, and the definition builder checks the rows against both the lists and the
// model's attributes. Most rows carry one deliberate mistake, and the test expects each to be
// reported by the stage that judges it.
TEST(CustomAttributeWorkbookPeerTest, ADefinitionWorkbookFromOpenpyxlGivesItsDefinitionsAndMessages) {
    Folder folder("qzr_custom_definition");
    const auto book = folder.Path / "attributes.xlsx";
    folder.Python(R"(import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Definition'
# Column order is free and the ReadOnly column is missing.
ws.append(['Name', 'Id', 'DataType', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DefaultValue',
           'Parameter1', 'Parameter2', 'Parameter3', 'AutoLabeling_Filter', 'Comment'])
ws.append(['Status', 5, 'codelist', 'Type', None, 'Type=Pump', 'Open', 'Status', None, None, None, 'x'])
ws.append(['Status', 6, 'CodeList', 'Type', None, 'Type=Valve', None, 'Status', None, None, None, None])
ws.append(['Count', 7, 'FreeText', 'Tag', None, None, None, None, None, None, None, None])
ws.append(['Note', 8, 'Text', 'Tag', None, None, None, None, None, None, None, None])
ws.append(['Other', 5, 'FreeText', 'Tag', None, None, None, None, None, None, None, None])
ws.append(['Weight', 'x', 'Numeric', 'Tag', None, None, None, '0', '100', '2', None, None])
ws.append([None, None, None, None, None, None, None, None, None, None, None, None])
ws.append(['Twice', 9, 'FreeText', 'Tag', None, 'Type=Pump', None, None, None, None, None, None])
ws.append(['Twice', 10, 'FreeText', 'Tag', None, None, None, None, None, None, None, None])
ws.append(['Unit', 11, 'CodeList', 'Line', None, None, 'U9', 'Unit', 'Area', None, None, None])
ws.append(['Label', 12, 'Calculation', 'Tag', None, None, 'Drawing', 'HasLink', None, None, None, None])
cl = wb.create_sheet('CodeList')
cl.append(['Name', 'Value', 'Color', 'Line_Width_Factor'])
cl.append(['Status', 'Open', '#FF0000', '0.5'])
cl.append([None, 'Done', ' #00ff00 ', None])
cl.append([None, 'Hold', '#GG0000', None])
linked = wb.create_sheet('LinkedCodeList1')
linked.append(['Area', 'Unit'])
linked.append(['North', 'U1'])
linked.append(['North', 'U2'])
linked.append(['South', 'U3'])
meta = wb.create_sheet('Meta')
meta.append(['Key', 'Value'])
meta.append(['Email_To', 'team@example.com'])
wb.save(sys.argv[1])
)",
                  book.string());
    std::ifstream in(book, std::ios::binary);
    const auto workbook = shared::ExcelWrapper::Open(in, book.string());
    const auto read = CustomAttributeExcelReader::ParseConfigurationFile(*workbook, AttributeSource::Default);
    // Eleven rows follow the header and one is blank. Rows with a bad Id or data type still count
    // here, because the definition builder is what rejects them.
    ASSERT_EQ(read.CustomAttributes.size(), 10u) << "the empty row is skipped";
    EXPECT_EQ(read.CustomAttributes[0].LineNumber, 2);
    // Written as "Email_To" in the sheet, and found here in lower case.
    EXPECT_EQ(read.MetaConfiguration.at("email_to"), "team@example.com");
    ASSERT_EQ(read.LinkedCodeListDependencyGraphs.size(), 1u);

    const CodeListBuilder lists(read.CodeListEntries, read.LinkedCodeListDependencyGraphs);
    // "#GG0000" has digits that are not hexadecimal, whereas " #00ff00 " is accepted despite its
    // spaces and lower case.
    EXPECT_EQ(lists.Errors,
              std::vector<std::string>{"CodeList - Skipped line 4: Color could not be parsed:#GG0000"});
    // Rows with an empty Name continue the list above them, so Done and Hold join Status.
    ASSERT_EQ(lists.Result.size(), 3u) << "Status, and Area and Unit of the linked sheet";
    EXPECT_FLOAT_EQ(lists.Result[0]->Entries[0]->LineWidthFactor, 0.5F) << "read in the invariant form";
    EXPECT_TRUE(lists.Result[0]->Entries[1]->Color);
    // The entry with the unreadable colour stays in the list; what it lacks is the colour.
    EXPECT_FALSE(lists.Result[0]->Entries[2]->Color);

    // Stands for the source attributes the model has. "Line" is left out on purpose, to bring up
    // the info message for the Unit row.
    const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> real{"Type",
                                                                                                "Tag"};
    const CustomAttributeDefinitionBuilder builder(read.CustomAttributes, lists.Result, real,
                                                   AttributeSource::Default);
    std::vector<std::string> names;
    for (const auto& definition : builder.Result) {
        names.push_back(definition.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Status", "Unit", "Label"}));
    EXPECT_EQ(builder.Result[0].SourceDefinitions.size(), 2u);
    EXPECT_EQ(builder.Result[0].SourceDefinitions[1].DefaultValue, "Open") << "the list's first entry";
    EXPECT_TRUE(builder.Result[1].Parameter2.empty()) << "Area names no attribute";
    // Label is a calculation, so the "Tag" given in its row is dropped.
    EXPECT_TRUE(builder.Result[2].SourceDefinitions[0].SourceAttribute.empty());
    const auto& errors = builder.Errors;
    EXPECT_TRUE(Has(errors, "Skipped line 4: Name is reserved for special functionality")) << errors.size();
    EXPECT_TRUE(Has(errors, "Skipped line 5: DataType unknown:Text"));
    EXPECT_TRUE(
        Has(errors, "Skipped line 6: Id is already in use with another Name/SourceAttribute combination."));
    EXPECT_TRUE(Has(errors, "Skipped line 7: Id could not be parsed"));
    EXPECT_TRUE(
        Has(errors,
            "Error: Initiating attribute \"Twice\" failed - Filter is required when using multiple entries"));
    EXPECT_TRUE(Has(builder.Warnings,
                    "Warning in line 3: DefaultValue [] not present in CodeList (first codelist "
                    "entry was used as default instead)"));
    EXPECT_TRUE(Has(builder.Warnings,
                    "Error: LinkedCodeList could not be initiated - Attribute from Parameter2 not "
                    "found: [Area] - Falling back to default behaviour"));
    // An absent source attribute is information and no error: Unit is still among the results
    // above.
    EXPECT_TRUE(Has(builder.Info, "Info Line 11: SourceAttribute is not present in the model: Line"));
    EXPECT_TRUE(
        Has(builder.Info, "Info Line 12: Calculations don't use a SourceAttribute - It was omitted."));
    EXPECT_TRUE(Has(builder.Info, "Info: Registered attribute \"Status\" with 2 sources"));

    // The same workbook for the P&ID sheets: a link to drawings is no link a sheet element has.
    const CustomAttributeDefinitionBuilder sheets(read.CustomAttributes, lists.Result, real,
                                                  AttributeSource::SorviPid);
    // "Drawing" passed for the default source, where Label was built from the same row.
    EXPECT_TRUE(Has(sheets.Errors,
                    "Skipped line 12: Mode Calculation (HasLink) - DefaultValue not valid. Use either: "
                    "Unknown, ThreeD"));
}

// Goes both ways: values set here are exported and read by openpyxl, then a workbook written by
// openpyxl is loaded over the same attribute. The second half therefore starts from the values set
// in the first.
TEST(CustomAttributeWorkbookPeerTest, TheExportedStateIsWhatOpenpyxlReadsAndAWorkbookOfOpenpyxlLoadsBack) {
    test::StoreFixture fixture;
    const auto status =
        fixture.Add("Status", 7, "Type", "Open", {{"Pump", {1, 2}}, {"Valve", {3}}, {"=1+1", {4}}});
    status->SetCustomValue(nullptr, "Pump", "Done", {Element(1)}, true);
    // Both the source value and the custom value begin with an equals sign, so the apostrophe is
    // checked in either column.
    status->SetCustomValue(nullptr, "=1+1", "=HYPERLINK(\"x\")", {Element(4)}, true);
    Folder folder("qzr_custom_state");
    const auto book = folder.Path / "state.xlsx";
    {
        const auto workbook = CustomAttributePersistenceRepository::WriteExcel(
            CustomAttributePersistenceRepository::PrepareChangeableAttributesForExport(
                AttributeSource::Default));
        // The stream closes at the end of this block, so the file is complete before the script
        // opens it.
        std::ofstream out(book, std::ios::binary);
        workbook->Save(out);
    }
    // Prints the first three columns, leaving out user and timestamp, which depend on the run.
    // Sorting by SourceValue puts the header last, because an apostrophe sorts before "S". The
    // type name shows that the Id is stored as text.
    const auto rows = folder.Python(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in sorted(ws.iter_rows(values_only=True), key=lambda r: str(r[1])):
    print('|'.join('' if v is None else str(v) for v in row[:3]), type(row[0]).__name__)
)",
                                    book.string());
    // Values equal to the default are not written; every data cell keeps its apostrophe against formulas.
    EXPECT_EQ(rows, "'7|'=1+1|'=HYPERLINK(\"x\") str\n'7|'Pump|'Done str\nId|SourceValue|CustomValue str\n");

    // Written by a spreadsheet user: headers in another order and case, a timestamp that became a date cell,
    // the same value twice (the later wins), and a row whose Id is no number.
    folder.Python(R"(import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['timestamp', 'customvalue', 'ID', 'SourceValue', 'User'])
ws.append(["'2026-05-01 10:00:00", "'Hold", "'7", "'Valve", "'anna"])
ws.append([datetime.datetime(2026, 5, 2, 9, 30), 'Ready', 7, 'Pump', 'bob'])
ws.append(['2026-05-03 09:30:00', 'Done again', 7, 'Pump', 'bob'])
ws.append(['2026-05-03 09:30:00', 'Lost', 'seven', 'Pump', 'bob'])
ws.append(['2026-05-03 09:30:00', 'Lost too', 7, 'Valve', 'bob'])
wb.save(sys.argv[1])
)",
                  book.string());
    std::ifstream in(book, std::ios::binary);
    const auto workbook = shared::ExcelWrapper::OpenXlsx(in);
    const auto result =
        CustomAttributePersistenceRepository::ApplyAttributeState(*workbook, AttributeSource::Default);
    EXPECT_EQ(result.RowsApplied, 3u);
    EXPECT_EQ(result.StoppedAtLine, 5);
    EXPECT_EQ(result.RowsSkipped, 2u) << "the failing row and the one after it";
    EXPECT_EQ(status->GetCustomValue("Valve", Element(3)), "Hold");
    EXPECT_EQ(status->GetCustomValue("Pump", Element(1)), "Done again");
    // The first mapping is the static one, which the fixture places ahead of the dynamic one.
    auto* state = status->Mappings().front()->GetCustomValueState("Valve");
    EXPECT_EQ(state->Current->User, "anna");
    // A loaded value does not count as a change of this session, unlike one that a user sets.
    EXPECT_FALSE(state->Current->IsSessionChange);
    EXPECT_EQ(state->MergeType, MergeTypes::Unchanged);
}

}  // namespace
}  // namespace qzr::attributes
