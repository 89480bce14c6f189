#pragma once

// A text that may be absent, in the room of one pointer: for fields that most objects leave empty, where a
// std::optional<std::string> would cost 40 bytes in each of them. It reads and assigns like that optional
// (has_value, *, ->, value, value_or, reset, std::nullopt) and converts to it; copies copy the text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qzr::base {

class OptionalText {
public:
    // Implicit, as std::optional's: a field of this type takes what such a field took.
    // NOLINTBEGIN(google-explicit-constructor)
    OptionalText() = default;
    OptionalText(std::nullopt_t /*none*/) {}
    OptionalText(std::string text) : _text(std::make_unique<std::string>(std::move(text))) {}
    OptionalText(const char* text) : OptionalText(std::string(text)) {}
    OptionalText(std::string_view text) : OptionalText(std::string(text)) {}
    OptionalText(const std::optional<std::string>& text)
        : _text(text ? std::make_unique<std::string>(*text) : nullptr) {}
    OptionalText(std::optional<std::string>&& text)
        : _text(text ? std::make_unique<std::string>(std::move(*text)) : nullptr) {}
    // NOLINTEND(google-explicit-constructor)

    OptionalText(const OptionalText& other)
        : _text(other._text ? std::make_unique<std::string>(*other._text) : nullptr) {}
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(const OptionalText& other) {
        if (this != &other) {
            _text = other._text ? std::make_unique<std::string>(*other._text) : nullptr;
        }
        return *this;
    }
    OptionalText& operator=(OptionalText&&) noexcept = default;
    ~OptionalText() = default;

    bool has_value() const { return _text != nullptr; }
    explicit operator bool() const { return has_value(); }

    // As with std::optional, only when a text is present.
    const std::string& operator*() const { return *_text; }
    std::string& operator*() { return *_text; }
    const std::string* operator->() const { return _text.get(); }
    std::string* operator->() { return _text.get(); }

    // Throws std::bad_optional_access when absent.
    const std::string& value() const {
        if (!_text) {
            throw std::bad_optional_access();
        }
        return *_text;
    }
    std::string value_or(std::string fallback) const { return _text ? *_text : std::move(fallback); }
    void reset() { _text.reset(); }
    std::string& emplace(std::string text) {
        _text = std::make_unique<std::string>(std::move(text));
        return *_text;
    }

    operator std::optional<std::string>() const {  // NOLINT(google-explicit-constructor)
        return _text ? std::optional<std::string>(*_text) : std::nullopt;
    }

    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a._text == *b._text);
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t /*none*/) { return !a.has_value(); }
    friend bool operator==(const OptionalText& a, std::string_view b) {
        return a.has_value() && *a._text == b;
    }
    friend bool operator==(const OptionalText& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const OptionalText& a, const std::string& b) { return a == std::string_view(b); }
    friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) {
        return b ? a == std::string_view(*b) : !a.has_value();
    }

private:
    std::unique_ptr<std::string> _text;
};

static_assert(sizeof(OptionalText) == sizeof(void*));

}  // namespace qzr::base
