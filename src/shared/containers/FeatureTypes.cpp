/*
 * Holds the names of the feature types and gives them out singly or as a list.
 */
#include "shared/containers/FeatureTypes.h"

#include <array>

namespace qzr::shared {

namespace {

// ToString uses the number as the index, so the entries must stay in order and without gaps: 18
// has to be the nineteenth entry.
constexpr std::array<core::EnumName, 25> kNames{{
    {0, "Unknown"},
    {1, "Sketch"},
    {2, "Markup"},
    {3, "SorvipidSketch"},
    {4, "AnimationConfiguration"},
    {5, "AnimationDefinition"},
    {6, "Catalogue"},
    {7, "Symbol"},
    {8, "MarkupContainer"},
    {9, "Orm"},
    {10, "Spraying"},
    {11, "Comment"},
    {12, "View"},
    {13, "Package"},
    {14, "Folder"},
    {15, "CommentSvg"},
    {16, "Screenshot"},
    {17, "Photo"},
    {18, "TwoDToThreeD"},
    {19, "PointOfInterest"},
    {20, "Drawing"},
    {21, "Files"},
    {22, "MeasurementSnapshot"},
    {23, "SorviPidLegendPositions"},
    {24, "IsolationPlan"},
}};

}  // namespace

// The argument's value is not used; its type selects the overload.
std::span<const core::EnumName> EnumNames(FeatureTypes) {
    return kNames;
}

std::string ToString(FeatureTypes value) {
    const auto number = static_cast<std::int64_t>(value);
    // Keeps negative and too large numbers off the array: 25 gives the text "25".
    if (number >= 0 && number < static_cast<std::int64_t>(kNames.size())) {
        return std::string(kNames[static_cast<std::size_t>(number)].name);
    }
    return std::to_string(number);
}

}  // namespace qzr::shared
