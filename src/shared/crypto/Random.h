#pragma once

#include <cstdint>
#include <span>

namespace qzr::shared {

// Fills `bytes` from the system's cryptographic random source; false when the source fails.
[[nodiscard]] bool RandomBytes(std::span<std::uint8_t> bytes);

}  // namespace qzr::shared
