/*
 * Reads and writes package trees as JSON or as a workbook, choosing the format by the ending of
 * the path. Loading turns the loader's errors into one message for the user, while saving writes a
 * temporary file and renames it over the target. Packages without conditions are gathered before a
 * save, so that the user can be told of them. Copying a package goes through its JSON text.
 */
#include "packages/PackagesIOManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "shell/localization/ScriptLocalization.h"

namespace qzr::packages {

namespace {

using IO = shell::ScriptLocalization::UIScripts_Packages_IO_PackagesIOManager;

// Only `text` is lowered, so `end` must be given in lower case: "A.JSON" ends with ".json". The
// size check keeps the backward comparison from running past the start of a shorter text.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

// Fills in the first occurrence only; a text without the key comes back unchanged.
std::string Replace(std::string text, std::string_view key, const std::string& value) {
    if (const auto at = text.find(key); at != std::string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

// The ending must be the very last characters: "a.json?x=1" has no format.
PackagesIOManager::Format PackagesIOManager::FormatOf(std::string_view path) {
    if (EndsWith(path, ".json")) {
        return Format::Json;
    }
    return EndsWith(path, ".xlsx") ? Format::Workbook : Format::None;
}

LoadingResult PackagesIOManager::Read(std::string_view url, std::span<const std::uint8_t> bytes) {
    return Read(FormatOf(url), bytes);
}

LoadingResult PackagesIOManager::Read(Format format, std::span<const std::uint8_t> bytes) {
    switch (format) {
        case Format::Json:
            return JsonLoader().ParseRawJson(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        case Format::Workbook:
            return ExcelLoader().Load(bytes);
        case Format::None:
            break;
    }
    // An unknown format gives an empty result without errors.
    return {};
}

LoadingResult PackagesIOManager::LoadContent(std::string_view url, std::span<const std::uint8_t> bytes,
                                             std::string& message) {
    message.clear();
    // Checked before the empty bytes, so a file of another kind gives no message even when it is
    // empty.
    if (FormatOf(url) == Format::None) {
        return {};
    }
    if (bytes.empty()) {
        message = Replace(IO::TXT_FileIsEmpty(), "{URL}", std::string(url));
        return {};
    }
    LoadingResult result = Read(url, bytes);
    if (result.HasErrors()) {
        // Three lines: the title with the count, the url, and the first error alone.
        message = ErrorTitle(result) + "\n" + std::string(url) + "\n" + FirstError(result);
    }
    return result;
}

std::string PackagesIOManager::ErrorTitle(const LoadingResult& result) {
    return Replace(result.Errors.size() == 1 ? IO::TXT_ImportError() : IO::TXT_ImportErrors(), "{NUM_ERRORS}",
                   std::to_string(result.Errors.size()));
}

// The error's own text already starts with its row, as in "[5]: Parameter 7 must be a number", so
// only the word goes in front.
std::string PackagesIOManager::FirstError(const LoadingResult& result) {
    return result.Errors.empty() ? std::string() : IO::TXT_Line() + " " + result.Errors.front().ToString();
}

std::vector<std::string> PackagesIOManager::PackagesWithoutConditions(const PackageFolder& rootFolder) {
    std::vector<std::string> paths;
    for (const PackageDefinition* package : rootFolder.AllPackages()) {
        if (package->Conditions.empty()) {
            std::string path;
            for (const auto& part : package->Path()) {
                // The parts "Area 1" and "Cooling Pumps" give "Area 1/Cooling Pumps".
                path += (path.empty() ? "" : "/") + part;
            }
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// No names give an empty text, which SavePackage takes as nothing to tell.
std::string PackagesIOManager::LeftOutNotice(const std::vector<std::string>& leftOut) {
    if (leftOut.empty()) {
        return {};
    }
    std::string names;
    for (const std::string& name : leftOut) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return Replace(shell::ScriptLocalization::Packages_PackagesPanel::TXT_PackagesWithoutConditionsNotSaved(),
                   "{0}", names);
}

// Returns false with `message` set when the rows can't be built or the file can't be written.
// `notice` may be null; otherwise it is set before anything is written, so it is filled on failure
// too.
bool PackagesIOManager::SaveFile(const std::string& path, const PackageFolder& rootFolder,
                                 std::string& message, std::string* notice) {
    message.clear();
    if (notice != nullptr) {
        *notice = LeftOutNotice(PackagesWithoutConditions(rootFolder));
    }
    std::string text;
    if (FormatOf(path) == Format::Workbook) {
        SavingResult rows = ExcelSaver().GetAllRows(rootFolder);
        // Returns before a file is touched, so an existing target stays as it was.
        if (rows.HasErrors()) {
            message = rows.Errors.front().ToString();
            return false;
        }
        const std::vector<std::uint8_t> bytes = ExcelSaver::ToBytes(rows.AllRows);
        text.assign(bytes.begin(), bytes.end());
    } else {
        // Every ending other than ".xlsx" gets JSON text.
        text = JsonSaver().CreateJsonString(&rootFolder);
    }
    const auto target = std::filesystem::u8path(path);
    auto temporary = target;
    // "a.xlsx" is written as "a.xlsx.part" in the same folder, so the rename stays within one file
    // system and the old file is replaced only once the new one is complete.
    temporary += ".part";
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so the state has to be read after it to notice a
        // full disk. A file that couldn't be opened fails the same check.
        out.close();
        ok = static_cast<bool>(out);
    }
    std::error_code code;
    if (ok) {
        std::filesystem::rename(temporary, target, code);
        ok = !code;
    }
    if (!ok) {
        // `code` is reused only to keep this call from throwing; a leftover that can't be removed
        // doesn't change the result.
        std::filesystem::remove(temporary, code);
        message = Replace(shell::ScriptLocalization::Packages_PackagesPanel::TXT_CannotWrite(), "{0}", path);
    }
    return ok;
}

LoadingResult PackagesIOManager::Duplicate(const IPackageDefinition& package, PackageFolder& parent) {
    // A package the user has just made has no conditions yet, and its copy none either.
    JsonLoader loader;
    loader.AcceptsPackagesWithoutConditions = true;
    return loader.PackageFromJson(JsonSaver().CreateJsonString(&package), parent);
}

// Both functions are moved into the callback, so it doesn't depend on this call's parameters if
// `choose` runs it later.
void PackagesIOManager::SavePackage(const ChooseSavePath& choose,
                                    std::function<const PackageFolder*()> rootFolder,
                                    std::function<void(const std::string& message, bool isError)> onMessage) {
    choose("xlsx|json",
           [rootFolder = std::move(rootFolder), onMessage = std::move(onMessage)](const std::string& path) {
               // The tree is asked for once a path is chosen, so what is saved is its state at
               // that moment; without one nothing is written or reported.
               const PackageFolder* root = rootFolder ? rootFolder() : nullptr;
               if (root == nullptr) {
                   return;
               }
               std::string message;
               std::string notice;
               const bool saved = SaveFile(path, *root, message, &notice);
               // At most one message per save: a failure hides the notice, and a save that left
               // nothing out is silent.
               if (onMessage && !saved) {
                   onMessage(message, true);
               } else if (onMessage && !notice.empty()) {
                   onMessage(notice, false);
               }
           });
}

}  // namespace qzr::packages
