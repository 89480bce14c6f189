#include "platform/access/CustomIO.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/Errors.h"
#include "core/text/Utf8.h"

namespace qzr::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw base::IOError(what + " '" + path + "': " + std::strerror(errno));
}

// The whole file appended to `bytes`: room for the size the file has when opened, then filled from a
// small buffer as the reads deliver, so that the result is written once, never zeroed first; a file that
// grows or shrinks meanwhile still reads to its end.
template <typename Bytes>
void ReadInto(const std::string& path, Bytes& bytes) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        Fail("Could not open file", path);
    }
    struct Closer {
        int file;
        ~Closer() { ::close(file); }
    } closer{file};
    struct stat status {};
    if (::fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        Fail("Could not read file", path);
    }
    if (status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char chunk[1 << 16];
    while (true) {
        const ssize_t read = ::read(file, chunk, sizeof chunk);
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Could not read file", path);
        }
        if (read == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
}

std::string ReadRaw(const std::string& path) {
    std::string bytes;
    ReadInto(path, bytes);
    return bytes;
}

void WriteRaw(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Fail("Could not open file", path);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        Fail("Could not write file", path);
    }
}

std::string Utf16Bytes(std::string_view text, bool bigEndian) {
    std::u16string units = core::Utf8::ToUtf16(text);
    std::string out;
    out.reserve(units.size() * 2 + 2);
    auto put = [&](char16_t u) {
        char hi = static_cast<char>(u >> 8);
        char lo = static_cast<char>(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    };
    put(0xFEFF);
    for (char16_t u : units)
        put(u);
    return out;
}

std::vector<std::string> List(const std::string& directory, bool wantDirectories) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (wantDirectories ? entry.is_directory() : entry.is_regular_file()) {
            out.push_back(fs::absolute(entry.path()).string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

bool CustomIO::FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string CustomIO::FileReadAllText(const std::string& infoFilePath) {
    return core::Utf8::DecodeText(ReadRaw(infoFilePath));
}

std::string CustomIO::FileReadAllText(const std::string& infoFilePath, TextEncoding encoding) {
    std::string bytes = ReadRaw(infoFilePath);
    auto mark = core::Utf8::DetectByteOrderMark(bytes);
    switch (encoding) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf8Bom:
            if (mark == core::Utf8::ByteOrderMark::Utf8)
                bytes.erase(0, 3);
            return core::Utf8::ReplaceInvalid(bytes);
        case TextEncoding::Utf16LE:
            if (mark == core::Utf8::ByteOrderMark::Utf16LE)
                bytes.erase(0, 2);
            return core::Utf8::FromUtf16Bytes(bytes, false);
        case TextEncoding::Utf16BE:
            if (mark == core::Utf8::ByteOrderMark::Utf16BE)
                bytes.erase(0, 2);
            return core::Utf8::FromUtf16Bytes(bytes, true);
    }
    return bytes;
}

std::vector<std::string> CustomIO::FileReadAllLines(const std::string& infoFilePath) {
    std::string text = FileReadAllText(infoFilePath);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::vector<std::uint8_t> CustomIO::FileReadAllBytes(const std::string& infoFilePath) {
    std::vector<std::uint8_t> bytes;
    ReadInto(infoFilePath, bytes);
    return bytes;
}

std::unique_ptr<std::fstream> CustomIO::FileCreate(const std::string& path) {
    return FileOpen(path, FileMode::Create);
}

std::unique_ptr<std::fstream> CustomIO::FileOpen(const std::string& path, FileMode modifier) {
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    std::ios::openmode mode = std::ios::binary | std::ios::in | std::ios::out;
    switch (modifier) {
        case FileMode::CreateNew:
            if (exists) {
                errno = EEXIST;
                Fail("The file already exists", path);
            }
            mode |= std::ios::trunc;
            break;
        case FileMode::Create:
            mode |= std::ios::trunc;
            break;
        case FileMode::Open:
            if (!exists) {
                errno = ENOENT;
                Fail("Could not find file", path);
            }
            break;
        case FileMode::OpenOrCreate:
            if (!exists) {
                std::ofstream touch(path, std::ios::binary);
            }
            break;
        case FileMode::Truncate:
            if (!exists) {
                errno = ENOENT;
                Fail("Could not find file", path);
            }
            mode |= std::ios::trunc;
            break;
        case FileMode::Append:
            mode = std::ios::binary | std::ios::out | std::ios::app;
            break;
    }
    auto stream = std::make_unique<std::fstream>(path, mode);
    if (!*stream) {
        Fail("Could not open file", path);
    }
    return stream;
}

void CustomIO::FileWriteAllText(const std::string& path, std::string_view content) {
    WriteRaw(path, content);
}

void CustomIO::FileWriteAllText(const std::string& path, std::string_view content, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            WriteRaw(path, content);
            return;
        case TextEncoding::Utf8Bom:
            WriteRaw(path, "\xEF\xBB\xBF" + std::string(content));
            return;
        case TextEncoding::Utf16LE:
            WriteRaw(path, Utf16Bytes(content, false));
            return;
        case TextEncoding::Utf16BE:
            WriteRaw(path, Utf16Bytes(content, true));
            return;
    }
}

void CustomIO::FileWriteAllBytes(const std::string& path, const std::vector<std::uint8_t>& content) {
    WriteRaw(path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

void CustomIO::FileDelete(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Fail("Could not delete file", path);
    }
}

bool CustomIO::DirectoryExists(const std::string& directory) {
    std::error_code ec;
    return fs::is_directory(directory, ec);
}

void CustomIO::DirectoryCreateDirectory(const std::string& directory) {
    fs::create_directories(directory);
}

void CustomIO::DirectoryDelete(const std::string& directory, bool recursive) {
    if (!fs::is_directory(directory)) {
        throw fs::filesystem_error("Could not find a part of the path", directory,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
    if (recursive) {
        fs::remove_all(directory);
    } else {
        fs::remove(directory);
    }
}

std::vector<std::string> CustomIO::DirectoryGetDirectories(const std::string& directory) {
    return List(directory, true);
}

std::vector<std::string> CustomIO::DirectoryGetFiles(const std::string& directory) {
    return List(directory, false);
}

std::vector<std::string> CustomIO::DirectoryGetFiles(const std::string& path, std::string_view searchPattern,
                                                     SearchOption searchOption) {
    std::string pattern(searchPattern);
    std::vector<std::string> out;
    auto consider = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file() &&
            ::fnmatch(pattern.c_str(), entry.path().filename().c_str(), FNM_NOESCAPE) == 0) {
            out.push_back(fs::absolute(entry.path()).string());
        }
    };
    if (searchOption == SearchOption::AllDirectories) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            consider(entry);
    } else {
        for (const auto& entry : fs::directory_iterator(path))
            consider(entry);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> CustomIO::DirectoryPathGetParentFullName(const std::string& path) {
    fs::path full = fs::absolute(path).lexically_normal();
    if (full.has_filename() == false && full.has_relative_path()) {
        full = full.parent_path();  // "a/b/" names "a/b"
    }
    if (!full.has_relative_path()) {
        return std::nullopt;
    }
    return full.parent_path().string();
}

std::vector<std::string> CustomIO::DirectoryGetLogicalDrives() {
    return {"/"};
}

std::string CustomIO::PathGetFileName(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qzr::platform
