/*
 * Keeps the user's settings in one JSON file and changes them one at a time. Record reads the file
 * afresh, upgrades the document, lets SetInDocument place the value and writes the whole text
 * back; RecordGuiState is the way into it for GUI state values. No document is held between calls,
 * only the path that SetFile may override. A file that cannot be read or parsed is moved aside
 * before a new one is written.
 */
#include "shell/settings/UserConfiguration.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/ReplaceFile.h"
#include "platform/settings/StoredSettings.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/Filters.h"
#include "shell/settings/LegacyConfigAdapter.h"
#include "shell/settings/SettingsLoader.h"

namespace qzr::shell::settings {

namespace {

using Terms = ScriptLocalization::ControllerScripts_Settings_UserConfiguration;

std::optional<std::filesystem::path>& FileOverride() {
    static std::optional<std::filesystem::path> file;
    return file;
}

// Configuration files are small; a larger one is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

void Tell(const std::string& text) {
    core::Logger().LogError(text);
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

// Record needs these kept apart: an absent file is started anew, one too large is refused, an
// unreadable one is moved aside.
enum class FileState { Absent, Read, TooLarge, Unreadable };

FileState ReadFile(const std::filesystem::path& file, std::string& text, std::string& cause) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return FileState::Absent;
    }
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        cause = error.message();
        return FileState::Unreadable;
    }
    // A file of exactly 67108864 bytes is still read; one byte more is refused.
    if (size > kMaxFileBytes) {
        return FileState::TooLarge;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Tests the input and not content: inserting an empty buffer sets the fail bit of content
    // only. A file of zero bytes therefore counts as Read with an empty text, while a file that
    // did not open ends here.
    if (!in) {
        cause = "it cannot be read";
        return FileState::Unreadable;
    }
    text = content.str();
    return FileState::Read;
}

// A name beside the file that holds nothing yet.
std::filesystem::path FreeNameBeside(const std::filesystem::path& file) {
    std::error_code error;
    for (int number = 1;; ++number) {
        std::filesystem::path aside = file;
        aside += number == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(number);
        // symlink_status does not follow links, so a name held by a dangling link counts as used.
        // For a.json the names tried are a.json.unreadable, a.json.unreadable-2 and so on.
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error))) {
            return aside;
        }
    }
}

// The value that comes into force is the one of the first block that names the key and applies here
// (the common blocks first, then the user's); a key named nowhere goes to the first block of its area
// that applies everywhere, or to a new one.
void SetInDocument(Json& document, SettingKeys key, Json value) {
    for (const char* member : {LegacyConfigAdapter::CommonSettings, LegacyConfigAdapter::UserSettings}) {
        const auto blocks = document.find(member);
        if (blocks == document.end() || !blocks->is_array()) {
            continue;
        }
        for (Json& block : *blocks) {
            if (!block.is_object() || !Filtering::Filter::Parse(block)->IsIncluded()) {
                continue;
            }
            for (auto& [name, stored] : block.items()) {
                if (name != Filtering::FilterMock::Identifier && SettingKeyFromName(name, true) == key) {
                    // Only this first match is changed, even if it sits in a block of the other
                    // area; a value put in a later block would be overruled by it.
                    stored = std::move(value);
                    return;
                }
            }
        }
    }
    const SettingAreaRelation areas;
    const char* member = areas.GetArea(key) == SettingAreas::Common ? LegacyConfigAdapter::CommonSettings
                                                                    : LegacyConfigAdapter::UserSettings;
    Json& blocks = document[member];
    if (!blocks.is_array()) {
        blocks = Json::array();
    }
    const std::string name(ToString(key));
    for (Json& block : blocks) {
        // A filtered block applies only under its condition, so the value goes to one without: of
        // two blocks where only the first has a filter, the second takes it.
        if (block.is_object() && !block.contains(Filtering::FilterMock::Identifier)) {
            block[name] = std::move(value);
            return;
        }
    }
    Json block = Json::object();
    block[name] = std::move(value);
    blocks.push_back(std::move(block));
}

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
    const auto file = File();
    std::string text;
    std::string cause;
    // Every state but Read ends as nullopt, and only an absent file does so without a log entry.
    // An empty file gives an empty string.
    switch (ReadFile(file, text, cause)) {
        case FileState::Absent:
            return std::nullopt;
        case FileState::TooLarge:
            core::Logger().LogError("The user configuration " + file.string() +
                                    " is too large and is not read");
            return std::nullopt;
        case FileState::Unreadable:
            core::Logger().LogError("The user configuration " + file.string() + " cannot be read: " + cause);
            return std::nullopt;
        case FileState::Read:
            break;
    }
    return text;
}

bool UserConfiguration::Record(SettingKeys key, Json value) {
    const auto file = File();
    const std::string name(ToString(key));
    // The isolation-plan service's login has no written form: credentials stay out of files.
    if (key == SettingKeys::Orm || !SettingAreaRelation().HasEntry(key)) {
        // A key without an area ends here too, since SetInDocument needs the area to choose the
        // block list.
        core::Logger().LogError("Error saving key: " + name);
        return false;
    }
    std::string text;
    std::string cause;
    const FileState state = ReadFile(file, text, cause);
    // Returns before anything is moved or written, so the large file stays untouched.
    if (state == FileState::TooLarge) {
        Tell(core::Format(Terms::TXT_TooLarge(), file.string(), name));
        return false;
    }
    Json document;
    if (state == FileState::Read) {
        try {
            document = Json::parse(text);
            // Supplies the stored version for Upgrade, and has to run before document is moved
            // from.
            const auto model = GlobalConfigModel::Read(document);
            document = LegacyConfigAdapter::Upgrade(std::move(document), model->ConfigVersion);
        } catch (const std::exception& error) {
            cause = error.what();
            // The document may already be moved from when Upgrade throws, so it is set to null,
            // the mark tested next.
            document = nullptr;
        }
    }
    if (state == FileState::Unreadable || (state == FileState::Read && document.is_null())) {
        // Never write over a file that could not be read: it stays beside the new one.
        const auto aside = FreeNameBeside(file);
        std::error_code error;
        std::filesystem::rename(file, aside, error);
        // If the rename fails nothing is written, so the unread file keeps its place.
        if (error) {
            Tell(core::Format(Terms::TXT_CannotWrite(), file.string(), name, error.message()));
            return false;
        }
        Tell(core::Format(Terms::TXT_KeptAside(), file.string(), cause, aside.string()));
        document = nullptr;
    }
    if (!document.is_object()) {
        document = Json::object();
        document["ConfigVersion"] = GlobalConfigModel::CurrentConfigVersion;
    }
    SetInDocument(document, key, std::move(value));
    try {
        // A folder made here is the owner's alone, as the stored settings keep theirs.
        if (std::filesystem::create_directories(file.parent_path())) {
            // create_directories answers true only when it made a folder, so one that was there
            // keeps its permissions.
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
        }
        std::string written;
        try {
            // A failure to lay the text out does not stop the save; the plain dump is written
            // instead. If that dump throws as well, the outer handler reports it before the file
            // is touched.
            written = FormatJson(document.dump());
        } catch (const std::exception&) {
            written = document.dump();
        }
        platform::ReplaceFileContent(file, written);
    } catch (const std::exception& error) {
        Tell(core::Format(Terms::TXT_CannotWrite(), file.string(), name, error.what()));
        return false;
    }
    return true;
}

bool UserConfiguration::RecordGuiState(core::ConfigKey key, const core::Value& value) {
    const auto setting = SettingKeyFromName(core::ToString(key), false);
    // None is not recorded, so false means either that there was nothing to write or that Record
    // failed.
    if (setting && *setting != SettingKeys::Unknown && !value.IsNone()) {
        return Record(*setting, GuiValueToJson(value));
    }
    return false;
}

}  // namespace qzr::shell::settings
