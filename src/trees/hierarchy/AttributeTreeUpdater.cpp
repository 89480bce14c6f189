/*
 * Each BeginUpdate is paired with one EndUpdate through _isUpdating, which Update sets and both
 * Update and the destructor clear.
 */
#include "trees/hierarchy/AttributeTreeUpdater.h"

#include <algorithm>

#include "trees/hierarchy/AttributeTree.h"

namespace qzr::trees {

AttributeTreeUpdater::~AttributeTreeUpdater() {
    if (_isUpdating && _attributeTree) {
        _isUpdating = false;
        _attributeTree->EndUpdate();
    }
}

void AttributeTreeUpdater::Update(Clock::time_point now) {
    if (!_attributeTree) {
        return;
    }
    if (_isUpdating) {
        if (now - _lastUpdateTime < _timeUntilNextUpdate) {
            return;
        }
        // Cleared before EndUpdate, so that if that call throws, the destructor doesn't end the
        // same bracket again.
        _isUpdating = false;
        _attributeTree->EndUpdate();
    }
    _attributeTree->BeginUpdate();
    _isUpdating = true;
    _lastUpdateTime = now;
}

std::optional<AttributeTreeUpdater::Clock::duration> AttributeTreeUpdater::TimeUntilChangesShow(
    Clock::time_point now) const {
    if (!_isUpdating || !_attributeTree || !_attributeTree->HasChangesWaiting()) {
        return std::nullopt;
    }
    // A bracket opened 30 ms ago has 70 ms left; at 130 ms the difference is -30 ms, returned as
    // zero.
    const auto left =
        std::chrono::duration_cast<Clock::duration>(_timeUntilNextUpdate) - (now - _lastUpdateTime);
    return std::max(left, Clock::duration::zero());
}

}  // namespace qzr::trees
