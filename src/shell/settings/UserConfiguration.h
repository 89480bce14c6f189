#pragma once

// The user's own configuration file, "userConfig.qzr" in the program's folder of the user's
// configuration directory (XDG): the settings the user changed, in the configuration file format. It is
// read at start-up after the default configurations, and a setting the user changes in the settings
// panel is written into it. Only that setting changes: views, comments, the blocks of other devices
// and users and members of other versions stay as they are. It lies beside the stored settings
// (platform::StoredSettings).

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
    // Stores one setting and writes the file (atomically); true when it is on disk. A file that cannot
    // be read as a configuration is kept beside it under a name of its own and a new one is begun; a
    // file too large to be ours is left alone. Whatever goes wrong is logged and shown to the user.
    static bool Record(SettingKeys key, Json value);
    static bool RecordGuiState(core::ConfigKey key, const core::Value& value);
};

}  // namespace qzr::shell::settings
