#pragma once

#include <string>

namespace qzr::platform {

// The system clipboard's text. The desktop app installs the windowing toolkit's clipboard; headless
// runs and tests keep the text in memory.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
};

}  // namespace qzr::platform
