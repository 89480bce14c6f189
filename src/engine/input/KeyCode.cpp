#include "engine/input/KeyCode.h"

#include <string>
#include <unordered_map>

namespace qzr::engine {

namespace {

const std::unordered_map<std::string, KeyCode>& NamedKeys() {
    static const std::unordered_map<std::string, KeyCode> names = [] {
        std::unordered_map<std::string, KeyCode> m{
            {"backspace", KeyCode::Backspace},
            {"tab", KeyCode::Tab},
            {"return", KeyCode::Return},
            {"pause", KeyCode::Pause},
            {"escape", KeyCode::Escape},
            {"space", KeyCode::Space},
            {"'", KeyCode::Quote},
            {",", KeyCode::Comma},
            {"-", KeyCode::Minus},
            {".", KeyCode::Period},
            {"/", KeyCode::Slash},
            {";", KeyCode::Semicolon},
            {"=", KeyCode::Equals},
            {"[", KeyCode::LeftBracket},
            {"\\", KeyCode::Backslash},
            {"]", KeyCode::RightBracket},
            {"`", KeyCode::BackQuote},
            {"delete", KeyCode::Delete},
            {"[.]", KeyCode::KeypadPeriod},
            {"[/]", KeyCode::KeypadDivide},
            {"[*]", KeyCode::KeypadMultiply},
            {"[-]", KeyCode::KeypadMinus},
            {"[+]", KeyCode::KeypadPlus},
            {"enter", KeyCode::KeypadEnter},
            {"equals", KeyCode::KeypadEquals},
            {"up", KeyCode::UpArrow},
            {"down", KeyCode::DownArrow},
            {"right", KeyCode::RightArrow},
            {"left", KeyCode::LeftArrow},
            {"insert", KeyCode::Insert},
            {"home", KeyCode::Home},
            {"end", KeyCode::End},
            {"page up", KeyCode::PageUp},
            {"page down", KeyCode::PageDown},
            {"numlock", KeyCode::Numlock},
            {"caps lock", KeyCode::CapsLock},
            {"scroll lock", KeyCode::ScrollLock},
            {"right shift", KeyCode::RightShift},
            {"left shift", KeyCode::LeftShift},
            {"right ctrl", KeyCode::RightControl},
            {"left ctrl", KeyCode::LeftControl},
            {"right alt", KeyCode::RightAlt},
            {"left alt", KeyCode::LeftAlt},
            {"right cmd", KeyCode::RightCommand},
            {"left cmd", KeyCode::LeftCommand},
            {"left super", KeyCode::LeftWindows},
            {"right super", KeyCode::RightWindows},
            {"alt gr", KeyCode::AltGr},
            {"print screen", KeyCode::Print},
        };
        for (int i = 0; i < 26; ++i) {
            m.emplace(std::string(1, static_cast<char>('a' + i)), static_cast<KeyCode>('a' + i));
        }
        for (int i = 0; i < 10; ++i) {
            m.emplace(std::string(1, static_cast<char>('0' + i)), static_cast<KeyCode>('0' + i));
            m.emplace("[" + std::to_string(i) + "]",
                      static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + i));
        }
        for (int i = 0; i < 12; ++i) {
            m.emplace("f" + std::to_string(i + 1), static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i));
        }
        return m;
    }();
    return names;
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    const auto& names = NamedKeys();
    const auto it = names.find(std::string(name));
    if (it == names.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace qzr::engine
