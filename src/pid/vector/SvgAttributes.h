#pragma once

// The attributes of one sheet element as the reader collects them: by local name in the file's order,
// and the ones it asks every element for in slots of their own. Only the sheet reader's sources include
// it.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "pid/vector/SvgReader.h"
#include "shared/xml/XmlDocument.h"

namespace qzr::pid::Lintava::svg {

// The style key in which sheet editors keep the full font name (family and face) of a text; it is
// the file format's own name.
inline constexpr std::string_view kEditorFontStyleKey = "-inkscape-font-specification";

using AttributeList = SvgReader::AttributeList;

// The attributes the reader asks every element for, each with a slot of its own.
enum class Key : std::uint8_t {
    StrokeWidth,
    StrokeOpacity,
    Opacity,
    Stroke,
    FillOpacity,
    Fill,
    Style,
    X,
    Y,
    FontFamily,
    FontSize,
    TextAnchor,
    Attribute,
    D,
    IsPipe,
    Id,
    ParentUid,
    Uid,
    Transform,
    Count
};

inline constexpr std::string_view kKeyNames[] = {
    "stroke-width", "stroke-opacity", "opacity",   "stroke",   "fill-opacity",
    "fill",         "style",          "x",         "y",        "font-family",
    "font-size",    "text-anchor",    "attribute", "d",        "IsPipe",
    "id",           "parentUid",      "uid",       "transform"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

inline constexpr std::size_t kNoKey = static_cast<std::size_t>(Key::Count);

}  // namespace qzr::pid::Lintava::svg

namespace qzr::pid::Lintava {

struct SvgReader::Attributes {
    // By local name, in the file's order.
    AttributeList All;
    std::string_view Values[svg::kNoKey];
    std::uint32_t Present = 0;
    // Which of the first 32 in All have a slot, how many have none, and where a name with a slot first
    // came again (npos if none did).
    std::uint32_t Slotted = 0;
    std::size_t Unslotted = 0;
    std::size_t FirstRepeat = std::string_view::npos;
};

}  // namespace qzr::pid::Lintava

namespace qzr::pid::Lintava::svg {

using Attributes = SvgReader::Attributes;
static_assert(kNoKey <= 32);

// Reads the attributes of an element by local name; two with the same local name are an error of the
// file. A name with a slot that comes again is seen as it comes; elements have a handful of other
// names, compared pairwise among themselves; a file that gives one many attributes is checked by sorting,
// so the check never costs the square of their number.
void CollectAttributes(const shared::XmlNode& element, Attributes& attributes);

inline const char* Find(const Attributes& attributes, std::string_view key) {
    for (const auto& [name, value] : attributes.All) {
        if (name == key) {
            return value;
        }
    }
    return nullptr;
}

inline std::string_view Get(const Attributes& attributes, std::string_view key) {
    const char* value = Find(attributes, key);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

inline bool Has(const Attributes& attributes, std::string_view key) {
    return Find(attributes, key) != nullptr;
}

inline bool Has(const Attributes& attributes, Key key) {
    return (attributes.Present & (1u << static_cast<std::size_t>(key))) != 0;
}

inline std::string_view Get(const Attributes& attributes, Key key) {
    return Has(attributes, key) ? attributes.Values[static_cast<std::size_t>(key)] : std::string_view();
}

inline std::string_view Get(const SvgReader::StyleMap& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string_view() : std::string_view(found->second);
}

inline bool Has(const SvgReader::StyleMap& map, std::string_view key) {
    return map.find(key) != map.end();
}

inline std::string_view Get(const SvgReader::StyleMap& map, Key key) {
    return Get(map, kKeyNames[static_cast<std::size_t>(key)]);
}

inline bool Has(const SvgReader::StyleMap& map, Key key) {
    return Has(map, kKeyNames[static_cast<std::size_t>(key)]);
}

}  // namespace qzr::pid::Lintava::svg
