#include "math/types/Mathf.h"

#include <cmath>

namespace qzr::math::types {

namespace {

// Converts like the scene code expects of a float-to-int cast, without undefined behaviour for values
// out of range: NaN gives 0, the rest saturates.
std::int32_t SaturatingToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

float Mathf::Sin(float f) {
    return static_cast<float>(std::sin(static_cast<double>(f)));
}
float Mathf::Cos(float f) {
    return static_cast<float>(std::cos(static_cast<double>(f)));
}
float Mathf::Tan(float f) {
    return static_cast<float>(std::tan(static_cast<double>(f)));
}
float Mathf::Asin(float f) {
    return static_cast<float>(std::asin(static_cast<double>(f)));
}
float Mathf::Acos(float f) {
    return static_cast<float>(std::acos(static_cast<double>(f)));
}
float Mathf::Atan(float f) {
    return static_cast<float>(std::atan(static_cast<double>(f)));
}
float Mathf::Atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Mathf::Sqrt(float f) {
    return static_cast<float>(std::sqrt(static_cast<double>(f)));
}
float Mathf::Abs(float f) {
    return std::fabs(f);
}
std::int32_t Mathf::Abs(std::int32_t value) {
    return value < 0 ? -value : value;
}
float Mathf::Pow(float f, float p) {
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}
float Mathf::Exp(float power) {
    return static_cast<float>(std::exp(static_cast<double>(power)));
}
float Mathf::Log(float f) {
    return static_cast<float>(std::log(static_cast<double>(f)));
}
float Mathf::Log10(float f) {
    return static_cast<float>(std::log10(static_cast<double>(f)));
}
float Mathf::Ceil(float f) {
    return static_cast<float>(std::ceil(static_cast<double>(f)));
}
float Mathf::Floor(float f) {
    return static_cast<float>(std::floor(static_cast<double>(f)));
}
float Mathf::Round(float f) {
    return static_cast<float>(std::nearbyint(static_cast<double>(f)));
}
std::int32_t Mathf::CeilToInt(float f) {
    return SaturatingToInt(std::ceil(static_cast<double>(f)));
}
std::int32_t Mathf::FloorToInt(float f) {
    return SaturatingToInt(std::floor(static_cast<double>(f)));
}
std::int32_t Mathf::RoundToInt(float f) {
    return SaturatingToInt(std::nearbyint(static_cast<double>(f)));
}

float Mathf::Clamp(float value, float min, float max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

std::int32_t Mathf::Clamp(std::int32_t value, std::int32_t min, std::int32_t max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

float Mathf::Clamp01(float value) {
    return Clamp(value, 0.0F, 1.0F);
}

float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0F);
    if (delta > 180.0F) {
        delta -= 360.0F;
    }
    return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float deltaAngle = DeltaAngle(current, target);
    if (-maxDelta < deltaAngle && deltaAngle < maxDelta) {
        return target;
    }
    return MoveTowards(current, current + deltaAngle, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0F * t * t * t + 3.0F * t * t;
    return to * t + from * (1.0F - t);
}

float Mathf::InverseLerp(float a, float b, float value) {
    if (a != b) {
        return Clamp01((value - a) / (b - a));
    }
    return 0.0F;
}

bool Mathf::Approximately(float a, float b) {
    return Abs(b - a) < Max(0.000001F * Max(Abs(a), Abs(b)), Epsilon * 8.0F);
}

float Mathf::Repeat(float t, float length) {
    return Clamp(t - Floor(t / length) * length, 0.0F, length);
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0F);
    return length - Abs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0F);
    if (delta > 180.0F) {
        delta -= 360.0F;
    }
    return delta;
}

bool Mathf::IsPowerOfTwo(std::int32_t value) {
    return value > 0 && (value & (value - 1)) == 0;
}

std::int32_t Mathf::NextPowerOfTwo(std::int32_t value) {
    if (value <= 0) {
        return 0;
    }
    std::uint32_t v = static_cast<std::uint32_t>(value) - 1U;
    v |= v >> 1U;
    v |= v >> 2U;
    v |= v >> 4U;
    v |= v >> 8U;
    v |= v >> 16U;
    return static_cast<std::int32_t>(v + 1U);
}

std::int32_t Mathf::ClosestPowerOfTwo(std::int32_t value) {
    if (value <= 0) {
        return 0;
    }
    const std::int32_t next = NextPowerOfTwo(value);
    const std::int32_t previous = next >> 1;
    return (value - previous) < (next - value) ? previous : next;
}

}  // namespace qzr::math::types
