/*
 * Packs and unpacks LZ4 containers and extracts or builds zip archives. An extraction works in two
 * stages: Plan resolves every file entry to a path and throws on a conflict while nothing has been
 * written yet, then UnzipZipContainer writes the planned files in turn. CreatedPaths records each
 * new folder and file during the second stage and removes them if Keep is not reached. One
 * ZipReadBudget serves both the archive reader and the plan, so it has to be made first.
 */
#include "model/files/ZipUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "base/Errors.h"
#include "platform/access/CustomIO.h"
#include "shared/containers/ZipArchiveReader.h"
#include "shared/containers/ZipArchiveWriter.h"

namespace qzr::model {

namespace {

namespace fs = std::filesystem;

// The entry's place below the target, or none when its name would leave it.
std::optional<fs::path> SafeEntryPath(const fs::path& target, std::string name) {
    // Backslashes become "/" first, so that "a\..\b" is split into parts on every platform and its
    // ".." is seen. The colon test below refuses drive names such as "C:x".
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos) {
        return std::nullopt;
    }
    fs::path relative;
    // Any ".." refuses the name, even in "a/../b", which would stay inside. "." and the empty part
    // after a trailing "/" are dropped, so "a/./b/" gives a/b.
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return std::nullopt;
        }
        if (part == "." || part.empty()) {
            continue;
        }
        relative /= part;
    }
    if (relative.empty()) {
        return std::nullopt;
    }
    // The name alone does not settle the place: a link already in the target may lead elsewhere.
    // The path is resolved on disk, then compared with the target part by part, so /out2/x does
    // not pass as below /out, as it would in a comparison of characters.
    const auto full = fs::weakly_canonical(target / relative);
    const auto [end, _] = std::mismatch(target.begin(), target.end(), full.begin(), full.end());
    if (end != target.end()) {
        return std::nullopt;
    }
    return full;
}

// The index of an entry in the archive's EntryNames, which ReadTo takes later, with its resolved
// destination.
struct PlannedFile {
    std::size_t entry;
    fs::path path;
};

// Where every file entry goes. Refuses, before anything is written, a name that leaves the target, two
// entries for one place, a place that is a file for one entry and a folder for another, and more
// declared bytes than the budget allows.
std::vector<PlannedFile> Plan(const shared::ZipArchiveReader& archive, const fs::path& target,
                              const shared::ZipReadBudget& budget) {
    std::vector<PlannedFile> files;
    std::set<fs::path> filePaths;
    std::map<fs::path, std::string> folderPaths;  // each folder that the extraction needs, and why
    const auto needFolders = [&](fs::path folder, const std::string& entry) {
        // Walks up from the folder to the target, which is not recorded itself. The
        // has_relative_path test ends the walk at a root, whose parent is itself. emplace keeps
        // the first entry that needed a folder, and the error messages name that one.
        for (; folder != target && folder.has_relative_path(); folder = folder.parent_path()) {
            folderPaths.emplace(folder, entry);
        }
    };
    std::uint64_t declared = 0;
    for (std::size_t i = 0; i < archive.EntryNames().size(); ++i) {
        const std::string& entry = archive.EntryNames()[i];
        const auto path = SafeEntryPath(target, entry);
        // A link below the target that leads back to it resolves to the target itself, where no
        // file can go.
        if (!path || *path == target) {
            throw base::IOError("Zip entry leaves the target folder: " + entry);
        }
        // The set holds resolved paths, so "a/b" and "a\b" count as duplicates although their
        // names differ.
        if (!filePaths.insert(*path).second) {
            throw base::IOError("Duplicate zip entry: " + entry);
        }
        needFolders(path->parent_path(), entry);
        files.push_back({i, *path});
        // Written as a subtraction because a sum of declared sizes could overflow. Declared never
        // exceeds the remaining bytes, since each size is added only after it passed: with 100
        // left, 60 passes and a following 50 is refused, being more than 40.
        if (archive.DeclaredSize(i) > budget.RemainingBytes() - declared) {
            throw base::IOError("Zip archive expands beyond the allowed size");
        }
        declared += archive.DeclaredSize(i);
    }
    // Folder entries create nothing of their own (the folders of the files are made as needed), but one
    // may stand where a file would go.
    for (const auto& entry : archive.FolderNames()) {
        // A folder name that would leave the target is passed over instead of refused, as nothing
        // is created for it.
        if (const auto path = SafeEntryPath(target, entry)) {
            needFolders(*path, entry);
        }
    }
    // Needs the complete folderPaths, hence a pass of its own: "a" may come before "a/b" in the
    // archive, and only the later entry makes "a" a folder.
    for (const auto& file : files) {
        const std::string& entry = archive.EntryNames()[file.entry];
        if (const auto it = folderPaths.find(file.path); it != folderPaths.end()) {
            throw base::IOError("Zip entry is both a file and a folder: " + entry + " and " + it->second);
        }
        // symlink_status looks at a link itself, so a dangling link is found in the way, where
        // status would report that nothing exists. An existing regular file passes.
        const auto status = fs::symlink_status(file.path);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            throw base::IOError("Cannot extract the zip entry " + entry +
                                ": a folder or link of that name is in the way");
        }
    }
    // What is already in the target folder may stand in the way too.
    for (const auto& [folder, entry] : folderPaths) {
        const auto status = fs::symlink_status(folder);
        if (fs::exists(status) && !fs::is_directory(status)) {
            throw base::IOError("Cannot extract the zip entry " + entry + ": a file of the name " +
                                fs::relative(folder, target).generic_string() + " is in the way");
        }
    }
    return files;
}

// What one extraction created, removed again when it fails part way.
class CreatedPaths {
public:
    explicit CreatedPaths(const fs::path& target) { CreateFolder(target); }
    ~CreatedPaths() {
        if (_kept) {
            return;
        }
        // The overload with an error code keeps the destructor from throwing. Going backwards
        // removes files before their folders and inner folders before outer ones; a folder that
        // meanwhile holds something else is not empty and stays.
        std::error_code ignored;
        for (auto it = _paths.rbegin(); it != _paths.rend(); ++it) {
            fs::remove(*it, ignored);
        }
    }
    CreatedPaths(const CreatedPaths&) = delete;
    CreatedPaths& operator=(const CreatedPaths&) = delete;

    // The folder with its missing parents, each recorded before it is made.
    void CreateFolder(const fs::path& folder) {
        // Collects the missing folders from the innermost outwards, then makes them in reverse.
        // With /out present, /out/a/b collects b and a, and makes a before b. Recording a path
        // first does no harm if making it fails, since removing an absent path is no error.
        std::vector<fs::path> missing;
        for (auto f = folder; !f.empty() && !fs::exists(fs::symlink_status(f)); f = f.parent_path()) {
            missing.push_back(f);
            if (f == f.parent_path()) {
                break;
            }
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            _paths.push_back(*it);
            platform::CustomIO::DirectoryCreateDirectory(it->string());
        }
    }
    void AddFile(const fs::path& file) { _paths.push_back(file); }
    void Keep() { _kept = true; }

private:
    std::vector<fs::path> _paths;
    bool _kept = false;
};

}  // namespace

void ZipUtils::UnzipZipContainer(shared::Stream& stream, const std::string& targetPath,
                                 const shared::ZipReadLimits& limits) {
    // The bytes must outlive the call below, which only gets a view of them.
    const auto bytes = stream.ReadToEnd();
    UnzipZipContainer(std::span<const std::uint8_t>(bytes), targetPath, limits);
}

void ZipUtils::UnzipZipContainer(std::span<const std::uint8_t> buffer, const std::string& targetPath,
                                 const shared::ZipReadLimits& limits) {
    try {
        shared::ZipReadBudget budget(limits);
        shared::ZipArchiveReader archive(buffer, budget);
        // Made absolute and resolved here because SafeEntryPath compares its own resolved paths
        // with the parts of this one.
        const auto target = fs::weakly_canonical(fs::absolute(fs::path(targetPath)));
        const auto files = Plan(archive, target, budget);
        // Comes after Plan, so that a refused archive does not even leave an empty target folder.
        CreatedPaths created(target);
        for (const auto& [entry, path] : files) {
            created.CreateFolder(path.parent_path());
            // Must be asked before FileCreate, after which the file exists in either case. A file
            // that was there before is not recorded, so the rollback does not delete it.
            if (!fs::exists(fs::symlink_status(path))) {
                created.AddFile(path);
            }
            const auto out = platform::CustomIO::FileCreate(path.string());
            archive.ReadTo(
                entry,
                [&](std::span<const std::uint8_t> piece) {
                    out->write(reinterpret_cast<const char*>(piece.data()),
                               static_cast<std::streamsize>(piece.size()));
                },
                4096);
            // A failed write leaves the stream's error state set, so one check after the flush
            // covers every piece of the entry.
            out->flush();
            if (!*out) {
                throw base::IOError("Cannot extract the zip entry " + path.string());
            }
        }
        created.Keep();
    } catch (const base::FormatError& error) {
        // Unwinding has already destroyed created when a handler runs, so the rollback is done
        // before the new error leaves.
        throw base::IOError(std::string("Cannot extract the zip archive: ") + error.what());
    } catch (const fs::filesystem_error& error) {
        throw base::IOError(std::string("Cannot extract the zip archive: ") + error.what());
    }
}

std::vector<std::uint8_t> ZipUtils::ZipFolder(const std::string& folder) {
    const auto root = fs::absolute(fs::path(folder));
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the order of the entries depend on
    // the paths alone. Empty folders do not appear, as only regular files were collected.
    std::sort(paths.begin(), paths.end());
    shared::ZipArchiveWriter writer;
    for (const auto& path : paths) {
        writer.AddFile(fs::relative(path, root).generic_string(), path.string());
    }
    return writer.Finish();
}

std::shared_ptr<shared::Stream> ZipUtils::Unzip(std::shared_ptr<shared::Stream> stream) {
    // Zip passes IsolateInnerStream and this does not: closing the decoder has to close the stream
    // it was given, which Extract relies on.
    return std::make_shared<LZ4DecoderStream>(std::move(stream), LZ4StreamFlags::None,
                                              LZ4Container::DefaultBlockSize);
}

std::shared_ptr<shared::Stream> ZipUtils::Unzip(std::vector<std::uint8_t> buffer) {
    return Unzip(std::make_shared<shared::MemoryStream>(std::move(buffer)));
}

LZ4Container::PlainBytes ZipUtils::UnzipAll(const shared::ChunkedData& data) {
    return LZ4Container::DecodeAll(data, LZ4Container::DecodeThreads());
}

std::vector<std::uint8_t> ZipUtils::Zip(std::span<const std::uint8_t> buffer) {
    auto target = std::make_shared<shared::MemoryStream>();
    LZ4EncoderStream writer(target, LZ4StreamFlags::HighCompression | LZ4StreamFlags::IsolateInnerStream,
                            LZ4Container::DefaultBlockSize);
    writer.Write(buffer);
    writer.Close();
    // Read only after Close, when the encoder has nothing more to add to the target.
    return target->ToArray();
}

}  // namespace qzr::model
