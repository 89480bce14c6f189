/*
 * Reads the rows of one sheet into lines, then folds those lines into groups that list their
 * clauses. ParseFilter picks the sheet, finds the columns and builds a line from a row's cells;
 * the builder's constructor takes the lines in sheet order and hands a name down to the unnamed
 * lines below it. Trouble with the header row or a cell goes to the log, while a line with no name
 * to inherit ends up in the builder's Errors.
 */
#include "attributes/search/SearchFilterWorkbook.h"

#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::attributes {

namespace {

constexpr const char* FilterSheet = "Filter";

// The column of each header in row 0 (ignoring case, any order); -1 for a header that is not there.
// Empty when the header row cannot be read.
std::optional<std::unordered_map<std::string, std::int32_t>> CollectHeaderIndizes(
    shared::IExcelElement& file, const std::vector<std::string>& headers) {
    try {
        const shared::ExcelHelper helper(file);
        std::unordered_map<std::string, std::int32_t> columns;
        for (const auto& header : headers) {
            columns[header] = helper.GetColumnIndex(header);
        }
        return columns;
    } catch (const std::exception&) {
        // The caller tells this apart from a header that is merely absent: an unreadable header
        // row stops the parse, a column of -1 just leaves that value empty in the lines.
        return std::nullopt;
    }
}

std::int32_t GetCellRange(shared::IExcelElement& file) {
    try {
        return file.CellRangeRows();
    } catch (const std::exception&) {
        // Zero rows keep the caller's loop from starting, since it begins at row 1.
        return 0;
    }
}

}  // namespace

FilterExcelLine::FilterExcelLine(std::int32_t lineNumber,
                                 const std::unordered_map<std::string, std::optional<std::string>>& values)
    : LineNumber(lineNumber) {
    if (const auto name = values.find(FilterExcelColumnHeaders::Name); name != values.end()) {
        // The name is kept as read, untrimmed; an empty one is dealt with by the builder.
        Name = name->second;
    }
    if (const auto filter = values.find(FilterExcelColumnHeaders::Filter);
        filter != values.end() && filter->second) {
        Filter = core::Utf8::Trim(*filter->second);
    }
}

std::vector<FilterExcelLine> FilterExcelLine::ParseFilter(shared::IExcelElement& file) {
    std::vector<FilterExcelLine> lines;
    if (!file.SetActive(FilterSheet)) {
        return lines;
    }
    const auto headers = FilterExcelColumnHeaders::ColumnHeaders();
    const auto columns = CollectHeaderIndizes(file, headers);
    const auto rows = GetCellRange(file);
    if (!columns) {
        core::Logger().LogError("Filter tab could not be parsed: Missing header values");
        return lines;
    }
    // Only the rows that hold values: a sheet reaching down to its last row costs what it holds.
    for (std::int32_t row = file.NextRowWithValue(1); row < rows; row = file.NextRowWithValue(row + 1)) {
        try {
            std::unordered_map<std::string, std::optional<std::string>> values;
            for (const auto& header : headers) {
                const auto column = columns->at(header);
                values[header] = column < 0 ? std::nullopt : file.GetValue(row, column);
            }
            lines.emplace_back(row + 1, values);
        } catch (const std::exception& error) {
            core::Logger().LogError("ExcelReader: Parsing filter failed at line " + std::to_string(row + 1));
            core::Logger().LogError(error.what());
        }
    }
    return lines;
}

std::string FilterGroupDefinition::ToString() const {
    if (!Name.empty()) {
        return Name;
    }
    if (!FilterClauses.empty()) {
        return FilterClauses.front().value_or("");
    }
    return "undefined";
}

FilterGroupDefinitionBuilder::FilterGroupDefinitionBuilder(const std::vector<FilterExcelLine>* lines) {
    std::optional<std::string> previousName;
    if (lines) {
        for (const auto& line : *lines) {
            const auto name = line.Name && !line.Name->empty() ? line.Name : previousName;
            if (!name) {
                AddError("Failed at extracting Name", line);
                continue;
            }
            // The map ignores letter case, so "PUMPS" after "Pumps" finds the existing group and
            // adds its clause there. The name is set on insertion alone, which keeps the first
            // spelling.
            auto [group, added] = _filterGroupDefinitions.try_emplace(*name);
            if (added) {
                group->second.Name = *name;
            }
            // An absent filter is pushed too, so a named row without a query still leaves a group
            // with one clause.
            group->second.FilterClauses.push_back(line.Filter);
            previousName = name;
        }
    }
    // Group names differ by more than letter case here, so no exact name comes twice and
    // try_emplace drops no group.
    for (const auto& [name, group] : _filterGroupDefinitions) {
        Result.try_emplace(group.Name, group);
    }
}

void FilterGroupDefinitionBuilder::AddError(const std::string& warning, const FilterExcelLine& line) {
    Errors.push_back(core::Format("Filter - Skipped line {0}: {1}", line.LineNumber, warning));
}

}  // namespace qzr::attributes
