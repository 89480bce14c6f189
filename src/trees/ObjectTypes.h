#pragma once

// The kinds of objects in the user object tree, the aggregate shown state of a subtree and the actions
// the tree manager performs. The numbers of ObjectTypes are the ones other code and tests refer to.

#include <cstdint>
#include <span>
#include <string>

#include "core/text/Value.h"

namespace qzr::trees {

enum class ObjectTypes : std::int32_t {
    Model = 0,
    Folder = 1,
    Markup = 2,
    Comment = 3,
    View = 4,
    Package = 5,
    Sketch = 6,
    PIDSketch = 7,
    Animation = 8,
    Spraying = 9,
    None = 10,
    SorviPID = 11,
    Screenshot = 12,
    Photo = 13,
    TwoDToThreeD = 14,
    PointOfInterest = 15,
    Drawing = 16,
    CommentSVG = 17,
    MeasureSnapshot = 18,
    TavRoot = 19,
    TavTicket = 20,
    File = 21,
    SorviPIDLegendPosition = 22,
    ZidIraduIsolationPlan = 23,
};

inline constexpr int ObjectTypeCount = 24;

enum class ShownStatuses : std::int32_t {
    Shown = 0,
    NotShown = 1,
    Partial = 2,
    None = 3,
};

enum class ActionTypes : std::int32_t {
    Add = 0,
    Remove = 1,
    Edit = 2,
    View = 3,
    Show = 4,
    Select = 5,
    Rename = 6,
    Move = 7,
    Copy = 8,
    Reference = 9,
    ShowProxy = 10,
    Save = 11,
    CommentSpecificShow = 12,
    TavRootSpecificLogin = 13,
    TavRootSpecificSetView = 14,
    TavRootSpecificSaveAll = 15,
};

std::span<const core::EnumName> EnumNames(ObjectTypes);
std::span<const core::EnumName> EnumNames(ShownStatuses);
std::span<const core::EnumName> EnumNames(ActionTypes);

// The enumerator's name; a value outside the enumeration gives its number.
std::string ToString(ObjectTypes value);
std::string ToString(ShownStatuses value);
std::string ToString(ActionTypes value);

}  // namespace qzr::trees
