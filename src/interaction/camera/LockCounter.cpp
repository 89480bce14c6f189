/*
 * Counts holds atomically: making a handle adds one, and its first release or its destruction
 * takes that one off again.
 */
#include "interaction/camera/LockCounter.h"

#include <string>

#include "core/logging/IDebugLogger.h"

namespace qzr::interaction {

LockCounter::HaltHandle::HaltHandle(std::shared_ptr<LockCounter> counter) : _freezeController(counter) {
    counter->_haltCounter.fetch_add(1);
}

LockCounter::HaltHandle::~HaltHandle() {
    Release();
}

void LockCounter::HaltHandle::Release() {
    // The exchange lets a single caller see true, so two simultaneous releases still subtract one.
    if (_needsRelease.exchange(false)) {
        // The weak pointer lets a handle outlive its counter.
        if (const std::shared_ptr<LockCounter> counter = _freezeController.lock()) {
            counter->Release();
        }
    }
}

std::unique_ptr<LockCounter::HaltHandle> LockCounter::Halt(const std::shared_ptr<LockCounter>& counter) {
    return std::make_unique<HaltHandle>(counter);
}

void LockCounter::Release() {
    const std::int32_t count = _haltCounter.fetch_sub(1) - 1;
    core::Logger().Log("released to " + std::to_string(count));
}

}  // namespace qzr::interaction
