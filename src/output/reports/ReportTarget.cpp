/*
 * Turns scope texts into ReportTarget::Type values and back through one table, Names.
 * GetReportTargetType adds the absent text and the log line to FindReportTargetType, which trims
 * its text before the lookup; Name and GetReportTargetDescription read the table the other way.
 */
#include "output/reports/ReportTarget.h"

#include <array>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "shared/collections/StringComparer.h"

namespace qzr::output {

namespace {

using Type = ReportTarget::Type;

// A new Type needs an entry here and a larger array size: without the entry its name is not
// recognised in a text, and Name gives its number instead.
constexpr std::array<std::pair<Type, const char*>, 6> Names{{{Type::Unknown, "Unknown"},
                                                             {Type::Selected, "Selected"},
                                                             {Type::All, "All"},
                                                             {Type::Visible, "Visible"},
                                                             {Type::CurrentDrawing, "CurrentDrawing"},
                                                             {Type::AllOpen, "AllOpen"}}};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank character exists by now, so last is valid: for " All " first is 1 and last is 3,
    // which gives 3 characters.
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace

ReportTarget::Type ReportTarget::GetReportTargetType(const std::optional<std::string>& identifier) {
    if (!identifier) {
        return Type::Unknown;
    }
    // Tests whether a value was found, not which one: Unknown from a blank text is returned here
    // and logs nothing.
    if (const auto type = FindReportTargetType(*identifier)) {
        return *type;
    }
    core::Logger().LogError("Unknown report scope: " + *identifier);
    return Type::Unknown;
}

std::optional<ReportTarget::Type> ReportTarget::FindReportTargetType(std::string_view identifier) {
    const std::string_view text = Trim(identifier);
    if (text.empty()) {
        return Type::Unknown;
    }
    for (const auto& [type, name] : Names) {
        if (shared::IgnoreCaseEqual{}(text, name)) {
            return type;
        }
    }
    return std::nullopt;
}

std::string ReportTarget::GetReportTargetDescription(Type type) {
    return type == Type::Unknown ? std::string() : Name(type);
}

std::string ReportTarget::Name(Type type) {
    for (const auto& [value, name] : Names) {
        if (value == type) {
            return name;
        }
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace qzr::output
