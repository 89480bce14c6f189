#pragma once

// Restoring a sheet's sketch configurations onto the open sheet: layers first (the other items go into
// them), then plain items, routing lines, custom symbols, comments and legends, then the sketch colour and
// the colours the sketch gives sheet elements; the undo history starts afresh.

#include <cstddef>

#include "pid/sketch/SketchConfiguration.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::sketch {

struct RestoreResult {
    std::size_t Created = 0;
    // Descriptors that could not be read or made into items (each is logged).
    std::size_t Skipped = 0;
};

// Restores one configuration onto the view; it becomes the configuration in edit mode. An inactive one
// restores no items. Every item made is recorded in this configuration.
RestoreResult ApplySketch(SorviPidView& view, const SketchConfigPtr& config);
// Every configuration of the view's drawing, in the drawing's order (nothing without configurations).
RestoreResult ApplySketchConfigs(SorviPidView& view);

}  // namespace qzr::pid::sketch
