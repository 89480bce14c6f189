#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/ids/Guid.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/schema/AttributeMessages.h"

namespace qzr::model {

// The attributes of a lookup group file keyed by object GUID, over the file's own keys: positions in the
// package's object GUID store. A GUID is turned into its position when asked for, so the file's entries
// are never copied; the view cannot be changed.
class AttributeLookupGroupDictionary {
public:
    using Value = std::shared_ptr<const AttributeTable>;
    using Inner = core::OrderedMap<std::int32_t, Value>;
    using Entry = std::pair<core::Guid, Value>;

    // The store must outlive the view.
    AttributeLookupGroupDictionary(Inner inner, const SerializationModel::ObjectGuidStore& guidStore)
        : _inner(std::move(inner)), _guidStore(&guidStore) {}

    // A GUID the store does not hold fails as the store does ("Guid not found in store: ...").
    bool TryGetValue(const core::Guid& guid, Value& value) const;
    bool ContainsKey(const core::Guid& guid) const;
    // KeyNotFoundError for a GUID of the store that the file does not hold.
    const Value& operator[](const core::Guid& guid) const;

    // A new list, in the file's order.
    std::vector<core::Guid> Keys() const;
    std::vector<Value> Values() const;
    // Every (GUID, attributes) pair in the file's order.
    std::vector<Entry> Entries() const;
    std::size_t Count() const { return _inner.size(); }
    // InvalidOperationError when empty.
    Entry First() const;
    const Inner& InternalDictionary() const { return _inner; }
    static constexpr bool IsReadOnly() { return true; }

    // The view is read-only: each of these fails with NotImplementedError.
    [[noreturn]] void Add(const core::Guid& guid, const Value& value);
    [[noreturn]] bool Remove(const core::Guid& guid);
    [[noreturn]] void Clear();
    [[noreturn]] void Set(const core::Guid& guid, const Value& value);
    [[noreturn]] bool Contains(const Entry& entry) const;
    [[noreturn]] void CopyTo(std::vector<Entry>& target, std::size_t index) const;

private:
    Inner _inner;
    const SerializationModel::ObjectGuidStore* _guidStore;
};

}  // namespace qzr::model
