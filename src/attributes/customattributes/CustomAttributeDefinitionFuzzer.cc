// libFuzzer target for custom attribute definition workbooks: the definitions, meta values, code lists and
// linked code lists of any XLSX bytes are read and built into attributes as the program does, ending in
// attributes and messages, never a crash or a cost beyond what the file holds.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>

#include "attributes/custom/CodeList.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "attributes/customattributes/CustomAttributeFuzzSeeds.h"
#include "attributes/search/SearchFilterWorkbook.h"
#include "base/Errors.h"
#include "shared/collections/StringComparer.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::attributes;

const fuzzing::Rows Definitions{
    {"Name", "Id", "DataType", "SourceAttribute", "TargetAttribute", "Filter", "DefaultValue", "Parameter1",
     "Parameter2", "Parameter3", "ReadOnly", "AutoLabeling_Filter"},
    {"Status", "5", "CodeList", "Type", "", "Type=Pump", "Open", "Status", "", "", "", ""},
    {"Status", "6", "CodeList", "Type", "", "Type=Valve", "", "Status", "", "", "true", ""},
    {"Weight", "7", "Numeric", "Tag", "", "", "1", "0", "100", "2", "", ""},
    {"Unit", "11", "CodeList", "Line", "", "", "U2", "Unit", "Area", "", "", ""},
    {"Label", "12", "Calculation", "Tag", "", "", "Drawing", "HasLink", "", "", "", "Tag=P*"},
};
const fuzzing::Rows CodeLists{{"Name", "Value", "Color", "Line_Width_Factor"},
                              {"Status", "Open", "#FF0000", "0.5"},
                              {"", "Done", "#00ff00", ""},
                              {"Other", "A", "", "2"}};
const fuzzing::Rows Linked{
    {"Area", "Unit", "Cell"}, {"North", "U1", "C1"}, {"North", "U2", "C2"}, {"South", "U3", "C1"}};
const fuzzing::Rows Meta{{"Key", "Value"}, {"Email_To", "team@example.com"}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Many linked columns and far rows are what a few kilobytes of a zip do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "definitions.xlsx",
                                fuzzing::Workbook({{"Definition", Definitions},
                                                   {"CodeList", CodeLists},
                                                   {"LinkedCodeList1", Linked},
                                                   {"Meta", Meta}}));
        qzr::testing::WriteSeed(*folder, "code-lists.xlsx",
                                fuzzing::Workbook({{"CodeList", CodeLists}, {"LinkedCodeList1", Linked}}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(std::span(data, size));
        for (const AttributeSource source : {AttributeSource::Default, AttributeSource::SorviPid}) {
            const auto read = CustomAttributeExcelReader::ParseConfigurationFile(*workbook, source);
            const CodeListBuilder lists(read.CodeListEntries, read.LinkedCodeListDependencyGraphs);
            const FilterGroupDefinitionBuilder filters(read.FilterEntries);
            const std::unordered_set<std::string, qzr::shared::IgnoreCaseHash, qzr::shared::IgnoreCaseEqual>
                real{"Type", "Tag"};
            const CustomAttributeDefinitionBuilder built(read.CustomAttributes, lists.Result, real, source);
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
