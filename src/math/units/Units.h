#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math/units/UnitOfMeasure.h"

namespace qzr::math {

// The process-wide table of units of measure. It starts empty and is refilled whenever a symbol
// configuration is loaded; it is only read between loads. Until it is filled every conversion returns
// its input.
class Units {
public:
    Units() = delete;

    // The registered units in the order they were added. Several units may share a symbol; the first
    // one wins.
    static std::vector<UnitOfMeasure>& Items();

    static void Clear();
    static void Add(UnitOfMeasure unit);

    // The first unit whose symbol equals `symbol` (case-sensitive), or null.
    static const UnitOfMeasure* Find(std::string_view symbol);

    // (value + addendum) * factor. An unknown unit or a value that is not a number gives `value` back.
    static std::string ConvertToBase(const std::string& value, std::string_view targetUnitOfMeasure);
    // value / factor - addendum, with the same fall-backs.
    static std::string ConvertFromBase(const std::string& value, std::string_view targetUnitOfMeasure);
};

}  // namespace qzr::math
