#pragma once

#include <cstdint>
#include <span>

#include "core/text/Value.h"

namespace qzr::core {

// What the main view is currently used for (the value of the GUI state `Mode`). A pointer click
// reports a model position only in the two 3D modes.
enum class ModeType : std::int32_t {
    Undefined = -1,
    Default3DViewer = 0,
    SketchMode = 1,
    DocumentMode = 2,
    SorviPidMode = 3,
    DrawingMode = 4,
    WorkflowsMode = 5,
    Screenshot = 6,
    Help = 7,
    Photo = 8,
    DrawingSvg = 9,
};

inline std::span<const EnumName> EnumNames(ModeType) {
    static constexpr EnumName names[] = {
        {-1, "Undefined"},   {0, "Default3DViewer"}, {1, "SketchMode"},    {2, "DocumentMode"},
        {3, "SorviPidMode"}, {4, "DrawingMode"},     {5, "WorkflowsMode"}, {6, "Screenshot"},
        {7, "Help"},         {8, "Photo"},           {9, "DrawingSvg"},
    };
    return names;
}

}  // namespace qzr::core
