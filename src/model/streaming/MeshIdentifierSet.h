#pragma once

#include <cstddef>

#include "core/collections/OrderedMap.h"
#include "model/ids/MeshIdentifier.h"

namespace qzr::model::streaming {

// A set of wanted levels that keeps the order they were added in: the load order survives from the
// selection into the repository, which downloads nearest first.
class MeshIdentifierSet {
    struct Nothing {};
    using Map = core::OrderedMap<MeshIdentifier, Nothing>;

public:
    class Iterator {
    public:
        explicit Iterator(Map::const_iterator it) : _it(it) {}
        const MeshIdentifier& operator*() const { return _it->first; }
        const MeshIdentifier* operator->() const { return &_it->first; }
        Iterator& operator++() {
            ++_it;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a._it == b._it; }

    private:
        Map::const_iterator _it;
    };

    // False when it was there already (the first place is kept).
    bool Add(const MeshIdentifier& id) { return _map.try_emplace(id).second; }
    bool Remove(const MeshIdentifier& id) { return _map.erase(id) > 0; }
    bool Contains(const MeshIdentifier& id) const { return _map.contains(id); }
    std::size_t Count() const { return _map.size(); }
    bool Empty() const { return _map.empty(); }
    void Clear() { _map = Map(); }
    Iterator begin() const { return Iterator(_map.begin()); }
    Iterator end() const { return Iterator(_map.end()); }

private:
    Map _map;
};

}  // namespace qzr::model::streaming
