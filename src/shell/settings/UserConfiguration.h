#pragma once

// The user's own configuration file, "userConfig.qzr" in the program's folder of the user's
// configuration directory (XDG): the settings the user changed, in the configuration file format. It is
// read at start-up after the default configurations, and written again whenever the user changes a
// setting in the settings panel. It lies beside the stored settings (platform::StoredSettings).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/state/ConfigKey.h"
#include "core/text/Value.h"
#include "shell/settings/ConfigModel.h"

namespace qzr::shell::settings {

class UserConfiguration {
public:
    static constexpr const char* FileName = "userConfig.qzr";

    // The file; by default in platform::StoredSettings' folder.
    static std::filesystem::path File();
    static void SetFile(std::optional<std::filesystem::path> file);

    // The file's text, or none when there is none.
    static std::optional<std::string> ReadText();
    // Stores one setting and writes the file (atomically). Errors are logged.
    static void Record(SettingKeys key, Json value);
    static void RecordGuiState(core::ConfigKey key, const core::Value& value);
};

}  // namespace qzr::shell::settings
