/*
 * Gathers one XML element's attributes into a reusable record and refuses an element where two
 * share a local name. CollectAttributes makes one pass, strips prefixes, leaves out namespace
 * declarations, and uses SlotOf to put well-known names into fixed slots marked by bits in
 * Present. That pass also notes repeats of slotted names, so little is left to compare afterwards.
 * Names and values point into the parsed document, so the record must not be read once that is
 * gone.
 */
#include "pid/vector/SvgAttributes.h"

#include <algorithm>
#include <vector>

#include "base/Errors.h"

namespace qzr::pid::Lintava::svg {

namespace {

// Whether a name is the given one; with the length known, the letters are compared in place rather than
// through a library call.
template <std::size_t N>
constexpr bool Is(std::string_view name, const char (&literal)[N]) {
    // The length is compared first, so compare never reads past the end of the view; N - 1 leaves
    // out the literal's terminator.
    return name.size() == N - 1 && std::char_traits<char>::compare(name.data(), literal, N - 1) == 0;
}

// The slot of an attribute name, or kNoKey.
constexpr std::size_t SlotOf(std::string_view name) {
    const auto slot = [](Key key) { return static_cast<std::size_t>(key); };
    // Branching on the length leaves at most four names to compare. Case counts, and a name filed
    // under the wrong length would never match.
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

// Ties SlotOf to kKeyNames at compile time: a key whose name is missing from the switch, or stands
// at another position in the table, stops the build.
constexpr bool EveryKeyHasItsSlot() {
    for (std::size_t key = 0; key < kNoKey; ++key) {
        if (SlotOf(kKeyNames[key]) != key) {
            return false;
        }
    }
    return true;
}
static_assert(EveryKeyHasItsSlot());

[[noreturn]] void DuplicateAttribute(std::string_view name) {
    throw base::ArgumentError("An item with the same key has already been added. Key: " + std::string(name));
}

}  // namespace

void CollectAttributes(const shared::XmlNode& element, Attributes& attributes) {
    AttributeList& list = attributes.All;
    // One record serves many elements in turn, so its marks are reset. Values keeps its old
    // entries, because one counts only while its bit in Present is set.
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
            // Drops "xmlns" and "xmlns:a" but keeps "xmlnsx"; the size test guards the read of
            // name[5].
            if (name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':')) {
                return;
            }
            // Cuts at the first colon, so "a:id" becomes "id" and clashes with a plain "id".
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
                // Shifting by 32 or more is undefined, hence the bound; the bits are read only for
                // lists of up to 16.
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
        // Equal names get equal slots, so a slotless name can only repeat another slotless one;
        // with fewer than two there is nothing to compare.
        if (attributes.Unslotted > 1) {
            const auto slotted = [&](std::size_t i) { return (attributes.Slotted & (1u << i)) != 0; };
            // Only a repeat earlier than the known one matters. For names a, x, b, x, a the bound
            // is 3, b is compared with a, and x is reported.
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
        // Sorting puts equal names side by side, so the one reported is the lowest in sort order,
        // not the first repeated in the file.
        if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end()) {
            DuplicateAttribute(*twice);
        }
    }
}

}  // namespace qzr::pid::Lintava::svg
