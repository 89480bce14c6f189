/*
 * Answers GUID questions on a map keyed by store position. Lookups turn the GUID into its position
 * first, and listings go the other way, from position to GUID, in the order of the inner map.
 * Tables are handed out as shared pointers, so a listing copies no attributes. Every changing call
 * ends in the same exception.
 */
#include "model/files/AttributeLookupGroupDictionary.h"

#include "base/Errors.h"

namespace qzr::model {

namespace {

// Being noreturn, it lets the callers that are declared to return bool end without a return
// statement.
[[noreturn]] void ReadOnly() {
    throw base::NotImplementedError("The attributes of a lookup group cannot be changed");
}

}  // namespace

bool AttributeLookupGroupDictionary::TryGetValue(const core::Guid& guid, Value& value) const {
    // A GUID at position 3 is searched as key 3. On a miss the caller's value is left as it was.
    const auto it = _inner.find(_guidStore->IndexOf(guid));
    if (it == _inner.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool AttributeLookupGroupDictionary::ContainsKey(const core::Guid& guid) const {
    return _inner.contains(_guidStore->IndexOf(guid));
}

// The reference points into the inner map and lasts no longer than this view.
const AttributeLookupGroupDictionary::Value& AttributeLookupGroupDictionary::operator[](
    const core::Guid& guid) const {
    const auto it = _inner.find(_guidStore->IndexOf(guid));
    if (it == _inner.end()) {
        throw base::KeyNotFoundError("The lookup group holds no attributes of " + guid.ToString());
    }
    return it->second;
}

std::vector<core::Guid> AttributeLookupGroupDictionary::Keys() const {
    std::vector<core::Guid> keys;
    keys.reserve(_inner.size());
    for (const auto& [index, value] : _inner) {
        keys.push_back((*_guidStore)[index]);
    }
    return keys;
}

std::vector<AttributeLookupGroupDictionary::Value> AttributeLookupGroupDictionary::Values() const {
    std::vector<Value> values;
    values.reserve(_inner.size());
    for (const auto& [index, value] : _inner) {
        values.push_back(value);
    }
    return values;
}

std::vector<AttributeLookupGroupDictionary::Entry> AttributeLookupGroupDictionary::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(_inner.size());
    for (const auto& [index, value] : _inner) {
        entries.emplace_back((*_guidStore)[index], value);
    }
    return entries;
}

AttributeLookupGroupDictionary::Entry AttributeLookupGroupDictionary::First() const {
    if (_inner.empty()) {
        throw base::InvalidOperationError("The lookup group holds no attributes");
    }
    // First in the file, not lowest in position: with keys 3 and 1 in that order, it is the entry
    // of 3.
    const auto& [index, value] = *_inner.begin();
    return {(*_guidStore)[index], value};
}

void AttributeLookupGroupDictionary::Add(const core::Guid&, const Value&) {
    ReadOnly();
}
bool AttributeLookupGroupDictionary::Remove(const core::Guid&) {
    ReadOnly();
}
void AttributeLookupGroupDictionary::Clear() {
    ReadOnly();
}
void AttributeLookupGroupDictionary::Set(const core::Guid&, const Value&) {
    ReadOnly();
}
// Refused although it would change nothing; membership is answered by ContainsKey and TryGetValue.
bool AttributeLookupGroupDictionary::Contains(const Entry&) const {
    ReadOnly();
}
void AttributeLookupGroupDictionary::CopyTo(std::vector<Entry>&, std::size_t) const {
    ReadOnly();
}

}  // namespace qzr::model
