/*
 * Turns sketch files into a SketchModel and back, holds what outside data may cost to read, and
 * repairs the records of older versions in place. On a load, ReadSketchFile narrows the limits to
 * the file's size, takes the text from the container or the plain JSON, and passes it to
 * ReadContent, which checks it before and after parsing. CheckVersion and FixLoadedSketch are left
 * to the caller, who runs them on the result. On a save, CreateSketchContainer stamps the current
 * version on the metadata and stores the text from WriteContent. Item records stay whole JSON
 * objects throughout, so members of theirs that this code does not know survive a load and a save.
 */
#include "sketches/files/SketchFile.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/Errors.h"
#include "core/json/JsonConverters.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/text/Utf8.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"

namespace qzr::sketches::files {
namespace {

using core::OrderedJson;
using math::Vector3D;

// Built on the first call and shared from then on by the reading and writing helpers, so vectors,
// bounds and quaternions have the same JSON form in both directions.
const core::JsonSerializerSettings& Settings() {
    static const auto settings = [] {
        core::JsonSerializerSettings s;
        s.Converters = {std::make_shared<core::Vector3DConverter>(),
                        std::make_shared<core::BoundsDConverter>(),
                        std::make_shared<core::QuaternionConverter>()};
        s.Indented = true;
        return s;
    }();
    return settings;
}

// Never returns, which is what lets ReadInt32 end in a call to it without a return value.
[[noreturn]] void WrongKind(std::string_view member, const OrderedJson& value) {
    throw base::FormatError(
        "The sketch model's \"" + std::string(member) + "\" is no " +
        std::string(member == "SketchItems" || member == "HiddenObjects" || member == "AffectedArea"
                        ? "list"
                        : "value of its kind") +
        ": " + std::string(value.type_name()));
}

// A number written with a fraction, such as 6.0, is a float to the parser and is refused like a
// string would be; 2147483648 is refused for being one above the largest 32-bit value.
std::int32_t ReadInt32(std::string_view member, const OrderedJson& value) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const auto v = value.get<std::int64_t>();
        if (value.is_number_integer() && v >= INT32_MIN && v <= INT32_MAX) {
            return static_cast<std::int32_t>(v);
        }
    }
    WrongKind(member, value);
}

// Rethrows a converter's base::Error as a FormatError that names the member, since the converter
// sees the bare value and not where it stood in the model.
template <typename T>
T ReadValue(std::string_view member, const OrderedJson& value) {
    try {
        return Settings().FromJson<T>(value);
    } catch (const base::Error& e) {
        throw base::FormatError("The sketch model's \"" + std::string(member) +
                                "\" can't be read: " + e.what());
    }
}

// A record whose "Type" is missing or no integer matches nothing, so the repairs pass over it
// instead of failing the load.
bool IsOneOf(const OrderedJson& record, std::initializer_list<std::int64_t> types) {
    const auto* type = core::FindJsonMember(record, "Type", true);
    if (type == nullptr || !type->is_number_integer()) {
        return false;
    }
    const auto value = type->get<std::int64_t>();
    return std::find(types.begin(), types.end(), value) != types.end();
}

// The cast takes back the const that FindJsonMember puts on its result; the record itself is
// mutable here. The pointer leads into the record, so writing through it changes the model.
OrderedJson* Member(OrderedJson& record, std::string_view name) {
    return const_cast<OrderedJson*>(core::FindJsonMember(record, name, true));
}

// The record's Vector3D member: zero when it has none, none when it holds one that cannot be read (the
// record is then left as it is, for its reader to refuse it alone).
std::optional<Vector3D> VectorOf(OrderedJson& record, std::string_view name) {
    auto* value = Member(record, name);
    if (value == nullptr || value->is_null()) {
        return Vector3D();
    }
    try {
        return core::Vector3DConverter().Read(*value, Settings());
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

// Overwrites the member where it stands, keeping the spelling of its key, and adds one under
// `name` when the record has none.
void SetVector(OrderedJson& record, std::string_view name, const Vector3D& vector) {
    auto json = Settings().ToJson(vector);
    if (auto* value = Member(record, name)) {
        *value = std::move(json);
    } else {
        record[std::string(name)] = std::move(json);
    }
}

}  // namespace

std::string FileVersion() {
    return std::to_string(kFileVersionMajor) + "." + std::to_string(kFileVersionMinor);
}

// Copies the records, so the model stays usable after a save. The versions written are the ones
// the model holds, not the current constants: a model loaded from an older file keeps its old
// numbers unless the caller raises them.
OrderedJson SketchModel::ToJson() const {
    const auto& s = Settings();
    OrderedJson out = OrderedJson::object();
    out["FileVersionMajor"] = FileVersionMajor;
    out["FileVersionMinor"] = FileVersionMinor;
    out["ApplicationVersion"] = ApplicationVersion;
    out["CameraEulerRotation"] = s.ToJson(CameraEulerRotation);
    out["CameraRotation"] = s.ToJson(CameraRotation);
    out["CameraPosition"] = s.ToJson(CameraPosition);
    out["CameraTarget"] = s.ToJson(CameraTarget);
    out["SketchViewCreateCounter"] = SketchViewCreateCounter;
    OrderedJson items = OrderedJson::array();
    for (const auto& item : SketchItems) {
        items.push_back(item);
    }
    out["SketchItems"] = std::move(items);
    OrderedJson hidden = OrderedJson::array();
    for (const auto& guid : HiddenObjects) {
        hidden.push_back(guid.ToString());
    }
    out["HiddenObjects"] = std::move(hidden);
    out["AffectedArea"] = s.ToJson(AffectedArea);
    return out;
}

SketchModel SketchModel::FromJson(const OrderedJson& json) {
    // The explicit copy is an rvalue and so picks the overload below; passing `json` itself would
    // call this same function without end.
    return FromJson(OrderedJson(json));
}

SketchModel SketchModel::FromJson(OrderedJson&& json) {
    if (!json.is_object()) {
        throw base::FormatError("The sketch model is no JSON object but " + std::string(json.type_name()));
    }
    SketchModel model;
    // Zero replaces the struct's default of 6.1, so a file that states no version counts as older
    // than any other. FixLoadedSketch then applies its repairs for up to 5.x and before 6.1
    // instead of taking the records for current ones.
    model.FileVersionMajor = 0;
    model.FileVersionMinor = 0;
    // Keys match in any letter case, and a member of the model with an unknown key is dropped
    // without an error.
    for (auto&& [key, value] : json.items()) {
        const auto is = [&key](std::string_view name) { return core::Utf8::EqualsIgnoreCase(key, name); };
        // Null counts as missing, whatever the member; a camera rotation stored as null thus
        // leaves the optional empty.
        if (value.is_null()) {
            continue;
        }
        if (is("FileVersionMajor")) {
            model.FileVersionMajor = ReadInt32(key, value);
        } else if (is("FileVersionMinor")) {
            model.FileVersionMinor = ReadInt32(key, value);
        } else if (is("ApplicationVersion")) {
            if (!value.is_string()) {
                WrongKind(key, value);
            }
            model.ApplicationVersion = value.get<std::string>();
        } else if (is("CameraEulerRotation")) {
            model.CameraEulerRotation = ReadValue<Vector3D>(key, value);
        } else if (is("CameraRotation")) {
            model.CameraRotation = ReadValue<math::types::Quaternion>(key, value);
        } else if (is("CameraPosition")) {
            model.CameraPosition = ReadValue<Vector3D>(key, value);
        } else if (is("CameraTarget")) {
            model.CameraTarget = ReadValue<Vector3D>(key, value);
        } else if (is("SketchViewCreateCounter")) {
            model.SketchViewCreateCounter = ReadInt32(key, value);
        } else if (is("SketchItems")) {
            if (!value.is_array()) {
                WrongKind(key, value);
            }
            model.SketchItems.reserve(value.size());
            for (auto& item : value) {
                if (!item.is_object()) {
                    throw base::FormatError("A record of the sketch model's \"SketchItems\" is no object: " +
                                            std::string(item.type_name()));
                }
                // Moving spares a copy of each record with its whole tree of children. It leaves
                // emptied values behind in `json`, so the caller must not read the records there
                // afterwards, even if a later member makes this throw.
                model.SketchItems.push_back(std::move(item));
            }
        } else if (is("HiddenObjects")) {
            if (!value.is_array()) {
                WrongKind(key, value);
            }
            for (const auto& guid : value) {
                // One entry that is no string or does not parse refuses the whole model, not just
                // that entry.
                const auto parsed =
                    guid.is_string() ? core::Guid::TryParse(guid.get<std::string>()) : std::nullopt;
                if (!parsed) {
                    throw base::FormatError("The sketch model's \"HiddenObjects\" holds no GUID: " +
                                            guid.dump());
                }
                model.HiddenObjects.push_back(*parsed);
            }
        } else if (is("AffectedArea")) {
            model.AffectedArea = ReadValue<std::vector<math::BoundsD>>(key, value);
        }
    }
    return model;
}

SketchFileLimits SketchFileLimits::ForFile(std::size_t fileBytes) const {
    SketchFileLimits limits = *this;
    const auto bytes = static_cast<std::uint64_t>(fileBytes);
    // Refers to the copy's field, so narrowing it leaves the limits this was called on unchanged.
    auto& expands = limits.Container.Zip.MaxTotalUncompressedBytes;
    // The division tests whether the product stays within the cap before it is computed, so the
    // multiplication below can't overflow. With the defaults, a file of 1 MiB may expand to 32 +
    // 256 = 288 MiB, and one above (1024 - 32) / 256 = 3.875 MiB keeps the full 1 GiB. The inner
    // min stops the unsigned subtraction from wrapping when BaseBytes exceeds the cap, and the
    // test for zero avoids dividing by it.
    if (BytesPerFileByte == 0 || bytes <= (expands - std::min(expands, BaseBytes)) / BytesPerFileByte) {
        expands = std::min(expands, BaseBytes + BytesPerFileByte * bytes);
    }
    // The same scheme for values: by default a file of 100,000 bytes may hold 262,144 + 800,000 =
    // 1,062,144 of them, and from 491,520 bytes on the full 4,194,304 apply.
    if (ValuesPerFileByte == 0 ||
        static_cast<std::int64_t>(bytes) <= (MaxJsonValues - std::min(MaxJsonValues, BaseValues)) / ValuesPerFileByte) {
        limits.MaxJsonValues = std::min(MaxJsonValues, BaseValues + ValuesPerFileByte * static_cast<std::int64_t>(bytes));
    }
    return limits;
}

namespace {

// The item records of a model's JSON: the top-level ones and, in each, its children at every depth.
std::size_t CountRecords(const OrderedJson& records) {
    std::size_t count = 0;
    for (const auto& record : records) {
        // Counted before its kind is looked at, so an entry that is no object still counts. A
        // container with three plain children gives 4.
        ++count;
        if (!record.is_object()) {
            continue;
        }
        if (const auto* children = core::FindJsonMember(record, "ChildItems", true);
            children != nullptr && children->is_array()) {
            // The recursion goes no deeper than the JSON nests, which ReadContent has held to
            // MaxJsonDepth before it calls this.
            count += CountRecords(*children);
        }
    }
    return count;
}

}  // namespace

shared::ContainerReadLimits SketchFileLimits::DefaultContainerLimits() {
    shared::ContainerReadLimits limits;
    // 1 GiB is the ceiling that ForFile narrows for smaller files. Fields not set here keep the
    // defaults of ContainerReadLimits.
    limits.Zip.MaxTotalUncompressedBytes = std::uint64_t{1} << 30;
    limits.Zip.MaxEntries = 10000;
    limits.MaxNestingDepth = 1;
    return limits;
}

std::string WriteContent(const SketchModel& model) {
    return model.ToJson().dump(2);
}

SketchModel ReadContent(std::string_view text, const SketchFileLimits& limits) {
    // The size, depth and value checks work on the raw text and must stay ahead of Parse: they
    // refuse an oversized model before a tree is built for it in memory.
    if (text.size() > limits.Container.MaxContentBytes) {
        throw base::FormatError("The sketch model is larger than " +
                                std::to_string(limits.Container.MaxContentBytes) + " bytes");
    }
    if (const auto depth = core::JsonNestingDepth(text); depth > limits.MaxJsonDepth) {
        throw base::FormatError("The sketch model nests " + std::to_string(depth) +
                                " levels deep, more than " + std::to_string(limits.MaxJsonDepth));
    }
    if (const auto values = core::JsonValueCount(text); values > limits.MaxJsonValues) {
        throw base::FormatError("The sketch model holds more than " + std::to_string(limits.MaxJsonValues) +
                                " values");
    }
    OrderedJson json = core::JsonSerializerSettings::Parse(text);
    // Counting items needs the parsed tree, so it comes after Parse, but before FromJson moves the
    // records out. A root that is no object skips the count and is refused by FromJson.
    if (const auto* records = json.is_object() ? core::FindJsonMember(json, "SketchItems", true) : nullptr;
        records != nullptr && records->is_array()) {
        if (const auto count = CountRecords(*records); count > limits.MaxItems) {
            throw base::FormatError("The sketch holds " + std::to_string(count) + " items, more than the " +
                                    std::to_string(limits.MaxItems) + " a sketch may hold");
        }
    }
    return SketchModel::FromJson(std::move(json));
}

SketchFile ReadSketchFile(std::span<const std::uint8_t> bytes, std::string_view extension,
                          const SketchFileLimits& allowed) {
    // The size is that of the file as stored, compressed in the case of a container, so both the
    // inflated bytes and the JSON values are measured against what was really handed in.
    const SketchFileLimits limits = allowed.ForFile(bytes.size());
    SketchFile file;
    const auto& types = shared::ContainerFileTypes::Shared();
    if (extension.empty() || types.IsMatch(extension, shared::FeatureTypes::Sketch)) {
        file.Container = shared::SerializationContainer::Parse(bytes, limits.Container);
        // A container without content is read as empty text and goes through the same checks as
        // any other.
        file.Model = ReadContent(file.Container.Content.value_or(std::string()), limits);
        return file;
    }
    // The dot is required here: "json" alone falls through to the unknown extension error.
    if (core::Utf8::EqualsIgnoreCase(extension, ".json")) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        file.Model = ReadContent(text, limits);
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        // Taken from the model so that CheckVersion judges a plain file like a container. A model
        // without versions gives 0 here, which is below the oldest major version accepted.
        info.MajorVersion = file.Model.FileVersionMajor;
        info.MinorVersion = file.Model.FileVersionMinor;
        file.Container.Info = info;
        file.Container.Content = std::string(text);
        return file;
    }
    throw base::FormatError("Unknown file extension [" + std::string(extension) + "]");
}

shared::SerializationContainer CreateSketchContainer(const SketchModel& model,
                                                     const std::optional<std::vector<std::uint8_t>>& preview,
                                                     const std::string& name, const core::Guid& identifier,
                                                     const std::vector<CustomObjectToExport>& files) {
    shared::SerializationContainer container;
    auto info = shared::PersistenceUtils::GenerateInfo();
    info.Name = name;
    info.Identifier = identifier;
    // New on each call, while `identifier` is the caller's, so two saves of one sketch share their
    // identity but can be told apart.
    info.VersionIdentifier = core::Guid::NewGuid();
    info.MajorVersion = kFileVersionMajor;
    info.MinorVersion = kFileVersionMinor;
    info.FeatureType = shared::FeatureTypes::Sketch;
    container.Info = std::move(info);
    // The metadata says 6.1 whatever the model holds, but the content carries the model's own
    // version members, and those decide most of the repairs in FixLoadedSketch on the next load.
    container.Content = WriteContent(model);
    if (preview) {
        container.PreviewFiles[std::string(kPreviewName)] = *preview;
    }
    for (const auto& file : files) {
        container.FileDependencies[file.FileName] = file.Bytes;
    }
    return container;
}

std::optional<VersionRefusal> CheckVersion(const shared::Metadata& info) {
    // 1 is refused here and 7 below, while 6.9 passes, as the minor version plays no part. This
    // refusal leaves the log text empty.
    if (info.MajorVersion < kMinFileVersionMajor) {
        return VersionRefusal{
            "Files below version " + std::to_string(kMinFileVersionMajor) + " are not supported anymore.",
            "Incompatible Version", ""};
    }
    if (info.MajorVersion > kFileVersionMajor) {
        return VersionRefusal{
            "The file you are trying to load was saved with a more recent version of the Skelvane.",
            "Incompatible Version",
            "File was saved with a newer Version, current Version: " + FileVersion() +
                " file version: " + info.ToString()};
    }
    return std::nullopt;
}

std::optional<math::types::Vector3> FixLoadedSketch(SketchModel& model, std::int32_t containerMajor,
                                                    std::int32_t containerMinor) {
    // Version 2.0 kept a symbol's parameters under their bare names.
    if (containerMajor == 2 && containerMinor == 0) {
        for (auto& record : model.SketchItems) {
            if (!IsOneOf(record, {kParametricSymbolType})) {
                continue;
            }
            if (auto* properties = Member(record, "DynamicProperties");
                properties && properties->is_object()) {
                OrderedJson renamed = OrderedJson::object();
                for (const auto& [key, value] : properties->items()) {
                    renamed["Symbol Attributes/" + key] = value;
                }
                *properties = std::move(renamed);
            }
        }
    }

    const auto major = model.FileVersionMajor;
    const auto minor = model.FileVersionMinor;
    std::optional<math::types::Vector3> pipingOrigin;
    if (major == 2 && (minor == 0 || minor == 1)) {
        for (auto& record : model.SketchItems) {
            if (IsOneOf(record, {kPipingSystemType})) {
                if (const auto p = VectorOf(record, "Position")) {
                    pipingOrigin = math::types::Vector3(static_cast<float>(p->X), static_cast<float>(p->Y),
                                                        static_cast<float>(p->Z));
                }
                // The first piping record decides, even when its position can't be read and the
                // result stays empty. A record without a position gives an origin of zero, not
                // none.
                break;
            }
        }
    }
    // Up to 5.x a container's children were stored relative to it, in scene axes.
    if (major <= 5) {
        for (auto& record : model.SketchItems) {
            if (!IsOneOf(record, {kContainerType, kSelectionContainerType, kPlatformType, kScaffoldTypes[0],
                                  kScaffoldTypes[1], kScaffoldTypes[2]})) {
                continue;
            }
            // The container's own position is already in engineering coordinates and is added as
            // it stands; the children's are converted first. Only direct children are handled, so
            // records nested deeper keep their values.
            const auto origin = VectorOf(record, "Position");
            auto* children = Member(record, "ChildItems");
            if (!origin || children == nullptr || !children->is_array()) {
                continue;
            }
            for (auto& child : *children) {
                if (!child.is_object()) {
                    continue;
                }
                const auto p = VectorOf(child, "Position");
                const auto r = VectorOf(child, "Rotation");
                // Both vectors are read before either is written, so a child is converted as a
                // whole or left untouched.
                if (!p || !r) {
                    continue;
                }
                SetVector(child, "Position", math::Extensions::ToEngineeringCoordinates(*p) + *origin);
                // The quarter turn about X is added in scene axes, before the conversion; a child
                // without a rotation thus goes in as (90, 0, 0).
                SetVector(child, "Rotation",
                          math::Extensions::ToEngineeringRotation(
                              math::types::Vector3(static_cast<float>(r->X + 90.0), static_cast<float>(r->Y),
                                                   static_cast<float>(r->Z))));
            }
        }
    }
    // Before 6.1 an imported item showed its model objects exactly when it was a copy of them.
    if (major < 6 || (major == 6 && minor < 1)) {
        for (auto& record : model.SketchItems) {
            if (!IsOneOf(record, {kCustomObjType, kConvertedObjType})) {
                continue;
            }
            const auto* clone = core::FindJsonMember(record, "Clone", true);
            // A "Clone" that is missing or no boolean counts as false. The result replaces any
            // "ShowSourceObject" the record already has.
            const bool value = clone != nullptr && clone->is_boolean() && clone->get<bool>();
            if (auto* show = Member(record, "ShowSourceObject")) {
                *show = value;
            } else {
                record["ShowSourceObject"] = value;
            }
        }
    }
    return pipingOrigin;
}

}  // namespace qzr::sketches::files
