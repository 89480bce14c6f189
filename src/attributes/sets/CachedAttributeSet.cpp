#include "attributes/sets/CachedAttributeSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <new>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

namespace {

constexpr std::string_view NullText = "NULL";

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
    return error == std::errc() && end == text.data() + text.size();
}

// Keeps the value of a model element in a table by its number and that of any other element in a map;
// the table grows as numbers come.
template <typename T, typename U>
void Keep(std::vector<T>& threeD, std::unordered_map<ElementIdentifier, U>& others,
          const ElementIdentifier& element, const U& value, const T& none) {
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto id = static_cast<std::size_t>(element.Id());
        if (id >= threeD.size()) {
            threeD.resize(std::max(id + 1, threeD.size() * 2), none);
        }
        threeD[id] = value;
    } else {
        others.insert_or_assign(element, value);
    }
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
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        if (static_cast<std::size_t>(element.Id()) < _threeDValues.size()) {
            index = _threeDValues[static_cast<std::size_t>(element.Id())];
        }
    } else if (auto it = _elementValues.find(element); it != _elementValues.end()) {
        index = it->second;
    }
    if (index < 0) {
        return nullptr;
    }
    return &_values[static_cast<std::size_t>(index)];
}

void CachedAttributeSet::BeginInitialization(const std::string&) {
    _values.clear();
    _threeDValues.assign(_modelElements, -1);
    _elementValues.clear();
}

void CachedAttributeSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    AddValueText(value ? &*value : nullptr, elements);
}

void CachedAttributeSet::AddValueText(const std::string* value, const ElementList& elements) {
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
        for (std::size_t i = 0; i < elements.size(); ++i) {
            core::Logger().LogWarning("Could not parse sorting value from attribute.");
        }
        return;
    }
    for (const auto& element : elements) {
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

CachedSplittedPathAttributeSet::CachedSplittedPathAttributeSet(
    const model::elements::ElementStorage* elementStorage)
    : _elementStorage(elementStorage) {}

void CachedSplittedPathAttributeSet::BeginInitialization(const std::string& attributeName) {
    _strings.clear();
    _threeDParts.clear();
    _elementParts.clear();
    _partIndexes.clear();
    _initializationValues = std::make_unique<InitializationValues>();
    if (base::Ascii::StartsWithIgnoreCase(attributeName, "pdms")) {
        _initializationValues->FallBackPathSeparator = {"\\"};
    } else {
        _initializationValues->FallBackPathSeparator = {"\\", "/"};
    }
    // Mostly every model element has a value: its table is made at once.
    if (_elementStorage && _elementStorage->ElementsCount() > 0) {
        _threeDParts.resize(static_cast<std::size_t>(_elementStorage->ElementsCount()));
    }
}

char16_t CachedSplittedPathAttributeSet::SeparatorOf(const ElementIdentifier& element) const {
    if (!_elementStorage || element.Source != model::elements::ElementSource::ThreeD || element.Id() < 0 ||
        element.Id() >= _elementStorage->ElementsCount()) {
        return 0;
    }
    return _elementStorage->GetPathSeparator(element.Id());
}

const std::vector<std::string>& CachedSplittedPathAttributeSet::SeparatorsOf(char16_t separator) {
    auto& values = *_initializationValues;
    if (separator == 0) {
        return values.FallBackPathSeparator;
    }
    for (const auto& [own, texts] : values.OwnSeparators) {
        if (own == separator) {
            return texts;
        }
    }
    values.OwnSeparators.emplace_back(
        separator, std::vector<std::string>{core::Utf8::Encode(static_cast<char32_t>(separator))});
    return values.OwnSeparators.back().second;
}

void CachedSplittedPathAttributeSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    AddValueText(value ? &*value : nullptr, elements);
}

void CachedSplittedPathAttributeSet::AddValueText(const std::string* value, const ElementList& elements) {
    if (!_initializationValues) {
        throw base::InvalidOperationError("The cached set is not being filled");
    }
    const std::string_view path = value ? std::string_view(*value) : NullText;
    // The value is split once per separator its elements use (mostly one).
    auto& splits = _initializationValues->Splits;
    splits.clear();
    for (const auto& element : elements) {
        const char16_t separator = SeparatorOf(element);
        const auto done = std::find_if(splits.begin(), splits.end(),
                                       [&](const SplitRun& split) { return split.Separator == separator; });
        Run run;
        if (done != splits.end()) {
            run = done->Parts;
        } else {
            Split(path, SeparatorsOf(separator), separator);
            auto& buffer = _initializationValues->StringIndexBuffer;
            run = {static_cast<std::int32_t>(_partIndexes.size()), static_cast<std::int32_t>(buffer.size())};
            _partIndexes.insert(_partIndexes.end(), buffer.begin(), buffer.end());
            splits.push_back({separator, run});
        }
        Keep(_threeDParts, _elementParts, element, run, Run());
    }
    auto& values = *_initializationValues;
    ++values.AddedValues;
    // A sixty-fourth of the announced values (at least a thousand) tells how many parts all of them need;
    // a sixteenth more than that is kept free. Room never written costs no memory.
    if (values.ExpectedValues > values.AddedValues &&
        values.AddedValues == std::max<std::size_t>(1024, values.ExpectedValues / 64)) {
        const double rate = static_cast<double>(_partIndexes.size()) / static_cast<double>(values.AddedValues);
        const double expected = rate * static_cast<double>(values.ExpectedValues) * 1.0625 + 1024.0;
        try {
            _partIndexes.reserve(static_cast<std::size_t>(
                std::min(expected, static_cast<double>(std::numeric_limits<std::int32_t>::max()))));
        } catch (const std::bad_alloc&) {
            // The list grows as parts come instead.
        }
    }
}

void CachedSplittedPathAttributeSet::ExpectValues(std::size_t count) {
    if (_initializationValues) {
        _initializationValues->ExpectedValues = count;
    }
}

void CachedSplittedPathAttributeSet::Split(std::string_view path, const std::vector<std::string>& separators,
                                           char16_t separatorKey) {
    auto& values = *_initializationValues;
    auto& parts = values.PreviousParts;
    // Separators of one byte each are looked up in a table; longer ones are compared at each byte, the
    // first in their order that matches winning.
    bool singleBytes = true;
    std::array<bool, 256> isSeparator{};
    for (const auto& separator : separators) {
        singleBytes = singleBytes && separator.size() == 1;
        if (separator.size() == 1) {
            isSeparator[static_cast<unsigned char>(separator[0])] = true;
        }
    }
    // With one-byte separators the parts up to the last separator within the text this path shares with
    // the previous one are the previous path's parts.
    std::size_t start = 0;
    std::size_t kept = 0;
    if (singleBytes && values.HasPrevious && values.PreviousSeparator == separatorKey) {
        const auto& previous = values.PreviousPath;
        const std::size_t common = static_cast<std::size_t>(
            std::mismatch(path.begin(), path.begin() + std::min(path.size(), previous.size()),
                          previous.begin())
                .first -
            path.begin());
        while (kept < parts.size() && parts[kept].End <= common && parts[kept].End > 0 &&
               parts[kept].End <= path.size() &&
               isSeparator[static_cast<unsigned char>(path[parts[kept].End - 1])]) {
            ++kept;
        }
        start = kept > 0 ? parts[kept - 1].End : 0;
    }
    parts.resize(kept);
    // A part between two separators; an empty one reads "NULL" and names nothing.
    const auto part = [&](std::string_view text, std::size_t end) {
        if (text.empty()) {
            parts.push_back({end, PartIndex(NullText), false});
        } else {
            parts.push_back({end, PartIndex(text), true});
        }
    };
    std::size_t i = start;
    while (i < path.size()) {
        std::size_t separatorLength = 0;
        if (singleBytes) {
            separatorLength = isSeparator[static_cast<unsigned char>(path[i])] ? 1 : 0;
        } else {
            for (const auto& separator : separators) {
                if (!separator.empty() && path.substr(i, separator.size()) == separator) {
                    separatorLength = separator.size();
                    break;
                }
            }
        }
        if (separatorLength > 0) {
            part(path.substr(start, i - start), i + separatorLength);
            i += separatorLength;
            start = i;
        } else {
            ++i;
        }
    }
    // The last part ends with the path: it is never taken again as a whole part of a longer path.
    if (start < path.size()) {
        part(path.substr(start), 0);
    }
    values.PreviousPath.assign(path.data(), path.size());
    values.PreviousSeparator = separatorKey;
    values.HasPrevious = true;

    auto& indexes = values.StringIndexBuffer;
    indexes.clear();
    // Empty parts before the first and after the last named part are dropped.
    std::size_t first = parts.size();
    std::size_t last = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].Named) {
            first = std::min(first, k);
            last = k;
        }
    }
    if (first == parts.size()) {
        indexes.assign(1, PartIndex(NullText));
        return;
    }
    for (std::size_t k = first; k <= last; ++k) {
        indexes.push_back(parts[k].Index);
    }
}

void CachedSplittedPathAttributeSet::GrowPartSlots() {
    auto& values = *_initializationValues;
    const std::size_t size = std::max<std::size_t>(1024, values.PartSlots.size() * 2);
    std::vector<std::uint64_t> slots(size, 0);
    const std::size_t mask = size - 1;
    for (const std::uint64_t entry : values.PartSlots) {
        if (entry == 0) {
            continue;
        }
        std::size_t slot = static_cast<std::uint32_t>(entry) & mask;
        while (slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = entry;
    }
    values.PartSlots = std::move(slots);
}

std::int32_t CachedSplittedPathAttributeSet::PartIndex(std::string_view part) {
    auto& values = *_initializationValues;
    if ((_strings.size() + 1) * 2 > values.PartSlots.size()) {
        GrowPartSlots();
    }
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(part));
    const std::size_t mask = values.PartSlots.size() - 1;
    std::size_t slot = hash & mask;
    for (; values.PartSlots[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint64_t entry = values.PartSlots[slot];
        if (static_cast<std::uint32_t>(entry) == hash) {
            const auto index = static_cast<std::size_t>((entry >> 32) - 1);
            if (_strings[index] == part) {
                return static_cast<std::int32_t>(index);
            }
        }
    }
    const auto index = static_cast<std::int32_t>(_strings.size());
    _strings.emplace_back(part);
    values.PartSlots[slot] = (static_cast<std::uint64_t>(index) + 1) << 32 | hash;
    return index;
}

void CachedSplittedPathAttributeSet::FinishInitialization() {
    _initializationValues.reset();
}

bool CachedSplittedPathAttributeSet::TryGetValue(const ElementIdentifier& element,
                                                 std::int32_t subAttributeIndex, std::string& value) const {
    const std::string* found = FindValue(element, subAttributeIndex);
    if (found == nullptr) {
        value.clear();
        return false;
    }
    value = *found;
    return true;
}

const CachedSplittedPathAttributeSet::Run* CachedSplittedPathAttributeSet::RunOf(
    const ElementIdentifier& element) const {
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto id = static_cast<std::size_t>(element.Id());
        return id < _threeDParts.size() && _threeDParts[id].Count >= 0 ? &_threeDParts[id] : nullptr;
    }
    auto it = _elementParts.find(element);
    return it == _elementParts.end() ? nullptr : &it->second;
}

const std::string* CachedSplittedPathAttributeSet::FindValue(const ElementIdentifier& element,
                                                             std::int32_t subAttributeIndex) const {
    const Run* run = RunOf(element);
    if (run == nullptr || subAttributeIndex < 0 || subAttributeIndex >= run->Count) {
        return nullptr;
    }
    return &_strings[static_cast<std::size_t>(
        _partIndexes[static_cast<std::size_t>(run->Start + subAttributeIndex)])];
}

std::int32_t CachedSplittedPathAttributeSet::PartCount(const ElementIdentifier& element) const {
    const Run* run = RunOf(element);
    return run == nullptr ? 0 : run->Count;
}

}  // namespace qzr::attributes
