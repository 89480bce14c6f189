#pragma once

// The small pieces both sample plants are built of: a vector of the engineering axes, the union of two
// wire bounds, and the fixed sequence of identifiers that keeps them the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/ProceduralCollection.h"
#include "model/schema/ValueMessages.h"

namespace qzr::testing::sample_plant {

namespace SM = model::SerializationModel;
namespace PGS = model::SerializationModel::ProceduralGeometryShapes;

struct Vec {
    double X = 0, Y = 0, Z = 0;
    Vec operator+(const Vec& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    Vec operator-(const Vec& o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    Vec operator*(double s) const { return {X * s, Y * s, Z * s}; }
    double Length() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    Vec Normalized() const { return *this * (1.0 / Length()); }
    SM::Vector3D ToWire() const { return {X, Y, Z}; }
};

inline SM::BoundsD Union(const SM::BoundsD& a, const SM::BoundsD& b) {
    const auto lo = [](double p, double q) { return std::min(p, q); };
    const auto hi = [](double p, double q) { return std::max(p, q); };
    const SM::Vector3D min{lo(a.Min.X, b.Min.X), lo(a.Min.Y, b.Min.Y), lo(a.Min.Z, b.Min.Z)};
    const SM::Vector3D max{hi(a.Min.X + a.Size.X, b.Min.X + b.Size.X),
                           hi(a.Min.Y + a.Size.Y, b.Min.Y + b.Size.Y),
                           hi(a.Min.Z + a.Size.Z, b.Min.Z + b.Size.Z)};
    return {min, {max.X - min.X, max.Y - min.Y, max.Z - min.Z}};
}

// The same fixed sequence on every run, so identifiers never change between builds.
class GuidSequence {
public:
    core::Guid Next() {
        const auto lo = Mix();
        const auto hi = Mix();
        return core::Guid::FromHalves(lo, hi);
    }
    // What the index-th call of Next gives (from 0), without the calls before it.
    static core::Guid At(std::uint64_t index) {
        GuidSequence sequence;
        sequence._state += 2 * index * Step;
        return sequence.Next();
    }

private:
    std::uint64_t Mix() {
        std::uint64_t z = (_state += Step);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    static constexpr std::uint64_t Step = 0x9E3779B97F4A7C15ULL;
    std::uint64_t _state = 0x51A7E5EED0000001ULL;
};

using Shapes = std::vector<std::shared_ptr<PGS::ProceduralBase>>;

}  // namespace qzr::testing::sample_plant
