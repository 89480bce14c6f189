/*
 * Cuts text into owned copies, either at line ends or at one chosen character.
 */
#include "shared/text/Utils.h"

namespace qzr::shared::Utils {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // For "a\r\nb" the search stops at both "\r" and "\n"; the second stop leaves nothing
        // between, so no empty line appears.
        if (stop > start) {
            lines.emplace_back(text.substr(start, stop - start));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest is added even when empty: "" gives one part and "a|" gives two.
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace qzr::shared::Utils
