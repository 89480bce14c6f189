#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::attributes {

using model::elements::ElementIdentifier;
using ElementList = std::vector<ElementIdentifier>;

// The elements of one attribute value as a map keeps them, read in place: iterated, sized, indexed and
// compared (with another view or a list) as the list itself. Valid while the map holding them is not
// changed; ToList copies what a caller keeps longer.
class ElementListView {
public:
    using value_type = ElementIdentifier;
    using const_iterator = const ElementIdentifier*;
    using iterator = const_iterator;
    using size_type = std::size_t;

    constexpr ElementListView() = default;
    constexpr ElementListView(const ElementIdentifier* data, std::size_t size) : _elements(data, size) {}
    // NOLINTNEXTLINE(google-explicit-constructor): a list is read as its view wherever one is asked for.
    ElementListView(const ElementList& elements) : _elements(elements.data(), elements.size()) {}
    // NOLINTNEXTLINE(google-explicit-constructor)
    constexpr ElementListView(std::span<const ElementIdentifier> elements) : _elements(elements) {}

    constexpr const_iterator begin() const { return _elements.data(); }
    constexpr const_iterator end() const { return _elements.data() + _elements.size(); }
    constexpr std::size_t size() const { return _elements.size(); }
    constexpr bool empty() const { return _elements.empty(); }
    constexpr const ElementIdentifier* data() const { return _elements.data(); }
    constexpr const ElementIdentifier& operator[](std::size_t i) const { return _elements[i]; }
    constexpr const ElementIdentifier& front() const { return _elements.front(); }
    constexpr const ElementIdentifier& back() const { return _elements.back(); }
    constexpr std::span<const ElementIdentifier> Span() const { return _elements; }
    ElementList ToList() const { return ElementList(begin(), end()); }

    friend bool operator==(ElementListView a, ElementListView b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(ElementListView a, const ElementList& b) { return a == ElementListView(b); }

private:
    std::span<const ElementIdentifier> _elements;
};

}  // namespace qzr::attributes
