/*
 * Splits a link query into key and value pairs; one routine serves both public functions, and a
 * flag selects whether pairs with the command prefix are kept or dropped.
 */
#include "shared/uri/PredicateParser.h"

#include "core/text/Utf8.h"
#include "shared/text/Utils.h"
#include "shared/uri/Uri.h"

namespace qzr::shared {

namespace {

constexpr std::string_view CommandPrefix = "CMD!";

bool IsCommand(const std::string& key) {
    return key.size() >= CommandPrefix.size() &&
           core::Utf8::EqualsIgnoreCase(std::string_view(key).substr(0, CommandPrefix.size()), CommandPrefix);
}

std::vector<PredicateParser::Pair> Parse(std::string_view text, bool commands) {
    std::vector<PredicateParser::Pair> pairs;
    for (const std::string& piece : Utils::Split(text, '&')) {
        // Splitting comes before decoding, so an escaped separator stays data: "A%3DB=C" gives the
        // key "A=B" and the value "C".
        const std::vector<std::string> parts = Utils::Split(piece, '=');
        if (parts[0].empty()) {
            continue;
        }
        std::string key = core::Utf8::Trim(Uri::UnescapeDataString(parts[0]));
        // Only the text between the first and the second "=" is the value.
        std::optional<std::string> value;
        if (parts.size() > 1) {
            value = Uri::UnescapeDataString(parts[1]);
        }
        // The prefix is tested on the decoded key, so "cmd%21Color" counts as a command too, and
        // its key becomes "Color" once the four prefix characters are erased.
        if (IsCommand(key) != commands) {
            continue;
        }
        if (commands) {
            key.erase(0, CommandPrefix.size());
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

}  // namespace

std::vector<PredicateParser::Pair> PredicateParser::ParseAttributes(std::string_view text) {
    return Parse(text, false);
}

std::vector<PredicateParser::Pair> PredicateParser::ParseCommands(std::string_view text) {
    return Parse(text, true);
}

}  // namespace qzr::shared
