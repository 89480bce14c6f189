// libFuzzer target for symbol definition workbooks: any XLSX or XLS bytes are loaded as a symbol (its node
// XML from the "Code" sheet, its variants from the others), each variant row taken over and the symbol
// rendered, ending in shapes or an error of ours, never a crash or a cost beyond what the file holds.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Matrix4D.h"
#include "math/symbols/Base.h"
#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "symbols/Resources.h"
#include "symbols/Symbol.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Long node XML split over many cells and many variant rows are what a few kilobytes do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    qzr::math::Base::ShapeNamesInit();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        using qzr::shared::ExcelSheet;
        const auto text = [](const std::string& value) { return qzr::shared::ExcelValue(value); };
        ExcelSheet code("Code");
        code.SetValue(0, 0, text("Version"));
        code.SetValue(1, 0, qzr::shared::ExcelValue(17.0));
        const std::string xml = qzr::symbols::Resources::Get("Project").value_or("<Project/>");
        const std::size_t third = xml.size() / 3;
        for (std::size_t i = 0; i < 3; ++i) {
            code.SetValue(static_cast<std::int32_t>(2 + i), 0,
                          text(xml.substr(i * third, i == 2 ? std::string::npos : third)));
        }
        ExcelSheet variants("Symbol");
        const std::vector<std::vector<std::string>> rows{{"Start"},
                                                         {"", "Name", "L1", "PipePort1"},
                                                         {"", "Small", "500", "1:DN50"},
                                                         {"", "", "700", "skipped"},
                                                         {"", "Large", "1000", "1"},
                                                         {"Mapping", "Plant", "LenM:L1", "pp:PipePort1"},
                                                         {"End"}};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (!rows[r][c].empty()) {
                    variants.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c),
                                      text(rows[r][c]));
                }
            }
        }
        qzr::testing::WriteSeed(*folder, "symbol.xlsx", qzr::shared::XlsxWriter::Write({code, variants}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto excel = std::make_shared<qzr::shared::workbook::Excel>(
            std::make_shared<qzr::shared::SpreadsheetExcelProvider>());
        const auto book = excel->Workbooks()->Open(std::span(data, size));
        qzr::symbols::Symbol symbol;
        symbol.RenderedShapeLimit = 2000;
        if (!symbol.LoadExcelFile(*book)) {
            return 0;
        }
        for (std::int32_t row = 0; row < std::min(symbol.RowCount(), 4); ++row) {
            symbol.TransferRow(row);
            (void)symbol.RenderShapes("Project.Symbol.Geometry", qzr::math::Matrix4D::Identity, "0");
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
