/*
 * Parses filter texts into clauses, works out which attributes to label and load, and plans a
 * sheet's labels from the loaded values. CreateAutomaticLabelFilters produces the clause map that
 * the later steps share; AttributesToLoad extends the chosen names with what those clauses test,
 * so it runs before the caller gathers the values. PlanLabels then walks names and elements and
 * asks CheckCustomFilters about each candidate. The functions hold no state between calls.
 * Attribute names are matched ignoring case against known attributes, keys and tested values, but
 * exactly as keys of the filter and value maps.
 */
#include "pid/annotate/AutoLabelFilter.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace qzr::pid::annotate {

using model::elements::ElementIdentifier;

namespace {

std::string Trim(const std::string& text) {
    const auto begin =
        std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    // The reverse search stops at the last non-space character, and base() points just past it.
    // For blank text both searches run through, so begin is not before end.base() and the result
    // is empty.
    const auto end =
        std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); });
    return begin < end.base() ? std::string(begin, end.base()) : std::string();
}

// Works byte by byte. The unsigned char parameter matters because passing a negative char to
// std::tolower is undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// The pieces between every occurrence of `separator`, empty ones left out.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    // The separator must not be empty: the search advances by its length and would otherwise never
    // move on.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t at = text.find(separator, start);
        const std::string piece =
            text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!piece.empty()) {
            out.push_back(piece);
        }
        if (at == std::string::npos) {
            break;
        }
        start = at + separator.size();
    }
    return out;
}

const std::string* FindIgnoringCase(const LabelAttributes& element, const std::string& name) {
    for (const auto& [key, value] : element) {
        if (EqualIgnoringCase(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

// Only a final asterisk is special. "PU*" becomes the prefix "pu" and matches "Pump"; a lone "*"
// leaves an empty prefix and matches every value.
bool Matches(const std::string& filterValue, const std::string& value) {
    if (!filterValue.empty() && filterValue.back() == '*') {
        const std::string prefix = Lower(filterValue.substr(0, filterValue.size() - 1));
        return Lower(value).rfind(prefix, 0) == 0;
    }
    return EqualIgnoringCase(filterValue, value);
}

}  // namespace

AutomaticLabelFilters CreateAutomaticLabelFilters(const std::map<std::string, std::string>& filters,
                                                  const std::vector<std::string>& knownAttributes,
                                                  const std::function<void(const std::string&)>& log) {
    AutomaticLabelFilters out;
    for (const auto& [rawName, rawText] : filters) {
        // The try block sits inside the loop, so a failure costs the remaining clauses of one
        // entry while the following entries are still parsed.
        try {
            const std::string name = Trim(rawName);
            const std::string text = Trim(rawText);
            // Distinct raw names can trim to the same key, such as " TYPE" and "TYPE". The second
            // one throws here and is logged, and the list of the first stays as it was.
            if (!out.emplace(name, std::vector<AutomaticLabelFilter>{}).second) {
                throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
            }
            for (const std::string& clause : Split(text, FilterSplit)) {
                FilterOperation operation = FilterOperation::Unknow;
                std::string op;
                // Unequal has to be tested first because "!=" also contains "=". Otherwise
                // STATUS!=DELETED would be read as an equal clause on "STATUS!".
                if (clause.find(FilterOperationUnequal) != std::string::npos) {
                    operation = FilterOperation::Unequal;
                    op = FilterOperationUnequal;
                } else if (clause.find(FilterOperationEqual) != std::string::npos) {
                    operation = FilterOperation::Equal;
                    op = FilterOperationEqual;
                } else {
                    continue;
                }
                // Split leaves out empty pieces, so "TYPE=" yields one piece and is dropped,
                // "A=B=C" yields three and is dropped, while "A==B" still yields two and counts as
                // equal.
                const std::vector<std::string> pieces = Split(clause, op);
                if (pieces.size() != 2) {
                    continue;
                }
                const std::string attribute = Trim(pieces[0]);
                const std::string value = Trim(pieces[1]);
                const bool known =
                    std::any_of(knownAttributes.begin(), knownAttributes.end(),
                                [&](const std::string& key) { return EqualIgnoringCase(key, attribute); });
                // A value made only of spaces survives the split and becomes empty by trimming, so
                // it is caught here.
                if (!known || value.empty()) {
                    continue;
                }
                out[name].push_back({attribute, value, operation});
            }
        } catch (const std::exception& error) {
            if (log) {
                log("AutoLabeling_Filter error:" + rawText + ", " + error.what());
            }
        }
    }
    return out;
}

std::map<std::string, std::vector<std::string>> FilterAttributeNames(const AutomaticLabelFilters& filters) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [name, list] : filters) {
        // Creates the entry even when the list is empty, so both maps have the same keys.
        auto& names = out[name];
        for (const AutomaticLabelFilter& filter : list) {
            names.push_back(filter.AttributeName);
        }
    }
    return out;
}

bool CheckCustomFilters(const LabelAttributes& element, const std::string& name,
                        const AutomaticLabelFilters& filters) {
    const auto it = filters.find(name);
    if (it == filters.end()) {
        return true;
    }
    // Every clause must hold. With STATUS!=DELETED&TYPE=PU*, an element with STATUS "Active" and
    // TYPE "pump" passes; with TYPE "valve" it fails on the second clause.
    for (const AutomaticLabelFilter& filter : it->second) {
        const std::string* value = FindIgnoringCase(element, filter.AttributeName);
        if (value == nullptr) {
            return false;
        }
        const bool match = Matches(filter.AttributeValue, *value);
        if ((filter.Operation == FilterOperation::Equal && !match) ||
            (filter.Operation == FilterOperation::Unequal && match)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> DefaultLabelAttribute(const std::vector<std::string>& available) {
    std::vector<std::string> sorted = available;
    // The sort is by byte value, so capitals come before small letters: from "itemtag", "Name" and
    // "ITEMTAG2" the result is "ITEMTAG2".
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted) {
        if (Lower(name).rfind("itemtag", 0) == 0) {
            return name;
        }
    }
    if (sorted.empty()) {
        return std::nullopt;
    }
    return sorted.front();
}

std::vector<std::string> SelectLabelAttributes(const std::vector<std::string>& names,
                                               const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        const auto key = std::find_if(keys.begin(), keys.end(),
                                      [&](const std::string& k) { return EqualIgnoringCase(k, name); });
        if (key != keys.end() && seen.insert(Lower(*key)).second) {
            // Returns the spelling of the key, not of the request, since PlanLabels looks values
            // up by exact name. Requests "status" and "STATUS" with the key "Status" give one
            // "Status".
            out.push_back(*key);
        }
    }
    if (out.empty()) {
        if (auto fallback = DefaultLabelAttribute(keys)) {
            out.push_back(*fallback);
        }
    }
    return out;
}

std::vector<std::string> AttributesToLoad(const std::vector<std::string>& names,
                                          const AutomaticLabelFilters& filters, bool withItemTag) {
    std::vector<std::string> out = names;
    const auto add = [&](const std::string& name) {
        if (std::find(out.begin(), out.end(), name) == out.end()) {
            out.push_back(name);
        }
    };
    // The list grows while it is walked, so the filters of added attributes are followed too: if A
    // tests B and B tests C, all three are loaded. Indexing stays valid when push_back
    // reallocates, and the loop ends because add skips names already present.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (const auto it = filters.find(out[i]); it != filters.end()) {
            for (const AutomaticLabelFilter& filter : it->second) {
                add(filter.AttributeName);
            }
        }
    }
    if (withItemTag) {
        // Added after the walk, so filters on ITEMTAG are followed only if it was already in the
        // list.
        add(ItemTagAttribute);
    }
    return out;
}

std::vector<PlannedLabel> PlanLabels(const std::vector<std::string>& names,
                                     const std::vector<ElementIdentifier>& elements,
                                     const std::map<ElementIdentifier, LabelAttributes>& values,
                                     const AutomaticLabelFilters& filters,
                                     const std::function<bool(const ElementIdentifier&)>& isPipe) {
    std::vector<PlannedLabel> out;
    // Lives across all names, so a tag used under one attribute also blocks the later ones.
    std::set<std::string> itemTags;
    for (const std::string& name : names) {
        for (const ElementIdentifier& element : elements) {
            const auto found = values.find(element);
            if (found == values.end()) {
                continue;
            }
            const LabelAttributes& attributes = found->second;
            const auto value = attributes.find(name);
            if (value == attributes.end() || value->second.empty() ||
                !CheckCustomFilters(attributes, name, filters)) {
                continue;
            }
            // Comes after the value and filter checks, so a rejected pipe does not use up its tag.
            // With names DN and ITEMTAG and two pipes tagged P-1, the first pipe gets its DN label
            // and the other three candidates are skipped. Pipes without an ITEMTAG entry are not
            // limited.
            if (isPipe && isPipe(element)) {
                if (const auto tag = attributes.find(ItemTagAttribute); tag != attributes.end()) {
                    if (!itemTags.insert(tag->second).second) {
                        continue;
                    }
                }
            }
            out.push_back({element, name, value->second});
        }
    }
    return out;
}

}  // namespace qzr::pid::annotate
