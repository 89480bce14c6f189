#pragma once

#include <string>
#include <string_view>

namespace qzr::platform {

// The status bar as failed requests report to it; the user interface registers its own.
class IStatusBar {
public:
    virtual ~IStatusBar() = default;
    // Shows an error on every tab; an equal message already shown is removed first.
    virtual void ShowError(const std::string& text, double fadeSeconds) = 0;
    // Shows a message that is no error on every tab, equal messages replaced the same way.
    virtual void ShowMessage(const std::string& text, double fadeSeconds) = 0;
};

// Localised texts by term key; the localisation service registers its own. Without one the key is shown.
class ITermLocalizer {
public:
    virtual ~ITermLocalizer() = default;
    virtual std::string Localize(std::string_view termKey) const = 0;
};

}  // namespace qzr::platform
