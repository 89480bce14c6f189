#pragma once

#include <cstdint>

namespace qzr::model {

// Which attribute data of a package is meant: the model's own, or that of its P&ID sheets. The numbers
// are those the files and the command API use.
enum class AttributeSource : std::int32_t { Default = 1, SorviPid = 10 };

}  // namespace qzr::model
