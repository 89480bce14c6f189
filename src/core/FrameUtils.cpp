#include "core/FrameUtils.h"

#include "core/Time.h"

namespace qzr::core {

bool FrameUtils::FrameNeedsABreak() const {
    return CurrentFrameNeedsABreak();
}

bool FrameUtils::CurrentFrameNeedsABreak() {
    return Time::RealtimeSinceStartup() - Time::UnscaledTime() > FrameBudget;
}

}  // namespace qzr::core
