#include "shared/spreadsheet/Excel.h"

#include <mutex>
#include <utility>

namespace qzr::shared::workbook {

namespace {

// Workbooks are opened on workers while the main thread sets the instance.
std::mutex& GlobalLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Excel>& GlobalSlot() {
    static std::shared_ptr<Excel> global;
    return global;
}

}  // namespace

std::shared_ptr<Excel> Excel::GlobalExcel() {
    const std::lock_guard<std::mutex> hold(GlobalLock());
    return GlobalSlot();
}

void Excel::SetGlobalExcel(std::shared_ptr<Excel> excel) {
    std::shared_ptr<Excel> previous;
    const std::lock_guard<std::mutex> hold(GlobalLock());
    previous = std::exchange(GlobalSlot(), std::move(excel));
}

void Excel::ResetGlobalExcel(const std::shared_ptr<Excel>& excel) {
    std::shared_ptr<Excel> previous;
    const std::lock_guard<std::mutex> hold(GlobalLock());
    if (GlobalSlot() == excel) {
        previous = std::exchange(GlobalSlot(), nullptr);
    }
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
