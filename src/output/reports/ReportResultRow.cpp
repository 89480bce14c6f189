/*
 * Holds the cells of one report row and gives access to them by column index. Cells are stored as
 * plain text, and the number of cells is fixed by the constructor: reading outside it gives
 * nothing and writing outside it is ignored. Filtering is passed on to the shared column filter
 * function with this row's cells.
 */
#include "output/reports/ReportResultRow.h"

namespace qzr::output {

ReportResultRow::ReportResultRow(std::vector<std::string> attributes,
                                 std::vector<model::elements::ElementIdentifier> uids)
    : _attributes(std::move(attributes)), _uids(std::move(uids)) {}

ReportResultRow::ReportResultRow(std::vector<std::string> attributes,
                                 std::vector<model::elements::ElementIdentifier> uids,
                                 std::vector<shell::ReferenceValue> references)
    : _attributes(std::move(attributes)), _uids(std::move(uids)), _referenceValues(std::move(references)) {}

// Returns a copy of the cell. In a row of 2 cells, index 2 and index -1 both give no value,
// whereas an empty cell gives an empty string.
std::optional<std::string> ReportResultRow::Get(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _attributes.size()) {
        return std::nullopt;
    }
    return _attributes[static_cast<std::size_t>(index)];
}

// Never adds a cell, so a short row stays short.
void ReportResultRow::Set(std::int32_t index, std::string value) {
    if (index >= 0 && static_cast<std::size_t>(index) < _attributes.size()) {
        _attributes[static_cast<std::size_t>(index)] = std::move(value);
    }
}

bool ReportResultRow::MatchFilters(const std::vector<ReportColumnFilter>& filters,
                                   CombineOption generalCombineMode) const {
    return MatchColumnFilters(_attributes, filters, generalCombineMode);
}

std::string ReportResultRow::ToString() const {
    std::string text;
    for (std::size_t i = 0; i < _attributes.size(); ++i) {
        text += (i > 0 ? "; " : "") + _attributes[i];
    }
    return text;
}

EditableReportResultRow::EditableReportResultRow(std::vector<std::string> attributes,
                                                 std::vector<model::elements::ElementIdentifier> uids,
                                                 attributes::CustomAttributeToValue sourceValueGroups)
    : ReportResultRow(std::move(attributes), std::move(uids)),
      SourceValueGroups(std::move(sourceValueGroups)) {}

}  // namespace qzr::output
