#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/IClipboard.h"

namespace qzr::platform {

// Keeps the text in the process: the clipboard of headless runs and tests.
class InMemoryClipboard final : public IClipboard {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;

private:
    mutable std::mutex _mutex;
    std::string _text;
};

// Copying and pasting text from anywhere in the program.
class Clipboard {
public:
    // Puts the text on the clipboard.
    static void ToClipboard(const std::string& text);
    // The clipboard's text; empty when it holds none.
    static std::string FromClipboard();

    // Installs the clipboard to use (null restores an in-memory one).
    static void SetImplementation(std::shared_ptr<IClipboard> clipboard);
};

}  // namespace qzr::platform
