#include "math/units/UnitOfMeasure.h"

#include <algorithm>

namespace qzr::math {

void UnitOfMeasure::SetAddendum(std::string value) {
    std::replace(value.begin(), value.end(), ',', '.');
    _addendum = std::move(value);
}

void UnitOfMeasure::SetFactor(std::string value) {
    std::replace(value.begin(), value.end(), ',', '.');
    _factor = std::move(value);
}

}  // namespace qzr::math
