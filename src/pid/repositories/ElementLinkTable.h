#pragma once

// Links from elements to elements in flat arrays: the keys sorted, where each key's linked elements
// begin, and the linked elements. A plant links hundreds of thousands of objects to its P&ID elements;
// a map of vectors spends a node, a bucket and an allocation on each of them. The keys and the linked
// elements keep only their numbers: the keys' storages are kept once for each run of keys of one storage,
// and the linked elements' storage once for the whole table when all are of one (as a plant's links are),
// else one for each link.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {

class ElementLinkTable {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;
    using ElementSource = model::elements::ElementSource;
    // A key and one element linked to it.
    using Link = std::pair<ElementIdentifier, ElementIdentifier>;

    // The elements linked to one key, read in place.
    class Linked {
    public:
        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = ElementIdentifier;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = ElementIdentifier;

            Iterator() = default;
            Iterator(const Linked* linked, std::size_t at) : _linked(linked), _at(at) {}
            ElementIdentifier operator*() const { return (*_linked)[_at]; }
            Iterator& operator++() {
                ++_at;
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++_at;
                return before;
            }
            friend bool operator==(const Iterator& a, const Iterator& b) { return a._at == b._at; }
            friend bool operator!=(const Iterator& a, const Iterator& b) { return a._at != b._at; }

        private:
            const Linked* _linked = nullptr;
            std::size_t _at = 0;
        };

        Linked() = default;
        Linked(const std::int32_t* ids, const ElementSource* sources, ElementSource source, std::size_t count)
            : _ids(ids), _sources(sources), _source(source), _count(count) {}

        std::size_t size() const { return _count; }
        bool empty() const { return _count == 0; }
        ElementIdentifier operator[](std::size_t at) const {
            return ElementIdentifier(_ids[at], _sources != nullptr ? _sources[at] : _source);
        }
        Iterator begin() const { return Iterator(this, 0); }
        Iterator end() const { return Iterator(this, _count); }

    private:
        const std::int32_t* _ids = nullptr;
        const ElementSource* _sources = nullptr;  // each element's, or none: all are of `_source`
        ElementSource _source = ElementSource::Unknown;
        std::size_t _count = 0;
    };

    ElementLinkTable() = default;
    // The links as pairs, in any order of keys; a key's elements keep the order of its pairs. With
    // dropRepeats a pair directly repeating the one before it among its key's pairs is left out.
    explicit ElementLinkTable(std::vector<Link> links, bool dropRepeats = false);

    // The elements linked to the key, in the order they were given; none for a key without links. Valid
    // while the table is.
    Linked Find(const ElementIdentifier& key) const;
    bool empty() const { return _keys.empty(); }
    std::size_t size() const { return _keys.size(); }
    // The links kept, over all keys.
    std::size_t LinkCount() const { return _linked.size(); }

private:
    // The keys' numbers, sorted by storage and then number; the first key of each storage's run.
    std::vector<std::int32_t> _keys;
    std::vector<std::pair<ElementSource, std::uint32_t>> _keyRuns;
    std::vector<std::uint32_t> _starts;  // one more than the keys: the end of the last key's elements
    std::vector<std::int32_t> _linked;
    // The storage of every linked element, or of each (when they differ).
    ElementSource _linkedSource = ElementSource::Unknown;
    std::vector<ElementSource> _linkedSources;
};

}  // namespace qzr::pid
