#include "pid/repositories/ElementLinkTable.h"

#include <algorithm>

namespace qzr::pid {

ElementLinkTable::ElementLinkTable(std::vector<Link> links, bool dropRepeats) {
    std::stable_sort(links.begin(), links.end(),
                     [](const Link& a, const Link& b) { return a.first < b.first; });
    if (dropRepeats) {
        links.erase(std::unique(links.begin(), links.end()), links.end());
    }
    // Made to their size at once: growing them and trimming them afterwards would hold two copies.
    std::size_t keyCount = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        keyCount += i == 0 || links[i].first != links[i - 1].first ? 1 : 0;
    }
    _keys.reserve(keyCount);
    _starts.reserve(keyCount + 1);
    _linked.reserve(links.size());
    for (const auto& [key, linked] : links) {
        if (_keys.empty() || _keys.back() != key) {
            _keys.push_back(key);
            _starts.push_back(static_cast<std::uint32_t>(_linked.size()));
        }
        _linked.push_back(linked);
    }
    _starts.push_back(static_cast<std::uint32_t>(_linked.size()));
}

std::span<const model::elements::ElementIdentifier> ElementLinkTable::Find(
    const ElementIdentifier& key) const {
    const auto found = std::lower_bound(_keys.begin(), _keys.end(), key);
    if (found == _keys.end() || *found != key) {
        return {};
    }
    const auto at = static_cast<std::size_t>(found - _keys.begin());
    return std::span<const ElementIdentifier>(_linked).subspan(_starts[at], _starts[at + 1] - _starts[at]);
}

}  // namespace qzr::pid
