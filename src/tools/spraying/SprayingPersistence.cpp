/*
 * Converts a spraying descriptor and the camera pose to the JSON text of a container, and back. On
 * saving, ToContainer puts one descriptor into a PersistedSpraying, serializes it and repeats its
 * name and identifiers in the container's metadata. On loading, Read checks the metadata, parses
 * the content and last compares the conversion date. Reading forgives absence but not a wrong
 * type: a named member that is missing or null gives a zero or empty value, one of another JSON
 * kind throws a FormatError. The helpers reach this through Member and Wrong, so a new field
 * should be read through them as well.
 */
#include "tools/spraying/SprayingPersistence.h"

#include <cctype>
#include <cstdio>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::tools::spraying {

namespace {

using Json = core::OrderedJson;
using math::Vector3D;
using math::types::Color32;

// The keys must stay the ones VectorOf reads; a renamed key would load as 0 without an error.
Json VectorJson(const Vector3D& v) {
    return Json{{"X", v.X}, {"Y", v.Y}, {"Z", v.Z}};
}

// Null counts as missing, so callers test one pointer for both. The pointer refers into `object`
// and is good only while that value lives unchanged.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Being noreturn, it lets a check fall through to the code that relies on it. Wrong("Lod") reads
// "The spraying's Lod is not what a spraying holds."
[[noreturn]] void Wrong(const std::string& what) {
    throw base::FormatError("The spraying's " + what + " is not what a spraying holds.");
}

// Whole numbers are accepted too: a member 3 is read as 3.0.
double Number(const Json& object, const char* name) {
    const Json* member = Member(object, name);
    if (member == nullptr) {
        return 0.0;
    }
    if (!member->is_number()) {
        Wrong(name);
    }
    return member->get<double>();
}

// Reads through 64 bits so that 2147483648 is refused instead of being cut to a negative value. A
// number written as 3.0 is refused too, as it is not an integer in JSON terms.
std::int32_t Integer(const Json& object, const char* name) {
    const Json* member = Member(object, name);
    if (member == nullptr) {
        return 0;
    }
    if (!member->is_number_integer()) {
        Wrong(name);
    }
    const auto value = member->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) {
        Wrong(name);
    }
    return static_cast<std::int32_t>(value);
}

std::string Text(const Json& object, const char* name) {
    const Json* member = Member(object, name);
    if (member == nullptr) {
        return {};
    }
    if (!member->is_string()) {
        Wrong(name);
    }
    return member->get<std::string>();
}

// Missing, null and empty text all give a default Guid; only text that is there and does not parse
// throws.
core::Guid GuidOf(const Json& object, const char* name) {
    const std::string text = Text(object, name);
    if (text.empty()) {
        return core::Guid();
    }
    const auto guid = core::Guid::TryParse(text);
    if (!guid) {
        Wrong(name);
    }
    return *guid;
}

// Components are optional one by one: {"X": 2} gives (2, 0, 0).
Vector3D VectorOf(const Json& object, const char* name) {
    const Json* member = Member(object, name);
    if (member == nullptr) {
        return {};
    }
    if (!member->is_object()) {
        Wrong(name);
    }
    return {Number(*member, "X"), Number(*member, "Y"), Number(*member, "Z")};
}

Json DescriptorJson(const SprayingDescriptor& descriptor) {
    // Starts as an object so that a descriptor without attributes writes {} and not null. Of two
    // attributes with the same key the later value is kept.
    Json attributes = Json::object();
    for (const auto& [key, value] : descriptor.Attributes) {
        attributes[key] = value;
    }
    Json bundles = Json::array();
    for (const BundledSprayingData& bundle : descriptor.BundledData) {
        bundles.push_back(Json{{"Uid", bundle.Uid.ToString()},
                               {"Lod", bundle.Lod},
                               {"PartId", bundle.PartId},
                               {"Indices", bundle.Indices}});
    }
    // The clipping mode goes out as its number, so renumbering the enum would change the meaning
    // of saved files.
    return Json{{"Version", descriptor.Version.ToString()},
                {"Uid", descriptor.Uid.ToString()},
                {"Name", descriptor.Name},
                {"Color", SprayingPersistenceManager::ColorToText(descriptor.Color)},
                {"LaserscanClippingMode", static_cast<std::int32_t>(descriptor.LaserscanClippingMode)},
                {"Attributes", attributes},
                {"BundledData", bundles}};
}

SprayingDescriptor DescriptorOf(const Json& json) {
    if (!json.is_object()) {
        Wrong("descriptor");
    }
    SprayingDescriptor descriptor;
    descriptor.Version = GuidOf(json, "Version");
    descriptor.Uid = GuidOf(json, "Uid");
    descriptor.Name = Text(json, "Name");
    // Unlike the other members, a colour never fails the load: missing or unreadable text becomes
    // opaque black.
    descriptor.Color = SprayingPersistenceManager::ColorFromText(Text(json, "Color"));
    const std::int32_t mode = Integer(json, "LaserscanClippingMode");
    // The bound relies on Update being the highest value. A mode added after it would be written
    // but refused here until the bound moves.
    if (mode < 0 || mode > static_cast<std::int32_t>(LaserscanClippingMode::Update)) {
        Wrong("clipping mode");
    }
    descriptor.LaserscanClippingMode = static_cast<LaserscanClippingMode>(mode);
    if (const Json* attributes = Member(json, "Attributes")) {
        if (!attributes->is_object()) {
            Wrong("attribute map");
        }
        for (const auto& [key, value] : attributes->items()) {
            // A value that is no string is kept as its JSON text, 5 as "5" and true as "true", and
            // is written as a string at the next save.
            descriptor.Attributes.emplace_back(key,
                                               value.is_string() ? value.get<std::string>() : value.dump());
        }
    }
    if (const Json* bundles = Member(json, "BundledData")) {
        if (!bundles->is_array()) {
            Wrong("triangle list");
        }
        for (const Json& entry : *bundles) {
            if (!entry.is_object()) {
                Wrong("triangle list");
            }
            BundledSprayingData bundle{
                GuidOf(entry, "Uid"), Integer(entry, "Lod"), Integer(entry, "PartId"), {}};
            if (const Json* indices = Member(entry, "Indices")) {
                if (!indices->is_array()) {
                    Wrong("triangle indices");
                }
                bundle.Indices.reserve(indices->size());
                for (const Json& index : *indices) {
                    // Indices are positions in an index list, so negative ones are refused, while
                    // Lod and PartId above take negative values.
                    if (!index.is_number_integer() || index.get<std::int64_t>() < 0 ||
                        index.get<std::int64_t>() > INT32_MAX) {
                        Wrong("triangle indices");
                    }
                    bundle.Indices.push_back(static_cast<std::int32_t>(index.get<std::int64_t>()));
                }
            }
            descriptor.BundledData.push_back(std::move(bundle));
        }
    }
    return descriptor;
}

// Gives 0 to 15, or -1 for any other character. The cast to unsigned char is needed because
// tolower is undefined for negative char values.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

}  // namespace

// A name's position is its mode's number; ToString and ParseLaserscanClippingMode both depend on
// this order.
const std::vector<std::string>& LaserscanClippingModeNames() {
    static const std::vector<std::string> names{"Ignore", "Isolate", "Delete", "ClipOutside", "Update"};
    return names;
}

std::string ToString(LaserscanClippingMode mode) {
    // A negative mode wraps to a huge index, so it too falls to the numeric text: 7 gives "7", -1
    // gives "-1".
    const auto index = static_cast<std::size_t>(mode);
    return index < LaserscanClippingModeNames().size() ? LaserscanClippingModeNames()[index]
                                                       : std::to_string(static_cast<int>(mode));
}

// The match is exact, case included: "isolate" gives nullopt.
std::optional<LaserscanClippingMode> ParseLaserscanClippingMode(const std::string& name) {
    const auto& names = LaserscanClippingModeNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<LaserscanClippingMode>(i);
        }
    }
    return std::nullopt;
}

std::string SprayingPersistenceManager::ColorToText(const Color32& color) {
    // Ten characters hold "#", eight digits and the closing null: (255, 0, 0, 128) becomes
    // "#FF000080".
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.r, color.g, color.b, color.a);
    return text;
}

Color32 SprayingPersistenceManager::ColorFromText(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '#') {
        digits.remove_prefix(1);
    }
    // Both lengths are even, so digits[i + 1] in the loop stays in range.
    if (digits.size() != 6 && digits.size() != 8) {
        return Color32(0, 0, 0, 255);
    }
    // With six digits the loop leaves the fourth channel alone, so "#FF0000" gives alpha 255. In
    // "#FF000080" the last pair sets it to 8 * 16 + 0 = 128.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            return Color32(0, 0, 0, 255);
        }
        channels[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Color32(channels[0], channels[1], channels[2], channels[3]);
}

std::string PersistedSpraying::ToJson() const {
    Json descriptors = Json::array();
    for (const SprayingDescriptor& descriptor : Descriptors) {
        descriptors.push_back(DescriptorJson(descriptor));
    }
    // The round-trip format "o" keeps the date to the tick, which Read needs for its exact
    // comparison.
    const Json json{{"CameraEulerRotation", VectorJson(CameraEulerRotation)},
                    {"CameraPosition", VectorJson(CameraPosition)},
                    {"CameraTarget", VectorJson(CameraTarget)},
                    {"ConversionDate", ConversionDate.ToString("o")},
                    {"Descriptors", descriptors}};
    return json.dump(2);
}

PersistedSpraying PersistedSpraying::FromJson(const std::string& text) {
    Json json;
    try {
        // A syntax error is turned into the same FormatError that a wrong member raises, so
        // callers handle one type for both.
        json = Json::parse(text);
    } catch (const Json::parse_error& error) {
        throw base::FormatError(std::string("The spraying's content is no JSON: ") + error.what());
    }
    if (!json.is_object()) {
        Wrong("content");
    }
    PersistedSpraying persisted;
    persisted.CameraEulerRotation = VectorOf(json, "CameraEulerRotation");
    persisted.CameraPosition = VectorOf(json, "CameraPosition");
    persisted.CameraTarget = VectorOf(json, "CameraTarget");
    const std::string date = Text(json, "ConversionDate");
    if (!date.empty()) {
        const auto parsed = core::DateTime::TryParse(date, core::DateTimeStyles::RoundtripKind);
        if (!parsed) {
            Wrong("conversion date");
        }
        persisted.ConversionDate = *parsed;
    }
    // Any number of descriptors is accepted, none included, although ToContainer writes exactly
    // one.
    if (const Json* descriptors = Member(json, "Descriptors")) {
        if (!descriptors->is_array()) {
            Wrong("descriptor list");
        }
        for (const Json& descriptor : *descriptors) {
            persisted.Descriptors.push_back(DescriptorOf(descriptor));
        }
    }
    return persisted;
}

std::shared_ptr<shared::SerializationContainer> SprayingPersistenceManager::ToContainer(
    const SprayingDescriptor& descriptor, const SprayingSaveContext& context) {
    auto container = std::make_shared<shared::SerializationContainer>();
    // The generated metadata comes first; the fields set below then replace its values.
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    PersistedSpraying persisted;
    persisted.Descriptors.push_back(descriptor);
    persisted.ConversionDate = context.ConversionDate;
    persisted.CameraPosition = context.CameraPosition;
    persisted.CameraTarget = context.CameraTarget;
    persisted.CameraEulerRotation = context.CameraEulerRotation;
    info.Name = descriptor.Name;
    info.MajorVersion = ContainerFileVersionMajor;
    info.MinorVersion = ContainerFileVersionMinor;
    info.FeatureType = shared::FeatureTypes::Spraying;
    info.Identifier = descriptor.Uid;
    info.VersionIdentifier = descriptor.Version;
    container->Info = info;
    container->Content = persisted.ToJson();
    return container;
}

PersistedSpraying SprayingPersistenceManager::Read(const shared::SerializationContainer& container,
                                                   const core::DateTime& conversionDate) {
    if (!container.Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container.Info;
    if (info.FeatureType != shared::FeatureTypes::Spraying) {
        throw base::ArgumentError("Invalid FeatureType: " + shared::ToString(info.FeatureType));
    }
    // Only the major version decides: 1.7 is read, 2.0 is refused.
    if (info.MajorVersion != ContainerFileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    // A container without content reads as an empty object, whose conversion date is the default
    // one, so it passes the next check only if the caller's date is the default too.
    PersistedSpraying persisted = PersistedSpraying::FromJson(container.Content.value_or("{}"));
    if (!(persisted.ConversionDate == conversionDate)) {
        throw base::ArgumentError("Current ModelVersion is different from saved one");
    }
    return persisted;
}

}  // namespace qzr::tools::spraying
