#pragma once

#include <string>

#include "shared/colors/ColorDefinition.h"

namespace qzr::shared {

// A colour file in text form, one rule a line:
//     #RRGGBB[AA][;aspect;aspect...]|condition     (or "?" instead of "|" when the line holds no "|")
class TextColorFileParser final : public ColorFileParser {
public:
    explicit TextColorFileParser(std::string content) : _content(std::move(content)) {}

    // Blank lines are passed over; a line that does not split into exactly two parts, or whose colour
    // does not parse, is skipped and counted. One group, the empty name.
    ColorParserResult Parse() override;

private:
    std::string _content;
};

}  // namespace qzr::shared
