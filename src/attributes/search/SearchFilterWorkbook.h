#pragma once

// Named filter groups of a definition workbook: its "Filter" sheet holds, under the headers "Name" and
// "Filter", one query text a row; a row without a name adds to the group of the nearest named row above.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "shared/collections/StringComparer.h"

namespace qzr::shared {
class IExcelElement;
}

namespace qzr::attributes {

struct FilterExcelColumnHeaders {
    static constexpr const char* Name = "Name";
    static constexpr const char* Filter = "Filter";
    static std::vector<std::string> ColumnHeaders() { return {Name, Filter}; }
};

struct FilterExcelLine {
    std::optional<std::string> Name;
    // Trimmed of white space at both ends.
    std::optional<std::string> Filter;
    // As the spreadsheet shows it: the row index plus 1.
    std::int32_t LineNumber = 0;

    FilterExcelLine() = default;
    FilterExcelLine(std::int32_t lineNumber,
                    const std::unordered_map<std::string, std::optional<std::string>>& values);

    // The lines of the workbook's "Filter" sheet, which becomes its active sheet; none without the sheet.
    // Rows that cannot be read are logged and skipped.
    static std::vector<FilterExcelLine> ParseFilter(shared::IExcelElement& file);

    friend bool operator==(const FilterExcelLine&, const FilterExcelLine&) = default;
};

struct FilterGroupDefinition {
    std::string Name;
    std::vector<std::optional<std::string>> FilterClauses;

    // At least one clause, which may be absent.
    bool IsFilled() const { return !FilterClauses.empty(); }
    // The name, else the first clause, else "undefined".
    std::string ToString() const;
};

// Groups filter lines by name (any letter case; a group keeps the spelling of its first line).
class FilterGroupDefinitionBuilder {
public:
    explicit FilterGroupDefinitionBuilder(const std::vector<FilterExcelLine>* lines);
    explicit FilterGroupDefinitionBuilder(const std::vector<FilterExcelLine>& lines)
        : FilterGroupDefinitionBuilder(&lines) {}

    // By the exact name, in the order the groups were made.
    core::OrderedMap<std::string, FilterGroupDefinition> Result;
    std::vector<std::string> Errors;

private:
    void AddError(const std::string& warning, const FilterExcelLine& line);

    core::OrderedMap<std::string, FilterGroupDefinition, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
        _filterGroupDefinitions;
};

}  // namespace qzr::attributes
