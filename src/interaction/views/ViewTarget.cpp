/*
 * Names a target kind by using its enum value as a table index, so the table must keep the enum's
 * order.
 */
#include "interaction/views/ViewTarget.h"

#include <iterator>

namespace qzr::interaction {

const char* TargetTypeName(TargetType type) {
    static const char* const names[] = {"Undefined",  "ThreeD",     "Sketch", "SorviPid",  "DocumentPdf",
                                        "DrawingPdf", "DrawingSvg", "Photo",  "Screenshot"};
    // A negative value becomes a huge index here and also ends as "Undefined".
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(names) ? names[index] : "Undefined";
}

}  // namespace qzr::interaction
