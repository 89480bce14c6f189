#include "attributes/search/SearchRegex.h"

#include <re2/re2.h>

#include "core/logging/IDebugLogger.h"

namespace qzr::attributes {

namespace {

// Enough for any pattern a search text of some thousand characters makes; a longer one fails to compile.
constexpr std::int64_t MaxPatternMemory = 8 << 20;
// Longer patterns come from no sensible search text and would take long to parse.
constexpr std::size_t MaxPatternLength = 64 * 1024;

re2::RE2::Options SearchOptions() {
    re2::RE2::Options options;
    options.set_case_sensitive(false);
    options.set_dot_nl(true);
    options.set_log_errors(false);
    options.set_max_mem(MaxPatternMemory);
    return options;
}

}  // namespace

SearchRegex::SearchRegex(const std::string& pattern) : _pattern(pattern) {
    if (pattern.size() > MaxPatternLength) {
        core::Logger().LogError("Search pattern cannot be used (longer than " +
                                std::to_string(MaxPatternLength) + " characters): " + pattern.substr(0, 100) +
                                "...");
        return;
    }
    _regex = std::make_unique<re2::RE2>(pattern, SearchOptions());
    if (!_regex->ok()) {
        core::Logger().LogError("Search pattern cannot be used (" + _regex->error() + "): " + pattern);
        return;
    }
    _usable = _regex.get();
}

SearchRegex::~SearchRegex() = default;

bool SearchRegex::Ok() const {
    return _usable != nullptr;
}

bool SearchRegex::IsMatch(std::string_view value) const {
    // The unanchored match without submatches: what a partial match without arguments does, without the
    // argument handling around it.
    return _usable != nullptr && _usable->Match(re2::StringPiece(value.data(), value.size()), 0, value.size(),
                                                re2::RE2::UNANCHORED, nullptr, 0);
}

}  // namespace qzr::attributes
