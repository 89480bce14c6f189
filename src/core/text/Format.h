#pragma once

// Composite format texts in the invariant culture: "{0}: [{1}] {2} - {3}", "{0:0.0}%", "{1,-10}",
// "{0,8:N2}", "{{" and "}}" for literal braces. Numbers use the invariant standard and custom numeric
// formats, bool writes "True" / "False", texts ignore the format, and any type with a member
// `std::string ToString(std::string_view format) const` (dates, time spans, GUIDs) or
// `std::string ToString() const` formats itself. A malformed text or an index without an argument
// throws base::FormatError.

#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/text/NumberText.h"

namespace qzr::core {

template <class T>
concept FormattableWithFormat = requires(const T& value, std::string_view format) {
    { value.ToString(format) } -> std::convertible_to<std::string>;
};

template <class T>
concept FormattableWithoutFormat = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
concept FormatArgumentValue = std::is_arithmetic_v<T> || std::is_convertible_v<const T&, std::string_view> ||
    FormattableWithFormat<T> || FormattableWithoutFormat<T>;

namespace detail {
// "X" and "x" write the bit pattern of the argument's own width.
bool IsHexFormat(std::string_view format);
}  // namespace detail

// The text of one argument for the format given after the colon of its placeholder (empty when none).
template <FormatArgumentValue T>
std::string FormatValue(const T& value, std::string_view format) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        if (value < 0 && detail::IsHexFormat(format)) {
            return math::FormatUInt(static_cast<std::make_unsigned_t<T>>(value), format);
        }
        return math::FormatInt(static_cast<std::int64_t>(value), format);
    } else if constexpr (std::is_integral_v<T>) {
        return math::FormatUInt(static_cast<std::uint64_t>(value), format);
    } else if constexpr (std::is_same_v<T, float>) {
        return math::FormatFloat(value, format);
    } else if constexpr (std::is_floating_point_v<T>) {
        return math::FormatDouble(static_cast<double>(value), format);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        if constexpr (std::is_pointer_v<T>) {
            if (value == nullptr) {
                return {};
            }
        }
        return std::string(std::string_view(value));
    } else if constexpr (FormattableWithFormat<T> && FormattableWithoutFormat<T>) {
        // Without a format the type's own default applies.
        return format.empty() ? std::string(value.ToString()) : std::string(value.ToString(format));
    } else if constexpr (FormattableWithFormat<T>) {
        return std::string(value.ToString(format));
    } else {
        return std::string(value.ToString());
    }
}

// A formatted argument that owns a copy of its value, for argument lists built at run time.
class FormatArgument {
public:
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, FormatArgument> && FormatArgumentValue<std::decay_t<T>>)
        FormatArgument(T&& value)  // NOLINT(google-explicit-constructor): lists are written as {1, "a", 2.5}
        : _format(MakeFormatter(std::forward<T>(value))) {}

    std::string ToString(std::string_view format) const { return _format(format); }

private:
    template <class T>
    static std::function<std::string(std::string_view)> MakeFormatter(T&& value) {
        using Value = std::decay_t<T>;
        if constexpr (std::is_array_v<std::remove_reference_t<T>>) {
            std::string text(value);
            return [text = std::move(text)](std::string_view) { return text; };
        } else if constexpr (std::is_pointer_v<Value> && std::is_convertible_v<Value, std::string_view>) {
            // Keep the characters, not the pointer.
            std::string text = value == nullptr ? std::string() : std::string(value);
            return [text = std::move(text)](std::string_view) { return text; };
        } else if constexpr (!std::is_pointer_v<Value> &&
                             std::is_convertible_v<const Value&, std::string_view> &&
                             !std::is_same_v<Value, std::string>) {
            std::string text{std::string_view(value)};
            return [text = std::move(text)](std::string_view) { return text; };
        } else {
            return [copy = Value(std::forward<T>(value))](std::string_view format) {
                return FormatValue(copy, format);
            };
        }
    }

    std::function<std::string(std::string_view)> _format;
};

namespace detail {

// A non-owning view of one argument while a composite text is formatted.
struct ArgumentRef {
    const void* value;
    std::string (*format)(const void* value, std::string_view format);
};

template <class T>
ArgumentRef MakeArgumentRef(const T& value) {
    return ArgumentRef{&value, [](const void* v, std::string_view format) {
                           return FormatValue(*static_cast<const T*>(v), format);
                       }};
}

std::string FormatComposite(std::string_view composite, std::span<const ArgumentRef> arguments);

}  // namespace detail

template <class... A>
std::string Format(std::string_view composite, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return detail::FormatComposite(composite, {});
    } else {
        const detail::ArgumentRef refs[] = {detail::MakeArgumentRef(args)...};
        return detail::FormatComposite(composite, refs);
    }
}

// The run-time form: the arguments as a list.
std::string Format(std::string_view composite, const std::vector<FormatArgument>& args);

}  // namespace qzr::core
