#pragma once

// Bytes and texts of streams, as every loader of files and downloads needs them.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::shared::Extensions {

inline constexpr std::size_t StreamBlockSize = 16384;

// All bytes of the stream. A memory stream (a string stream) gives its whole content whatever its read
// position; any other stream is read from its position to its end, 16384 bytes at a time.
std::vector<std::uint8_t> GetBytes(std::istream& stream);
// The UTF-8 bytes of the text, without a byte order mark.
std::vector<std::uint8_t> GetBytes(std::string_view text);

// The content as UTF-8 text; a byte order mark at the start selects UTF-8 or UTF-16 and is dropped.
std::string GetText(std::span<const std::uint8_t> bytes);
std::string GetText(std::istream& stream);

// The sequence, or an empty one of the same element type for none.
template <typename T>
const std::vector<T>& EmptyIfNull(const std::vector<T>* sequence) {
    static const std::vector<T> empty;
    return sequence != nullptr ? *sequence : empty;
}
template <typename T>
const std::vector<T>& EmptyIfNull(const std::optional<std::vector<T>>& sequence) {
    static const std::vector<T> empty;
    return sequence ? *sequence : empty;
}

}  // namespace qzr::shared::Extensions
