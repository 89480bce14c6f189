#include "attributes/sets/CachedAttributeSet.h"

#include <algorithm>
#include <charconv>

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
    _threeDValues.clear();
    _elementValues.clear();
}

void CachedAttributeSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    const auto index = static_cast<std::int32_t>(_values.size());
    _values.emplace_back(TextOf(value));
    for (const auto& element : elements) {
        if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
            const auto id = static_cast<std::size_t>(element.Id());
            if (id >= _threeDValues.size()) {
                _threeDValues.resize(std::max(id + 1, _threeDValues.size() * 2), -1);
            }
            _threeDValues[id] = index;
        } else {
            _elementValues.insert_or_assign(element, index);
        }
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
        _values.insert_or_assign(element, number);
    }
}

bool CachedAttributeSortIndexSet::TryGetIndexValue(const ElementIdentifier& element,
                                                   std::int32_t& value) const {
    auto it = _values.find(element);
    if (it == _values.end()) {
        value = 0;
        return false;
    }
    value = it->second;
    return true;
}

std::int32_t CachedAttributeSortIndexSet::GetSortIndex(const ElementIdentifier& element) const {
    auto it = _values.find(element);
    if (it == _values.end()) {
        throw base::KeyNotFoundError("The given key '" + element.ToString() +
                                     "' was not present in the dictionary.");
    }
    return it->second;
}

CachedSplittedPathAttributeSet::CachedSplittedPathAttributeSet(
    const model::elements::ElementStorage* elementStorage)
    : _elementStorage(elementStorage) {}

void CachedSplittedPathAttributeSet::BeginInitialization(const std::string& attributeName) {
    _strings.clear();
    _elementParts.clear();
    _partIndexes.clear();
    _partDictionary.clear();
    _initializationValues = std::make_unique<InitializationValues>();
    if (base::Ascii::StartsWithIgnoreCase(attributeName, "pdms")) {
        _initializationValues->FallBackPathSeparator = {"\\"};
    } else {
        _initializationValues->FallBackPathSeparator = {"\\", "/"};
    }
    _initializationValues->TempCharBuffer.reserve(128);
}

char16_t CachedSplittedPathAttributeSet::SeparatorOf(const ElementIdentifier& element) const {
    if (!_elementStorage || element.Source != model::elements::ElementSource::ThreeD || element.Id() < 0 ||
        element.Id() >= _elementStorage->ElementsCount()) {
        return 0;
    }
    return _elementStorage->GetPathSeparator(element.Id());
}

void CachedSplittedPathAttributeSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    if (!_initializationValues) {
        throw base::InvalidOperationError("The cached set is not being filled");
    }
    const std::string_view path = value ? std::string_view(*value) : NullText;
    std::vector<std::string> own(1);
    for (const auto& element : elements) {
        const char16_t separator = SeparatorOf(element);
        const std::vector<std::string>* separators = &_initializationValues->FallBackPathSeparator;
        if (separator != 0) {
            own[0] = core::Utf8::Encode(static_cast<char32_t>(separator));
            separators = &own;
        }
        Split(path, *separators);
        auto& buffer = _initializationValues->StringIndexBuffer;
        Run run{static_cast<std::int32_t>(_partIndexes.size()), static_cast<std::int32_t>(buffer.size())};
        _partIndexes.insert(_partIndexes.end(), buffer.begin(), buffer.end());
        _elementParts.insert_or_assign(element, run);
    }
}

void CachedSplittedPathAttributeSet::Split(std::string_view path,
                                           const std::vector<std::string>& separators) {
    auto& buffer = _initializationValues->TempCharBuffer;
    auto& indexes = _initializationValues->StringIndexBuffer;
    buffer.clear();
    indexes.clear();
    std::int32_t first = -1;
    std::int32_t last = -1;
    auto flush = [&] {
        if (!buffer.empty()) {
            last = static_cast<std::int32_t>(indexes.size());
            if (first == -1) {
                first = last;
            }
            indexes.push_back(PartIndex(buffer));
        } else {
            indexes.push_back(PartIndex(NullText));
        }
        buffer.clear();
    };
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t separatorLength = 0;
        for (const auto& separator : separators) {
            if (path.substr(i, separator.size()) == separator) {
                separatorLength = separator.size();
                break;
            }
        }
        if (separatorLength > 0) {
            flush();
            i += separatorLength;
            continue;
        }
        buffer.push_back(path[i]);
        ++i;
        if (i == path.size()) {
            flush();
        }
    }
    if (first == -1) {
        indexes.assign(1, PartIndex(NullText));
        return;
    }
    // Empty parts before the first and after the last named part are dropped.
    indexes.erase(indexes.begin() + last + 1, indexes.end());
    indexes.erase(indexes.begin(), indexes.begin() + first);
}

std::int32_t CachedSplittedPathAttributeSet::PartIndex(std::string_view part) {
    auto it = _partDictionary.find(part);
    if (it != _partDictionary.end()) {
        return it->second;
    }
    const auto index = static_cast<std::int32_t>(_strings.size());
    _strings.emplace_back(part);
    _partDictionary.emplace(std::string(part), index);
    return index;
}

void CachedSplittedPathAttributeSet::FinishInitialization() {
    _initializationValues.reset();
    _partDictionary = {};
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

const std::string* CachedSplittedPathAttributeSet::FindValue(const ElementIdentifier& element,
                                                             std::int32_t subAttributeIndex) const {
    auto it = _elementParts.find(element);
    if (it == _elementParts.end() || subAttributeIndex < 0 || subAttributeIndex >= it->second.Count) {
        return nullptr;
    }
    return &_strings[static_cast<std::size_t>(
        _partIndexes[static_cast<std::size_t>(it->second.Start + subAttributeIndex)])];
}

std::int32_t CachedSplittedPathAttributeSet::PartCount(const ElementIdentifier& element) const {
    auto it = _elementParts.find(element);
    return it == _elementParts.end() ? 0 : it->second.Count;
}

}  // namespace qzr::attributes
