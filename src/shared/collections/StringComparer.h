#pragma once

// Text keys compared without regard to case (ordinal, invariant case mapping), for maps of attribute
// values and file names.

#include <cstddef>
#include <string>
#include <string_view>

namespace qzr::shared {

struct IgnoreCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
};

struct IgnoreCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace qzr::shared
