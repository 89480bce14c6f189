#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::platform {

// Small per-user state kept across runs: text values under text keys, held in one JSON object in the
// user's configuration folder. Writes change the values in memory only; Save() writes the file, so
// callers save after every write.
//
// The file is replaced atomically, in a folder of its owner's that nobody else may write to, and is
// readable by its owner only, because some values are
// credentials (encrypted, but still nobody else's business). A file that cannot be read is kept aside
// as "<name>.unreadable" before anything is written over it.
class StoredSettings {
public:
    explicit StoredSettings(std::filesystem::path file);

    // "$XDG_CONFIG_HOME/qzr-viewer", or "~/.config/qzr-viewer" without it (the account's home folder
    // when HOME is not set). Raises base::IOError when there is no home folder at all.
    static std::filesystem::path DefaultFolder();
    static constexpr std::string_view FileName = "settings.json";

    // The settings of this user, created in the default folder on first use.
    static StoredSettings& Current();
    // Replaces the process-wide settings (tests, or a program that keeps them elsewhere); null goes back
    // to the default file on next use.
    static void SetCurrent(std::shared_ptr<StoredSettings> settings);

    const std::filesystem::path& File() const { return _file; }
    std::filesystem::path Folder() const { return _file.parent_path(); }

    bool HasKey(std::string_view key) const;
    std::optional<std::string> GetString(std::string_view key) const;
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    // Writes every value to the file. Raises base::IOError when the file cannot be written.
    void Save();

private:
    void Load();

    std::filesystem::path _file;
    mutable std::mutex _mutex;
    std::map<std::string, std::string, std::less<>> _values;
    // Members that are no text (another version's), as their JSON text: written again as read.
    std::map<std::string, std::string, std::less<>> _otherValues;
};

}  // namespace qzr::platform
