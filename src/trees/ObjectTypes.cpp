/*
 * Supplies the names of three enumerations, as whole tables through EnumNames and one at a time
 * through ToString. Both read the same constant arrays, and NameOf turns a number into a name by
 * using it as the array position.
 */
#include "trees/ObjectTypes.h"

#include <array>

namespace qzr::trees {

namespace {

// Each entry must stand at the position equal to its number, because NameOf never compares the
// stored number. A new kind needs its line here, a larger array size and a larger ObjectTypeCount.
constexpr std::array<core::EnumName, 24> kObjectTypeNames{{
    {0, "Model"},
    {1, "Folder"},
    {2, "Markup"},
    {3, "Comment"},
    {4, "View"},
    {5, "Package"},
    {6, "Sketch"},
    {7, "PIDSketch"},
    {8, "Animation"},
    {9, "Spraying"},
    {10, "None"},
    {11, "SorviPID"},
    {12, "Screenshot"},
    {13, "Photo"},
    {14, "TwoDToThreeD"},
    {15, "PointOfInterest"},
    {16, "Drawing"},
    {17, "CommentSVG"},
    {18, "MeasureSnapshot"},
    {19, "TavRoot"},
    {20, "TavTicket"},
    {21, "File"},
    {22, "SorviPIDLegendPosition"},
    {23, "ZidIraduIsolationPlan"},
}};

constexpr std::array<core::EnumName, 4> kShownNames{{
    {0, "Shown"},
    {1, "NotShown"},
    {2, "Partial"},
    {3, "None"},
}};

constexpr std::array<core::EnumName, 16> kActionNames{{
    {0, "Add"},
    {1, "Remove"},
    {2, "Edit"},
    {3, "View"},
    {4, "Show"},
    {5, "Select"},
    {6, "Rename"},
    {7, "Move"},
    {8, "Copy"},
    {9, "Reference"},
    {10, "ShowProxy"},
    {11, "Save"},
    {12, "CommentSpecificShow"},
    {13, "TavRootSpecificLogin"},
    {14, "TavRootSpecificSetView"},
    {15, "TavRootSpecificSaveAll"},
}};

// With the 24 object kinds, 10 gives "None" and 24 gives the text "24", so an unknown value can
// still be logged.
template <std::size_t N>
std::string NameOf(const std::array<core::EnumName, N>& names, std::int64_t number) {
    if (number >= 0 && number < static_cast<std::int64_t>(N)) {
        return std::string(names[static_cast<std::size_t>(number)].name);
    }
    return std::to_string(number);
}

}  // namespace

// The argument only selects the overload and its value is not used. The span points at a constant
// with static lifetime, so it stays valid for the whole run.
std::span<const core::EnumName> EnumNames(ObjectTypes) {
    return kObjectTypeNames;
}
std::span<const core::EnumName> EnumNames(ShownStatuses) {
    return kShownNames;
}
std::span<const core::EnumName> EnumNames(ActionTypes) {
    return kActionNames;
}

std::string ToString(ObjectTypes value) {
    return NameOf(kObjectTypeNames, static_cast<std::int64_t>(value));
}
std::string ToString(ShownStatuses value) {
    return NameOf(kShownNames, static_cast<std::int64_t>(value));
}
std::string ToString(ActionTypes value) {
    return NameOf(kActionNames, static_cast<std::int64_t>(value));
}

}  // namespace qzr::trees
