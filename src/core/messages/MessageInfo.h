#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/messages/MessageType.h"

namespace qzr::core {

// Who sent a message: nobody, an object (listeners compare it with themselves or a known component),
// or a short text that tells listeners why it was sent ("ChangeVisible").
class MessageSender {
public:
    MessageSender() = default;
    MessageSender(std::nullptr_t) {}
    MessageSender(const void* object) {
        if (object != nullptr) {
            _value = object;
        }
    }
    // A text literal must become a text sender, not an object pointer.
    MessageSender(const char* text) : _value(std::string(text)) {}
    MessageSender(std::string text) : _value(std::move(text)) {}

    bool IsNone() const { return std::holds_alternative<std::monostate>(_value); }
    // The sending object, or null when the sender is none or a text.
    const void* Object() const {
        const auto* object = std::get_if<const void*>(&_value);
        return object != nullptr ? *object : nullptr;
    }
    // The sender's text, or null when the sender is none or an object.
    const std::string* Text() const { return std::get_if<std::string>(&_value); }

    bool Is(const void* object) const { return object != nullptr && Object() == object; }
    bool IsText(std::string_view text) const {
        const std::string* own = Text();
        return own != nullptr && *own == text;
    }

private:
    std::variant<std::monostate, const void*, std::string> _value;
};

// What a listener learns about the message besides its data.
struct MessageInfo {
    MessageType Type = MessageType::BeforeLoadSettings;
    MessageSender Sender;
};

}  // namespace qzr::core
