/*
 * Opens a zip archive held in memory, vets its entries, and hands out their inflated bytes. The
 * constructor walks the directory once and refuses the whole archive at the first unacceptable
 * entry, so a constructed reader holds only names that passed. It fills parallel lists, and a
 * position from Find indexes them all. Read and ReadText gather what ReadTo delivers in pieces.
 * Opening draws entries and reading draws bytes from a budget the caller owns, which must outlive
 * the reader.
 */
#include "shared/containers/ZipArchiveReader.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "base/Errors.h"

namespace qzr::shared {

// Comparing before subtracting keeps the unsigned counter from wrapping; a refused request leaves
// the remainder unchanged.
void ZipReadBudget::TakeEntries(std::uint64_t count) {
    if (count > _remainingEntries) {
        throw base::FormatError("Zip archive has too many entries");
    }
    _remainingEntries -= count;
}

void ZipReadBudget::TakeBytes(std::uint64_t count) {
    if (count > _remainingBytes) {
        // Stays set for the life of the budget, so a caller can tell this refusal from other
        // FormatErrors even if a smaller request succeeds later.
        _exceeded = true;
        throw base::FormatError("Zip archive expands beyond the allowed size");
    }
    _remainingBytes -= count;
}

// The lists run parallel to _names. With the entries "a/", "a/b.txt" and "c", position 0 maps to
// zip index 1 and position 1 to zip index 2, because the folder takes no position.
struct ZipArchiveReader::Impl {
    zip_t* archive = nullptr;
    ZipReadBudget* budget = nullptr;
    std::vector<zip_uint64_t> indexes;  // zip index of each file entry, in stored order
    std::vector<zip_uint64_t> sizes;    // declared inflated size of each file entry
    std::vector<zip_uint64_t> stored;   // size of each file entry in the archive

    ~Impl() {
        if (archive != nullptr) {
            // Discard closes without writing. It also runs when the reader's constructor throws
            // after opening, since _impl is already built by then.
            zip_discard(archive);
        }
    }
};

namespace {

// A backslash counts too, because some systems treat it as a path separator.
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

bool ZipArchiveReader::IsSafeEntryName(std::string_view name) {
    if (name.empty() || IsSeparator(name.front())) {
        return false;
    }
    // A drive letter ("C:") makes a name absolute on some systems.
    if (name.size() >= 2 && name[1] == ':') {
        return false;
    }
    // The constructor's names come from C strings and cannot hold a NUL; this matters to other
    // callers of this static check.
    if (name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound is inclusive so that the empty segment after a final separator is visited; substr
    // accepts a start equal to the size. "a/../b" gives "a", then ".." and is refused, while
    // "a..b" is one segment and passes.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

ZipArchiveReader::ZipArchiveReader(std::span<const std::uint8_t> data, ZipReadBudget& budget)
    : _impl(std::make_unique<Impl>()) {
    _impl->budget = &budget;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which still belongs to the caller.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        throw base::FormatError("Not a zip archive");
    }
    _impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (_impl->archive == nullptr) {
        // Opening takes over the source only on success, so it must be freed here.
        zip_source_free(source);
        zip_error_fini(&error);
        throw base::FormatError("Not a zip archive");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(_impl->archive, 0);
    if (count < 0) {
        throw base::FormatError("Not a zip archive");
    }
    // Folders count as well, and the charge comes before the loop so that an oversized directory
    // is refused without being walked.
    budget.TakeEntries(static_cast<std::uint64_t>(count));

    std::unordered_set<std::string> seen;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* rawName = zip_get_name(_impl->archive, i, ZIP_FL_ENC_GUESS);
        if (rawName == nullptr) {
            throw base::FormatError("Zip entry without a name");
        }
        std::string name(rawName);
        if (!IsSafeEntryName(name)) {
            throw base::FormatError("Zip entry name not allowed: " + name);
        }
        // Names are compared exactly, so "a" and "a/" do not collide.
        if (!seen.insert(name).second) {
            throw base::FormatError("Duplicate zip entry: " + name);
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits hold the file mode. 0xA1FF0000 shifts to
        // 0xA1FF, and masking with S_IFMT leaves 0xA000, which is S_IFLNK.
        if (zip_file_get_external_attributes(_impl->archive, i, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK) {
            throw base::FormatError("Zip entry is a symbolic link: " + name);
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_impl->archive, i, 0, &stat) != 0) {
            throw base::FormatError("Zip entry is damaged: " + name);
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
            throw base::FormatError("Zip entry is encrypted: " + name);
        }
        // The name cannot be empty here, as IsSafeEntryName has refused that.
        if (name.back() == '/') {
            _folders.push_back(std::move(name));
            continue;
        }
        _impl->indexes.push_back(i);
        // An entry without a known size is recorded as 0, so ReadTo accepts it only if it inflates
        // to nothing.
        _impl->sizes.push_back((stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0);
        // Without a recorded size the whole archive's length stands in as an upper bound.
        _impl->stored.push_back((stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : data.size());
        _names.push_back(std::move(name));
    }
}

ZipArchiveReader::~ZipArchiveReader() = default;

std::optional<std::size_t> ZipArchiveReader::Find(std::string_view name) const {
    const auto it = std::find(_names.begin(), _names.end(), name);
    if (it == _names.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - _names.begin());
}

std::uint64_t ZipArchiveReader::DeclaredSize(std::size_t position) const {
    return _impl->sizes.at(position);
}

std::uint64_t ZipArchiveReader::StoredSize(std::size_t position) const {
    return _impl->stored.at(position);
}

void ZipArchiveReader::ReadTo(std::size_t position,
                              const std::function<void(std::span<const std::uint8_t>)>& sink,
                              std::size_t bufferSize) {
    // The checked access throws for a bad position, which makes the unchecked ones below valid.
    const std::string& name = _names.at(position);
    const zip_uint64_t declared = _impl->sizes[position];
    // The declared size can lie; it only decides how much is asked for. What is inflated is counted.
    _impl->budget->TakeBytes(declared);

    zip_file_t* file = zip_fopen_index(_impl->archive, _impl->indexes[position], 0);
    if (file == nullptr) {
        throw base::FormatError("Zip entry is damaged: " + name);
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    // Never larger than the entry, so that a small archive that declares a huge entry costs no more
    // memory than it really inflates to.
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<zip_uint64_t>(declared, std::max<std::size_t>(bufferSize, 1))));
    zip_uint64_t done = 0;
    while (done < declared) {
        // With 150000 bytes declared and a 65536-byte buffer the requests are 65536, 65536 and
        // 18928.
        const auto ask = static_cast<std::size_t>(std::min<zip_uint64_t>(declared - done, buffer.size()));
        const zip_int64_t n = zip_fread(file, buffer.data(), ask);
        // Zero means the data ended before the declared size, a negative value that reading
        // failed.
        if (n <= 0) {
            throw base::FormatError("Zip entry is damaged: " + name);
        }
        done += static_cast<zip_uint64_t>(n);
        sink(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    }
    std::uint8_t extra = 0;
    // One more read must report the end exactly: 1 means more data than declared, and a negative
    // result is an error, such as a checksum mismatch that libzip finds on reaching the end.
    if (zip_fread(file, &extra, 1) != 0) {
        throw base::FormatError("Zip entry is damaged: " + name);
    }
}

std::vector<std::uint8_t> ZipArchiveReader::Read(std::size_t position) {
    std::vector<std::uint8_t> bytes;
    // Reserves at most 1 MiB up front, so a huge declared size alone does not claim memory; the
    // vector grows with the real data.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(DeclaredSize(position), 1u << 20)));
    ReadTo(position, [&](std::span<const std::uint8_t> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
    return bytes;
}

std::string ZipArchiveReader::ReadText(std::size_t position) {
    std::string text;
    text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(DeclaredSize(position), 1u << 20)));
    ReadTo(position, [&](std::span<const std::uint8_t> piece) {
        text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    });
    return text;
}

}  // namespace qzr::shared
