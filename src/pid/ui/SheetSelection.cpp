/*
 * Copies the event's selected objects into a vector and sorts it, so two selections of the same
 * elements compare equal whatever order they arrived in; an event without a set gives an empty
 * vector.
 */
#include "pid/ui/SheetSelection.h"

#include <algorithm>

#include "pid/view/SorviPidElementHighlighter.h"

namespace qzr::pid {

std::vector<model::elements::ElementIdentifier> SortedSheetSelection(
    const SorviPidSelectionChangedEventArgs& e) {
    std::vector<model::elements::ElementIdentifier> selected;
    if (e.SelectedObjects) {
        selected.assign(e.SelectedObjects->begin(), e.SelectedObjects->end());
        std::sort(selected.begin(), selected.end());
    }
    return selected;
}

}  // namespace qzr::pid
