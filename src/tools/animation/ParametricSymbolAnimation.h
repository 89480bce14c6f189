#pragma once

// Plays the animated attributes of one item of a sketch animation, frame by frame: each attribute the item
// keeps gets the value its elements give at the time (an angle kept in radians is written in degrees), an
// animated "Visible" the item keeps no attribute for shows or hides it. The animated camera is such an item:
// the view follows its position and rotation.

#include <functional>
#include <memory>
#include <string>

#include "core/jobs/Routine.h"
#include "core/time/TimeSpan.h"
#include "tools/animation/AnimationFiles.h"
#include "tools/animation/AnimationTimeline.h"

namespace qzr::attributes {
class IAttributeValueProvider;
}

namespace qzr::tools::animation {

// Whether the attribute holds an angle ("plane angle"), and the unit its angles are given in.
bool IsAngleAttribute(const attributes::IAttributeValueProvider& provider);
DefaultUnits AttributeUnits(const attributes::IAttributeValueProvider& provider);

class ParametricSymbolAnimation {
public:
    // Plays the list of `key` in `animation` on the item that `symbolItem` gives (asked each frame; none
    // once the item is gone, which ends the routine). Playing, it reports every frame and, at the list's
    // end, reports the end and calls `complete` with true; not playing, it shows the instant
    // `animationStartTime` once and reports it.
    static core::Routine ExecuteAnimation(core::TimeSpan animationStartTime,
                                          std::shared_ptr<const AnimationConfiguration> animation,
                                          std::string key, std::function<IAnimatableItem*()> symbolItem,
                                          float speed, bool isPlaying,
                                          std::function<void(core::TimeSpan)> report,
                                          std::function<void(bool)> complete);
    // What one frame shows on the item at t.
    static void ApplyFrame(core::TimeSpan t, IAnimatableItem& item, const Animates& animates);
};

}  // namespace qzr::tools::animation
