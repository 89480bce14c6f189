#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::platform {

enum class TextEncoding {
    Utf8,     // no byte order mark
    Utf8Bom,  // UTF-8 written with its byte order mark
    Utf16LE,  // with mark
    Utf16BE,  // with mark
};

enum class FileMode { CreateNew, Create, Open, OpenOrCreate, Truncate, Append };
enum class SearchOption { TopDirectoryOnly, AllDirectories };

// Pass-through file and folder operations. Failures of the file system reach the caller as
// base::IOError (or std::filesystem::filesystem_error) with the system's reason.
class CustomIO {
public:
    static bool FileExists(const std::string& path);
    // The encoding is recognised from a byte order mark, UTF-8 otherwise; the mark is not part of the text.
    static std::string FileReadAllText(const std::string& infoFilePath);
    // In the given encoding; a matching byte order mark is skipped.
    static std::string FileReadAllText(const std::string& infoFilePath, TextEncoding encoding);
    // Lines split at "\n", "\r\n" or "\r"; no empty last line for a final line break.
    static std::vector<std::string> FileReadAllLines(const std::string& infoFilePath);
    // Reads a file also while another writer holds it open.
    static std::vector<std::uint8_t> FileReadAllBytes(const std::string& infoFilePath);
    // Creates or empties the file, open for reading and writing.
    static std::unique_ptr<std::fstream> FileCreate(const std::string& path);
    static std::unique_ptr<std::fstream> FileOpen(const std::string& path, FileMode modifier);
    // UTF-8 without a byte order mark, replacing the file.
    static void FileWriteAllText(const std::string& path, std::string_view content);
    // In the encoding, with its byte order mark where it has one.
    static void FileWriteAllText(const std::string& path, std::string_view content, TextEncoding encoding);
    static void FileWriteAllBytes(const std::string& path, const std::vector<std::uint8_t>& content);
    // A missing file is no error.
    static void FileDelete(const std::string& path);

    static bool DirectoryExists(const std::string& directory);
    // With its missing parents.
    static void DirectoryCreateDirectory(const std::string& directory);
    static void DirectoryDelete(const std::string& directory, bool recursive);
    static std::vector<std::string> DirectoryGetDirectories(const std::string& directory);
    static std::vector<std::string> DirectoryGetFiles(const std::string& directory);
    // "*" and "?" in the pattern match within a file name.
    static std::vector<std::string> DirectoryGetFiles(const std::string& path, std::string_view searchPattern,
                                                      SearchOption searchOption);
    // Absent for a root.
    static std::optional<std::string> DirectoryPathGetParentFullName(const std::string& path);
    static std::vector<std::string> DirectoryGetLogicalDrives();
    static std::string PathGetFileName(std::string_view path);
};

}  // namespace qzr::platform
