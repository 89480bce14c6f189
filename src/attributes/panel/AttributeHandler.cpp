/*
 * Computes the panel's rows in stateless steps, with ProcessAttributes as the entry point that
 * drives the others. It first records which elements hold which value of the custom attributes'
 * sources, then reduces the selection to common values, and then walks the sorted key list to pick
 * a value for each name. Names that pass the filters are counted per category before the rows are
 * built and regrouped, because whether a category appears depends on how many of its names are
 * really shown.
 */
#include "attributes/panel/AttributeHandler.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "attributes/panel/LinkHandler.h"
#include "base/Ascii.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

namespace Ascii = base::Ascii;

// Splits at the first slash, so "Pump/Motor/Power" gives category "Pump" and shown name
// "Motor/Power". Trimming serves the blank test alone; the returned parts keep their spaces. With
// a blank prefix, as in " /Power", the whole name stays the shown name.
AttributeHandler::SplitName AttributeHandler::SplitAttributeIntoCategory(const std::string& name) {
    const auto slash = name.find('/');
    if (slash == std::string::npos || Ascii::Trim(std::string_view(name).substr(0, slash)).empty()) {
        return {{}, name};
    }
    return {name.substr(0, slash), name.substr(slash + 1)};
}

// Both groups pass through one set at the end, so a key listed as priority and again among the
// others keeps its priority place and spelling. Priority keys are never sorted.
std::vector<std::string> AttributeHandler::SortedAttributeNames(IAttributeKeyRepository& keys) {
    std::vector<std::string> names;
    NameSet seen;
    std::vector<std::string> priority;
    for (const auto& key : keys.PriorityAttributeKeys()) {
        if (std::find(priority.begin(), priority.end(), key) == priority.end()) {
            priority.push_back(key);
        }
    }
    std::vector<std::string> rest;
    NameSet restSeen;
    // The non-priority keys go first, so their spelling wins over a changeable key that differs in
    // case alone.
    for (auto&& list : {keys.NonPriorityAttributeKeys(), keys.ChangeableAttributeKeyList()}) {
        for (const auto& key : list) {
            if (restSeen.insert(key).second) {
                rest.push_back(key);
            }
        }
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const std::string& a, const std::string& b) { return Ascii::LessIgnoreCase(a, b); });
    for (auto* list : {&priority, &rest}) {
        for (auto& key : *list) {
            if (seen.insert(key).second) {
                names.push_back(std::move(key));
            }
        }
    }
    return names;
}

// With A on 2 elements, B on 1 and 3 elements without a value, the text is "A (2);", "B (1);" and
// "-n.a.- (3);" on three lines. A single value is returned bare, even when other elements have
// none. No values and no elements without one give an empty text.
std::string AttributeHandler::SummarizeSourceValues(
    const std::map<std::string, std::size_t>& elementsPerValue, std::size_t elementsWithoutValue) {
    if (elementsPerValue.size() == 1) {
        return elementsPerValue.begin()->first;
    }
    const std::string notAvailable = "-n.a.- (" + std::to_string(elementsWithoutValue) + ");";
    if (elementsPerValue.size() >= MaxSourceValues) {
        std::string text = "* (" + std::to_string(elementsPerValue.size()) + " values)";
        if (elementsWithoutValue >= 1) {
            text += ";\n" + notAvailable;
        }
        return text;
    }
    std::string text;
    for (const auto& [value, count] : elementsPerValue) {
        text += value + " (" + std::to_string(count) + ");\n";
    }
    if (elementsWithoutValue > 0) {
        text += notAvailable + "\n";
    }
    // Drops the last line break. The check is needed because pop_back on an empty string is
    // undefined.
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

AttributeHandler::CategoryCounts AttributeHandler::CalculateCategoryItemsCount(
    const std::vector<std::string>& sortedAttributeNames) {
    CategoryCounts counts;
    for (const auto& name : sortedAttributeNames) {
        if (const auto split = SplitAttributeIntoCategory(name); !split.Category.empty()) {
            ++counts[split.Category];
        }
    }
    return counts;
}

// Expects counts made from the names of these same rows. A row whose category is absent from the
// counts, or counted once, stays as the caller filled it.
void AttributeHandler::CreateAttributeCategories(std::vector<ObjectAttribute>& rows,
                                                 const CategoryCounts& categoryItemsCount) {
    for (auto& row : rows) {
        auto split = SplitAttributeIntoCategory(row.Key);
        const auto count = categoryItemsCount.find(split.Category);
        if (!split.Category.empty() && count != categoryItemsCount.end() && count->second >= 2) {
            row.Category = std::move(split.Category);
            row.DisplayName = std::move(split.DisplayName);
        }
    }
    // Category rows stand above the rows without category, each category in the order of its first row.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const ObjectAttribute& row) { return !row.Category.empty(); });
    std::vector<std::string> order;
    for (const auto& row : rows) {
        if (!row.Category.empty() && std::find(order.begin(), order.end(), row.Category) == order.end()) {
            order.push_back(row.Category);
        }
    }
    // Rows without a category rank behind the last category, and the stable sort keeps the
    // incoming order inside each one. Keys Tag, A/x, B/y, A/z, B/w end up as A/x, A/z, B/y, B/w,
    // Tag.
    std::stable_sort(rows.begin(), rows.end(), [&](const ObjectAttribute& a, const ObjectAttribute& b) {
        const auto rank = [&](const ObjectAttribute& row) {
            return row.Category.empty()
                       ? order.size()
                       : static_cast<std::size_t>(std::find(order.begin(), order.end(), row.Category) -
                                                  order.begin());
        };
        return rank(a) < rank(b);
    });
}

// Rows follow the repository's names: a loaded value whose name is not among the keys gives no
// row, and a key with neither a common value nor a summary gives none even with showEmpty.
std::vector<ObjectAttribute> AttributeHandler::ProcessAttributes(const LookupResult& results,
                                                                 IAttributeKeyRepository& keys,
                                                                 bool showEmpty, bool listChangeableCustom) {
    std::vector<ObjectAttribute> rows;
    if (results.empty()) {
        return rows;
    }
    // The source attributes of the changeable custom attributes: per source attribute, its values (each
    // with the elements a mapping of a custom attribute takes it from) and its elements without a value.
    const auto& store = keys.GetCustomAttributeStore();
    using Groups = std::map<std::string, std::unordered_set<ElementIdentifier>>;
    std::unordered_map<std::string, Groups, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> sourceGroups;
    std::unordered_map<std::string, std::size_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> emptyCounts;
    NameSet changeableCustom;
    if (store) {
        for (const auto& custom : store->GetCustomAttributes()) {
            // Calculations and custom attributes without mappings stay out of this set, so
            // listChangeableCustom has no effect on them.
            if (custom && custom->AttributeSourceMappings() != nullptr &&
                custom->Definition().Mode != CustomAttributeDataType::Calculation) {
                changeableCustom.insert(custom->Definition().Name);
            }
        }
        // Seeding with zero lets this map double as the list of source names; the loops below
        // count and group just the names found in it.
        for (const auto& source : store->GetSourceDependencies()) {
            emptyCounts.emplace(source, 0);
        }
        for (const auto& [element, attributes] : results) {
            for (auto& [source, count] : emptyCounts) {
                const auto found = attributes.find(source);
                // An absent name and a name without a value count alike, while an empty string
                // counts as a value.
                if (found == attributes.end() || !found->second) {
                    ++count;
                }
            }
            for (const auto& [name, value] : attributes) {
                if (!value || !emptyCounts.contains(name)) {
                    continue;
                }
                for (const auto& custom : store->GetCustomAttributes()) {
                    const auto* mappings = custom ? custom->AttributeSourceMappings() : nullptr;
                    if (mappings == nullptr) {
                        continue;
                    }
                    for (const auto& mapping : *mappings) {
                        if (mapping &&
                            Ascii::EqualsIgnoreCase(mapping->SourceDefinition().SourceAttribute, name) &&
                            mapping->IsElementIncluded(element)) {
                            // Storing elements in a set counts an element once even when several
                            // custom attributes take this value from it. An element whose value no
                            // mapping includes is counted neither here nor among those without a
                            // value.
                            sourceGroups[name][*value].insert(element);
                            break;
                        }
                    }
                }
            }
        }
    }
    // Values every element shares: the first element's, less each one another element differs in.
    AttributeValues equal = results.begin()->second;
    NameSet notEqual;
    for (auto it = std::next(results.begin()); it != results.end(); ++it) {
        for (const auto& [name, value] : it->second) {
            // A name once found to differ is settled, so later elements skip the comparison.
            if (notEqual.contains(name)) {
                continue;
            }
            const auto found = equal.find(name);
            // Two missing values agree; a missing and a present one do not. With "Steel" in the
            // first element and "STEEL" in the second the name stays, in the first element's
            // spelling.
            if (found != equal.end() && found->second.has_value() == value.has_value() &&
                (!value || Ascii::EqualsIgnoreCase(*found->second, *value))) {
                continue;
            }
            equal.erase(name);
            notEqual.insert(name);
        }
    }
    // A source attribute that feeds custom attributes over several elements shows its summary.
    std::unordered_map<std::string, std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> summaries;
    for (const auto& [source, groups] : sourceGroups) {
        std::map<std::string, std::size_t> counts;
        for (const auto& [value, elements] : groups) {
            counts[value] = elements.size();
        }
        summaries[source] = SummarizeSourceValues(counts, emptyCounts[source]);
    }
    std::vector<std::string> listed;
    std::unordered_map<std::string, std::optional<std::string>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        shown;
    for (auto& name : SortedAttributeNames(keys)) {
        if (!listChangeableCustom && changeableCustom.contains(name)) {
            continue;
        }
        std::optional<std::string> value;
        // The summary goes before a common value. A source that no mapping takes from the selected
        // elements has no summary and is treated like an ordinary attribute.
        if (const auto summary = summaries.find(name); summary != summaries.end()) {
            value = summary->second;
        } else if (const auto found = equal.find(name); found != equal.end()) {
            value = found->second;
        } else {
            continue;
        }
        if (showEmpty || (value && !value->empty())) {
            // The copy into the map must come before the move below, which leaves the name
            // unspecified.
            shown[name] = value;
            listed.push_back(std::move(name));
        }
    }
    // Counts the listed names, not all keys: when "Pump/Size" is shown and "Pump/Type" is left out
    // as empty, the category has one member and the row keeps its full name.
    const auto members = CalculateCategoryItemsCount(listed);
    rows.reserve(listed.size());
    for (const auto& name : listed) {
        ObjectAttribute row;
        row.Key = name;
        row.Value = shown.at(name);
        row.DisplayName = name;
        row.IsLink = LinkHandler::IsUrl(row.Value);
        rows.push_back(std::move(row));
    }
    CreateAttributeCategories(rows, members);
    return rows;
}

}  // namespace qzr::attributes
