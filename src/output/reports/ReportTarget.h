#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::output {

// Which objects a report covers.
struct ReportTarget {
    enum class Type : std::int32_t {
        Unknown = 0,
        Selected = 1,
        All = 2,
        Visible = 3,
        CurrentDrawing = 4,
        AllOpen = 5
    };

    // The value whose name equals the text, ignoring case and surrounding blanks; Unknown for an absent
    // or blank text, and for a text that names no value (which is logged).
    static Type GetReportTargetType(const std::optional<std::string>& identifier);
    // The same without the log line: none for a text that names no value (a blank one gives Unknown).
    static std::optional<Type> FindReportTargetType(std::string_view identifier);
    // Empty for Unknown, else the value's name.
    static std::string GetReportTargetDescription(Type type);
    // The value's name, "Unknown" included.
    static std::string Name(Type type);
};

}  // namespace qzr::output
