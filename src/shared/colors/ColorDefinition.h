#pragma once

#include <string>
#include <vector>

#include "math/types/Color32.h"

namespace qzr::shared {

// One rule of a colour file: the elements that match the condition get the colour, in the given
// aspects (all aspects when the list is empty).
struct ColorDefinition {
    math::types::Color32 Color;
    std::vector<std::string> Aspects;
    std::string ConditionQuery;
    std::string GroupName;
    float LineWidthFactor = 0.0F;

    ColorDefinition() = default;
    ColorDefinition(math::types::Color32 color, std::vector<std::string> aspects, std::string conditionQuery,
                    std::string groupName, float lineWidthFactor)
        : Color(color),
          Aspects(std::move(aspects)),
          ConditionQuery(std::move(conditionQuery)),
          GroupName(std::move(groupName)),
          LineWidthFactor(lineWidthFactor) {}

    friend bool operator==(const ColorDefinition& a, const ColorDefinition& b) {
        return a.Color.r == b.Color.r && a.Color.g == b.Color.g && a.Color.b == b.Color.b &&
               a.Color.a == b.Color.a && a.Aspects == b.Aspects && a.ConditionQuery == b.ConditionQuery &&
               a.GroupName == b.GroupName && a.LineWidthFactor == b.LineWidthFactor;
    }
};

struct ColorParserResult {
    std::vector<ColorDefinition> ColorDefinitions;  // in file order
    int SkippedCount = 0;
    // The group names found, each once (names that differ only in case are one group).
    std::vector<std::string> Groups;
};

class ColorFileParser {
public:
    virtual ~ColorFileParser() = default;
    virtual ColorParserResult Parse() = 0;
};

}  // namespace qzr::shared
