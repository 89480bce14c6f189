#include "shared/spreadsheet/Excel.h"

namespace qzr::shared::workbook {

namespace {

std::shared_ptr<Excel>& GlobalSlot() {
    static std::shared_ptr<Excel> global;
    return global;
}

}  // namespace

std::shared_ptr<Excel> Excel::GlobalExcel() {
    return GlobalSlot();
}

void Excel::SetGlobalExcel(std::shared_ptr<Excel> excel) {
    GlobalSlot() = std::move(excel);
}

std::shared_ptr<Workbooks> Excel::Workbooks() const {
    return std::make_shared<workbook::Workbooks>(_excelProvider);
}

std::shared_ptr<Workbook> Workbooks::Open(std::span<const std::uint8_t> fileData) const {
    return _excelProvider->Open(fileData);
}

std::shared_ptr<Workbook> Workbooks::Open(std::istream& fileStream) const {
    return _excelProvider->Open(fileStream);
}

}  // namespace qzr::shared::workbook
