#pragma once

// The sketch file: a saved-file container of feature type Sketch (extension "qzrsk") holding
//   info.json               the container's metadata, version 6.1,
//   content.json            the sketch model below, indented by two blanks,
//   files/customObj_<n>.obj the OBJ text of each embedded imported item,
//   previews/default.jpg    a picture of the view when it was saved,
// and, in an older form, a plain JSON file holding only the sketch model.
//
// Files are outside input. The archive is read in memory only, its entry names are checked before
// anything is read (none may leave the container: no "..", no absolute names), and the total inflated
// size, the number of entries and the nesting of the JSON are held to limits; nothing is ever written to
// disk from an entry name. The item records stay JSON here, in the file's engineering conventions; the
// persistence manager turns them into descriptors.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Quaternion.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::sketches::files {

inline constexpr std::int32_t kFileVersionMajor = 6;
inline constexpr std::int32_t kFileVersionMinor = 1;
inline constexpr std::int32_t kMinFileVersionMajor = 2;
inline constexpr std::size_t kBigConsideredSketchItemCount = 100;
inline constexpr std::string_view kExtension = "qzrsk";
inline constexpr std::string_view kQzrcExtension = "qzrc";
inline constexpr std::string_view kDgnExtension = "dgn";
inline constexpr std::string_view kPreviewName = "default.jpg";

// "6.1".
std::string FileVersion();

// The JSON object of content.json, members in this order.
struct SketchModel {
    std::int32_t FileVersionMajor = kFileVersionMajor;
    std::int32_t FileVersionMinor = kFileVersionMinor;
    std::string ApplicationVersion;
    math::Vector3D CameraEulerRotation;
    // Read only from files of version 2.0; always written as null.
    std::optional<math::types::Quaternion> CameraRotation;
    math::Vector3D CameraPosition;
    math::Vector3D CameraTarget;
    std::int32_t SketchViewCreateCounter = 0;
    // The top-level item records, then the routing systems' records, as JSON objects.
    std::vector<core::OrderedJson> SketchItems;
    std::vector<core::Guid> HiddenObjects;
    std::vector<math::BoundsD> AffectedArea;

    core::OrderedJson ToJson() const;
    // Missing members keep their defaults; a member of the wrong kind, or an item record that is no
    // JSON object, is a base::FormatError naming the member.
    static SketchModel FromJson(const core::OrderedJson& json);
    // The same, taking the records over from the JSON instead of copying them.
    static SketchModel FromJson(core::OrderedJson&& json);
};

// What a sketch file may cost to read: no more than a sketch can hold, and no more than is in proportion
// to the file's size.
struct SketchFileLimits {
    shared::ContainerReadLimits Container = DefaultContainerLimits();
    // Nesting of arrays and objects in the sketch model (containers hold their children's records).
    std::int32_t MaxJsonDepth = 96;
    // Values of the sketch model's JSON (some 40 for each of MaxItems records).
    std::int64_t MaxJsonValues = std::int64_t{1} << 22;
    // Item records, the children of containers at every depth counted.
    std::size_t MaxItems = 100'000;
    // A file may expand to BaseBytes and BytesPerFileByte more for each of its bytes, and its model hold
    // BaseValues values and ValuesPerFileByte more for each byte; sketches as the program writes them
    // expand some twentyfold and hold less than one value per byte.
    std::uint64_t BaseBytes = std::uint64_t{32} << 20;
    std::uint64_t BytesPerFileByte = 256;
    std::int64_t BaseValues = std::int64_t{1} << 18;
    std::int64_t ValuesPerFileByte = 8;

    // These limits narrowed to what a file of `fileBytes` bytes may cost.
    SketchFileLimits ForFile(std::size_t fileBytes) const;
    static shared::ContainerReadLimits DefaultContainerLimits();
};

std::string WriteContent(const SketchModel& model);
// base::FormatError for text that is no JSON object of a sketch model, or that breaks the limits (its
// message names the limit).
SketchModel ReadContent(std::string_view text, const SketchFileLimits& limits = {});

struct SketchFile {
    shared::SerializationContainer Container;
    SketchModel Model;
};

// Reads a sketch file by the extension of its path: empty or "qzrsk" (with or without the dot) as the
// container, ".json" (any letter case) as the plain model, which gets a container in memory of feature
// type Sketch carrying the model's versions and nothing else. Another extension is a base::FormatError
// "Unknown file extension [<extension>]"; damaged data, a zip bomb, an unsafe entry name or a model beyond
// the limits for the file's size (ForFile) a base::FormatError (or base::ArgumentError for a zip without
// info.json) that names the cause.
SketchFile ReadSketchFile(std::span<const std::uint8_t> bytes, std::string_view extension,
                          const SketchFileLimits& limits = {});

// The container a save writes: metadata from the persistence utilities (application version, created
// now), the name, the identifier, a new version identifier, version 6.1, feature type Sketch; the model as
// content; the preview, when given, as "default.jpg"; each embedded file under its name (a later equal
// name replaces the earlier).
struct CustomObjectToExport {
    std::string FileName;
    std::vector<std::uint8_t> Bytes;
};
shared::SerializationContainer CreateSketchContainer(const SketchModel& model,
                                                     const std::optional<std::vector<std::uint8_t>>& preview,
                                                     const std::string& name, const core::Guid& identifier,
                                                     const std::vector<CustomObjectToExport>& files = {});

// A file's version as the loader judges it.
struct VersionRefusal {
    std::string Message;
    std::string Title;
    // Logged besides the box; empty for none.
    std::string Log;
};
// None when the container's major version is one the loader reads (2 to 6; the minor version and the
// feature type are not looked at).
std::optional<VersionRefusal> CheckVersion(const shared::Metadata& info);

// The repairs of older files that work on the records as the file holds them, in engineering
// conventions, before they become descriptors. `containerMajor`/`containerMinor` are the container's
// versions (they decide the symbol attribute keys of 2.0); the rest follow the model's own. Gives the
// piping origin: the position of the piping system's record in files of 2.0 and 2.1, narrowed to
// single precision as those versions kept it, else none.
std::optional<math::types::Vector3> FixLoadedSketch(SketchModel& model, std::int32_t containerMajor,
                                                    std::int32_t containerMinor);

// The record types of the file that the repairs look at.
inline constexpr std::int64_t kParametricSymbolType = 3001;
inline constexpr std::int64_t kPipingSystemType = 410;
inline constexpr std::int64_t kContainerType = 3002;
inline constexpr std::int64_t kSelectionContainerType = 3003;
inline constexpr std::int64_t kPlatformType = 200;
inline constexpr std::int64_t kScaffoldTypes[] = {223, 224, 225};
inline constexpr std::int64_t kCustomObjType = 9999;
inline constexpr std::int64_t kConvertedObjType = 10000;

}  // namespace qzr::sketches::files
