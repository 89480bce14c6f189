#pragma once

// The read-only set view lives in core, below everything that hands out such views; the shared library
// names the same type.

#include <functional>

#include "core/collections/ReadOnlySet.h"

namespace qzr::shared {

template <typename T, typename Hash = std::hash<T>, typename KeyEqual = std::equal_to<T>>
using ReadOnlySet = core::ReadOnlySet<T, Hash, KeyEqual>;

}  // namespace qzr::shared
