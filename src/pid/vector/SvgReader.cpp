#include "pid/vector/SvgReader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "core/logging/IDebugLogger.h"
#include "pid/vector/Dash.h"
#include "shared/crypto/Base64.h"
#include "shared/text/SearchRegex.h"
#include "shared/xml/XmlDocument.h"

namespace qzr::pid::Lintava {

namespace {

// The style key in which sheet editors keep the full font name (family and face) of a text; it is
// the file format's own name.
constexpr std::string_view kEditorFontStyleKey = "-inkscape-font-specification";

using base::Ascii::EqualsIgnoreCase;
using base::Ascii::IsSpace;
using base::Ascii::Trim;

bool IsBlank(std::string_view text) {
    return Trim(text).empty();
}

std::string_view LocalName(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsOneOf(char c, std::string_view separators) {
    for (const char s : separators) {
        if (c == s) {
            return true;
        }
    }
    return false;
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsOneOf(text[i], separators)) {
            if (i > start) {
                parts.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return parts;
}

std::optional<double> ParseDouble(std::string_view text) {
    return ParseInvariantNumber(text);
}

// The non-empty parts of a text between separators, one by one until `each` answers false; nothing is
// allocated.
template <typename Each>
void EachPart(std::string_view text, char separator, const Each& each) {
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view part = text.substr(0, end);
        if (!part.empty() && !each(part)) {
            return;
        }
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

// The non-empty parts of a text between characters that `isSeparator` answers true for, one by one;
// nothing is allocated.
template <typename IsSeparator, typename Each>
void EachPartBetween(std::string_view text, const IsSeparator& isSeparator, const Each& each) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start) {
                each(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
}

std::optional<float> ParseFloat(std::string_view text) {
    const auto value = ParseDouble(text);
    if (!value || !std::isfinite(static_cast<float>(*value))) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// The system attributes on the root must be numbers when present.
float RequireFloat(std::string_view text) {
    const auto value = ParseFloat(text);
    if (!value) {
        throw base::FormatError("The input string '" + std::string(text) + "' was not in a correct format.");
    }
    return *value;
}

using AttributeList = SvgReader::AttributeList;

[[noreturn]] void DuplicateAttribute(std::string_view name) {
    throw base::ArgumentError("An item with the same key has already been added. Key: " + std::string(name));
}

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

constexpr std::string_view kKeyNames[] = {
    "stroke-width", "stroke-opacity", "opacity",   "stroke",   "fill-opacity",
    "fill",         "style",          "x",         "y",        "font-family",
    "font-size",    "text-anchor",    "attribute", "d",        "IsPipe",
    "id",           "parentUid",      "uid",       "transform"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

constexpr std::size_t kNoKey = static_cast<std::size_t>(Key::Count);

// Whether a name is the given one; with the length known, the letters are compared in place rather than
// through a library call.
template <std::size_t N>
constexpr bool Is(std::string_view name, const char (&literal)[N]) {
    return name.size() == N - 1 && std::char_traits<char>::compare(name.data(), literal, N - 1) == 0;
}

// The slot of an attribute name, or kNoKey.
constexpr std::size_t SlotOf(std::string_view name) {
    const auto slot = [](Key key) { return static_cast<std::size_t>(key); };
    switch (name.size()) {
        case 1:
            return name[0] == 'd'   ? slot(Key::D)
                   : name[0] == 'x' ? slot(Key::X)
                   : name[0] == 'y' ? slot(Key::Y)
                                    : kNoKey;
        case 2:
            return Is(name, "id") ? slot(Key::Id) : kNoKey;
        case 3:
            return Is(name, "uid") ? slot(Key::Uid) : kNoKey;
        case 4:
            return Is(name, "fill") ? slot(Key::Fill) : kNoKey;
        case 5:
            return Is(name, "style") ? slot(Key::Style) : kNoKey;
        case 6:
            return Is(name, "stroke") ? slot(Key::Stroke) : Is(name, "IsPipe") ? slot(Key::IsPipe) : kNoKey;
        case 7:
            return Is(name, "opacity") ? slot(Key::Opacity) : kNoKey;
        case 9:
            return Is(name, "transform")   ? slot(Key::Transform)
                   : Is(name, "font-size") ? slot(Key::FontSize)
                   : Is(name, "parentUid") ? slot(Key::ParentUid)
                   : Is(name, "attribute") ? slot(Key::Attribute)
                                           : kNoKey;
        case 11:
            return Is(name, "font-family")   ? slot(Key::FontFamily)
                   : Is(name, "text-anchor") ? slot(Key::TextAnchor)
                                             : kNoKey;
        case 12:
            return Is(name, "stroke-width")   ? slot(Key::StrokeWidth)
                   : Is(name, "fill-opacity") ? slot(Key::FillOpacity)
                                              : kNoKey;
        case 14:
            return Is(name, "stroke-opacity") ? slot(Key::StrokeOpacity) : kNoKey;
        default:
            return kNoKey;
    }
}

constexpr bool EveryKeyHasItsSlot() {
    for (std::size_t key = 0; key < kNoKey; ++key) {
        if (SlotOf(kKeyNames[key]) != key) {
            return false;
        }
    }
    return true;
}
static_assert(EveryKeyHasItsSlot());

}  // namespace

struct SvgReader::Attributes {
    // By local name, in the file's order.
    AttributeList All;
    std::string_view Values[kNoKey];
    std::uint32_t Present = 0;
    // Which of the first 32 in All have a slot, how many have none, and where a name with a slot first
    // came again (npos if none did).
    std::uint32_t Slotted = 0;
    std::size_t Unslotted = 0;
    std::size_t FirstRepeat = std::string_view::npos;
};

namespace {

using Attributes = SvgReader::Attributes;
static_assert(kNoKey <= 32);

// Reads the attributes of an element by local name; two with the same local name are an error of the
// file. A name with a slot that comes again is seen as it comes; elements have a handful of other
// names, compared pairwise among themselves; a file that gives one many attributes is checked by sorting,
// so the check never costs the square of their number.
void CollectAttributes(const shared::XmlNode& element, Attributes& attributes) {
    AttributeList& list = attributes.All;
    list.clear();
    attributes.Present = 0;
    attributes.Slotted = 0;
    attributes.Unslotted = 0;
    attributes.FirstRepeat = std::string_view::npos;
    element.visit_attributes(
        [](void* context, const char* raw, const char* rawValue) {
            auto& into = *static_cast<Attributes*>(context);
            // The name's length and its first colon in one pass over it.
            std::size_t length = 0;
            std::size_t colon = std::string_view::npos;
            for (; raw[length] != '\0'; ++length) {
                if (raw[length] == ':' && colon == std::string_view::npos) {
                    colon = length;
                }
            }
            const std::string_view name(raw, length);
            if (name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':')) {
                return;
            }
            const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
            // A value's length is measured only for the attributes the reader asks for by slot; the
            // others (a sheet's own data, mostly) are measured when one of them is asked for.
            const std::size_t index = into.All.size();
            into.All.emplace_back(local, rawValue);
            const std::size_t slot = SlotOf(local);
            if (slot == kNoKey) {
                ++into.Unslotted;
            } else if ((into.Present & (1u << slot)) == 0) {
                into.Values[slot] = rawValue;
                into.Present |= 1u << slot;
                into.Slotted |= index < 32 ? 1u << index : 0u;
            } else {
                into.Slotted |= index < 32 ? 1u << index : 0u;
                if (into.FirstRepeat == std::string_view::npos) {
                    into.FirstRepeat = index;
                }
            }
        },
        &attributes);
    constexpr std::size_t kPairwise = 16;
    if (list.size() <= kPairwise) {
        // The first attribute whose name came before, as comparing every pair in order finds it.
        std::size_t repeat = attributes.FirstRepeat;
        if (attributes.Unslotted > 1) {
            const auto slotted = [&](std::size_t i) { return (attributes.Slotted & (1u << i)) != 0; };
            for (std::size_t i = 1; i < std::min(list.size(), repeat); ++i) {
                if (slotted(i)) {
                    continue;
                }
                for (std::size_t j = 0; j < i; ++j) {
                    if (!slotted(j) && list[j].first == list[i].first) {
                        repeat = i;
                        break;
                    }
                }
            }
        }
        if (repeat != std::string_view::npos) {
            DuplicateAttribute(list[repeat].first);
        }
    } else {
        std::vector<std::string_view> names;
        names.reserve(list.size());
        for (const auto& [name, value] : list) {
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end()) {
            DuplicateAttribute(*twice);
        }
    }
}

const char* Find(const Attributes& attributes, std::string_view key) {
    for (const auto& [name, value] : attributes.All) {
        if (name == key) {
            return value;
        }
    }
    return nullptr;
}

std::string_view Get(const Attributes& attributes, std::string_view key) {
    const char* value = Find(attributes, key);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool Has(const Attributes& attributes, std::string_view key) {
    return Find(attributes, key) != nullptr;
}

bool Has(const Attributes& attributes, Key key) {
    return (attributes.Present & (1u << static_cast<std::size_t>(key))) != 0;
}

std::string_view Get(const Attributes& attributes, Key key) {
    return Has(attributes, key) ? attributes.Values[static_cast<std::size_t>(key)] : std::string_view();
}

std::string_view Get(const SvgReader::StyleMap& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string_view() : std::string_view(found->second);
}

bool Has(const SvgReader::StyleMap& map, std::string_view key) {
    return map.find(key) != map.end();
}

std::string_view Get(const SvgReader::StyleMap& map, Key key) {
    return Get(map, kKeyNames[static_cast<std::size_t>(key)]);
}

bool Has(const SvgReader::StyleMap& map, Key key) {
    return Has(map, kKeyNames[static_cast<std::size_t>(key)]);
}

bool IsWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c >= 0x80;
}

// One style item by the pattern \s*([\w-]+)\s*:\s*(.*) (searched, not anchored).
bool MatchKeyValue(std::string_view item, std::string& key, std::string& value) {
    for (std::size_t colon = item.find(':'); colon != std::string_view::npos;
         colon = item.find(':', colon + 1)) {
        std::size_t end = colon;
        while (end > 0 && IsSpace(item[end - 1])) {
            --end;
        }
        std::size_t begin = end;
        while (begin > 0 && IsWordChar(static_cast<unsigned char>(item[begin - 1]))) {
            --begin;
        }
        if (begin == end) {
            continue;
        }
        std::size_t v = colon + 1;
        while (v < item.size() && IsSpace(item[v])) {
            ++v;
        }
        std::size_t valueEnd = item.find('\n', v);
        if (valueEnd == std::string_view::npos) {
            valueEnd = item.size();
        }
        key = std::string(item.substr(begin, end - begin));
        value = std::string(item.substr(v, valueEnd - v));
        return true;
    }
    return false;
}

// Three runs of decimal digits as the pattern ([0-9]+).*?([0-9]+).*?([0-9]+) groups them.
bool MatchThreeNumbers(std::string_view text, double (&values)[3]) {
    std::vector<std::size_t> digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits.push_back(i);
        }
    }
    if (digits.size() < 3) {
        return false;
    }
    std::size_t next = 0;  // index into digits of the group's first digit
    for (int group = 0; group < 3; ++group) {
        const std::size_t first = digits[next];
        std::size_t last = next;
        // Greedy within the run, leaving enough digits for the groups still to come.
        const std::size_t needAfter = static_cast<std::size_t>(2 - group);
        while (last + 1 < digits.size() && digits[last + 1] == digits[last] + 1 &&
               digits.size() - (last + 2) >= needAfter) {
            ++last;
        }
        double value = 0.0;
        for (std::size_t k = first; k <= digits[last]; ++k) {
            value = std::min(value * 10.0 + (text[k] - '0'), 1e9);
        }
        values[group] = value;
        next = last + 1;
    }
    return true;
}

Color ColorFromChannels(double red, double green, double blue) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

// The new colour keeps the old one's alpha unless that was opaque.
Color KeepAlpha(const Color& next, const Color& previous) {
    Color result = next;
    if (previous.A != 255) {
        result.A = previous.A;
    }
    return result;
}

std::vector<std::string> CodePoints(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 1;
        length = std::min(length, text.size() - i);
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// The text of every character-data node below the node, in document order. The walk keeps no stack of
// its own: markup nested however deep inside a span costs no recursion.
std::string ValueOf(const shared::XmlNode& node) {
    std::string value;
    shared::XmlNode at = node.first_child();
    while (at && at != node) {
        if (at.type() == shared::XmlNodeType::PCData || at.type() == shared::XmlNodeType::CData) {
            value += at.value();
        } else if (at.type() == shared::XmlNodeType::Element && at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (at != node && !at.next_sibling()) {
            at = at.parent();
        }
        if (at != node) {
            at = at.next_sibling();
        }
    }
    return value;
}

// A new element as its class initialises it. Every member of the element classes has an initial value
// of its own, so the element's memory is not cleared first, as value-initialisation would do.
template <typename T>
std::shared_ptr<T> NewElement() {
    return std::make_shared_for_overwrite<T>();
}

// A sheet of many elements frees tens of megabytes at once when it goes. With nothing in use above that
// memory, the allocator hands it back to the system, and the next sheet read faults every page of it in
// again, which costs more than the reading itself. So once a sheet is read, while all it uses is in use,
// a block is taken and the one taken after the sheet before is let go: the block lies above what the
// largest recent sheet used, and what sheets free stays in the process for the next one.
void KeepHeapTop() {
    // Too large for the allocator's per-thread caches, too small to be mapped on its own.
    constexpr std::size_t kBlockBytes = 60 * 1024;
    static std::atomic<void*> block{nullptr};
    std::free(block.exchange(std::malloc(kBlockBytes)));
}

}  // namespace

SvgReader::SvgReader(std::span<const std::uint8_t> bytes, double pixelsPerInch)
    : PixelsPerInch(pixelsPerInch) {
    Load(bytes);
}

SvgReader::SvgReader(std::string_view text, double pixelsPerInch) : PixelsPerInch(pixelsPerInch) {
    Load(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SvgReader::~SvgReader() = default;

void SvgReader::Load(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxFileBytes) {
        throw base::FormatError("The sheet file is larger than " + std::to_string(MaxFileBytes) + " bytes");
    }
    shared::XmlDocument document;
    // No DOCTYPE node and no entity expansion beyond the five XML ones: nothing is loaded from elsewhere.
    const shared::XmlParseResult result = document.load_buffer(bytes);
    if (!result) {
        throw base::FormatError(result.description + " at offset " + std::to_string(result.offset));
    }
    const shared::XmlNode root = document.document_element();
    if (!root) {
        throw base::FormatError("The sheet file has no root element");
    }
    Read(root);
    KeepHeapTop();
    // The lists viewed the parsed document, which goes now.
    _attributesByDepth.clear();
    _childrenByDepth.clear();
}

double SvgReader::ReadNumber(std::string_view text) const {
    // A text that reads as a number as it stands has neither a unit nor a percent sign.
    if (double value = 0.0; TryParseInvariantNumber(text, value)) {
        return value;
    }
    text = Trim(text);
    if (text.empty()) {
        return 0.0;
    }
    double factor = 1.0;
    static constexpr std::string_view units[] = {"px", "pt", "em", "ex", "pc", "cm", "mm", "in"};
    // Most numbers are bare: a text without a letter holds no unit.
    const bool hasLetter =
        std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    const bool hasUnit =
        hasLetter && std::any_of(std::begin(units), std::end(units),
                                 [&](std::string_view u) { return text.find(u) != text.npos; });
    if (hasUnit) {
        if (text.ends_with("in")) {
            factor = PixelsPerInch;
        } else if (text.ends_with("cm")) {
            factor = PixelsPerInch / 2.54;
        } else if (text.ends_with("mm")) {
            factor = PixelsPerInch / 25.4;
        } else if (text.ends_with("pt")) {
            factor = PixelsPerInch / 72.0;
        } else if (text.ends_with("pc")) {
            factor = PixelsPerInch / 6.0;
        }
        text.remove_suffix(std::min<std::size_t>(2, text.size()));
    } else if (text.find('%') != text.npos) {
        text.remove_suffix(1);
        factor = 0.01;
    }
    double value = 0.0;
    return TryParseInvariantNumber(text, value) ? factor * value : 0.0;
}

Rect SvgReader::ReadRectangle(std::string_view text) const {
    const auto parts = Split(text, " \t\n\r");
    double v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) {
        v[i] = ReadNumber(parts[i]);
    }
    return {v[0], v[1], v[2], v[3]};
}

NTransform SvgReader::ReadTransform(std::string_view text) const {
    if (IsBlank(text)) {
        return NTransform::Identity();
    }
    NTransform result = NTransform::Identity();
    // Each part up to a ')' is a name and its numbers; no transform takes more than six, so only the first
    // six are kept, while all of them are counted.
    constexpr std::size_t kKept = 6;
    EachPart(Trim(text), ')', [&](std::string_view part) {
        std::string_view name;
        bool named = false;
        double n[kKept] = {};
        std::size_t count = 0;
        const auto between = [](char c) {
            return c == '(' || c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        };
        EachPartBetween(part, between, [&](std::string_view word) {
            if (!named) {
                name = word;
                named = true;
            } else {
                if (count < kKept) {
                    n[count] = ReadNumber(word);
                }
                ++count;
            }
        });
        if (!named) {
            return true;
        }
        NTransform t;
        if (name == "matrix") {
            if (count != 6) {
                throw base::FormatError("Matrices are expected to have 6 elements, this one has " +
                                        std::to_string(count));
            }
            t = NTransform{n[0], n[1], n[2], n[3], n[4], n[5]};
        } else if (name == "translate") {
            if (count == 0) {
                return true;
            }
            t = NTransform::Translate(n[0], count > 1 ? n[1] : 0.0);
        } else if (name == "scale") {
            if (count == 0) {
                return true;
            }
            t = NTransform::Scale(n[0], count > 1 ? n[1] : n[0]);
        } else if (name == "rotate") {
            if (count == 0) {
                throw base::ArgumentOutOfRangeError("Index was outside the bounds of the array.");
            }
            t = NTransform::Rotate(n[0]);
            if (count >= 3) {
                t = NTransform::Translate(n[1], n[2]) * t * NTransform::Translate(-n[1], -n[2]);
            }
        } else {
            throw base::FormatError("Can't transform " + std::string(name));
        }
        result = result * t;
        return true;
    });
    return result;
}

Color SvgReader::ReadColor(std::string_view text) const {
    if (IsBlank(text) || EqualsIgnoreCase(Trim(text), "none")) {
        return Colors::Clear;
    }
    text = Trim(text);
    if (text.size() == 7 && text[0] == '#') {
        return Color::FromBytes(ParseHexByte(text.substr(1, 2)), ParseHexByte(text.substr(3, 2)),
                                ParseHexByte(text.substr(5, 2)));
    }
    double channels[3];
    if (MatchThreeNumbers(text, channels)) {
        return ColorFromChannels(channels[0], channels[1], channels[2]);
    }
    Color named;
    if (Colors::TryParse(text, named)) {
        return named;
    }
    throw base::FormatError("Color " + std::string(text));
}

const SvgReader::StyleMap& SvgReader::ParseStyle(std::string_view text) {
    return StyleOf(text).Map;
}

SvgReader::StyleEntry& SvgReader::StyleOf(std::string_view text) const {
    // A sheet's elements take turns with a few styles: the last ones are compared first, without a hash.
    for (const RecentStyle& recent : _recentStyles) {
        if (recent.Entry != nullptr && recent.Text == text) {
            return *recent.Entry;
        }
    }
    const auto remember = [this](const std::string& key, StyleEntry& entry) -> StyleEntry& {
        _recentStyles[_nextRecentStyle] = RecentStyle{key, &entry};
        _nextRecentStyle = (_nextRecentStyle + 1) % _recentStyles.size();
        return entry;
    };
    const auto cached = _styles.find(text);
    if (cached != _styles.end()) {
        return remember(cached->first, cached->second);
    }
    StyleEntry entry;
    StyleMap& map = entry.Map;
    for (const std::string_view item : Split(text, ";")) {
        std::string key;
        std::string value;
        if (MatchKeyValue(item, key, value)) {
            map[key] = value;
        }
    }
    const auto added = _styles.emplace(text, std::move(entry)).first;
    return remember(added->first, added->second);
}

namespace {

// The pen and brush of a style or of an element's presentation attributes.
// A fill that is neither a colour nor a reference is logged, or handed to `warning` when one is given.
template <typename Map>
void ApplyStyleOf(const SvgReader& reader, const Map& map, std::shared_ptr<Pen>& pen, bool& hasPen,
                  std::shared_ptr<Brush>& brush, bool& hasBrush, std::string* warning = nullptr) {
    const auto ReadNumber = [&reader](std::string_view text) { return reader.ReadNumber(text); };
    const auto ensurePen = [&pen] {
        if (!pen) {
            pen = std::make_shared<Pen>();
        }
    };
    const std::string_view strokeWidth = Get(map, Key::StrokeWidth);
    if (!IsBlank(strokeWidth)) {
        ensurePen();
        pen->Width = ReadNumber(strokeWidth);
    }
    std::string_view strokeOpacity = Get(map, Key::StrokeOpacity);
    if (IsBlank(strokeOpacity)) {
        strokeOpacity = Get(map, Key::Opacity);
    }
    if (!IsBlank(strokeOpacity)) {
        ensurePen();
        pen->Color.SetAlpha(ReadNumber(strokeOpacity));
    }
    const std::string stroke(Trim(Get(map, Key::Stroke)));
    if (stroke.empty()) {
        hasPen = false;
    } else {
        hasPen = true;
        if (EqualsIgnoreCase(stroke, "none")) {
            pen.reset();
        } else {
            ensurePen();
            Color color;
            if (Colors::TryParse(stroke, color)) {
                pen->Color = KeepAlpha(color, pen->Color);
            }
        }
    }

    std::string_view fillOpacity = Get(map, Key::FillOpacity);
    if (IsBlank(fillOpacity)) {
        fillOpacity = Get(map, Key::Opacity);
    }
    if (!IsBlank(fillOpacity)) {
        if (!brush) {
            brush = std::make_shared<SolidBrush>();
        }
        if (auto* solid = dynamic_cast<SolidBrush*>(brush.get())) {
            solid->Color.SetAlpha(ReadNumber(fillOpacity));
        }
    }
    std::string fill(Trim(Get(map, Key::Fill)));
    if (fill.empty()) {
        hasBrush = false;
        return;
    }
    hasBrush = true;
    if (EqualsIgnoreCase(fill, "none")) {
        brush.reset();
        return;
    }
    // Only the first seven characters count: long names and references do not work as fills.
    if (fill.size() > 7) {
        fill.resize(7);
    }
    Color color;
    if (Colors::TryParse(fill, color)) {
        if (auto* solid = dynamic_cast<SolidBrush*>(brush.get())) {
            solid->Color = KeepAlpha(color, solid->Color);
        } else {
            brush = std::make_shared<SolidBrush>(color);
        }
        return;
    }
    static const shared::SearchRegex reference(R"((?-i)url\s*\(\s*#([^\)]+)\))");
    if (const auto name = reference.FirstGroup(fill)) {
        // The reader keeps no definitions: every reference fails.
        throw base::FormatError("Invalid fill url reference: " + *name);
    }
    // Neither a colour nor a reference: the element keeps the brush it inherits.
    if (warning != nullptr) {
        *warning = "Fill " + fill;
    } else {
        core::Logger().LogWarning("Fill " + fill);
    }
    hasBrush = false;
}

}  // namespace

void SvgReader::ApplyStyle(const StyleMap& map, std::shared_ptr<Pen>& pen, bool& hasPen,
                           std::shared_ptr<Brush>& brush, bool& hasBrush) const {
    ApplyStyleOf(*this, map, pen, hasPen, brush, hasBrush);
}

const SvgReader::StyledDrawing& SvgReader::StyleAlone(StyleEntry& entry) {
    if (!entry.Alone) {
        StyledDrawing styled;
        ApplyStyleOf(*this, entry.Map, styled.Pen, styled.HasPen, styled.Brush, styled.HasBrush,
                     &styled.Warning);
        entry.Alone = std::move(styled);
    }
    return *entry.Alone;
}

const SvgReader::TextStyle& SvgReader::TextStyleOf(StyleEntry& entry) const {
    if (!entry.Text) {
        TextStyle text;
        const auto item = [&](Key key) -> std::optional<std::string_view> {
            if (Has(entry.Map, key)) {
                return Get(entry.Map, key);
            }
            return std::nullopt;
        };
        text.FontFamily = item(Key::FontFamily);
        text.FontSize = item(Key::FontSize);
        text.TextAnchor = item(Key::TextAnchor);
        text.EditorFont = std::string(Get(entry.Map, kEditorFontStyleKey));
        std::erase(text.EditorFont, '\'');
        if (text.FontSize) {
            text.FontSizeValue = ReadNumber(*text.FontSize);
        }
        entry.Text = std::move(text);
    }
    return *entry.Text;
}

void SvgReader::Read(const shared::XmlNode& root) {
    Attributes attributes;
    CollectAttributes(root, attributes);
    double w = ReadNumber(Get(attributes, "width"));
    double h = ReadNumber(Get(attributes, "height"));
    const bool hasWidth = Has(attributes, "width");
    const bool hasHeight = Has(attributes, "height");
    const bool hasViewBox = Has(attributes, "viewBox") || Has(attributes, "viewPort");
    Rect viewBox(0, 0, w, h);
    if (Has(attributes, "viewBox")) {
        viewBox = ReadRectangle(Get(attributes, "viewBox"));
    } else if (Has(attributes, "viewPort")) {
        viewBox = ReadRectangle(Get(attributes, "viewPort"));
    }
    if (hasWidth && Get(attributes, "width").find('%') != std::string::npos) {
        w *= viewBox.Width;
    }
    if (hasHeight && Get(attributes, "height").find('%') != std::string::npos) {
        h *= viewBox.Height;
    }
    Size size(w, h);
    if (!hasHeight) {
        size = !hasWidth && hasViewBox ? viewBox.Size() : Size{w, 0};
    }
    Graphic = std::make_shared<Lintava::Graphic>(size, viewBox);
    if (Has(attributes, "SymbolOriginX") && Has(attributes, "SymbolOriginY")) {
        Graphic->SymbolOriginX = RequireFloat(Get(attributes, "SymbolOriginX"));
        Graphic->SymbolOriginY = RequireFloat(Get(attributes, "SymbolOriginY"));
    }
    if (Has(attributes, "LeaderX") && Has(attributes, "LeaderY") && Has(attributes, "LeaderVectorX") &&
        Has(attributes, "LeaderVectorY")) {
        Graphic->LeaderX = RequireFloat(Get(attributes, "LeaderX"));
        Graphic->LeaderY = RequireFloat(Get(attributes, "LeaderY"));
        Graphic->LeaderVectorX = RequireFloat(Get(attributes, "LeaderVectorX"));
        Graphic->LeaderVectorY = RequireFloat(Get(attributes, "LeaderVectorY"));
    }
    if (Has(attributes, "DrawingFactor")) {
        Graphic->DrawingFactor = RequireFloat(Get(attributes, "DrawingFactor"));
    }
    Graphic->KeepColor = Get(attributes, "KeepColor") == "1";
    AddElements(Graphic->Children, root, nullptr, Brushes::Black(), 1);
}

void SvgReader::AddElements(std::vector<std::shared_ptr<Element>>& list, const shared::XmlNode& parent,
                            const std::shared_ptr<Pen>& inheritPen,
                            const std::shared_ptr<Brush>& inheritBrush, int depth) {
    if (depth > MaxDepth) {
        throw base::FormatError("The sheet nests its elements deeper than " + std::to_string(MaxDepth));
    }
    // The element children are gathered in one walk, so that the list is sized once and the walk over
    // the document is not made twice.
    while (_childrenByDepth.size() <= static_cast<std::size_t>(depth)) {
        _childrenByDepth.push_back(std::make_unique<std::vector<shared::XmlNode>>());
    }
    std::vector<shared::XmlNode>& children = *_childrenByDepth[static_cast<std::size_t>(depth)];
    children.clear();
    parent.element_children(children);
    list.reserve(list.size() + std::min(children.size(), MaxElements));
    // The parser laid the nodes out one after another in document order, each followed by its
    // attributes, and the walk comes to them long after the parse wrote them: the memory of the next
    // element and what follows it is asked for while this one is read.
    constexpr std::size_t kAhead = 2048;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + 1 < children.size()) {
            children[i + 1].prefetch(kAhead);
        }
        AddElement(list, children[i], inheritPen, inheritBrush, depth);
    }
}

void SvgReader::AddElement(std::vector<std::shared_ptr<Element>>& list, const shared::XmlNode& node,
                           const std::shared_ptr<Pen>& inheritPen, const std::shared_ptr<Brush>& inheritBrush,
                           int depth) {
    if (++_elementCount > MaxElements) {
        throw base::FormatError("The sheet has more than " + std::to_string(MaxElements) + " elements");
    }
    const std::string_view name = LocalName(node.name());
    while (_attributesByDepth.size() <= static_cast<std::size_t>(depth)) {
        _attributesByDepth.push_back(std::make_unique<Attributes>());
    }
    Attributes& attributes = *_attributesByDepth[static_cast<std::size_t>(depth)];
    CollectAttributes(node, attributes);
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    bool hasPen = false;
    bool hasBrush = false;
    // Most elements draw by their style alone: without presentation attributes there is nothing to read.
    constexpr std::uint32_t kPresentation =
        1u << static_cast<std::size_t>(Key::StrokeWidth) |
        1u << static_cast<std::size_t>(Key::StrokeOpacity) | 1u << static_cast<std::size_t>(Key::Opacity) |
        1u << static_cast<std::size_t>(Key::Stroke) | 1u << static_cast<std::size_t>(Key::FillOpacity) |
        1u << static_cast<std::size_t>(Key::Fill);
    if ((attributes.Present & kPresentation) != 0) {
        ApplyStyleOf(*this, attributes, pen, hasPen, brush, hasBrush);
    }
    const std::string_view style = Get(attributes, Key::Style);
    StyleEntry* const styleEntry = IsBlank(style) ? nullptr : &StyleOf(style);
    if (styleEntry != nullptr) {
        if (!pen && !brush && !hasPen && !hasBrush) {
            // No presentation attributes: the style alone decides, as it did for every element before
            // with the same style. Pens and brushes are never changed once read, so they are shared.
            const StyledDrawing& styled = StyleAlone(*styleEntry);
            pen = styled.Pen;
            hasPen = styled.HasPen;
            brush = styled.Brush;
            hasBrush = styled.HasBrush;
            if (!styled.Warning.empty()) {
                core::Logger().LogWarning(styled.Warning);
            }
        } else {
            ApplyStyle(styleEntry->Map, pen, hasPen, brush, hasBrush);
        }
    }
    if (!hasPen) {
        pen = inheritPen;
    }
    if (!hasBrush) {
        brush = inheritBrush;
    }

    std::shared_ptr<Element> element;
    bool idsRead = false;
    if (name == "text") {
        auto text = NewElement<Text>();
        const double x = ReadNumber(Get(attributes, Key::X));
        const double y = ReadNumber(Get(attributes, Key::Y));
        static const TextStyle kNoStyle;
        const TextStyle& textStyle = styleEntry != nullptr ? TextStyleOf(*styleEntry) : kNoStyle;
        const auto attributeOrStyle = [&](Key key, const std::optional<std::string_view>& fromStyle) {
            return Has(attributes, key) ? std::optional<std::string_view>(Get(attributes, key)) : fromStyle;
        };
        Font font;
        std::string family(attributeOrStyle(Key::FontFamily, textStyle.FontFamily).value_or(""));
        std::erase(family, '\'');
        if (!family.empty()) {
            font.Name = std::move(family);
        }
        if (!textStyle.EditorFont.empty()) {
            font.FamilyInkscape = textStyle.EditorFont;
        }
        const double fontSize = Has(attributes, Key::FontSize) ? ReadNumber(Get(attributes, Key::FontSize))
                                                               : textStyle.FontSizeValue;
        if (fontSize >= 0.0) {
            font.Size = fontSize;
        }
        const std::string_view anchor = attributeOrStyle(Key::TextAnchor, textStyle.TextAnchor).value_or("");
        text->Alignment = anchor == "end"      ? TextAlignment::Right
                          : anchor == "middle" ? TextAlignment::Center
                                               : TextAlignment::Left;
        text->Frame = Rect(x, y, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        text->Font = std::move(font);
        text->SetPen(std::move(pen));
        text->SetBrush(std::move(brush));
        text->Attribute = Get(attributes, Key::Attribute);
        HandleIds(node, attributes, *text);
        idsRead = true;
        ReadTextSpans(*text, node);
        text->Color = Colors::Black;
        if (styleEntry != nullptr) {
            if (!styleEntry->Text->Fill) {
                Color fill = Colors::Black;
                EachPart(style, ';', [&](std::string_view item) {
                    if (!item.starts_with("fill:")) {
                        return true;
                    }
                    fill = ReadColor(item.substr(5));
                    return false;
                });
                styleEntry->Text->Fill = fill;
            }
            text->Color = *styleEntry->Text->Fill;
        }
        element = std::move(text);
    } else if (name == "path") {
        const std::string_view d = Get(attributes, Key::D);
        if (IsBlank(d)) {
            return;
        }
        auto path = NewElement<Path>();
        path->SetPen(std::move(pen));
        path->SetBrush(std::move(brush));
        path->IsPipe = Get(attributes, Key::IsPipe) == "1";
        HandleIds(node, attributes, *path);
        idsRead = true;
        // A path beyond what is left of the budget stops being read as soon as it goes beyond.
        bool cut = false;
        // The path lexer hands over bare numbers (digits, a point, an exponent): no blanks, no units.
        path->Operations = ReadBarePathData(d, _segmentBudget, &cut);
        if (cut) {
            throw base::FormatError("The sheet has more than " + std::to_string(MaxSegments) +
                                    " line segments");
        }
        TakeSegments(path->Operations);
        ApplyPathStyle(*path, attributes, styleEntry);
        Dash dash;
        dash.ExtractPathDash(*path, &_segmentBudget);
        if (dash.OverBudget() && !_dashBudgetWarned) {
            _dashBudgetWarned = true;
            core::Logger().LogWarning("The sheet has more than " + std::to_string(MaxSegments) +
                                      " line segments; its further dashed lines are drawn solid");
        }
        element = std::move(path);
    } else if (name == "g") {
        auto group = NewElement<Group>();
        const std::string_view opacity = Get(attributes, Key::Opacity);
        if (!opacity.empty()) {
            group->SetOpacity(ReadNumber(opacity));
        }
        group->SetPen(pen);
        group->SetBrush(brush);
        AddElements(group->Children, node, pen, brush, depth + 1);
        element = std::move(group);
    } else if (name == "image") {
        std::optional<std::string> href;
        for (const shared::XmlAttribute& attribute : node.attributes()) {
            if (EqualsIgnoreCase(LocalName(attribute.name()), "href")) {
                href = attribute.value();
                break;
            }
        }
        if (!href) {
            return;
        }
        auto image = std::make_shared<EmbeddedImage>();
        const NTransform frame = ReadTransform(node.parent().attribute("transform").value());
        image->Frame = Rect(frame.E, frame.F, frame.A, frame.D);
        image->Image = ReadImage(*href);
        image->SetPen(std::move(pen));
        image->SetBrush(std::move(brush));
        element = std::move(image);
    } else if (name == "metadata" || name == "defs") {
        return;
    } else {
        core::Logger().LogError("SVG element \"" + std::string(name) + "\" is not supported");
        return;
    }
    element->Transform = ReadTransform(Get(attributes, Key::Transform));
    // Texts and paths have their id from their ids already.
    if (!idsRead) {
        if (const std::string_view id = Trim(Get(attributes, Key::Id)); !id.empty()) {
            element->Id = id;
        }
    }
    list.push_back(std::move(element));
}

void SvgReader::TakeSegments(const std::vector<PathOp>& operations) {
    std::size_t segments = 0;
    for (const PathOp& op : operations) {
        segments += std::holds_alternative<CurveTo>(op) ? SegmentsPerCurve : 1;
    }
    if (segments > _segmentBudget) {
        throw base::FormatError("The sheet has more than " + std::to_string(MaxSegments) + " line segments");
    }
    _segmentBudget -= segments;
}

const SvgReader::DrawingStyle& SvgReader::ParseDrawingStyle(std::string_view style, StyleEntry& entry) const {
    if (entry.Drawing) {
        return *entry.Drawing;
    }
    DrawingStyle result;
    for (const std::string_view item : Split(style, ";")) {
        const auto parts = Split(item, ":");
        const std::string_view value = parts.size() > 1 ? parts[1] : std::string_view();
        const std::string_view trimmed = Trim(item);
        if (item.starts_with("stroke:")) {
            if (value.size() == 7) {
                result.Stroke = ReadColor(value);
            }
            if (EqualsIgnoreCase(value, "none")) {
                result.NoStroke = true;
            }
        } else if (item.starts_with("stroke-width:")) {
            result.StrokeWidth = ParseFloat(value).value_or(0.0F);
        } else if (trimmed.starts_with("stroke-dasharray:")) {
            std::vector<float> values;
            bool all = true;
            for (const std::string_view v : Split(value, ",")) {
                const auto parsed = ParseFloat(v);
                if (!parsed) {
                    all = false;
                    break;
                }
                values.push_back(*parsed);
            }
            if (all) {
                result.Dashes.insert(result.Dashes.end(), values.begin(), values.end());
            }
        } else if (trimmed.starts_with("stroke-dashoffset:")) {
            result.DashOffset = ParseFloat(value).value_or(0.0F);
        } else if (item.starts_with("fill:")) {
            if (EqualsIgnoreCase(value, "none")) {
                result.NoFill = true;
            } else if (value.size() == 7) {
                result.Fill = ReadColor(value);
            }
        } else if (item.starts_with("fill-rule:")) {
            if (EqualsIgnoreCase(Trim(value), "evenodd")) {
                result.Rule = FillRule::Evenodd;
            } else if (EqualsIgnoreCase(Trim(value), "nonzero")) {
                result.Rule = FillRule::Nonzero;
            }
        }
    }
    // A style whose colour cannot be read raised above and is never kept.
    entry.Drawing = std::move(result);
    return *entry.Drawing;
}

void SvgReader::ApplyPathStyle(Path& path, const Attributes& attributes, StyleEntry* entry) const {
    path.FillRule = FillRule::None;
    path.HasStroke = true;
    path.HasFill = true;
    path.Color = Has(attributes, Key::Stroke) ? ReadColor(Get(attributes, Key::Stroke)) : Colors::Black;
    const std::string_view style = Get(attributes, Key::Style);
    if (style.empty()) {
        return;
    }
    const DrawingStyle& drawing = ParseDrawingStyle(style, entry != nullptr ? *entry : StyleOf(style));
    if (drawing.Stroke) {
        path.Color = *drawing.Stroke;
    }
    if (drawing.NoStroke) {
        path.HasStroke = false;
    }
    if (drawing.StrokeWidth) {
        path.StrokeWidth = *drawing.StrokeWidth;
    }
    path.DashValues.insert(path.DashValues.end(), drawing.Dashes.begin(), drawing.Dashes.end());
    if (drawing.DashOffset) {
        path.DashOffset = *drawing.DashOffset;
    }
    if (drawing.NoFill) {
        path.HasFill = false;
    }
    if (drawing.Fill) {
        path.FillColor = *drawing.Fill;
    }
    if (drawing.Rule) {
        path.FillRule = *drawing.Rule;
    }
}

void SvgReader::ReadTextSpans(Text& text, const shared::XmlNode& element) const {
    for (const shared::XmlNode& child : element.children()) {
        if (child.type() == shared::XmlNodeType::PCData || child.type() == shared::XmlNodeType::CData) {
            text.Spans.push_back(TextSpan{std::nullopt, std::nullopt, child.value()});
            continue;
        }
        if (child.type() != shared::XmlNodeType::Element || LocalName(child.name()) != "tspan") {
            continue;
        }
        Attributes attributes;
        CollectAttributes(child, attributes);
        StyleMap styleMap;
        const std::string_view style = Get(attributes, "style");
        if (!IsBlank(style)) {
            for (const std::string_view item : Split(style, ";")) {
                std::string key;
                std::string value;
                if (MatchKeyValue(item, key, value)) {
                    styleMap[key] = value;
                }
            }
        }
        const auto attributeOrStyle = [&](std::string_view key) -> std::string_view {
            return Has(attributes, key) ? Get(attributes, key) : Get(styleMap, key);
        };
        TextSpan span;
        span.Text = ValueOf(child);
        const bool hasX = Has(attributes, "x");
        const bool hasY = Has(attributes, "y");
        if (hasX && hasY) {
            span.Position = Point{ReadNumber(Get(attributes, "x")), ReadNumber(Get(attributes, "y"))};
        }
        Font font = text.Font;
        std::string family(attributeOrStyle("font-family"));
        family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
        if (!IsBlank(family)) {
            font = font.WithFamily(family);
        }
        const std::string_view inkscape = Get(styleMap, kEditorFontStyleKey);
        if (!IsBlank(inkscape)) {
            font.FamilyInkscape = std::string(inkscape);
        }
        const double size = ReadNumber(attributeOrStyle("font-size"));
        if (size > 0.0) {
            font = font.WithSize(size);
        }
        if (!(font == text.Font)) {
            span.Font = font;
        }
        const std::string_view xs = Get(attributes, "x");
        const auto xValues = Split(xs, " ");
        if (xs.find(' ') != std::string::npos && xValues.size() >= 2) {
            // One span per character, placed by its own x (never more spans than characters).
            const auto characters = CodePoints(span.Text);
            const std::size_t n = std::min(xValues.size(), characters.size());
            const double y = ReadNumber(Get(attributes, "y"));
            // Each span gets its own character only; copying the whole text into every one would cost
            // the square of the text's length.
            span.Text.clear();
            span.Text.shrink_to_fit();
            for (std::size_t i = 0; i < n; ++i) {
                TextSpan single = span;
                single.Text = characters[i];
                if (hasY) {
                    single.Position = Point{ReadNumber(xValues[i]), y};
                }
                text.Spans.push_back(std::move(single));
            }
        } else {
            text.Spans.push_back(std::move(span));
        }
    }
    text.Trim();
}

void SvgReader::HandleIds(const shared::XmlNode& element, const Attributes& attributes, Element& target) {
    if (Has(attributes, Key::Id)) {
        target.Id.assign(Trim(Get(attributes, Key::Id)));
    }
    if (Has(attributes, Key::ParentUid)) {
        target.ParentUid = Get(attributes, Key::ParentUid);
    }
    if (Has(attributes, Key::Uid)) {
        target.Uid = Get(attributes, Key::Uid);
    }
    for (const shared::XmlNode& child : element.children()) {
        for (const shared::XmlNode& grandchild : child.children()) {
            if (grandchild.type() != shared::XmlNodeType::Element || LocalName(grandchild.name()) != "Uid") {
                continue;
            }
            const shared::XmlAttribute uid = grandchild.attribute("uid");
            if (!uid) {
                continue;
            }
            if (!target.ReferenceUids) {
                target.ReferenceUids = std::make_shared<std::vector<core::Guid>>();
            }
            if (const auto guid = core::Guid::TryParse(uid.value())) {
                target.ReferenceUids->push_back(*guid);
            }
        }
    }
}

std::vector<std::uint8_t> SvgReader::ReadImage(std::string_view attribute) {
    const auto comma = attribute.find(',');
    if (comma == std::string_view::npos) {
        return {};
    }
    std::string_view data = attribute.substr(comma + 1);
    const auto next = data.find(',');
    if (next != std::string_view::npos) {
        data = data.substr(0, next);
    }
    if (data.empty()) {
        return {};
    }
    std::string compact;
    for (const char c : data) {
        if (!IsSpace(c)) {
            compact += c;
        }
    }
    auto bytes = shared::Base64::Decode(compact);
    if (!bytes) {
        core::Logger().LogWarning("An embedded image is not valid Base64 and is left empty");
        return {};
    }
    return std::move(*bytes);
}

}  // namespace qzr::pid::Lintava
