#include "platform/settings/StoredSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"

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
    std::filesystem::path base = (home != nullptr && *home != '\0') ? std::filesystem::path(home)
                                                                    : std::filesystem::temp_directory_path();
    return base / ".config" / "qzr-viewer";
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
            }
        }
    } catch (const std::exception& e) {
        _values.clear();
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
}

void StoredSettings::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it != _values.end()) {
        _values.erase(it);
    }
}

void StoredSettings::Save() {
    std::string text;
    {
        std::lock_guard lock(_mutex);
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        for (const auto& [key, value] : _values) {
            json[key] = value;
        }
        text = json.dump(2);
    }
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    if (ec) {
        throw base::IOError("Cannot create " + Folder().string() + ": " + ec.message());
    }
    std::filesystem::path temp = _file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw base::IOError("Cannot write " + temp.string() + ": " + std::strerror(errno));
    }
    try {
        ::fchmod(fd, 0600);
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
