#pragma once

// Reading zip archives that come from outside (saved-file containers, workbooks). Everything stays in
// memory: entries are never written to disk. Every entry name is checked when the archive is opened,
// before any entry is read, and every byte that is inflated counts against a budget that nested
// archives share with the archive they were found in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::shared {

struct ZipReadLimits {
    // Inflated bytes over all entries read, nested archives included.
    std::uint64_t MaxTotalUncompressedBytes = 1ull << 30;
    // Entries over all archives opened, nested archives included.
    std::uint64_t MaxEntries = 20000;
};

// What is left of the limits while one archive (and what it nests) is read.
class ZipReadBudget {
public:
    explicit ZipReadBudget(const ZipReadLimits& limits = {})
        : _remainingBytes(limits.MaxTotalUncompressedBytes), _remainingEntries(limits.MaxEntries) {}
    ZipReadBudget(std::uint64_t bytes, std::uint64_t entries)
        : _remainingBytes(bytes), _remainingEntries(entries) {}

    // Throw base::FormatError when the request goes beyond what is left.
    void TakeEntries(std::uint64_t count);
    void TakeBytes(std::uint64_t count);
    std::uint64_t RemainingBytes() const { return _remainingBytes; }
    std::uint64_t RemainingEntries() const { return _remainingEntries; }
    // Whether a request for bytes was refused.
    bool Exceeded() const { return _exceeded; }

private:
    std::uint64_t _remainingBytes;
    std::uint64_t _remainingEntries;
    bool _exceeded = false;
};

class ZipArchiveReader {
public:
    // The bytes must outlive the reader. Throws base::FormatError for data that is no zip archive, for
    // too many entries, and for an entry that is a symbolic link, is encrypted, or whose name is empty,
    // absolute, holds a ".." segment or repeats another entry's name.
    ZipArchiveReader(std::span<const std::uint8_t> data, ZipReadBudget& budget);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // The file entries in stored order; folder entries (names ending in "/") are left out.
    const std::vector<std::string>& EntryNames() const { return _names; }
    // The folder entries in stored order, each with its final "/".
    const std::vector<std::string>& FolderNames() const { return _folders; }
    // The inflated size an entry declares; what it really inflates to is checked when it is read.
    std::uint64_t DeclaredSize(std::size_t position) const;
    // The size an entry takes in the archive.
    std::uint64_t StoredSize(std::size_t position) const;
    // The position in EntryNames of the entry with exactly that name.
    std::optional<std::size_t> Find(std::string_view name) const;

    // The inflated bytes of an entry. More data than the entry declares, a damaged entry or a budget
    // overrun is a base::FormatError.
    std::vector<std::uint8_t> Read(std::size_t position);
    std::string ReadText(std::size_t position);
    // The same, handed to the sink piece by piece (at most bufferSize bytes at a time) as it is inflated,
    // so that a large entry never has to be held whole. The sink sees every piece before the end of the
    // entry is checked: a damaged entry throws after some of it was given.
    void ReadTo(std::size_t position, const std::function<void(std::span<const std::uint8_t>)>& sink,
                std::size_t bufferSize = 1u << 16);

    // Whether a name could be an entry name of a safe archive (the check the constructor applies).
    static bool IsSafeEntryName(std::string_view name);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::vector<std::string> _names;
    std::vector<std::string> _folders;
};

}  // namespace qzr::shared
