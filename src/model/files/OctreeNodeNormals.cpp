#include "model/files/OctreeNodeDeserializer.h"

// The normals of a decoded part: one pass sets up a record a vertex (its position and its sum), one adds
// each triangle's direction to the sums of its corners, one normalises and packs the sums. The code for
// processors with 256-bit vectors and fused multiply-add is chosen at run time; the baseline code works
// on any x86-64 processor.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define QZR_NORMALS_AVX2 1
#endif

namespace qzr::model {

using math::types::Vector3;
using streaming::NumberCompressor;

namespace {

// Four lanes (x, y, z and an unused one) in one register: a vertex's sum is read, added to and written
// back as one value.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

#define QZR_INLINE inline __attribute__((always_inline))

QZR_INLINE Float4 Load4(const float* p) {
    Float4 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
QZR_INLINE void Store4(float* p, Float4 value) {
    std::memcpy(p, &value, sizeof value);
}

// Four floats a vertex in two lists: the positions (x, y, z, 0) and the sums of the triangles'
// directions. The sums hold their axes in the order (z, x, y), the order the cross product below gives
// them in, so that no triangle turns its direction round.
constexpr std::size_t kLanes = 4;

// The positions and sums of a mesh.
struct Sums {
    const float* positions;
    const float* sums;
};

// The cross product with its axes in the order (z, x, y): the lanes of u w.yzx - u.yzx w hold
// (uxwy - uywx, uywz - uzwy, uzwx - uxwz).
QZR_INLINE Float4 CrossZxy(Float4 u, Float4 w) {
    const Float4 uYzx = __builtin_shufflevector(u, u, 1, 2, 0, 3);
    const Float4 wYzx = __builtin_shufflevector(w, w, 1, 2, 0, 3);
    return u * wYzx - uYzx * w;
}

// The (area weighted) direction of a triangle, (z, x, y): the cross product of its edges from the first
// corner.
QZR_INLINE Float4 TriangleDirection(const float* positions, const std::int32_t* corners) {
    const Float4 a = Load4(positions + kLanes * static_cast<std::size_t>(corners[0]));
    return CrossZxy(Load4(positions + kLanes * static_cast<std::size_t>(corners[1])) - a,
                    Load4(positions + kLanes * static_cast<std::size_t>(corners[2])) - a);
}

// Sets up the positions: each vertex but the last is read as 16 bytes (its own 12 and the next vertex's
// x, cleared).
QZR_INLINE void FillPositions(const Vector3* vertices, std::size_t count, float* positions) {
    static_assert(sizeof(Vector3) == 12);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(vertices);
    const Int4 xyz = {-1, -1, -1, 0};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Float4 p;
        std::memcpy(&p, bytes + 12 * i, sizeof p);
        Store4(positions + kLanes * i, reinterpret_cast<Float4>(reinterpret_cast<Int4>(p) & xyz));
    }
    if (count > 0) {
        const Vector3& last = vertices[count - 1];
        Store4(positions + kLanes * (count - 1), Float4{last.x, last.y, last.z, 0.0F});
    }
}

constexpr float kVanishing = 8.0F * std::numeric_limits<float>::min();

// The directions of up to four vertices, one axis a register.
struct Directions4 {
    Float4 x, y, z;
};

// Lanes whose direction vanishes (all three axes near zero) are all ones.
QZR_INLINE Int4 VanishingLanes(const Directions4& d) {
    const Int4 absMask = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const auto small = [&](Float4 axis) {
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(axis) & absMask) < kVanishing;
    };
    return small(d.x) & small(d.y) & small(d.z);
}

QZR_INLINE Float4 Sqrt(Float4 value) {
#if defined(__SSE__)
    return reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(value)));
#else
    return Float4{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
}

// NumberCompressor::UnitFloatToByte lane by lane: 255 from 1 up, 0 from -1 down and for NaN, the
// truncated (value + 1) * 127.5 between.
QZR_INLINE Int4 UnitFloatsToBytes(Float4 value) {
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

// Normalises four directions and packs each into one lane's low three bytes (0x00zzyyxx). The length
// is sqrt((x x + y y) + z z); a direction no longer than the vector epsilon packs as zero. Each axis is
// multiplied by the length's reciprocal: the unit axes may differ from divisions by the length in their
// last bit, which moves a packed value by at most one step; an axis of a direction along an axis still
// packs as 0 or 255 (the product is then within one step of the float below 1 of 1, and 1 added to that
// rounds to 2).
QZR_INLINE Int4 PackedUnits(const Directions4& d) {
    const Float4 length = Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Int4 longEnough = length > Vector3::kEpsilon;
    const Float4 reciprocal = 1.0F / length;  // short lanes are cleared below
    const auto unit = [&](Float4 axis) {
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(axis * reciprocal) & longEnough);
    };
    return UnitFloatsToBytes(unit(d.x)) | (UnitFloatsToBytes(unit(d.y)) << 8) |
           (UnitFloatsToBytes(unit(d.z)) << 16);
}

// Four lanes' bytes (0x00zzyyxx each) as the twelve bytes of four normals in a row, written as one
// 8-byte and one 4-byte store.
QZR_INLINE void StoreFourNormals(Int4 combined, NumberCompressor::CompressedNormal* out) {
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

// The sums of up to four vertices in a row, one axis a register (missing ones zero).
QZR_INLINE Directions4 LoadSums(const float* sums, std::size_t lanes) {
    Float4 v[4] = {};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        v[lane] = Load4(sums + kLanes * lane);
    }
    // (z, x, y) in the list.
    const Float4 abLow = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);   // az bz ax bx
    const Float4 ceLow = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);   // cz ez cx ex
    const Float4 abHigh = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);  // ay by
    const Float4 ceHigh = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);  // cy ey
    return {__builtin_shufflevector(abLow, ceLow, 2, 3, 6, 7),
            __builtin_shufflevector(abHigh, ceHigh, 0, 1, 4, 5),
            __builtin_shufflevector(abLow, ceLow, 0, 1, 4, 5)};
}

// Normalises and packs the sums of up to four vertices in a row; returns their vanishing lanes.
QZR_INLINE Int4 PackSums(const float* sums, std::size_t lanes, NumberCompressor::CompressedNormal* out) {
    const Directions4 d = LoadSums(sums, lanes);
    const Int4 packed = PackedUnits(d);
    if (lanes == 4) {
        StoreFourNormals(packed, out);
        return VanishingLanes(d);
    }
    std::uint32_t lane[4];
    std::memcpy(lane, &packed, sizeof lane);
    for (std::size_t k = 0; k < lanes; ++k) {
        out[k] = {static_cast<std::uint8_t>(lane[k]), static_cast<std::uint8_t>(lane[k] >> 8),
                  static_cast<std::uint8_t>(lane[k] >> 16)};
    }
    // Missing lanes are zero, which would read as vanishing.
    return VanishingLanes(d) & (Int4{0, 1, 2, 3} < static_cast<std::int32_t>(lanes));
}

// Rare: faces that cancel (or a vertex no triangle uses). Such a vertex takes the direction of the last
// triangle that uses it, and zero when none does.
void PackVanishingSums(Sums mesh, std::span<const std::int32_t> indices,
                       std::span<NumberCompressor::CompressedNormal> result) {
    const std::size_t count = result.size();
    const std::int32_t* const index = indices.data();
    const std::size_t triangles = indices.size() / 3;
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> lastTriangle(count, kNone);
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            lastTriangle[static_cast<std::size_t>(index[3 * t + corner])] = static_cast<std::uint32_t>(t);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (VanishingLanes(LoadSums(mesh.sums + kLanes * i, 1))[0] == 0) {
            continue;
        }
        const std::uint32_t t = lastTriangle[i];
        Float4 zxy = {0.0F, 0.0F, 0.0F, 0.0F};
        if (t != kNone) {
            zxy = TriangleDirection(mesh.positions, index + 3 * static_cast<std::size_t>(t));
        }
        const auto packed =
            static_cast<std::uint32_t>(PackedUnits({Float4{zxy[1]}, Float4{zxy[2]}, Float4{zxy[0]}})[0]);
        result[i] = {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                     static_cast<std::uint8_t>(packed >> 16)};
    }
}

// Adds each triangle's direction to the sums of its corners; each vertex's sum lies `toSums` floats
// after its position, so that one address serves both (the offset folds into the loads and stores).
// Never inlined into the wide code: there the compiler would fuse the products and differences of the
// cross product, and a triangle and the same one turned round would no longer cancel exactly.
__attribute__((noinline)) void AddTriangles(float* positions, std::size_t toSums,
                                            std::span<const std::int32_t> indices) {
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        float* const a = positions + kLanes * static_cast<std::size_t>(indices[t]);
        float* const b = positions + kLanes * static_cast<std::size_t>(indices[t + 1]);
        float* const c = positions + kLanes * static_cast<std::size_t>(indices[t + 2]);
        const Float4 pa = Load4(a);
        const Float4 d = CrossZxy(Load4(b) - pa, Load4(c) - pa);
        Store4(a + toSums, Load4(a + toSums) + d);
        Store4(b + toSums, Load4(b + toSums) + d);
        Store4(c + toSums, Load4(c + toSums) + d);
    }
}

// The positions and sums of a mesh in `scratch`, with every triangle's direction added to its corners'
// sums.
Sums SummedDirections(std::span<const Vector3> vertices, std::span<const std::int32_t> indices,
                      std::vector<float>& scratch) {
    const std::size_t count = vertices.size();
    scratch.resize(2 * kLanes * count);
    float* const positions = scratch.data();
    float* const sums = positions + kLanes * count;
    FillPositions(vertices.data(), count, positions);
    std::memset(sums, 0, kLanes * count * sizeof(float));
    AddTriangles(positions, kLanes * count, indices);
    return {positions, sums};
}

// Normalises and packs the sums of the vertices from `first` on, four at a time; tells whether any of
// them vanishes.
QZR_INLINE bool PackSumsFrom(const float* sums, std::size_t first,
                             std::span<NumberCompressor::CompressedNormal> result) {
    Int4 vanishing = {0, 0, 0, 0};
    for (std::size_t i = first; i < result.size(); i += 4) {
        vanishing |=
            PackSums(sums + kLanes * i, std::min<std::size_t>(4, result.size() - i), result.data() + i);
    }
    return (vanishing[0] | vanishing[1] | vanishing[2] | vanishing[3]) != 0;
}

void ComputeNormalsBaseline(std::span<const Vector3> vertices, std::span<const std::int32_t> indices,
                            std::vector<float>& scratch,
                            std::span<NumberCompressor::CompressedNormal> result) {
    const Sums mesh = SummedDirections(vertices, indices, scratch);
    if (PackSumsFrom(mesh.sums, 0, result)) {
        PackVanishingSums(mesh, indices, result);
    }
}

#if defined(QZR_NORMALS_AVX2)

#define QZR_AVX2 __attribute__((target("avx2,fma")))

// UnitFloatToByte of the axis times the reciprocal of the length, eight lanes at once, 0 (which packs
// as 127) where `keep` is clear: (unit + 1) clamped to [0, 2] (NaN to 0), times 127.5, truncated.
QZR_AVX2 QZR_INLINE __m256i UnitBytesAvx2(__m256 axis, __m256 reciprocal, __m256 keep) {
    const __m256 unit = _mm256_and_ps(_mm256_mul_ps(axis, reciprocal), keep);
    const __m256 shifted = _mm256_add_ps(unit, _mm256_set1_ps(1.0F));
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(shifted, _mm256_setzero_ps()), _mm256_set1_ps(2.0F));
    return _mm256_cvttps_epi32(_mm256_mul_ps(clamped, _mm256_set1_ps(127.5F)));
}

// As ComputeNormalsBaseline, with eight sums normalised and packed at a time and their lengths summed
// with fused multiply-adds. The directions of the triangles are the baseline's, operation for operation.
QZR_AVX2 void ComputeNormalsAvx2(std::span<const Vector3> vertices, std::span<const std::int32_t> indices,
                                 std::vector<float>& scratch,
                                 std::span<NumberCompressor::CompressedNormal> result) {
    const std::size_t count = vertices.size();
    const Sums mesh = SummedDirections(vertices, indices, scratch);
    auto* const out = reinterpret_cast<unsigned char*>(result.data());
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 vanishingBelow = _mm256_set1_ps(kVanishing);
    const __m256 epsilon = _mm256_set1_ps(Vector3::kEpsilon);
    const __m256 one = _mm256_set1_ps(1.0F);
    // The low three bytes of each lane, four lanes to twelve bytes in each half.
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m256 vanishing = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Vertices i .. i + 3 in the low half, i + 4 .. i + 7 in the high half, transposed to one axis a
        // register.
        const float* const s = mesh.sums + kLanes * i;
        const __m256 r0 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(s)), _mm_loadu_ps(s + 16), 1);
        const __m256 r1 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(s + 4)), _mm_loadu_ps(s + 20), 1);
        const __m256 r2 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(s + 8)), _mm_loadu_ps(s + 24), 1);
        const __m256 r3 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(s + 12)), _mm_loadu_ps(s + 28), 1);
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1);  // z0 z1 x0 x1
        const __m256 t1 = _mm256_unpacklo_ps(r2, r3);  // z2 z3 x2 x3
        const __m256 t2 = _mm256_unpackhi_ps(r0, r1);  // y0 y1 . .
        const __m256 t3 = _mm256_unpackhi_ps(r2, r3);  // y2 y3 . .
        const __m256 z = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 x = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 y = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 small =
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(x, absMask), vanishingBelow, _CMP_LT_OQ),
                                        _mm256_cmp_ps(_mm256_and_ps(y, absMask), vanishingBelow, _CMP_LT_OQ)),
                          _mm256_cmp_ps(_mm256_and_ps(z, absMask), vanishingBelow, _CMP_LT_OQ));
        vanishing = _mm256_or_ps(vanishing, small);
        const __m256 length =
            _mm256_sqrt_ps(_mm256_fmadd_ps(z, z, _mm256_fmadd_ps(y, y, _mm256_mul_ps(x, x))));
        const __m256 longEnough = _mm256_cmp_ps(length, epsilon, _CMP_GT_OQ);
        const __m256 reciprocal = _mm256_div_ps(one, length);
        const __m256i combined =
            _mm256_or_si256(UnitBytesAvx2(x, reciprocal, longEnough),
                            _mm256_or_si256(_mm256_slli_epi32(UnitBytesAvx2(y, reciprocal, longEnough), 8),
                                            _mm256_slli_epi32(UnitBytesAvx2(z, reciprocal, longEnough), 16)));
        const __m256i squeezed = _mm256_shuffle_epi8(combined, squeeze);
        // The low half's 16 bytes: its twelve and four the high half's store overwrites.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm256_castsi256_si128(squeezed));
        const __m128i high = _mm256_extracti128_si256(squeezed, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * i + 12), high);
        const auto last4 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(high, 8)));
        std::memcpy(out + 3 * i + 20, &last4, sizeof last4);
    }
    const bool restVanishes = PackSumsFrom(mesh.sums, i, result);
    if (_mm256_movemask_ps(vanishing) != 0 || restVanishes) {
        PackVanishingSums(mesh, indices, result);
    }
}

#endif

}  // namespace

bool OctreeNodeDeserializer::IsSupported(NormalsCode code) {
    switch (code) {
        case NormalsCode::Baseline:
            return true;
        case NormalsCode::Avx2:
#if defined(QZR_NORMALS_AVX2)
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
            return false;
#endif
    }
    return false;
}

void OctreeNodeDeserializer::ComputeNormals(NormalsCode code, std::span<const Vector3> vertices,
                                            std::span<const std::int32_t> indices,
                                            std::vector<float>& scratch,
                                            std::span<NumberCompressor::CompressedNormal> result) {
#if defined(QZR_NORMALS_AVX2)
    if (code == NormalsCode::Avx2) {
        ComputeNormalsAvx2(vertices, indices, scratch, result);
        return;
    }
#endif
    ComputeNormalsBaseline(vertices, indices, scratch, result);
}

void OctreeNodeDeserializer::ComputeNormals(std::span<const Vector3> vertices,
                                            std::span<const std::int32_t> indices,
                                            std::vector<float>& scratch,
                                            std::span<NumberCompressor::CompressedNormal> result) {
    ComputeNormals(IsSupported(NormalsCode::Avx2) ? NormalsCode::Avx2 : NormalsCode::Baseline, vertices,
                   indices, scratch, result);
}

}  // namespace qzr::model
