/*
 * Builds a zip archive in memory through libzip. Add copies its bytes and AddFile registers a
 * path, but neither compresses anything: the work happens when Finish closes the archive. Closing
 * writes into a memory source, target, which Finish then reads back into a vector. After a
 * successful close the archive pointer is null, and that is how later calls recognise a finished
 * writer.
 */
#include "shared/containers/ZipArchiveWriter.h"

#include <zip.h>

#include <cstring>
#include <deque>
#include <string>

#include "base/Errors.h"

namespace qzr::shared {

// Owns the open archive and one reference to the target. The copies in data must stay until the
// archive is closed or discarded.
struct ZipArchiveWriter::Impl {
    zip_source_t* target = nullptr;
    zip_t* archive = nullptr;
    int level = 6;
    // libzip reads the entry data only when the archive is closed.
    std::deque<std::vector<std::uint8_t>> data;

    ~Impl() {
        // Null after a successful Finish, when zip_close has already released the archive.
        if (archive != nullptr) {
            zip_discard(archive);
        }
        if (target != nullptr) {
            zip_source_free(target);
        }
    }
};

ZipArchiveWriter::ZipArchiveWriter(int compressionLevel) : _impl(std::make_unique<Impl>()) {
    _impl->level = compressionLevel;
    zip_error_t error;
    zip_error_init(&error);
    _impl->target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (_impl->target == nullptr) {
        zip_error_fini(&error);
        throw base::IOError("Cannot create a zip archive");
    }
    // The archive takes over one reference and drops it on closing. This extra one keeps the
    // target alive so that Finish can read the result.
    zip_source_keep(_impl->target);
    _impl->archive = zip_open_from_source(_impl->target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (_impl->archive == nullptr) {
        throw base::IOError("Cannot create a zip archive");
    }
}

ZipArchiveWriter::~ZipArchiveWriter() = default;

namespace {

void AddSource(zip_t* archive, const std::string& name, zip_source_t* source, int level) {
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // zip_file_add owns the source only when it succeeds; on failure it is still ours to free.
    if (index < 0) {
        zip_source_free(source);
        throw base::IOError("Cannot add zip entry: " + name);
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level));
}

}  // namespace

// Runs before a source is created or bytes are copied, so a refused entry leaves the writer as it
// was.
void ZipArchiveWriter::CheckNewEntry(const std::string& name) const {
    if (_impl->archive == nullptr) {
        throw base::InvalidOperationError("The zip archive is already closed");
    }
    // The result is the index of an existing entry, 0 included, or negative when the name is new.
    if (zip_name_locate(_impl->archive, name.c_str(), 0) >= 0) {
        throw base::ArgumentError("Duplicate zip entry: " + name);
    }
}

void ZipArchiveWriter::Add(std::string_view name, std::span<const std::uint8_t> bytes) {
    // The view need not end in a NUL, but libzip takes C strings.
    const std::string entryName(name);
    CheckNewEntry(entryName);
    // The copy lets the caller release its bytes as soon as Add returns.
    auto& stored = _impl->data.emplace_back(bytes.begin(), bytes.end());
    zip_source_t* source = zip_source_buffer(_impl->archive, stored.data(), stored.size(), 0);
    if (source == nullptr) {
        throw base::IOError("Cannot add zip entry: " + entryName);
    }
    AddSource(_impl->archive, entryName, source, _impl->level);
}

void ZipArchiveWriter::AddFile(std::string_view name, const std::string& path) {
    const std::string entryName(name);
    CheckNewEntry(entryName);
    // Offset 0 and length -1 mean the whole file. It has to remain readable until Finish.
    zip_source_t* source = zip_source_file(_impl->archive, path.c_str(), 0, -1);
    if (source == nullptr) {
        throw base::IOError("Cannot add " + path + " to the zip archive");
    }
    AddSource(_impl->archive, entryName, source, _impl->level);
}

void ZipArchiveWriter::Add(std::string_view name, std::string_view text) {
    // Forwards to the byte overload, which makes the copy, so the text need not outlive the call
    // either.
    Add(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> ZipArchiveWriter::Finish() {
    if (_impl->archive == nullptr) {
        throw base::InvalidOperationError("The zip archive is already closed");
    }
    // An archive without entries is written by libzip as nothing at all; an empty archive is 22 bytes.
    const bool empty = zip_get_num_entries(_impl->archive, 0) == 0;
    // The entries were counted first because a successful close frees the archive. A failed one
    // leaves it open, so its error text can still be read and the destructor discards it.
    if (zip_close(_impl->archive) != 0) {
        throw base::IOError(std::string("Cannot write the zip archive: ") + zip_strerror(_impl->archive));
    }
    _impl->archive = nullptr;
    // Safe to drop only now that closing has consumed the entry data.
    _impl->data.clear();
    if (empty) {
        return std::vector<std::uint8_t>{0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The target's size is known only after closing, and it must be opened before it can be read.
    if (zip_source_stat(_impl->target, &stat) != 0 || zip_source_open(_impl->target) != 0) {
        throw base::IOError("Cannot read the written zip archive");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    const zip_int64_t n = zip_source_read(_impl->target, bytes.data(), bytes.size());
    zip_source_close(_impl->target);
    // A short read is treated as a failure, so a truncated archive is never returned.
    if (n < 0 || static_cast<std::size_t>(n) != bytes.size()) {
        throw base::IOError("Cannot read the written zip archive");
    }
    return bytes;
}

}  // namespace qzr::shared
