/*
 * Decides whether a path from a command may be written, writes bytes to it and expands environment
 * variables in path texts. The check resolves the folder first and compares real folders only,
 * then looks at the file itself without following a link. Writing refuses a link at the last step
 * again, because the file may have changed since the check.
 */
#include "api/controller/SavePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qzr::api {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(std::string_view path, const std::string& cause) {
    throw std::runtime_error("The file " + std::string(path) + " may not be written: " + cause);
}

// Compares whole path steps, not characters: "/a/bc" is not inside "/a/b", while a folder counts
// as inside itself.
bool Inside(const fs::path& path, const fs::path& folder) {
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

fs::path SavePath::Check(std::string_view text, const std::vector<fs::path>& folders) {
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        Refuse(text, "no path is given");
    }
    const fs::path path(text);
    if (!path.is_absolute()) {
        Refuse(text, "the path is not absolute");
    }
    // Tested on the text as given, because resolving the folder below would make such steps
    // disappear.
    for (const fs::path& step : path.relative_path()) {
        if (step == ".." || step == ".") {
            Refuse(text, "the path holds a \"..\" or \".\" step");
        }
    }
    if (!path.has_filename()) {
        Refuse(text, "the path names no file");
    }
    std::error_code error;
    const fs::path folder = fs::canonical(path.parent_path(), error);
    if (error || !fs::is_directory(folder)) {
        Refuse(text, "its folder does not exist");
    }
    // An allowed folder that cannot be resolved admits nothing, and an empty list refuses every
    // path.
    const bool allowed = std::any_of(folders.begin(), folders.end(), [&](const fs::path& given) {
        std::error_code none;
        const fs::path real = fs::canonical(given, none);
        return !none && Inside(folder, real);
    });
    if (!allowed) {
        Refuse(text, "it lies outside the folders the commands may write to");
    }
    const fs::path target = folder / path.filename();
    // Looks at the link itself, so a link to a plain file is refused too. A file that does not
    // exist yet passes.
    const fs::file_status status = fs::symlink_status(target, error);
    if (!error && fs::exists(status) && !fs::is_regular_file(status)) {
        Refuse(text, "it is there and is no plain file");
    }
    return target;
}

void SavePath::Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        throw std::runtime_error("The file " + path.string() + " cannot be written: " + std::strerror(errno));
    }
    std::size_t written = 0;
    // One call may write only part of the bytes, so the loop goes on from where it stopped and
    // repeats a call that a signal interrupted.
    while (written < bytes.size()) {
        const ssize_t step = ::write(file, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            // Copied before closing, which may change `errno`.
            const std::string cause = std::strerror(errno);
            ::close(file);
            throw std::runtime_error("The file " + path.string() + " cannot be written: " + cause);
        }
        written += static_cast<std::size_t>(step);
    }
    // Some write errors are reported only on closing.
    if (::close(file) != 0) {
        throw std::runtime_error("The file " + path.string() + " cannot be written: " + std::strerror(errno));
    }
}

std::string SavePath::ExpandEnvironmentVariables(std::string_view path) {
    std::string expanded;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t open = path.find('%', at);
        const std::size_t close = open == std::string_view::npos ? open : path.find('%', open + 1);
        if (close == std::string_view::npos) {
            expanded += path.substr(at);
            break;
        }
        expanded += path.substr(at, open - at);
        const std::string name(path.substr(open + 1, close - open - 1));
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        // A variable set to an empty text counts as set and is replaced by nothing. Values are not
        // expanded again.
        if (value != nullptr) {
            expanded += value;
            at = close + 1;
        } else {
            // Not a name: the first "%" stays, and the second may open one.
            expanded += '%';
            // In "100%/%HOME%" the first pair encloses "/", which is not set, so one "%" is kept
            // and the search resumes behind it, where "%HOME%" is found.
            at = open + 1;
        }
    }
    return expanded;
}

}  // namespace qzr::api
