#pragma once

// General helpers for sequences, texts, URLs and colours used all over the program (those for dates and
// durations are in core/time/TimeExtensions.h).

#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Generator.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"

namespace qzr::core::Extensions {

// Calls the action for each element in order (for a map: each entry).
template <typename Sequence, typename Action>
void ForEach(Sequence&& sequence, Action&& action) {
    for (auto&& element : sequence) {
        action(element);
    }
}

namespace detail {
template <typename T>
bool IsNull(const T& value) {
    if constexpr (requires { value.has_value(); }) {
        return !value.has_value() || IsNull(*value);
    } else if constexpr (requires { value == nullptr; }) {
        return value == nullptr;
    } else {
        return false;
    }
}
}  // namespace detail

// The elements that are not null (pointers, smart pointers, optionals), in order, taken lazily. The
// sequence must outlive the enumeration.
template <typename Sequence>
auto WhereNotNull(const Sequence& sequence) -> base::Generator<const typename Sequence::value_type&> {
    for (const auto& element : sequence) {
        if (!detail::IsNull(element)) {
            co_yield element;
        }
    }
}

// Adds each element of the sequence to the collection (push_back or insert). An error while walking the
// sequence or adding goes to onError and ends the adding; what was added before stays. Nothing is raised.
template <typename Collection, typename Sequence>
void TryAddRange(Collection& collection, Sequence&& sequence,
                 const std::function<void(std::exception_ptr)>& onError) {
    try {
        for (auto&& element : sequence) {
            if constexpr (requires { collection.push_back(element); }) {
                collection.push_back(element);
            } else {
                collection.insert(element);
            }
        }
    } catch (...) {
        if (onError) {
            onError(std::current_exception());
        }
    }
}

// Grows the list's capacity to at least `capacity`.
template <typename T>
void EnsureCapacity(std::vector<T>& list, std::size_t capacity) {
    if (list.capacity() < capacity) {
        list.reserve(capacity);
    }
}

// True for none, an empty text or white space only.
bool IsNullOrWhiteSpace(const std::string* text);
bool IsNullOrWhiteSpace(std::string_view text);
bool IsNullOrWhiteSpace(const std::optional<std::string>& text);
bool IsNullOrWhiteSpace(const char* text);

// Containment ignoring case (invariant culture). A null text is an ArgumentNullError naming "text".
bool ContainsIgnoreCase(const std::string* text, std::string_view part);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

// The lines of a text file's bytes, taken lazily. UTF-8 unless a byte order mark selects UTF-16; the
// mark is skipped. Lines end at CR, LF or CR LF; empty and white-space-only lines are left out, the
// others come as they are. The stream form owns the stream and closes it when the enumeration ends.
base::Generator<std::string> GetTextLines(std::string bytes);
base::Generator<std::string> GetTextLines(std::unique_ptr<std::istream> stream);

// Escapes a text as a URI data string: everything but letters, digits and "-._~" as %XX of its UTF-8
// bytes.
std::string EscapeDataString(std::string_view text);
// Appends "key=value" (both escaped) to the URL: after "?" when the URL has no query yet, after "&" when
// it has one, directly when it already ends in "?" or "&".
std::string AddQueryParam(std::string_view url, std::string_view key, std::string_view value);
// Appends a ready query fragment, unescaped, with the same separator rule.
std::string AddQueryParam(std::string_view url, std::string_view queryFragment);

// "#RRGGBB", or "#RRGGBBAA" with alpha, upper case.
std::string ToHexString(const math::types::Color& color, bool withAlpha);
std::string ToHexString(const math::types::Color32& color, bool withAlpha);
math::types::Color32 ReplaceAlpha(const math::types::Color32& color, std::uint8_t alpha);

// Whether the layer (0..31) is in the layer mask.
bool IsLayerActive(std::int32_t mask, int layer);

}  // namespace qzr::core::Extensions
