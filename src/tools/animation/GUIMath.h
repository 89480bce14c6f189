#pragma once

// Small numeric helpers offered to the animation editor's views.

#include <cmath>
#include <numbers>

namespace qzr::tools::animation {

class GUIMath {
public:
    GUIMath() = delete;

    // From `a` to `b` along a sine ease: slow at both ends, fastest half way; t = 0 gives a, t = 1 gives b,
    // t = 0.5 the middle. A t outside [0, 1] follows the sine on, back towards the middle.
    static float SinLerp(float a, float b, float t) {
        return a + (b - a) * (std::sin((t - 0.5F) * std::numbers::pi_v<float>) * 0.5F + 0.5F);
    }
};

}  // namespace qzr::tools::animation
