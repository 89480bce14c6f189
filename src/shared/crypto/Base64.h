#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::shared::Base64 {

// Standard alphabet with "=" padding, no line breaks.
std::string Encode(const std::uint8_t* data, std::size_t size);
std::string Encode(const std::vector<std::uint8_t>& bytes);
std::string Encode(std::string_view bytes);
// Absent for text that is not padded Base64 of the standard alphabet (white space is not allowed).
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace qzr::shared::Base64
