#pragma once

#include <string>

#include "platform/IClipboard.h"

namespace qzr::app {

// The desktop's clipboard through the windowing toolkit. Needs the application object, and like all
// widget code it is used from the thread that runs the event loop.
class QtClipboard final : public platform::IClipboard {
public:
    void SetText(const std::string& text) override;
    // Empty when the clipboard holds no text.
    std::string GetText() const override;
};

// While it lives, the program's clipboard is the desktop's; afterwards text stays in the process again.
// Make it after the application object and let it go before that object does.
class ScopedQtClipboard {
public:
    ScopedQtClipboard();
    ~ScopedQtClipboard();
    ScopedQtClipboard(const ScopedQtClipboard&) = delete;
    ScopedQtClipboard& operator=(const ScopedQtClipboard&) = delete;
};

}  // namespace qzr::app
