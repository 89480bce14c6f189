/*
 * Reads a saved-file container from a zip archive into memory and writes it back, with nested
 * containers handled by recursion in both directions. Reading goes from the public Parse overloads
 * to a private one that sorts entries by folder prefix and calls ParseNested for each nested
 * archive. All levels draw on one budget and one base pool, so nesting does not multiply what a
 * file may expand to. A nested container that goes beyond its share is kept as raw bytes, which
 * Write returns unchanged.
 */
#include "shared/containers/SerializationContainer.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string_view>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "shared/containers/ZipArchiveWriter.h"

namespace qzr::shared {

namespace {

constexpr std::string_view kInfoName = "info.json";
constexpr std::string_view kContentName = "content.json";
constexpr std::string_view kFilesFolder = "files/";
constexpr std::string_view kPreviewsFolder = "previews/";
constexpr std::string_view kContainersFolder = "containers/";

// The key itself must be safe as well: callers name files after it.
std::string KeyOf(std::string_view entryName, std::string_view folder) {
    // The caller has already matched the prefix, so "files/a.txt" with "files/" gives "a.txt".
    std::string key(entryName.substr(folder.size()));
    if (!ZipArchiveReader::IsSafeEntryName(key)) {
        throw base::FormatError("Zip entry name not allowed: " + std::string(entryName));
    }
    return key;
}

void AddUnique(ContainerFileMap& map, std::string name, std::vector<std::uint8_t> bytes) {
    // An existing entry is not overwritten. The name is copied into the map, not moved, because
    // the error text still needs it.
    if (!map.try_emplace(name, std::move(bytes)).second) {
        throw base::FormatError("Duplicate container entry: " + name);
    }
}

void CheckEntryName(const std::string& name) {
    // A trailing slash marks a folder in a zip, not a file. This is an ArgumentError since the
    // name comes from the calling program, whereas a bad name in an archive being read is a
    // FormatError.
    if (!ZipArchiveReader::IsSafeEntryName(name) || name.back() == '/') {
        throw base::ArgumentError("Invalid container entry name: " + name);
    }
}

// Reads the content text as it is inflated, so that a small archive of mostly white space (a JSON
// text may be padded at will) costs no more than what it says. Outside strings each run of white space
// becomes its first character; strings and every other character stay, so a text that is no JSON stays
// as broken as it was.
std::string ReadContent(ZipArchiveReader& archive, std::size_t position, std::size_t maxBytes) {
    std::string text;
    // The three flags live outside the callback because a string, an escape or a run of spaces may
    // start in one piece and end in the next.
    bool inString = false;
    bool escaped = false;
    bool inSpace = false;
    archive.ReadTo(position, [&](std::span<const std::uint8_t> piece) {
        for (const std::uint8_t byte : piece) {
            const char c = static_cast<char>(byte);
            if (inString) {
                // The character after a backslash is passed over whatever it is, so \" does not
                // end the string, while in \\" the second backslash is used up and the quote does.
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    inString = false;
                }
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                // For example, two spaces after a colon become one, but two spaces inside a quoted
                // value both stay.
                if (inSpace) {
                    continue;
                }
                inSpace = true;
            } else {
                inSpace = false;
                inString = c == '"';
            }
            text.push_back(c);
        }
        // Counts the text after white space is collapsed, and is checked once per piece, so the
        // text can pass the limit by no more than one piece before reading stops. Exactly maxBytes
        // is allowed.
        if (text.size() > maxBytes) {
            throw base::FormatError("The container content is larger than " + std::to_string(maxBytes) +
                                    " bytes");
        }
    });
    text.shrink_to_fit();
    return text;
}

}  // namespace

SerializationContainer SerializationContainer::Parse(std::istream& stream,
                                                     const ContainerReadLimits& limits) {
    // The archive itself may not be larger than what it may expand to.
    std::vector<std::uint8_t> bytes;
    char buffer[1 << 16];
    while (stream) {
        stream.read(buffer, sizeof buffer);
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still tells how many bytes arrived. They are appended before the loop tests the stream
        // again.
        const auto n = static_cast<std::size_t>(stream.gcount());
        // Checked before the insert, so the collected bytes never exceed the limit.
        if (bytes.size() + n > limits.Zip.MaxTotalUncompressedBytes) {
            throw base::FormatError("Zip archive expands beyond the allowed size");
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // Reaching the end sets the eof and fail bits as a matter of course; only the bad bit tells of
    // a real read error.
    if (stream.bad()) {
        throw base::IOError("Cannot read the container stream");
    }
    return Parse(bytes, limits);
}

SerializationContainer SerializationContainer::Parse(std::span<const std::uint8_t> bytes,
                                                     const ContainerReadLimits& limits) {
    // The budget and the pool are made once here and passed by reference through the whole tree.
    // The outermost archive counts its full size as stored bytes, from which the sizes of nested
    // ones are scaled.
    ZipReadBudget budget(limits.Zip);
    std::uint64_t basePool = limits.NestedBasePoolBytes;
    return Parse(bytes, budget, basePool, limits, limits.MaxNestingDepth, bytes.size());
}

std::shared_ptr<SerializationContainer> SerializationContainer::ParseNested(
    const std::string& name, std::vector<std::uint8_t> bytes, ZipReadBudget& budget, std::uint64_t& basePool,
    const ContainerReadLimits& limits, int depthLeft, std::uint64_t storedBytes) {
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t perByte = limits.NestedBytesPerStoredByte;
    // The share is a base amount plus an amount per stored byte. With a base of 1000, 100 per byte
    // and 50 stored bytes it is 1000 + 5000 = 6000. The division tests for overflow before
    // multiplying, and the cap of most - base keeps the sum in range too.
    const std::uint64_t base = std::min(limits.NestedBaseBytes, basePool);
    const std::uint64_t proportional =
        perByte != 0 && storedBytes > (most - base) / perByte ? most - base : perByte * storedBytes;
    const std::uint64_t share = base + proportional;
    // Remembers which limit is the tighter one, because the two are treated differently when
    // reading runs out: a share refuses this container only, the remaining total concerns the
    // whole file.
    const bool shareBinds = share < budget.RemainingBytes();
    ZipReadBudget own(shareBinds ? share : budget.RemainingBytes(), budget.RemainingEntries());
    const std::uint64_t ownBytes = own.RemainingBytes();
    const std::uint64_t ownEntries = own.RemainingEntries();
    try {
        auto nested = std::make_shared<SerializationContainer>(
            Parse(bytes, own, basePool, limits, depthLeft, storedBytes));
        // The nested read drew on its own budget, so its use is charged to the parent's here. With
        // 5000 proportional bytes, using 5600 takes 600 from the pool and using 4000 takes
        // nothing. Deeper containers may already have drawn on the same pool, so min keeps the
        // subtraction from wrapping below zero.
        const std::uint64_t used = ownBytes - own.RemainingBytes();
        budget.TakeBytes(used);
        budget.TakeEntries(ownEntries - own.RemainingEntries());
        // What went beyond its bytes per stored byte came out of the base all nested containers share.
        basePool -= std::min(basePool, used > proportional ? used - proportional : 0);
        return nested;
    } catch (const base::FormatError&) {
        // The budget was not the cause, so the data itself is malformed and the error goes on to
        // fail the whole read.
        if (!own.Exceeded()) {
            throw;
        }
        if (!shareBinds) {
            // What the whole file may expand to is spent.
            budget.TakeBytes(budget.RemainingBytes() + 1);
        }
    }
    // The parent still loads. This container has neither Info nor Content, only the cause and the
    // archive bytes, so that saving the parent does not lose it.
    auto refused = std::make_shared<SerializationContainer>();
    refused->RefusedCause = "the container \"" + name + "\" would expand to more than " +
                            std::to_string(share) + " bytes, out of proportion to the " +
                            std::to_string(storedBytes) + " bytes it takes in the file";
    refused->RefusedArchive = std::move(bytes);
    return refused;
}

SerializationContainer SerializationContainer::Parse(std::span<const std::uint8_t> bytes,
                                                     ZipReadBudget& budget, std::uint64_t& basePool,
                                                     const ContainerReadLimits& limits, int depthLeft,
                                                     std::uint64_t storedBytes) {
    ZipArchiveReader archive(bytes, budget);
    const auto infoEntry = archive.Find(kInfoName);
    if (!infoEntry) {
        throw base::ArgumentError("Invalid container format");
    }

    SerializationContainer container;
    // Turns the JSON library's exceptions into a FormatError, so callers need not know that
    // library. A FormatError from FromJson passes through unchanged.
    try {
        container.Info = Metadata::FromJson(core::OrderedJson::parse(archive.ReadText(*infoEntry)));
    } catch (const nlohmann::json::exception&) {
        throw base::FormatError("Container info is not valid JSON");
    }
    // The content may be absent when reading and is then left unset; Write requires it.
    if (const auto contentEntry = archive.Find(kContentName)) {
        container.Content = ReadContent(archive, *contentEntry, limits.MaxContentBytes);
    }

    const auto& names = archive.EntryNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        if (name.starts_with(kFilesFolder)) {
            AddUnique(container.FileDependencies, KeyOf(name, kFilesFolder), archive.Read(i));
        } else if (name.starts_with(kPreviewsFolder)) {
            AddUnique(container.PreviewFiles, KeyOf(name, kPreviewsFolder), archive.Read(i));
        } else if (name.starts_with(kContainersFolder)) {
            // With a maximum depth of 2, the outermost archive has 2 left, its child 1 and its
            // grandchild 0, so a container inside the grandchild is an error. Unlike an exceeded
            // share, this fails the whole read.
            if (depthLeft <= 0) {
                throw base::FormatError("Containers are nested too deeply");
            }
            const std::string nestedName = KeyOf(name, kContainersFolder);
            auto nestedBytes = archive.Read(i);
            // Its share of the outermost archive's bytes: what it takes here, as a part of this archive.
            const std::uint64_t nestedStored =
                std::max<std::uint64_t>(1, std::min<std::uint64_t>(archive.StoredSize(i), bytes.size()) *
                                               storedBytes / std::max<std::size_t>(bytes.size(), 1));
            // The stored size is scaled to the outermost file: if this archive has 1000 bytes but
            // counts for 100, an entry taking 500 in it counts for 500 * 100 / 1000 = 50.
            // Unscaled, each level would earn a fresh allowance from bytes that were themselves
            // expanded. The minimum is 1.
            auto nested = ParseNested(nestedName, std::move(nestedBytes), budget, basePool, limits,
                                      depthLeft - 1, nestedStored);
            if (!container.Dependencies.try_emplace(nestedName, std::move(nested)).second) {
                throw base::FormatError("Duplicate container entry: " + nestedName);
            }
        } else if (name != kInfoName && name != kContentName && !name.ends_with('/')) {
            // Names that differ only in case are one entry to us: the first is kept.
            if (!container.OtherEntries.contains(std::string(name))) {
                // Unknown entries are kept so that Write can put them back. Names ending in a
                // slash are left out, and CheckEntryName would refuse them on writing. The
                // contains test comes first because the argument would otherwise be read even for
                // a duplicate.
                container.OtherEntries.try_emplace(std::string(name), archive.Read(i));
            }
        }
    }
    return container;
}

std::vector<std::uint8_t> SerializationContainer::Write(
    const std::function<void(ZipArchiveWriter&)>& callbackBeforeClosing, std::string& report,
    int indent) const {
    // Must precede the checks below, since a refused container has no Info or Content and would
    // throw there.
    if (RefusedArchive) {
        report += std::string(static_cast<std::size_t>(indent) * 2, ' ') + "kept as read (" + RefusedCause +
                  "): " + std::to_string(RefusedArchive->size()) + " bytes\n";
        return *RefusedArchive;
    }
    if (!Info) {
        throw base::ArgumentNullError("Info");
    }
    if (!Content) {
        throw base::ArgumentNullError("Content");
    }
    ZipArchiveWriter archive(6);
    archive.Add(kInfoName, Info->ToJson().dump());
    archive.Add(kContentName, *Content);
    for (const auto& [name, bytes] : FileDependencies) {
        CheckEntryName(name);
        archive.Add(std::string(kFilesFolder) + name, bytes);
    }
    for (const auto& [name, bytes] : PreviewFiles) {
        CheckEntryName(name);
        archive.Add(std::string(kPreviewsFolder) + name, bytes);
    }

    // Collected apart because this container's line comes first in the report but states the
    // finished archive's size, known only after the nested ones are written.
    std::string nestedReport;
    for (const auto& [name, nested] : Dependencies) {
        CheckEntryName(name);
        if (!nested) {
            throw base::ArgumentNullError("Dependencies[" + name + "]");
        }
        // Nested containers get an empty callback, so the caller's callback sees the outermost
        // archive alone.
        const auto nestedBytes = nested->Write({}, nestedReport, indent + 1);
        archive.Add(std::string(kContainersFolder) + name, nestedBytes);
    }
    for (const auto& [name, bytes] : OtherEntries) {
        CheckEntryName(name);
        archive.Add(name, bytes);
    }
    // Runs after all entries are added and before Finish, the point where a caller can still add
    // its own.
    if (callbackBeforeClosing) {
        callbackBeforeClosing(archive);
    }
    auto bytes = archive.Finish();

    std::string line(static_cast<std::size_t>(indent) * 2, ' ');
    line += Info->ToString() + ": " + std::to_string(Content->size()) + " content bytes, " +
            std::to_string(FileDependencies.size()) + " files, " + std::to_string(PreviewFiles.size()) +
            " previews, " + std::to_string(Dependencies.size()) + " containers, " +
            std::to_string(bytes.size()) + " bytes\n";
    report += line + nestedReport;
    return bytes;
}

std::string SerializationContainer::Serialize(
    std::vector<std::uint8_t>& bytes,
    const std::function<void(ZipArchiveWriter&)>& callbackBeforeClosing) const {
    std::string report;
    // The vector is assigned only after Write returns, so the caller's bytes stay as they were if
    // it throws.
    bytes = Write(callbackBeforeClosing, report, 0);
    // Each report line ends in a line break; the final one is dropped.
    if (!report.empty() && report.back() == '\n') {
        report.pop_back();
    }
    return report;
}

std::string SerializationContainer::Serialize(
    std::ostream& stream, const std::function<void(ZipArchiveWriter&)>& callbackBeforeClosing) const {
    std::vector<std::uint8_t> bytes;
    // The archive is complete in memory before the stream is touched, so a container that cannot
    // be serialised leaves nothing half written there.
    auto report = Serialize(bytes, callbackBeforeClosing);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw base::IOError("Cannot write the container stream");
    }
    return report;
}

}  // namespace qzr::shared
