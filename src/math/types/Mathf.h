#pragma once

// Single-precision scalar helpers with the semantics the scene code and stored sketch files assume
// (rounding halves to the even neighbour, Sign(0) = 1, angles in degrees for the *Angle helpers).

#include <cstdint>
#include <limits>

namespace qzr::math::types {

struct Mathf {
    static constexpr float PI = 3.14159274F;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    static constexpr float Deg2Rad = PI * 2.0F / 360.0F;
    static constexpr float Rad2Deg = 1.0F / Deg2Rad;
    // The smallest positive (denormal) float.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Asin(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);
    static float Sqrt(float f);
    static float Abs(float f);
    static std::int32_t Abs(std::int32_t value);
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static std::int32_t Min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
    static std::int32_t Max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
    static float Pow(float f, float p);
    static float Exp(float power);
    static float Log(float f);
    static float Log10(float f);
    static float Ceil(float f);
    static float Floor(float f);
    // Halves go to the even neighbour.
    static float Round(float f);
    static std::int32_t CeilToInt(float f);
    static std::int32_t FloorToInt(float f);
    static std::int32_t RoundToInt(float f);
    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0F ? 1.0F : -1.0F; }
    static float Clamp(float value, float min, float max);
    static std::int32_t Clamp(std::int32_t value, std::int32_t min, std::int32_t max);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Interpolates along the shorter way round the circle (degrees).
    static float LerpAngle(float a, float b, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static float SmoothStep(float from, float to, float t);
    static float InverseLerp(float a, float b, float value);
    // True when the two differ by less than a millionth of the larger magnitude (or by a few denormals
    // near zero), which absorbs the rounding of single-precision arithmetic.
    static bool Approximately(float a, float b);
    // t wrapped into [0, length).
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    // The shortest difference between two angles in degrees, in [-180, 180].
    static float DeltaAngle(float current, float target);
    static bool IsPowerOfTwo(std::int32_t value);
    static std::int32_t NextPowerOfTwo(std::int32_t value);
    static std::int32_t ClosestPowerOfTwo(std::int32_t value);
};

}  // namespace qzr::math::types
