#pragma once

// The elements a sheets' selection event names, in order: what the sheets' panels compare and show.

#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {

struct SorviPidSelectionChangedEventArgs;

std::vector<model::elements::ElementIdentifier> SortedSheetSelection(
    const SorviPidSelectionChangedEventArgs& e);

}  // namespace qzr::pid
