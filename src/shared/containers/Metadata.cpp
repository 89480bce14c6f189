/*
 * Converts container info to and from JSON so that reading and then writing keeps members this
 * code does not know. FromJson reads the known members through helpers that treat a missing member
 * and null alike, giving a default, and that throw base::FormatError for a wrong type. What is
 * left goes into OtherMembers as JSON text, which ToJson merges back after writing its own
 * members.
 */
#include "shared/containers/Metadata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"

namespace qzr::shared {

std::string Metadata::ToString() const {
    return core::Format("{0} v{1}.{2} id: {3}/v{4}", shared::ToString(FeatureType), MajorVersion,
                        MinorVersion, Identifier.ToString(), VersionIdentifier.ToString());
}

core::OrderedJson Metadata::ToJson() const {
    core::OrderedJson json = core::OrderedJson::object();
    json["Identifier"] = Identifier.ToString();
    json["VersionIdentifier"] = VersionIdentifier.ToString();
    // An empty name is written as null, which ReadText turns back into empty text.
    json["Name"] = Name.empty() ? core::OrderedJson(nullptr) : core::OrderedJson(Name);
    json["FeatureType"] = static_cast<std::int32_t>(FeatureType);
    json["MajorVersion"] = MajorVersion;
    json["MinorVersion"] = MinorVersion;
    json["ViewerVersion"] = ViewerVersion;
    // A date without a zone is written as it stands, as UTC, which is how reading takes a date without a
    // zone: converting it from local time here would move it by the zone offset on every save.
    const core::DateTime created = CreatedDate.Kind() == core::DateTimeKind::Unspecified
                                       ? core::DateTime::SpecifyKind(CreatedDate, core::DateTimeKind::Utc)
                                       : CreatedDate.ToUniversalTime();
    json["CreatedDate"] = created.ToString("o");
    if (!OtherMembers.empty()) {
        // With exceptions off, malformed text parses to a discarded value. That is no object, so
        // the text is left out instead of making the save fail.
        const auto others = core::OrderedJson::parse(OtherMembers, nullptr, false);
        if (others.is_object()) {
            for (const auto& [name, value] : others.items()) {
                // The fields written above win over a kept member of the same name.
                if (!json.contains(name)) {
                    json[name] = value;
                }
            }
        }
    }
    return json;
}

namespace {

// The pointer refers into json, so it must not be used once that object changes or goes away.
const core::OrderedJson* Member(const core::OrderedJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

[[noreturn]] void Invalid(const char* name) {
    throw base::FormatError(std::string("Invalid container info member: ") + name);
}

core::Guid ReadGuid(const core::OrderedJson& json, const char* name) {
    const auto* member = Member(json, name);
    if (member == nullptr) {
        return core::Guid();
    }
    if (!member->is_string()) {
        Invalid(name);
    }
    const auto guid = core::Guid::TryParse(member->get_ref<const std::string&>());
    if (!guid) {
        Invalid(name);
    }
    return *guid;
}

// A missing member gives 0. Both 2 and 2.0 give 2, while 2.5 and the text "2" are rejected.
std::int32_t ReadInt(const core::OrderedJson& json, const char* name) {
    const auto* member = Member(json, name);
    if (member == nullptr) {
        return 0;
    }
    // Other writers of these files may write whole numbers as floats (1.0); those count as well.
    if (member->is_number_float()) {
        const double value = member->get<double>();
        // The range test is negated so that NaN fails it too. It must come before the cast,
        // because converting an out-of-range double to an integer is undefined.
        if (!(value >= INT32_MIN && value <= INT32_MAX) || value != std::trunc(value)) {
            Invalid(name);
        }
        return static_cast<std::int32_t>(value);
    }
    if (!member->is_number_integer()) {
        Invalid(name);
    }
    const auto value = member->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) {
        Invalid(name);
    }
    return static_cast<std::int32_t>(value);
}

std::string ReadText(const core::OrderedJson& json, const char* name) {
    const auto* member = Member(json, name);
    if (member == nullptr) {
        return {};
    }
    if (!member->is_string()) {
        Invalid(name);
    }
    return member->get<std::string>();
}

}  // namespace

Metadata Metadata::FromJson(const core::OrderedJson& json) {
    if (!json.is_object()) {
        throw base::FormatError("Container info is not a JSON object");
    }
    Metadata info;
    info.Identifier = ReadGuid(json, "Identifier");
    info.VersionIdentifier = ReadGuid(json, "VersionIdentifier");
    info.Name = ReadText(json, "Name");
    // The type may be given as text or as a number. Text that does not parse is an error, but a
    // number is not checked against the enumeration: 99 is kept and written back as 99.
    if (const auto* type = Member(json, "FeatureType"); type != nullptr && type->is_string()) {
        const auto value = core::EnumTypeOf<FeatureTypes>().Parse(type->get_ref<const std::string&>());
        if (!value) {
            Invalid("FeatureType");
        }
        info.FeatureType = static_cast<FeatureTypes>(*value);
    } else {
        info.FeatureType = static_cast<FeatureTypes>(ReadInt(json, "FeatureType"));
    }
    info.MajorVersion = ReadInt(json, "MajorVersion");
    info.MinorVersion = ReadInt(json, "MinorVersion");
    info.ViewerVersion = ReadText(json, "ViewerVersion");
    if (const auto* date = Member(json, "CreatedDate"); date != nullptr) {
        if (!date->is_string()) {
            Invalid("CreatedDate");
        }
        // Text with an offset is converted to UTC and text without one is taken as UTC, so
        // 10:00+02:00 becomes 08:00.
        const auto parsed = core::DateTime::TryParse(
            date->get_ref<const std::string&>(),
            core::DateTimeStyles::AdjustToUniversal | core::DateTimeStyles::AssumeUniversal);
        if (!parsed) {
            Invalid("CreatedDate");
        }
        info.CreatedDate = *parsed;
    }
    // These are the names ToJson writes. A member added to both methods belongs here as well;
    // otherwise the value read also stays behind in OtherMembers.
    static constexpr std::array<std::string_view, 8> Ours{
        "Identifier",   "VersionIdentifier", "Name",          "FeatureType",
        "MajorVersion", "MinorVersion",      "ViewerVersion", "CreatedDate"};
    core::OrderedJson others = core::OrderedJson::object();
    for (const auto& [name, value] : json.items()) {
        if (std::find(Ours.begin(), Ours.end(), name) == Ours.end()) {
            others[name] = value;
        }
    }
    if (!others.empty()) {
        info.OtherMembers = others.dump();
    }
    return info;
}

}  // namespace qzr::shared
