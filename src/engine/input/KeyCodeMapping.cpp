#include "engine/input/KeyCodeMapping.h"

#include <unordered_map>

namespace qzr::engine {

namespace {

const std::unordered_map<int, DeviceKey>& Mapping() {
    static const std::unordered_map<int, DeviceKey> mapping = [] {
        using K = KeyCode;
        using D = DeviceKey;
        std::unordered_map<int, DeviceKey> m;
        auto add = [&m](KeyCode code, DeviceKey key) { m.emplace(static_cast<int>(code), key); };
        add(K::None, D::None);
        add(K::Backspace, D::Backspace);
        add(K::Tab, D::Tab);
        add(K::Return, D::Enter);
        add(K::Pause, D::Pause);
        add(K::Escape, D::Escape);
        add(K::Space, D::Space);
        add(K::Delete, D::Delete);
        add(K::Quote, D::Quote);
        add(K::Comma, D::Comma);
        add(K::Minus, D::Minus);
        add(K::Period, D::Period);
        add(K::Slash, D::Slash);
        add(K::Semicolon, D::Semicolon);
        add(K::Equals, D::Equals);
        add(K::LeftBracket, D::LeftBracket);
        add(K::Backslash, D::Backslash);
        add(K::RightBracket, D::RightBracket);
        add(K::BackQuote, D::Backquote);
        for (int i = 0; i < 10; ++i) {
            add(static_cast<K>(static_cast<int>(K::Alpha0) + i),
                static_cast<D>(static_cast<int>(D::Digit0) + i));
            add(static_cast<K>(static_cast<int>(K::Keypad0) + i),
                static_cast<D>(static_cast<int>(D::Numpad0) + i));
        }
        for (int i = 0; i < 26; ++i) {
            add(static_cast<K>(static_cast<int>(K::A) + i), static_cast<D>(static_cast<int>(D::A) + i));
        }
        add(K::KeypadPeriod, D::NumpadPeriod);
        add(K::KeypadDivide, D::NumpadDivide);
        add(K::KeypadMultiply, D::NumpadMultiply);
        add(K::KeypadMinus, D::NumpadMinus);
        add(K::KeypadPlus, D::NumpadPlus);
        add(K::KeypadEnter, D::NumpadEnter);
        add(K::KeypadEquals, D::NumpadEquals);
        add(K::UpArrow, D::UpArrow);
        add(K::DownArrow, D::DownArrow);
        add(K::RightArrow, D::RightArrow);
        add(K::LeftArrow, D::LeftArrow);
        add(K::Insert, D::Insert);
        add(K::Home, D::Home);
        add(K::End, D::End);
        add(K::PageUp, D::PageUp);
        add(K::PageDown, D::PageDown);
        for (int i = 0; i < 12; ++i) {
            add(static_cast<K>(static_cast<int>(K::F1) + i), static_cast<D>(static_cast<int>(D::F1) + i));
        }
        add(K::Numlock, D::NumLock);
        add(K::CapsLock, D::CapsLock);
        add(K::ScrollLock, D::ScrollLock);
        add(K::Print, D::PrintScreen);
        add(K::RightShift, D::RightShift);
        add(K::LeftShift, D::LeftShift);
        add(K::RightControl, D::RightCtrl);
        add(K::LeftControl, D::LeftCtrl);
        add(K::RightAlt, D::RightAlt);
        add(K::AltGr, D::RightAlt);
        add(K::LeftAlt, D::LeftAlt);
        add(K::RightCommand, D::RightMeta);
        add(K::RightWindows, D::RightMeta);
        add(K::LeftCommand, D::LeftMeta);
        add(K::LeftWindows, D::LeftMeta);
        return m;
    }();
    return mapping;
}

}  // namespace

DeviceKey KeyCodeMapping::Get(KeyCode keyCode) {
    const auto it = Mapping().find(static_cast<int>(keyCode));
    return it == Mapping().end() ? DeviceKey::None : it->second;
}

bool KeyCodeMapping::Contains(KeyCode keyCode) {
    return Mapping().contains(static_cast<int>(keyCode));
}

}  // namespace qzr::engine
