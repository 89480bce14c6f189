/*
 * Reads a legacy XLS workbook into sheets in two passes. XlsRecordScanner first checks the records
 * and lists the cell positions, then FreeXL supplies the values at those positions, and a second
 * scan fills places that are still empty. The check must come before FreeXL opens the file. Broken
 * or oversized input ends in a FormatError.
 */
#include "shared/spreadsheet/XlsReader.h"

#include <freexl.h>

#include <string>

#include "base/Errors.h"
#include "shared/containers/MemoryFile.h"
#include "shared/spreadsheet/XlsRecordScanner.h"

namespace qzr::shared {

namespace {

// Owns the FreeXL handle and closes it on every way out of Read, including exceptions. It cannot
// be copied, since two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(const std::string& path) {
        if (freexl_open(path.c_str(), &_handle) != FREEXL_OK) {
            _handle = nullptr;
            throw base::FormatError("Not an XLS workbook");
        }
    }
    ~Handle() {
        if (_handle != nullptr) {
            freexl_close(_handle);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return _handle; }

private:
    const void* _handle = nullptr;
};

// Turns a FreeXL cell into a value of the sheet. Integers and doubles both become double, dates
// and times arrive as text and are parsed, and any other type becomes an empty value, which Read
// leaves out.
ExcelValue ToValue(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return static_cast<double>(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return cell.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            // A std::string must not be built from a null pointer, so missing text becomes an
            // empty string.
            return std::string(cell.value.text_value != nullptr ? cell.value.text_value : "");
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME: {
            const auto date =
                core::DateTime::TryParse(cell.value.text_value != nullptr ? cell.value.text_value : "");
            if (!date) {
                throw base::FormatError("Invalid date cell");
            }
            return *date;
        }
        case FREEXL_CELL_TIME: {
            // A bare time of day lies on day 0 of the automation date, as a time-only number would.
            const auto time =
                core::DateTime::TryParseExact(cell.value.text_value != nullptr ? cell.value.text_value : "",
                                              "HH:mm:ss", core::DateTimeStyles::NoCurrentDateDefault);
            if (!time) {
                throw base::FormatError("Invalid time cell");
            }
            // Only the time of day is used: 06:30:00 becomes half past six on 30 December 1899,
            // day 0 of the automation date.
            return core::DateTime::FromOADate(0).Add(time->TimeOfDay());
        }
        default:
            return std::monostate{};
    }
}

}  // namespace

std::vector<ExcelSheet> XlsReader::Read(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxFileBytes) {
        throw base::FormatError("XLS workbook too large");
    }
    // FreeXL trusts the lengths inside the file; it sees only files whose records have been checked.
    const auto positions = XlsRecordScanner::Check(bytes);
    // FreeXL opens a path and not a buffer, hence the file. It is declared before the handle, so
    // it is destroyed after the handle has been closed.
    MemoryFile file(bytes);
    Handle handle(file.Path());

    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        throw base::FormatError("Not an XLS workbook");
    }
    // positions is indexed below with FreeXL's sheet numbers, so differing counts would pair cells
    // with the wrong sheet or read past the end.
    if (sheetCount != positions.size()) {
        throw base::FormatError("Unreadable XLS workbook: the sheets do not line up");
    }
    std::vector<ExcelSheet> sheets;
    for (unsigned short index = 0; index < sheetCount; ++index) {
        const char* name = nullptr;
        // Selecting the sheet matters for what follows: the dimensions and cell values are read
        // from the active worksheet.
        if (freexl_get_worksheet_name(handle.get(), index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle.get(), index) != FREEXL_OK) {
            throw base::FormatError("Unreadable XLS worksheet");
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK) {
            throw base::FormatError("Unreadable XLS worksheet");
        }
        // The product is widened first because 131072 rows by 32768 columns is 2 to the power of
        // 32, which would wrap to 0 in 32 bits and pass the limit.
        if (static_cast<std::uint64_t>(rows) * columns > MaxCellsPerSheet || rows > ExcelSheet::MaxRows ||
            columns > ExcelSheet::MaxColumns) {
            throw base::FormatError("XLS worksheet too large");
        }
        auto& sheet = sheets.emplace_back(name != nullptr ? name : "");
        // Only the cells that the sheet's records hold, in row order: a sheet that claims a large area
        // costs no more than the cells it has.
        for (const auto& at : positions[index]) {
            // A position outside the dimensions FreeXL reports is skipped, because asking for it
            // would return an error and fail the whole workbook.
            if (static_cast<unsigned int>(at.Row) >= rows ||
                static_cast<unsigned int>(at.Column) >= columns) {
                continue;
            }
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle.get(), static_cast<unsigned int>(at.Row),
                                      static_cast<unsigned short>(at.Column), &cell) != FREEXL_OK) {
                throw base::FormatError("Unreadable XLS cell");
            }
            auto value = ToValue(cell);
            // Types that ToValue does not know stay out of the sheet, which leaves their places
            // empty for the second pass.
            if (!std::holds_alternative<std::monostate>(value)) {
                sheet.Append(at.Row, at.Column, std::move(value));
            }
        }
    }
    // FreeXL leaves out truth values, error values and formula results; fill them in from the records
    // when the sheets line up.
    const auto extra = XlsRecordScanner::Scan(bytes);
    if (extra.size() == sheets.size()) {
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            for (const auto& cell : extra[i]) {
                // Only empty places within the sheet limits are filled, so a value that FreeXL
                // delivered is never replaced by one from the records.
                if (cell.Row < ExcelSheet::MaxRows && cell.Column < ExcelSheet::MaxColumns &&
                    std::holds_alternative<std::monostate>(sheets[i].ValueAt(cell.Row, cell.Column))) {
                    sheets[i].SetValue(cell.Row, cell.Column, cell.Value);
                }
            }
        }
    }
    return sheets;
}

}  // namespace qzr::shared
