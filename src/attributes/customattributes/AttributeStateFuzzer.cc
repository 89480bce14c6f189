// libFuzzer target for attribute state workbooks: any XLSX bytes are applied to a store of one changeable
// attribute as a load of saved states does, ending in applied and skipped rows, never a crash or a cost
// beyond what the file holds.

#include <cstdint>
#include <span>

#include "attributes/customattributes/CustomAttributeFuzzSeeds.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "base/Errors.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::attributes;

test::StoreFixture& Store() {
    static test::StoreFixture* fixture = [] {
        auto* made = new test::StoreFixture();
        made->Add("Status", 7, "Type", "Open", {{"Pump", {1, 2}}, {"Valve", {3}}, {"=1+1", {4}}});
        return made;
    }();
    return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    Store();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(
            *folder, "state.xlsx",
            fuzzing::Workbook({{"Sheet1",
                                {{"Id", "SourceValue", "CustomValue", "User", "Timestamp"},
                                 {"'7", "'Pump", "'Done", "'anna", "'2026-05-01 10:00:00"},
                                 {"7", "Valve", "Hold", "bob", "2026-05-02 09:30:00"},
                                 {"7", "=1+1", "=HYPERLINK(\"x\")", "bob", ""},
                                 {"seven", "Pump", "Lost", "bob", "2026-05-03 09:30:00"}}}}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Store();
    try {
        const auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(std::span(data, size));
        CustomAttributePersistenceRepository::ApplyAttributeState(*workbook, AttributeSource::Default);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
