#pragma once

// What a report shows: its columns' attribute keys, an element filter, the scope it starts with, a sort
// column and what the user may do with it. Definitions come from a model package's definition workbook,
// are made by the user, and travel as one tab-separated line through the clipboard.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attributes/search/SearchFilterWorkbook.h"
#include "output/reports/ReportTarget.h"

namespace qzr::output {

class ReportDefinition {
public:
    static constexpr const char* HeaderLine =
        "Name\tDescription\tForbidden\tSort Column\tFilter\tScope\tAttributes\n";
    static constexpr const char* LineFormat = "\"{0}\"\t\"{1}\"\t\"{2}\"\t\"{3}\"\t\"{4}\"\t\"{5}\"";
    static constexpr const char* AttributesFormat = "\t\"{0}\"";

    ReportDefinition() = default;

    // The stored name; a definition without one is first named "New report " and the next number.
    const std::string& Name();
    void SetName(std::optional<std::string> name) { _name = std::move(name); }

    // A copy with an attribute list of its own; an unnamed source is named first. The copy includes
    // sketch elements, whatever the source does.
    ReportDefinition Clone();
    // The tab-separated text form, with the header line first when asked for.
    std::string ToCsv(bool withHeader);
    // Sets the three permissions from a text of the letters C, S and F separated by ";" or ",".
    void ParseForbiddenString(const std::optional<std::string>& forbidden);
    // For logs.
    std::string ToString();

    std::optional<std::string> Description;
    attributes::FilterGroupDefinition Filter;
    ReportTarget::Type InitialScope = ReportTarget::Type::Unknown;
    // Attribute keys, and the pseudo keys "Color" and "Count", in column order.
    std::vector<std::string> Attributes;
    bool CustomisingAllowed = true;
    bool FilteringAllowed = true;
    bool SavingAllowed = true;
    // None or empty: no sorting.
    std::optional<std::string> SortColumn;
    bool SortAscending = true;
    bool IncludeSketchElements = true;

private:
    static std::atomic<std::int32_t> _newCounter;
    std::optional<std::string> _name;
};

}  // namespace qzr::output
