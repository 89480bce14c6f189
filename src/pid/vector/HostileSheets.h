#pragma once

// Sheets made to cost the reader more than their size: deep markup inside a text span, a span placed by
// many x values, many long dashed lines, and numbers that are not finite. The reader's tests use them at
// full size; the fuzz target writes small ones as seeds.

#include <cstddef>
#include <string>

namespace qzr::pid::Lintava::HostileSheets {

inline std::string NestedSpanMarkup(std::size_t levels) {
    std::string sheet = "<svg><text><tspan>";
    for (std::size_t i = 0; i < levels; ++i) {
        sheet += "<b>";
    }
    sheet += "deep";
    for (std::size_t i = 0; i < levels; ++i) {
        sheet += "</b>";
    }
    return sheet + "</tspan></text></svg>";
}

inline std::string SpanWithManyXValues(std::size_t values) {
    std::string xs;
    std::string characters;
    for (std::size_t i = 0; i < values; ++i) {
        xs += (i == 0 ? "" : " ") + std::to_string(i % 100);
        characters += static_cast<char>('a' + i % 26);
    }
    return "<svg><text><tspan x=\"" + xs + "\" y=\"5\">" + characters + "</tspan></text></svg>";
}

// Each line holds `length` dashes of one unit and as many gaps.
inline std::string DashedLines(std::size_t lines, std::size_t length) {
    std::string sheet = "<svg>";
    for (std::size_t i = 0; i < lines; ++i) {
        sheet += "<path d=\"M0 " + std::to_string(i) + " L" + std::to_string(length) + " " +
                 std::to_string(i) + "\" style=\"stroke-dasharray:1\"/>";
    }
    return sheet + "</svg>";
}

inline std::string NotFiniteNumbers() {
    return "<svg width=\"nan\" height=\"inf\" viewBox=\"0 0 infinity NaN\">"
           "<path d=\"M 0 0 L 1e999 5\" style=\"stroke-width:inf;stroke-dasharray:nan\"/>"
           "<text x=\"-inf\" y=\"nan\" font-size=\"inf\">t</text></svg>";
}

}  // namespace qzr::pid::Lintava::HostileSheets
