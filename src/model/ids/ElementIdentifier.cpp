/*
 * Gives element identifiers their text and their hash.
 */
#include "model/ids/ElementIdentifier.h"

namespace qzr::model::elements {

std::string ToString(ElementSource source) {
    switch (source) {
        case ElementSource::Unknown:
            return "Unknown";
        case ElementSource::ThreeD:
            return "ThreeD";
        case ElementSource::Sketch:
            return "Sketch";
        case ElementSource::SorviPid:
            return "SorviPid";
        case ElementSource::SorviPidSketch:
            return "SorviPidSketch";
        case ElementSource::Spraying:
            return "Spraying";
        case ElementSource::PointOfInterest:
            return "PointOfInterest";
    }
    // The switch has no default, so a value outside the enumeration ends up here: 9 gives "9".
    return std::to_string(static_cast<unsigned>(source));
}

std::int32_t ElementIdentifier::GetHashCode() const {
    // Unsigned, because signed overflow is undefined. For ThreeD 42: 42 * 397 = 16674, and 16674 ^
    // 1 = 16675.
    const auto product = static_cast<std::uint32_t>(_id) * 397U;
    return static_cast<std::int32_t>(product ^ static_cast<std::uint32_t>(Source));
}

std::string ElementIdentifier::ToString() const {
    // Qualified, since the member ToString hides the free function.
    return elements::ToString(Source) + " " + std::to_string(_id);
}

}  // namespace qzr::model::elements
