#include "shell/settings/UserConfiguration.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/logging/IDebugLogger.h"
#include "platform/settings/StoredSettings.h"
#include "shell/settings/SettingsLoader.h"

namespace qzr::shell::settings {

namespace {

std::optional<std::filesystem::path>& FileOverride() {
    static std::optional<std::filesystem::path> file;
    return file;
}

// Configuration files are small; a larger one is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

}  // namespace

std::filesystem::path UserConfiguration::File() {
    if (FileOverride()) {
        return *FileOverride();
    }
    return platform::StoredSettings::Current().Folder() / FileName;
}

void UserConfiguration::SetFile(std::optional<std::filesystem::path> file) {
    FileOverride() = std::move(file);
}

std::optional<std::string> UserConfiguration::ReadText() {
    std::error_code error;
    const auto file = File();
    if (!std::filesystem::exists(file, error)) {
        return std::nullopt;
    }
    if (std::filesystem::file_size(file, error) > kMaxFileBytes) {
        core::Logger().LogError("The user configuration " + file.string() + " is too large and is not read");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void UserConfiguration::Record(SettingKeys key, Json value) {
    const auto file = File();
    try {
        std::shared_ptr<GlobalConfigModel> model;
        if (const auto text = ReadText()) {
            model = GlobalConfigModel::FromJson(*text);
            if (!model) {
                // Never write over a file that could not be read: keep it aside.
                std::filesystem::rename(file, file.string() + ".unreadable");
            }
        }
        if (!model) {
            model = std::make_shared<GlobalConfigModel>();
        }
        model->Settings->SetData(key, std::move(value));
        ConfigAreaSettings areas;
        areas.Set(ConfigAreas::User, true);
        areas.Set(ConfigAreas::Common, true);
        // A folder made here is the owner's alone, as the stored settings keep theirs.
        if (std::filesystem::create_directories(file.parent_path())) {
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
        }
        const auto temporary = file.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << model->ToJson(areas);
            out.flush();
            if (!out) {
                throw std::runtime_error("cannot write " + temporary);
            }
        }
        std::filesystem::rename(temporary, file);
    } catch (const std::exception& error) {
        core::Logger().LogError("The user configuration " + file.string() +
                                " cannot be written: " + error.what());
    }
}

void UserConfiguration::RecordGuiState(core::ConfigKey key, const core::Value& value) {
    const auto setting = SettingKeyFromName(core::ToString(key), false);
    if (setting && *setting != SettingKeys::Unknown && !value.IsNone()) {
        Record(*setting, GuiValueToJson(value));
    }
}

}  // namespace qzr::shell::settings
