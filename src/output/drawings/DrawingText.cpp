/*
 * Writes numbers through std::to_chars, which ignores the locale, and fills numbered markers by
 * plain text replacement.
 */
#include "output/drawings/DrawingText.h"

#include <charconv>
#include <cmath>

namespace qzr::output::drawings {

std::string Fixed3(double value) {
    char buffer[64];
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    std::string text(buffer, end);
    // A small negative such as -0.0004 rounds to "-0.000"; dropping the sign gives zero one
    // spelling.
    return text == "-0.000" ? "0.000" : text;
}

std::string Format(std::string pattern, std::initializer_list<std::string> arguments) {
    std::size_t index = 0;
    for (const std::string& argument : arguments) {
        const std::string marker = "{" + std::to_string(index++) + "}";
        // The search goes on behind the inserted text, so an argument that contains its own marker
        // cannot make the loop endless.
        for (std::size_t at = pattern.find(marker); at != std::string::npos;
             at = pattern.find(marker, at + argument.size())) {
            pattern.replace(at, marker.size(), argument);
        }
    }
    return pattern;
}

}  // namespace qzr::output::drawings
