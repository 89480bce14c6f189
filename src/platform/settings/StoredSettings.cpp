#include "platform/settings/StoredSettings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "shared/io/PrivateFolder.h"

namespace qzr::platform {

namespace {

std::mutex currentMutex;
std::shared_ptr<StoredSettings> current;

void WriteWhole(int fd, const std::string& text, const std::filesystem::path& path) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw base::IOError("Cannot write " + path.string() + ": " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

StoredSettings::StoredSettings(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

std::filesystem::path StoredSettings::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "qzr-viewer";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".config" / "qzr-viewer";
    }
    // Without HOME, the account's own home folder; never a shared folder such as the temporary one.
    if (const passwd* account = ::getpwuid(::geteuid());
        account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
        return std::filesystem::path(account->pw_dir) / ".config" / "qzr-viewer";
    }
    throw base::IOError("No home folder to keep the settings in: set HOME or XDG_CONFIG_HOME");
}

StoredSettings& StoredSettings::Current() {
    std::lock_guard lock(currentMutex);
    if (!current) {
        current = std::make_shared<StoredSettings>(DefaultFolder() / FileName);
    }
    return *current;
}

void StoredSettings::SetCurrent(std::shared_ptr<StoredSettings> settings) {
    std::lock_guard lock(currentMutex);
    current = std::move(settings);
}

void StoredSettings::Load() {
    std::error_code ec;
    if (!std::filesystem::exists(_file, ec)) {
        return;
    }
    std::ifstream in(_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
        auto json = nlohmann::json::parse(text.str());
        if (!json.is_object()) {
            throw base::FormatError("not a JSON object");
        }
        for (const auto& [key, value] : json.items()) {
            if (value.is_string()) {
                _values[key] = value.get<std::string>();
            } else {
                _otherValues[key] = value.dump();
            }
        }
    } catch (const std::exception& e) {
        _values.clear();
        _otherValues.clear();
        std::filesystem::path aside = _file;
        aside += ".unreadable";
        std::filesystem::copy_file(_file, aside, std::filesystem::copy_options::overwrite_existing, ec);
        core::Logger().LogError("Stored settings could not be read and were kept as " + aside.string() +
                                ": " + e.what());
    }
}

bool StoredSettings::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    return _values.find(key) != _values.end();
}

std::optional<std::string> StoredSettings::GetString(std::string_view key) const {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) {
        return std::nullopt;
    }
    return it->second;
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    _values.insert_or_assign(std::string(key), std::string(value));
    if (auto other = _otherValues.find(key); other != _otherValues.end()) {
        _otherValues.erase(other);
    }
}

void StoredSettings::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it != _values.end()) {
        _values.erase(it);
    }
    if (auto other = _otherValues.find(key); other != _otherValues.end()) {
        _otherValues.erase(other);
    }
}

void StoredSettings::Save() {
    std::string text;
    {
        std::lock_guard lock(_mutex);
        // In the order of the keys, as the values alone are kept.
        std::map<std::string_view, core::OrderedJson> members;
        for (const auto& [key, value] : _values) {
            members.emplace(key, value);
        }
        for (const auto& [key, text] : _otherValues) {
            members.emplace(key, core::OrderedJson::parse(text));
        }
        core::OrderedJson json = core::OrderedJson::object();
        for (auto& [key, value] : members) {
            json[std::string(key)] = std::move(value);
        }
        text = json.dump(2);
    }
    shared::EnsurePrivateFolder(Folder(), "settings folder");
    // A new file of a unique name, created exclusively (mode 0600): a file or link planted beside the
    // settings is never opened, let alone written through.
    std::string pattern = _file.string() + ".XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        throw base::IOError("Cannot write " + pattern + ": " + std::strerror(errno));
    }
    const std::filesystem::path temp = pattern;
    try {
        WriteWhole(fd, text, temp);
        if (::fsync(fd) != 0) {
            throw base::IOError("Cannot write " + temp.string() + ": " + std::strerror(errno));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temp.c_str(), _file.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        throw base::IOError("Cannot replace " + _file.string() + ": " + std::strerror(error));
    }
}

}  // namespace qzr::platform
