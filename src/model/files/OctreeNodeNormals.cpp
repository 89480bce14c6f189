#include "model/files/OctreeNodeDeserializer.h"

// The normals of a decoded part, computed from its triangles four vertices at a time.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace qzr::model {

using math::types::Vector3;
using streaming::NumberCompressor;

namespace {

// Four lanes (x, y, z and an unused one) in one register: a vertex's sum is read, added to and written
// back as one value, and a normal is divided and packed at once. Every lane computes what the scalar
// code would, operation for operation, so the bytes are the same.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
    Float4 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
inline void Store4(float* p, Float4 value) {
    std::memcpy(p, &value, sizeof value);
}

// The cross product lane by lane: x = uy wz - uz wy, y = uz wx - ux wz, z = ux wy - uy wx. The lanes of
// u w.yzx - u.yzx w hold (z, x, y) of it, each the same two products and difference: three shuffles, not
// four.
inline Float4 Cross(Float4 u, Float4 w) {
    const Float4 uYzx = __builtin_shufflevector(u, u, 1, 2, 0, 3);
    const Float4 wYzx = __builtin_shufflevector(w, w, 1, 2, 0, 3);
    const Float4 zxy = u * wYzx - uYzx * w;
    return __builtin_shufflevector(zxy, zxy, 1, 2, 0, 3);
}

// The (area weighted) direction of a triangle: the cross product of its edges from the first corner;
// `positions` holds four lanes a vertex.
inline Float4 TriangleDirection(const float* positions, const std::int32_t* corners) {
    const Float4 a = Load4(positions + 4 * static_cast<std::size_t>(corners[0]));
    return Cross(Load4(positions + 4 * static_cast<std::size_t>(corners[1])) - a,
                 Load4(positions + 4 * static_cast<std::size_t>(corners[2])) - a);
}

constexpr float kVanishing = 8.0F * std::numeric_limits<float>::min();

// Lane by lane, correctly rounded.
inline Float4 Sqrt(Float4 value) {
#if defined(__SSE__)
    return reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(value)));
#else
    return Float4{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
}

inline Int4 Select(Int4 mask, Int4 yes, Int4 no) {
    return (mask & yes) | (~mask & no);
}

// NumberCompressor::UnitFloatToByte lane by lane: 255 from 1 up, 0 from -1 down and for NaN, the
// truncated (value + 1) * 127.5 between.
inline Int4 UnitFloatsToBytes(Float4 value) {
    const Float4 shifted = value + 1.0F;
#if defined(__SSE__)
    // Clamped to [0, 2] first, which gives 0 and 255 at the ends: the maximum takes its second operand
    // when the first is NaN, so NaN becomes 0 as well.
    const __m128 low = _mm_max_ps(reinterpret_cast<__m128>(shifted), _mm_setzero_ps());
    const Float4 clamped = reinterpret_cast<Float4>(_mm_min_ps(low, _mm_set1_ps(2.0F)));
    return __builtin_convertvector(clamped * 127.5F, Int4);
#else
    const Int4 inside = (shifted > 0.0F) & (shifted < 2.0F);
    // Only the values inside are converted (the others would not fit an integer).
    const Float4 scaled = shifted * 127.5F;
    const Int4 truncated =
        __builtin_convertvector(reinterpret_cast<Float4>(reinterpret_cast<Int4>(scaled) & inside), Int4);
    return truncated | ((shifted >= 2.0F) & 255);
#endif
}

// Four lanes' bytes (0x00zzyyxx each) as the twelve bytes of four normals in a row, written as one
// 8-byte and one 4-byte store.
inline void StoreFourNormals(Int4 combined, NumberCompressor::CompressedNormal* out) {
    std::uint32_t lane[4];
    std::memcpy(lane, &combined, sizeof lane);
    const std::uint64_t low = static_cast<std::uint64_t>(lane[0]) |
                              static_cast<std::uint64_t>(lane[1]) << 24 |
                              static_cast<std::uint64_t>(lane[2]) << 48;
    const std::uint32_t high = lane[2] >> 16 | lane[3] << 8;
    static_assert(sizeof(NumberCompressor::CompressedNormal) == 3);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + sizeof low, &high, sizeof high);
}

// The directions of four vertices, one axis a register.
struct Directions4 {
    Float4 x, y, z;
};

// Lanes whose direction vanishes (all three axes near zero) are all ones.
inline Int4 VanishingLanes(const Directions4& d) {
    const Int4 absMask = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const auto small = [&](Float4 axis) {
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(axis) & absMask) < kVanishing;
    };
    return small(d.x) & small(d.y) & small(d.z);
}

// Normalises four directions as a scalar normalisation would: the length is sqrt((x x + y y) + z z) in
// single precision (the double root rounded is the same, both being correctly rounded), and a direction
// no longer than the vector epsilon becomes zero.
inline void UnitDirections(const Directions4& d, Directions4& unitOut) {
    const Float4 length = Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Int4 longEnough = length > Vector3::kEpsilon;
    // Short lanes divide by 1 and are then zeroed.
    const Float4 divisor = reinterpret_cast<Float4>(Select(
        longEnough, reinterpret_cast<Int4>(length), reinterpret_cast<Int4>(Float4{1.0F, 1.0F, 1.0F, 1.0F})));
    const auto unit = [&](Float4 axis) {
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(axis / divisor) & longEnough);
    };
    unitOut = {unit(d.x), unit(d.y), unit(d.z)};
}

// Normalises four directions and packs them into `out` (`lanes` of them).
inline void PackNormals(const Directions4& d, std::size_t lanes, NumberCompressor::CompressedNormal* out) {
    Directions4 unit;
    UnitDirections(d, unit);
    const Int4 bx = UnitFloatsToBytes(unit.x);
    const Int4 by = UnitFloatsToBytes(unit.y);
    const Int4 bz = UnitFloatsToBytes(unit.z);
    if (lanes == 4) {
        StoreFourNormals(bx | (by << 8) | (bz << 16), out);
        return;
    }
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        out[lane] = {static_cast<std::uint8_t>(bx[lane]), static_cast<std::uint8_t>(by[lane]),
                     static_cast<std::uint8_t>(bz[lane])};
    }
}

// The sums of up to four vertices from `sums` (four lanes a vertex), missing ones zero.
inline Directions4 LoadDirections(const float* sums, std::size_t lanes) {
    if (lanes == 4) {
        const Float4 a = Load4(sums), b = Load4(sums + 4), c = Load4(sums + 8), e = Load4(sums + 12);
        const Float4 abLow = __builtin_shufflevector(a, b, 0, 4, 1, 5);   // ax bx ay by
        const Float4 ceLow = __builtin_shufflevector(c, e, 0, 4, 1, 5);   // cx ex cy ey
        const Float4 abHigh = __builtin_shufflevector(a, b, 2, 6, 3, 7);  // az bz
        const Float4 ceHigh = __builtin_shufflevector(c, e, 2, 6, 3, 7);  // cz ez
        return {__builtin_shufflevector(abLow, ceLow, 0, 1, 4, 5),
                __builtin_shufflevector(abLow, ceLow, 2, 3, 6, 7),
                __builtin_shufflevector(abHigh, ceHigh, 0, 1, 4, 5)};
    }
    Float4 v[4] = {};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        v[lane] = Load4(sums + 4 * lane);
    }
    return {Float4{v[0][0], v[1][0], v[2][0], v[3][0]}, Float4{v[0][1], v[1][1], v[2][1], v[3][1]},
            Float4{v[0][2], v[1][2], v[2][2], v[3][2]}};
}

}  // namespace

void OctreeNodeDeserializer::ComputeNormals(std::span<const Vector3> vertices,
                                            std::span<const std::int32_t> indices,
                                            std::vector<float>& scratch,
                                            std::span<NumberCompressor::CompressedNormal> result) {
    // Every vertex of every decoded part comes through here: one pass adds each triangle's direction to
    // the sums of its corners (four floats a vertex), one normalises and packs the sums.
    const std::size_t count = vertices.size();
    // The positions in four lanes (the fourth 0), the sums, and the unit vectors of whole groups of four.
    scratch.resize(8 * count + 3 * (count / 4) * 4);
    const Vector3* const v = vertices.data();
    float* const positions = scratch.data();
    float* const sums = positions + 4 * count;
    // Each vertex but the last is read as 16 bytes (its own 12 and the next vertex's x, cleared).
    static_assert(sizeof(Vector3) == 12);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(v);
    const Int4 xyz = {-1, -1, -1, 0};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Float4 p;
        std::memcpy(&p, bytes + 12 * i, sizeof p);
        Store4(positions + 4 * i, reinterpret_cast<Float4>(reinterpret_cast<Int4>(p) & xyz));
    }
    if (count > 0) {
        Store4(positions + 4 * (count - 1), Float4{v[count - 1].x, v[count - 1].y, v[count - 1].z, 0.0F});
    }
    std::memset(sums, 0, 4 * count * sizeof(float));
    const std::int32_t* const index = indices.data();
    const std::size_t triangles = indices.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t) {
        const auto ia = static_cast<std::size_t>(index[3 * t]);
        const auto ib = static_cast<std::size_t>(index[3 * t + 1]);
        const auto ic = static_cast<std::size_t>(index[3 * t + 2]);
        const Float4 d = TriangleDirection(positions, index + 3 * t);
        Store4(sums + 4 * ia, Load4(sums + 4 * ia) + d);
        Store4(sums + 4 * ib, Load4(sums + 4 * ib) + d);
        Store4(sums + 4 * ic, Load4(sums + 4 * ic) + d);
    }
    // Four vertices at a time, one axis a register.
    NumberCompressor::CompressedNormal* const packed = result.data();
    Int4 vanishing = {0, 0, 0, 0};
    // Whole groups of four in two passes, so that the long chain of square root, division and packing of
    // one group does not hold up the next: the first normalises (into the unit vectors, one axis a
    // register), the second packs.
    const std::size_t whole = count / 4;
    Float4* const units = reinterpret_cast<Float4*>(sums + 4 * count);
    for (std::size_t g = 0; g < whole; ++g) {
        const Directions4 d = LoadDirections(sums + 16 * g, 4);
        vanishing |= VanishingLanes(d);
        Directions4 unit;
        UnitDirections(d, unit);
        Store4(reinterpret_cast<float*>(&units[3 * g]), unit.x);
        Store4(reinterpret_cast<float*>(&units[3 * g + 1]), unit.y);
        Store4(reinterpret_cast<float*>(&units[3 * g + 2]), unit.z);
    }
    for (std::size_t g = 0; g < whole; ++g) {
        const float* const unit3 = reinterpret_cast<const float*>(&units[3 * g]);
        const Directions4 unit = {Load4(unit3), Load4(unit3 + 4), Load4(unit3 + 8)};
        StoreFourNormals(
            UnitFloatsToBytes(unit.x) | (UnitFloatsToBytes(unit.y) << 8) | (UnitFloatsToBytes(unit.z) << 16),
            packed + 4 * g);
    }
    if (const std::size_t i = 4 * whole; i < count) {
        const std::size_t lanes = count - i;
        const Directions4 d = LoadDirections(sums + 4 * i, lanes);
        // Missing lanes are zero, which would read as vanishing.
        const Int4 present = Int4{0, 1, 2, 3} < static_cast<std::int32_t>(lanes);
        vanishing |= VanishingLanes(d) & present;
        PackNormals(d, lanes, packed + i);
    }
    if ((vanishing[0] | vanishing[1] | vanishing[2] | vanishing[3]) == 0) {
        return;
    }
    // Rare: faces that cancel (or a vertex no triangle uses). Such a vertex takes the direction of the
    // last triangle that uses it, and zero when none does.
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> lastTriangle(count, kNone);
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            lastTriangle[static_cast<std::size_t>(index[3 * t + corner])] = static_cast<std::uint32_t>(t);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (VanishingLanes(LoadDirections(sums + 4 * i, 1))[0] == 0) {
            continue;
        }
        const std::uint32_t t = lastTriangle[i];
        Float4 direction = {0.0F, 0.0F, 0.0F, 0.0F};
        if (t != kNone) {
            direction = TriangleDirection(positions, index + 3 * static_cast<std::size_t>(t));
        }
        PackNormals({Float4{direction[0]}, Float4{direction[1]}, Float4{direction[2]}}, 1, packed + i);
    }
}

}  // namespace qzr::model
