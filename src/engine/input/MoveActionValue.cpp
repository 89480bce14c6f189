#include "engine/input/MoveActionValue.h"

#include <algorithm>
#include <cmath>

#include "core/time/Time.h"

namespace qzr::engine {

math::types::Vector2 MoveActionValue::Direction() {
    const double now = core::Time::UnscaledTime();
    if (_updateTime < now) {
        _direction.x = FadeOut(_direction.x, _target.x, now);
        _direction.y = FadeOut(_direction.y, _target.y, now);
        _updateTime = now;
    }
    return _direction;
}

float MoveActionValue::FadeOut(float current, float target, double now) const {
    if (std::abs(current - target) <= 1e-6F * std::max({1.0F, std::abs(current), std::abs(target)})) {
        return current;
    }
    const float sign = target > current ? 1.0F : -1.0F;
    float v = current + static_cast<float>(now - _updateTime) * acceleration * sign;
    if ((sign > 0.0F && v > target) || (sign < 0.0F && v < target)) {
        v = target;
    }
    return std::clamp(v, -1.0F, 1.0F);
}

void MoveActionValue::OnStart(const math::types::Vector2& value) {
    _target = value;
    _updateTime = core::Time::UnscaledTime() - 0.1;
}

void MoveActionValue::OnPerform(const math::types::Vector2& value) {
    _target = value;
}

void MoveActionValue::OnCancel() {
    _target = {};
}

}  // namespace qzr::engine
