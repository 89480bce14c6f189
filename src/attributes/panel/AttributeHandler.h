#pragma once

// Turns the loaded attribute values of the selected elements into the rows of the attributes panel: which
// attributes are listed and in which order (priority keys first, then the rest by name), which value a row
// shows when several elements are selected (only values all of them share, ignoring case), and which rows
// are gathered under a category (the text of a name before its first "/", when two or more rows share it).

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

// One attribute row to show: its name, the value shown, the shown name (the name, or the part after the
// category when the row stands under one) and its category.
struct ObjectAttribute {
    std::string Key;
    std::optional<std::string> Value;
    std::string DisplayName;
    // Empty when the row stands on its own.
    std::string Category;
    bool IsLink = false;
};

struct AttributeHandler {
    // The category and the shown name of an attribute name; no category when the name has no "/" or
    // the part before it is blank.
    struct SplitName {
        std::string Category;
        std::string DisplayName;
    };
    static SplitName SplitAttributeIntoCategory(const std::string& name);

    // The attribute names in row order: the priority keys, then the other keys and the changeable keys
    // sorted by name; each name once, compared without regard to case.
    static std::vector<std::string> SortedAttributeNames(IAttributeKeyRepository& keys);

    // The rows of `results`. Empty values are listed only when `showEmpty` is set. A source attribute of
    // changeable custom attributes shows a summary of its values over the elements instead of a shared
    // value (see SummarizeSourceValues); the changeable custom attributes themselves are left out, since
    // the panel shows them as editable rows, unless `listChangeableCustom` is set.
    static std::vector<ObjectAttribute> ProcessAttributes(const LookupResult& results,
                                                          IAttributeKeyRepository& keys, bool showEmpty,
                                                          bool listChangeableCustom = true);

    // The number of listed names of each category (names compared without regard to case).
    using CategoryCounts =
        std::unordered_map<std::string, int, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;
    static CategoryCounts CalculateCategoryItemsCount(const std::vector<std::string>& sortedAttributeNames);
    // Puts each row of a category of two or more members under it, and the category rows, in the order of
    // their first rows, above the rows without one.
    static void CreateAttributeCategories(std::vector<ObjectAttribute>& rows,
                                          const CategoryCounts& categoryItemsCount);

    static constexpr std::size_t MaxSourceValues = 10;
    // The summary of a source attribute: its one value; else each value with the number of its elements,
    // one per line ("A (2);"), and "-n.a.- (n);" for the elements without a value; from ten different
    // values on only their number ("* (12 values)").
    static std::string SummarizeSourceValues(const std::map<std::string, std::size_t>& elementsPerValue,
                                             std::size_t elementsWithoutValue);
};

}  // namespace qzr::attributes
