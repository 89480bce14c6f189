#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qzr::platform {
class StoredSettings;
}

namespace qzr::shell {

// The device's preferred language codes, first choice first, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> DeviceLanguages();

// Lets the libraries below the shell read terms through platform::ITermLocalizer (once).
void RegisterTermLocalizer();

// Starts the localisation: the language remembered in `settings` (key "Language"), else the device's,
// else English; `language` (a code from the command line) overrides both and counts as the user's
// choice. Every later switch is remembered in `settings`. Registers the term localizer for the libraries
// below the shell. Returns a message for a code no language has (the start language stays).
std::optional<std::string> InstallLocalization(platform::StoredSettings* settings,
                                               const std::optional<std::string>& language);

}  // namespace qzr::shell
