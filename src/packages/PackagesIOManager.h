#pragma once

// Reading and writing package files, whichever way they come: the format goes by the file's extension
// (".json" or ".xlsx", ignoring case), a read is all or nothing, and the first message of a faulty file is
// what the user is told, under a title that counts them. The packages panel loads, saves and copies its
// packages through it, and the object tree's package objects read their project files through it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packages/PackageJson.h"
#include "packages/PackageWorkbook.h"

namespace qzr::packages {

class PackagesIOManager {
public:
    enum class Format { None, Json, Workbook };
    static Format FormatOf(std::string_view path);

    // The packages of a file's bytes, read in the format of `url`; neither format reads nothing.
    static LoadingResult Read(std::string_view url, std::span<const std::uint8_t> bytes);
    static LoadingResult Read(Format format, std::span<const std::uint8_t> bytes);
    // As Read; an empty file or a faulty one gives the message to show (empty on success).
    static LoadingResult LoadContent(std::string_view url, std::span<const std::uint8_t> bytes,
                                     std::string& message);
    // The error box of a result with messages: "The import found 2 errors." and the first message with its
    // line.
    static std::string ErrorTitle(const LoadingResult& result);
    static std::string FirstError(const LoadingResult& result);

    // The paths ("Folder/Package") of the packages below `rootFolder` that have no conditions. A package
    // file cannot hold them (its readers refuse such a package, and with it the whole file), so a save
    // leaves them out and says which.
    static std::vector<std::string> PackagesWithoutConditions(const PackageFolder& rootFolder);
    // What the user is told when a save left packages out; empty when it left none out.
    static std::string LeftOutNotice(const std::vector<std::string>& leftOut);

    // Writes the tree below `rootFolder` in the format of `path` (JSON for any other extension), beside the
    // file first so that a failed write leaves a former file whole, without the packages that have no
    // conditions; `notice` (when given) becomes LeftOutNotice of those. False with `message` on failure.
    static bool SaveFile(const std::string& path, const PackageFolder& rootFolder, std::string& message,
                         std::string* notice = nullptr);
    // Where a save asks the user for its file: given the extension filter and what to do with the path
    // the user confirms (the file chooser of the window).
    using ChooseSavePath =
        std::function<void(const std::string& filter, std::function<void(const std::string& path)> onChosen)>;
    // Asks for a file ("xlsx|json") and writes the tree below the folder `rootFolder` gives (none: its
    // owner went meanwhile, nothing is written) there; the message of a failed write goes to `onMessage`
    // as an error, the notice of packages left out as no error.
    static void SavePackage(const ChooseSavePath& choose, std::function<const PackageFolder*()> rootFolder,
                            std::function<void(const std::string& message, bool isError)> onMessage);
    // A copy of `package` (same name, same conditions) read into `parent`, through its JSON form.
    static LoadingResult Duplicate(const IPackageDefinition& package, PackageFolder& parent);
};

}  // namespace qzr::packages
