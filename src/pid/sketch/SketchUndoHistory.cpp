#include "pid/sketch/SketchUndoHistory.h"

namespace qzr::pid::sketch {

std::int32_t NextChangeSetId() {
    // Main thread only, like every sketch edit.
    static std::int32_t counter = 0;
    return ++counter;
}

}  // namespace qzr::pid::sketch
