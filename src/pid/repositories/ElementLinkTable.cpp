/*
 * Packs key-to-element pairs into sorted flat arrays once, in the constructor, and reads them
 * without copying in Find. The position of a key in `_keys` is also its position in `_starts`, and
 * two neighbouring starts bound its stretch of `_linked`. `_linkedSources` is either empty or as
 * long as `_linked`.
 */
#include "pid/repositories/ElementLinkTable.h"

#include <algorithm>

namespace qzr::pid {

ElementLinkTable::ElementLinkTable(std::vector<Link> links, bool dropRepeats) {
    // Compares keys only and is stable, so the pairs of one key come together in the order given.
    std::stable_sort(links.begin(), links.end(),
                     [](const Link& a, const Link& b) { return a.first < b.first; });
    if (dropRepeats) {
        // Whole pairs are compared, so equal elements of two neighbouring keys both stay.
        links.erase(std::unique(links.begin(), links.end()), links.end());
    }
    // Made to their size at once: growing them and trimming them afterwards would hold two copies.
    std::size_t keyCount = 0;
    bool oneLinkedSource = true;
    for (std::size_t i = 0; i < links.size(); ++i) {
        keyCount += i == 0 || links[i].first != links[i - 1].first ? 1 : 0;
        oneLinkedSource = oneLinkedSource && links[i].second.Source == links[0].second.Source;
    }
    _keys.reserve(keyCount);
    _starts.reserve(keyCount + 1);
    _linked.reserve(links.size());
    if (!links.empty()) {
        _linkedSource = links[0].second.Source;
    }
    if (!oneLinkedSource) {
        _linkedSources.reserve(links.size());
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto& [key, linked] = links[i];
        if (i == 0 || links[i - 1].first != key) {
            // A storage's keys are contiguous after sorting, so each storage opens one run, at the
            // index its first key is about to take.
            if (i == 0 || links[i - 1].first.Source != key.Source) {
                _keyRuns.emplace_back(key.Source, static_cast<std::uint32_t>(_keys.size()));
            }
            _keys.push_back(key.Id());
            _starts.push_back(static_cast<std::uint32_t>(_linked.size()));
        }
        _linked.push_back(linked.Id());
        if (!oneLinkedSource) {
            _linkedSources.push_back(linked.Source);
        }
    }
    // Closes the last key's stretch, so that Find can read `_starts[at + 1]` for every key.
    _starts.push_back(static_cast<std::uint32_t>(_linked.size()));
}

ElementLinkTable::Linked ElementLinkTable::Find(const ElementIdentifier& key) const {
    for (std::size_t run = 0; run < _keyRuns.size(); ++run) {
        if (_keyRuns[run].first != key.Source) {
            continue;
        }
        const auto from = _keys.begin() + _keyRuns[run].second;
        // A run ends where the next begins, the last one at the end of all keys.
        const auto to = run + 1 < _keyRuns.size() ? _keys.begin() + _keyRuns[run + 1].second : _keys.end();
        const auto found = std::lower_bound(from, to, key.Id());
        if (found == to || *found != key.Id()) {
            return {};
        }
        const auto at = static_cast<std::size_t>(found - _keys.begin());
        // Keys 2 and 7 with elements 9 and 3, 1 give starts 0, 1, 3. Key 7 is at 1, so its
        // elements begin at 1 and number 3 - 1 = 2.
        const std::size_t start = _starts[at];
        return Linked(_linked.data() + start,
                      _linkedSources.empty() ? nullptr : _linkedSources.data() + start, _linkedSource,
                      _starts[at + 1] - start);
    }
    return {};
}

}  // namespace qzr::pid
