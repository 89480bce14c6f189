#include "output/reports/ReportDefinition.h"

#include <string_view>

#include "core/text/Format.h"
#include "shared/collections/StringComparer.h"
#include "shell/Texts.h"

namespace qzr::output {

std::atomic<std::int32_t> ReportDefinition::_newCounter{1};

namespace {

// The text form puts every value between double quotes and separates values by tabs and the definition
// from the next by a line feed: a quote inside is doubled, and a tab or a line break becomes a space, so
// that a name or a description cannot split or end the line.
std::string Field(std::string_view value) {
    std::string field;
    field.reserve(value.size());
    for (const char c : value) {
        if (c == '"') {
            field += "\"\"";
        } else if (c == '\t' || c == '\n' || c == '\r') {
            field += ' ';
        } else {
            field += c;
        }
    }
    return field;
}

}  // namespace

const std::string& ReportDefinition::Name() {
    if (!_name || _name->empty()) {
        // Named in the language in force when it is first asked for; the name is kept from then on.
        _name = shell::Localize("Prefabs/ReportView/TXT_NewReport") + " " +
                std::to_string(_newCounter.fetch_add(1));
    }
    return *_name;
}

ReportDefinition ReportDefinition::Clone() {
    ReportDefinition copy;
    copy.Description = Description;
    copy.Filter = Filter;
    copy.InitialScope = InitialScope;
    copy.SavingAllowed = SavingAllowed;
    copy.FilteringAllowed = FilteringAllowed;
    copy.CustomisingAllowed = CustomisingAllowed;
    copy.SortColumn = SortColumn;
    copy.SortAscending = SortAscending;
    copy._name = Name();
    copy.Attributes = Attributes;
    return copy;
}

std::string ReportDefinition::ToCsv(bool withHeader) {
    std::string forbidden;
    const auto add = [&forbidden](bool allowed, const char* letter) {
        if (!allowed) {
            forbidden += forbidden.empty() ? letter : std::string(";") + letter;
        }
    };
    add(CustomisingAllowed, "C");
    add(SavingAllowed, "S");
    add(FilteringAllowed, "F");

    std::string sort;
    if (SortColumn && !SortColumn->empty()) {
        sort = (SortAscending ? "ascending:" : "descending:") + *SortColumn;
    }

    std::string line = withHeader ? HeaderLine : "";
    line += core::Format(LineFormat, Field(Name()), Field(Description.value_or("")), forbidden, Field(sort),
                         Field(Filter.ToString()), ReportTarget::Name(InitialScope));
    for (const auto& attribute : Attributes) {
        line += core::Format(AttributesFormat, Field(attribute));
    }
    return line;
}

void ReportDefinition::ParseForbiddenString(const std::optional<std::string>& forbidden) {
    if (!forbidden) {
        return;
    }
    bool customising = true;
    bool filtering = true;
    bool saving = true;
    std::string_view rest = *forbidden;
    while (true) {
        const auto end = rest.find_first_of(";,");
        const std::string_view part = rest.substr(0, end);
        if (shared::IgnoreCaseEqual{}(part, "C")) {
            customising = false;
        } else if (shared::IgnoreCaseEqual{}(part, "F")) {
            filtering = false;
        } else if (shared::IgnoreCaseEqual{}(part, "S")) {
            saving = false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    CustomisingAllowed = customising;
    FilteringAllowed = filtering;
    SavingAllowed = saving;
}

std::string ReportDefinition::ToString() {
    return Name() + "; Filter=" + Filter.ToString() + " Sort" + (SortAscending ? "+" : "-") +
           SortColumn.value_or("") + "; Attr:" + std::to_string(Attributes.size());
}

}  // namespace qzr::output
