#pragma once

// The saved-file container: a zip archive that holds
//   info.json             the Metadata record,
//   content.json          the Content text,
//   files/<name>          the FileDependencies,
//   previews/<name>       the PreviewFiles,
//   containers/<name>     each nested container, itself a complete container archive,
// in this order, every map in its own order. A nested container is kept whole as one entry, so it can be
// taken out and opened as a file of its own, and its name needs no escaping: whatever follows the folder
// prefix is the name.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "shared/collections/StringComparer.h"
#include "shared/containers/Metadata.h"
#include "shared/containers/ZipArchiveReader.h"

namespace qzr::shared {

class ZipArchiveWriter;
class SerializationContainer;

// Keys compare without regard to case; enumeration is in insertion order.
using ContainerFileMap =
    core::OrderedMap<std::string, std::vector<std::uint8_t>, IgnoreCaseHash, IgnoreCaseEqual>;
using ContainerMap =
    core::OrderedMap<std::string, std::shared_ptr<SerializationContainer>, IgnoreCaseHash, IgnoreCaseEqual>;

// What Parse accepts from outside.
struct ContainerReadLimits {
    ZipReadLimits Zip;
    // Levels of nested containers below the outermost one.
    int MaxNestingDepth = 16;
    // The content text of one container as it is kept, white space outside strings squeezed.
    std::size_t MaxContentBytes = std::size_t{256} << 20;
    // A nested container may expand to this many bytes, and to this many more for each byte it takes
    // in the outermost archive (a container nested in a nested one takes its share of its holder's), so
    // that a few kilobytes deflated twice never become gigabytes. One that would expand further is not
    // read but kept as stored (see RefusedArchive); the rest is read.
    std::uint64_t NestedBaseBytes = std::uint64_t{1} << 20;
    std::uint64_t NestedBytesPerStoredByte = 256;
    // What all nested containers of one file together may expand to beyond their bytes per stored byte:
    // many small ones that each swell to their base are no cheaper than one.
    std::uint64_t NestedBasePoolBytes = std::uint64_t{16} << 20;
};

class SerializationContainer {
public:
    std::optional<Metadata> Info;
    // As read, each run of white space outside JSON strings is kept as its first character: the text
    // means to a JSON reader what the stored one did, and padding costs nothing once read.
    std::optional<std::string> Content;
    ContainerMap Dependencies;
    ContainerFileMap FileDependencies;
    ContainerFileMap PreviewFiles;
    // The entries of other names (a newer version's, another writer's), by their full names; folder
    // entries are left out. Written back after ours, so that they outlive a save.
    ContainerFileMap OtherEntries;
    // A nested container that Parse did not read because it would expand out of proportion to what it
    // takes in the file: its archive as stored, written back unchanged, and why it was not read (naming
    // it). It has no Info and no Content, so no reader takes it for what it holds.
    std::optional<std::vector<std::uint8_t>> RefusedArchive;
    std::string RefusedCause;

    // Reads a container archive with everything it nests. A zip without info.json at its root is the
    // base::ArgumentError "Invalid container format"; data that is no zip, breaks the limits or holds
    // unsafe entry names is a base::FormatError.
    static SerializationContainer Parse(std::istream& stream, const ContainerReadLimits& limits = {});
    static SerializationContainer Parse(std::span<const std::uint8_t> bytes,
                                        const ContainerReadLimits& limits = {});

    // Writes the container and its nested containers as a zip deflated at level 6 and returns a text
    // that describes what was stored. `callbackBeforeClosing` may add further entries to the outermost
    // archive. A missing Info or Content (here or in a nested container) is a base::ArgumentNullError;
    // an entry name that Parse would refuse is a base::ArgumentError.
    std::string Serialize(std::ostream& stream,
                          const std::function<void(ZipArchiveWriter&)>& callbackBeforeClosing = {}) const;
    std::string Serialize(std::vector<std::uint8_t>& bytes,
                          const std::function<void(ZipArchiveWriter&)>& callbackBeforeClosing = {}) const;

private:
    static SerializationContainer Parse(std::span<const std::uint8_t> bytes, ZipReadBudget& budget,
                                        std::uint64_t& basePool, const ContainerReadLimits& limits,
                                        int depthLeft, std::uint64_t storedBytes);
    static std::shared_ptr<SerializationContainer> ParseNested(const std::string& name,
                                                               std::vector<std::uint8_t> bytes,
                                                               ZipReadBudget& budget, std::uint64_t& basePool,
                                                               const ContainerReadLimits& limits,
                                                               int depthLeft, std::uint64_t storedBytes);
    std::vector<std::uint8_t> Write(const std::function<void(ZipArchiveWriter&)>& callbackBeforeClosing,
                                    std::string& report, int indent) const;
};

}  // namespace qzr::shared
