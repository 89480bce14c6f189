/*
 * Writes ExcelSheet objects through libxlsxwriter into a memory file and returns its bytes. Write
 * walks sheets, rows and cells, picks a shared format from the Workbook wrapper and passes library
 * errors to Check, which throws. The wrapper owns the library's workbook and closes it exactly
 * once, in Close or in its destructor. The file is complete only after Close, so its bytes are
 * read after that.
 */
#include "shared/spreadsheet/XlsxWriter.h"

#include <xlsxwriter.h>

#include <map>
#include <string>

#include "base/Errors.h"
#include "shared/containers/MemoryFile.h"

namespace qzr::shared {

namespace {

class Workbook {
public:
    explicit Workbook(const std::string& path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        _workbook = workbook_new_opt(path.c_str(), &options);
        if (_workbook == nullptr) {
            throw base::IOError("Cannot create an XLSX workbook");
        }
    }
    ~Workbook() {
        if (_workbook != nullptr) {
            // Closing is the only way to free it; the output goes to a memory file that is dropped.
            workbook_close(_workbook);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The pointer stays owned by this object and is dangling after Close.
    lxw_workbook* get() const { return _workbook; }
    void Close() {
        const auto error = workbook_close(_workbook);
        // workbook_close frees the workbook even when it reports an error. The pointer is cleared
        // before the throw so that the destructor does not close it a second time.
        _workbook = nullptr;
        if (error != LXW_NO_ERROR) {
            throw base::IOError(std::string("Cannot write the XLSX workbook: ") + lxw_strerror(error));
        }
    }

    // One format per combination of date and fill, made when first used.
    lxw_format* Format(bool date, const std::optional<math::types::Color32>& fill) {
        // libxlsxwriter takes a null format as the default one.
        if (!date && !fill) {
            return nullptr;
        }
        // The colour fills the low 24 bits, bit 32 marks a date and bit 33 a fill. A date on red
        // (255, 0, 0) has the key 0x300FF0000. Without bit 33, a fill of 0, 0, 0 would share the
        // key of no fill.
        const std::int64_t key =
            (date ? 1ll << 32 : 0) | (fill ? (1ll << 33) | (fill->r << 16) | (fill->g << 8) | fill->b : 0);
        // A new key starts as a null pointer, which is how first use is noticed. The formats
        // belong to the workbook and are freed with it.
        auto& format = _formats[key];
        if (format == nullptr) {
            format = workbook_add_format(_workbook);
            if (date) {
                // Dates are stored as plain numbers, so this format is all that marks them.
                // XlsxReader::IsDateFormat recognises it by its first "y".
                format_set_num_format(format, "yyyy-mm-dd hh:mm:ss");
            }
            if (fill) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format,
                                    static_cast<lxw_color_t>((fill->r << 16) | (fill->g << 8) | fill->b));
            }
        }
        return format;
    }

private:
    lxw_workbook* _workbook = nullptr;
    std::map<std::int64_t, lxw_format*> _formats;
};

// Names the cell in the error by the zero-based row and column that ExcelSheet uses.
void Check(lxw_error error, const std::string& sheet, std::int32_t row, std::int32_t column) {
    if (error != LXW_NO_ERROR) {
        throw base::ArgumentError("Cannot write cell " + std::to_string(row) + ", " + std::to_string(column) +
                                  " of sheet '" + sheet + "': " + lxw_strerror(error));
    }
}

}  // namespace

// Reverses the shift in XlsxReader::FromSerial: 1900-01-01 is automation date 2 and becomes 1, and
// 1900-02-28 goes from 60 to 59. 1 March 1900 is 61 in both counts and stays.
double XlsxWriter::ToSerial(const core::DateTime& date) {
    double serial = date.ToOADate();
    // The 1900 date system counts a 29 February 1900 that never was.
    if (serial >= 1 && serial < 61) {
        serial -= 1;
    }
    return serial;
}

std::vector<std::uint8_t> XlsxWriter::Write(const std::vector<ExcelSheet>& sheets,
                                            std::optional<std::int64_t> created) {
    // Declared outside the block so that it outlives the workbook, whose destructor still writes
    // to its path when an exception leaves the block.
    MemoryFile file;
    {
        Workbook workbook(file.Path());
        if (created) {
            lxw_doc_properties properties{};
            properties.created = static_cast<time_t>(*created);
            workbook_set_properties(workbook.get(), &properties);
        }
        const std::vector<ExcelSheet> placeholder{ExcelSheet("New Worksheet")};
        for (const auto& sheet : sheets.empty() ? placeholder : sheets) {
            lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet.Name().c_str());
            // libxlsxwriter returns null for a name it refuses, such as one used twice or longer
            // than 31 characters.
            if (worksheet == nullptr) {
                throw base::ArgumentError("Invalid sheet name: " + sheet.Name());
            }
            for (std::int32_t row = 0; row < sheet.RowCount(); ++row) {
                for (const auto& [column, cell] : sheet.Row(row)) {
                    const auto r = static_cast<lxw_row_t>(row);
                    const auto c = static_cast<lxw_col_t>(column);
                    const bool isDate = std::holds_alternative<core::DateTime>(cell.Value);
                    lxw_format* format = workbook.Format(isDate, cell.Fill);
                    lxw_error error = LXW_NO_ERROR;
                    if (const auto* text = std::get_if<std::string>(&cell.Value)) {
                        error = worksheet_write_string(worksheet, r, c, text->c_str(), format);
                    } else if (const auto* number = std::get_if<double>(&cell.Value)) {
                        error = worksheet_write_number(worksheet, r, c, *number, format);
                    } else if (const auto* truth = std::get_if<bool>(&cell.Value)) {
                        error = worksheet_write_boolean(worksheet, r, c, *truth ? 1 : 0, format);
                    } else if (const auto* date = std::get_if<core::DateTime>(&cell.Value)) {
                        error = worksheet_write_number(worksheet, r, c, ToSerial(*date), format);
                    } else if (format != nullptr) {
                        error = worksheet_write_blank(worksheet, r, c, format);
                    }
                    Check(error, sheet.Name(), row, column);
                }
            }
        }
        // Closed explicitly, since a write error can be thrown from here but not from the
        // destructor.
        workbook.Close();
    }
    return file.ReadAll();
}

}  // namespace qzr::shared
