#pragma once

// What a saved-file container holds. The numbers are stored in info.json and the names are shown to
// users, so neither may change.

#include <cstdint>
#include <span>
#include <string>

#include "core/text/Value.h"

namespace qzr::shared {

enum class FeatureTypes : std::int32_t {
    Unknown = 0,
    Sketch = 1,
    Markup = 2,
    SorvipidSketch = 3,
    AnimationConfiguration = 4,
    AnimationDefinition = 5,
    Catalogue = 6,
    Symbol = 7,
    MarkupContainer = 8,
    Orm = 9,
    Spraying = 10,
    Comment = 11,
    View = 12,
    Package = 13,
    Folder = 14,
    CommentSvg = 15,
    Screenshot = 16,
    Photo = 17,
    TwoDToThreeD = 18,
    PointOfInterest = 19,
    Drawing = 20,
    Files = 21,
    MeasurementSnapshot = 22,
    SorviPidLegendPositions = 23,
    IsolationPlan = 24,
};

std::span<const core::EnumName> EnumNames(FeatureTypes);

// The member's name; a value outside the enumeration gives its number.
std::string ToString(FeatureTypes value);

}  // namespace qzr::shared
