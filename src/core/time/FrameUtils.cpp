/*
 * Compares the clock's present reading with the stored frame start, so the budget renews only when
 * Time::BeginFrame runs.
 */
#include "core/time/FrameUtils.h"

#include "core/time/Time.h"

namespace qzr::core {

bool FrameUtils::FrameNeedsABreak() const {
    return CurrentFrameNeedsABreak();
}

bool FrameUtils::CurrentFrameNeedsABreak() {
    return Time::RealtimeSinceStartup() - Time::UnscaledTime() > FrameBudget;
}

}  // namespace qzr::core
