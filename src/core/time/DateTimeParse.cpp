/*
 * Turns text into a DateTime by handing it to ParseFreeForm or ParseStrict and translates their
 * plain true or false into the two outcomes callers choose between, a thrown base::FormatError or
 * an empty optional.
 */
#include "core/time/DateTime.h"

#include <optional>
#include <string_view>

#include "base/Errors.h"
#include "core/time/DateTimeParsing.h"

namespace qzr::core {

using namespace detail;
using parsing::ParseFreeForm;
using parsing::ParseStrict;

DateTime DateTime::Parse(std::string_view text, DateTimeStyles styles) {
    DateTime result;
    if (!ParseFreeForm(text, styles, result)) {
        throw base::FormatError(kBadDateTime);
    }
    return result;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text, DateTimeStyles styles) {
    DateTime result;
    if (!ParseFreeForm(text, styles, result)) {
        return std::nullopt;
    }
    return result;
}

DateTime DateTime::ParseExact(std::string_view text, std::string_view format, DateTimeStyles styles) {
    DateTime result;
    if (!ParseStrict(text, format, styles, result)) {
        throw base::FormatError(kBadDateTime);
    }
    return result;
}

std::optional<DateTime> DateTime::TryParseExact(std::string_view text, std::string_view format,
                                                DateTimeStyles styles) {
    // ParseStrict reports a text mismatch by returning false but throws for a bad format, so both
    // paths have to end in the same empty result here.
    try {
        DateTime result;
        if (ParseStrict(text, format, styles, result)) {
            return result;
        }
    } catch (const base::FormatError&) {
        // A malformed format matches nothing.
    }
    return std::nullopt;
}

}  // namespace qzr::core
