/*
 * Looks up pipe diameters in the specification by linear search, either within a fixed tolerance
 * or by smallest distance. The returned pointers and references point into NPDs, so they hold only
 * while that vector is not resized.
 */
#include "sketches/piping/PipingSpecification.h"

#include <cmath>

#include "base/Errors.h"

namespace qzr::sketches::piping {

namespace {

constexpr float kSameSize = 0.0001F;

// Serves const and mutable lists alike: the return type follows the constness of the entries.
template <typename Entries, typename Field>
auto FindWithin(Entries& entries, float value, Field field) -> decltype(&entries.front()) {
    for (auto& entry : entries) {
        if (std::abs(entry.*field - value) < kSameSize) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const PipingDiameter* PipingSpecification::GetInfoByDiameter(float diameter) const {
    return FindWithin(NPDs, diameter, &PipingDiameter::Diameter);
}

const PipingDiameter* PipingSpecification::GetInfoByNPD(float npd) const {
    return FindWithin(NPDs, npd, &PipingDiameter::NPD);
}

PipingDiameter* PipingSpecification::GetInfoByNPD(float npd) {
    return FindWithin(NPDs, npd, &PipingDiameter::NPD);
}

const PipingDiameter& PipingSpecification::GetNearestByDiameter(float diameter) const {
    if (NPDs.empty()) {
        throw base::InvalidOperationError("The piping specification has no diameters");
    }
    const PipingDiameter* best = &NPDs.front();
    for (const auto& entry : NPDs) {
        // The strict comparison keeps the earlier entry on a tie; a NaN diameter never compares
        // less and yields the first entry.
        if (std::abs(entry.Diameter - diameter) < std::abs(best->Diameter - diameter)) {
            best = &entry;
        }
    }
    return *best;
}

}  // namespace qzr::sketches::piping
