#pragma once

// Links from elements to elements in three flat arrays: the keys sorted, where each key's linked
// elements begin, and the linked elements. A plant links hundreds of thousands of objects to its P&ID
// elements; a map of vectors spends a node, a bucket and an allocation on each of them.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {

class ElementLinkTable {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;
    // A key and one element linked to it.
    using Link = std::pair<ElementIdentifier, ElementIdentifier>;

    ElementLinkTable() = default;
    // The links as pairs, in any order of keys; a key's elements keep the order of its pairs. With
    // dropRepeats a pair directly repeating the one before it among its key's pairs is left out.
    explicit ElementLinkTable(std::vector<Link> links, bool dropRepeats = false);

    // The elements linked to the key, in the order they were given; none for a key without links.
    std::span<const ElementIdentifier> Find(const ElementIdentifier& key) const;
    bool empty() const { return _keys.empty(); }
    std::size_t size() const { return _keys.size(); }
    // The links kept, over all keys.
    std::size_t LinkCount() const { return _linked.size(); }

private:
    std::vector<ElementIdentifier> _keys;
    std::vector<std::uint32_t> _starts;  // one more than the keys: the end of the last key's elements
    std::vector<ElementIdentifier> _linked;
};

}  // namespace qzr::pid
