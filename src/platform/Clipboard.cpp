#include "platform/Clipboard.h"

namespace qzr::platform {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<IClipboard> clipboard = std::make_shared<InMemoryClipboard>();
};

Installed& GetInstalled() {
    static Installed installed;
    return installed;
}

std::shared_ptr<IClipboard> Current() {
    auto& installed = GetInstalled();
    std::lock_guard lock(installed.mutex);
    return installed.clipboard;
}

}  // namespace

void InMemoryClipboard::SetText(const std::string& text) {
    std::lock_guard lock(_mutex);
    _text = text;
}

std::string InMemoryClipboard::GetText() const {
    std::lock_guard lock(_mutex);
    return _text;
}

void Clipboard::ToClipboard(const std::string& text) {
    Current()->SetText(text);
}

std::string Clipboard::FromClipboard() {
    return Current()->GetText();
}

void Clipboard::SetImplementation(std::shared_ptr<IClipboard> clipboard) {
    auto& installed = GetInstalled();
    std::lock_guard lock(installed.mutex);
    installed.clipboard = clipboard ? std::move(clipboard) : std::make_shared<InMemoryClipboard>();
}

}  // namespace qzr::platform
