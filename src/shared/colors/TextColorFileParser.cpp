/*
 * Turns each well-formed line of the text into a colour rule without group or line width, and
 * counts the malformed ones.
 */
#include "shared/colors/TextColorFileParser.h"

#include <string_view>
#include <vector>

#include "core/text/Utf8.h"
#include "shared/colors/ColorHelper.h"
#include "shared/text/Utils.h"

namespace qzr::shared {

ColorParserResult TextColorFileParser::Parse() {
    ColorParserResult result;
    // The empty group is listed even when the content yields no rule.
    result.Groups.emplace_back();
    for (const std::string& line : Utils::SplitLines(_content)) {
        if (core::Utf8::IsBlank(line)) {
            continue;
        }
        // A "|" anywhere wins, so a condition may hold "?" in such a line. "#FF0000|a|b" gives
        // three parts and is skipped.
        const char separator = line.find('|') != std::string::npos ? '|' : '?';
        const std::vector<std::string> parts = Utils::Split(line, separator);
        if (parts.size() != 2) {
            ++result.SkippedCount;
            continue;
        }
        const std::string& head = parts[0];
        const std::size_t semicolon = head.find(';');
        // Without a semicolon the position is npos, and substr then takes the whole head.
        const std::string_view colorText = std::string_view(head).substr(0, semicolon);
        math::types::Color32 color;
        if (!ColorHelper::TryGetColorFromHex(colorText, color)) {
            ++result.SkippedCount;
            continue;
        }
        std::vector<std::string> aspects;
        if (semicolon != std::string::npos) {
            for (const std::string& aspect : Utils::Split(head.substr(semicolon + 1), ';')) {
                std::string trimmed = core::Utf8::Trim(aspect);
                if (!trimmed.empty()) {
                    aspects.push_back(std::move(trimmed));
                }
            }
        }
        // The condition goes in untrimmed, unlike the aspects.
        result.ColorDefinitions.emplace_back(color, std::move(aspects), parts[1], std::string(), 0.0F);
    }
    return result;
}

}  // namespace qzr::shared
