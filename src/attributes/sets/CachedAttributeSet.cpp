/*
 * Fills and reads two per-element tables: one of texts, one of integer sort values. Filling starts
 * with BeginInitialization, which empties the tables, and continues with one AddValue call per
 * value and its elements. Both sets read alike: a ThreeD element with a non-negative id is looked
 * up by position in a vector, others in a hash map. The text set goes through a number into its
 * value list, while the sort set holds the parsed integer itself.
 */
#include "attributes/sets/CachedAttributeSet.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>
#include <system_error>

#include "attributes/sets/ElementValueTable.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

namespace {

// Both sets hold whole values without parts, so a part number such as 0 is a caller error and
// throws rather than reading as "not found".
void CheckWholeValue(std::int32_t subAttributeIndex) {
    if (subAttributeIndex != -1) {
        throw base::ArgumentOutOfRangeError("subAttributeIndex");
    }
}

std::string_view TextOf(const AttributeValue& value) {
    return value && !value->empty() ? std::string_view(*value) : NullText;
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Invariant 32-bit integer with white space around and a leading sign.
bool ParseInt32(std::string_view text, std::int32_t& result) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars takes a leading minus but no plus, so the plus is removed here. A second
    // sign is refused, or "+-5" would read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // Trailing characters fail as in "12a", and so does a number beyond 32 bits such as
    // 2147483648.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool CachedAttributeSet::TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                                     std::string& value) const {
    const std::string* found = FindValue(element, subAttributeIndex);
    if (found == nullptr) {
        return false;
    }
    value = *found;
    return true;
}

const std::string* CachedAttributeSet::FindValue(const ElementIdentifier& element,
                                                 std::int32_t subAttributeIndex) const {
    CheckWholeValue(subAttributeIndex);
    std::int32_t index = -1;
    // A negative id cannot be a vector position, so such a ThreeD element is looked up in the map.
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        if (static_cast<std::size_t>(element.Id()) < _threeDValues.size()) {
            index = _threeDValues[static_cast<std::size_t>(element.Id())];
        }
    } else if (auto it = _elementValues.find(element); it != _elementValues.end()) {
        index = it->second;
    }
    // Covers both an id outside the table or map and a slot still holding -1.
    if (index < 0) {
        return nullptr;
    }
    return &_values[static_cast<std::size_t>(index)];
}

void CachedAttributeSet::BeginInitialization(const std::string&) {
    _values.clear();
    // The filler is -1 because 0 is the number of the first value.
    _threeDValues.assign(_modelElements, -1);
    _elementValues.clear();
}

void CachedAttributeSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    AddValueText(value ? &*value : nullptr, elements);
}

void CachedAttributeSet::AddValueText(const std::string* value, const ElementList& elements) {
    // Taken before the append, so it is the new text's position: the third value gets 2. Elements
    // hold this number rather than a pointer, since growth of the list moves the strings.
    const auto index = static_cast<std::int32_t>(_values.size());
    _values.emplace_back(value && !value->empty() ? std::string_view(*value) : NullText);
    for (const auto& element : elements) {
        Keep(_threeDValues, _elementValues, element, index, -1);
    }
}

void CachedAttributeSet::ExpectValues(std::size_t count) {
    // Every value is kept: at most as many as were announced, within what the table can number.
    try {
        _values.reserve(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
    } catch (const std::bad_alloc&) {
        // The table grows as values come instead.
    }
}

bool CachedAttributeSortIndexSet::TryGetValue(const ElementIdentifier& element,
                                              std::int32_t subAttributeIndex, std::string& value) const {
    CheckWholeValue(subAttributeIndex);
    std::int32_t number = 0;
    const bool found = TryGetIndexValue(element, number);
    // Written even when nothing is found: the text is then "0" and only the return value tells it
    // from a real 0.
    value = std::to_string(number);
    return found;
}

void CachedAttributeSortIndexSet::BeginInitialization(const std::string&) {
    _threeDValues.clear();
    _values.clear();
}

void CachedAttributeSortIndexSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    std::int32_t number = 0;
    if (!ParseInt32(TextOf(value), number)) {
        // One warning per element left without a sort value; an empty list logs nothing.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            core::Logger().LogWarning("Could not parse sorting value from attribute.");
        }
        return;
    }
    for (const auto& element : elements) {
        // The empty optional stands for "no value", leaving every integer, 0 and -1 included,
        // usable for sorting.
        Keep(_threeDValues, _values, element, number, std::optional<std::int32_t>());
    }
}

bool CachedAttributeSortIndexSet::TryGetIndexValue(const ElementIdentifier& element,
                                                   std::int32_t& value) const {
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto id = static_cast<std::size_t>(element.Id());
        if (id < _threeDValues.size() && _threeDValues[id]) {
            value = *_threeDValues[id];
            return true;
        }
        value = 0;
        return false;
    }
    auto it = _values.find(element);
    if (it == _values.end()) {
        value = 0;
        return false;
    }
    value = it->second;
    return true;
}

std::int32_t CachedAttributeSortIndexSet::GetSortIndex(const ElementIdentifier& element) const {
    std::int32_t value = 0;
    if (!TryGetIndexValue(element, value)) {
        throw base::KeyNotFoundError("The given key '" + element.ToString() +
                                     "' was not present in the dictionary.");
    }
    return value;
}

}  // namespace qzr::attributes
