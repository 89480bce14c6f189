#pragma once

#include <limits>

#include "math/types/Vector2.h"

namespace qzr::engine {

// The UI move action as a pair of smoothed axes: the value runs towards the action's last value at
// `acceleration` axis units per second of game time and stays within [-1, 1].
class MoveActionValue {
public:
    static constexpr float acceleration = 3.0F;

    math::types::Vector2 Direction();
    void OnStart(const math::types::Vector2& value);
    void OnPerform(const math::types::Vector2& value);
    void OnCancel();

private:
    float FadeOut(float current, float target, double now) const;

    double _updateTime = std::numeric_limits<double>::infinity();
    math::types::Vector2 _direction;
    math::types::Vector2 _target;
};

}  // namespace qzr::engine
