/*
 * Keeps a set of elements either as a hash set alone or as bit words with a hash set for the rest,
 * and combines such sets. Bits come into use when an insertion takes the hash set past its limit
 * or when the set is united with one that has them. An element is in exactly one of the two
 * places, so the size is the bit count plus the hash set's size. Code that changes a word has to
 * keep the bit count in step.
 */
#include "attributes/search/ElementBits.h"

#include <algorithm>
#include <bit>

namespace qzr::attributes {

// Expects HasBit to hold, since the source serves as an index and the number must not be negative.
// Number 130 goes to word 2 (130 / 64), bit 2 (130 % 64).
void ElementBits::SetBit(const ElementIdentifier& element) {
    auto& words = _words[static_cast<std::size_t>(element.Source)];
    const auto number = static_cast<std::size_t>(element.Id());
    const std::size_t word = number / 64;
    if (word >= words.size()) {
        words.resize(std::max(word + 1, words.size() * 2), 0);
    }
    const std::uint64_t bit = std::uint64_t{1} << (number % 64);
    // Inserting an element again must not raise the count.
    if ((words[word] & bit) == 0) {
        words[word] |= bit;
        ++_bitCount;
    }
}

void ElementBits::UseBits() {
    _bits = true;
    std::unordered_set<ElementIdentifier> kept;
    for (const auto& element : _others) {
        if (HasBit(element)) {
            SetBit(element);
        } else {
            // An element with a bit must not stay here, because Contains looks for it in the words
            // alone.
            kept.insert(element);
        }
    }
    _others.swap(kept);
}

void ElementBits::Insert(const ElementIdentifier& element) {
    if (_bits && HasBit(element)) {
        SetBit(element);
        return;
    }
    _others.insert(element);
    if (!_bits && _others.size() > HashSetLimit) {
        UseBits();
    }
}

bool ElementBits::Contains(const ElementIdentifier& element) const {
    if (_bits && HasBit(element)) {
        const auto& words = _words[static_cast<std::size_t>(element.Source)];
        const auto number = static_cast<std::size_t>(element.Id());
        // The words reach only as far as the numbers needed so far, so the length is checked
        // before the word is read.
        return number / 64 < words.size() && (words[number / 64] >> (number % 64) & 1U) != 0;
    }
    return _others.contains(element);
}

std::size_t ElementBits::Size() const {
    return _bitCount + _others.size();
}

void ElementBits::UniteWith(const ElementBits& other) {
    if (!other._bits) {
        Insert(other._others.begin(), other._others.end());
        return;
    }
    if (!_bits) {
        UseBits();
    }
    for (std::size_t s = 0; s < Sources; ++s) {
        auto& words = _words[s];
        const auto& theirs = other._words[s];
        if (theirs.size() > words.size()) {
            words.resize(theirs.size(), 0);
        }
        for (std::size_t w = 0; w < theirs.size(); ++w) {
            // Counted before the words are joined: with 0011 here and 0110 there, 0100 is new and
            // adds one.
            _bitCount += static_cast<std::size_t>(std::popcount(theirs[w] & ~words[w]));
            words[w] |= theirs[w];
        }
    }
    _others.insert(other._others.begin(), other._others.end());
}

void ElementBits::IntersectWith(const ElementBits& other) {
    if (!_bits || !other._bits) {
        // One side is small: its elements are looked up in the other.
        const ElementBits& small = _bits ? other : *this;
        const ElementBits& large = _bits ? *this : other;
        // Collected apart, because this set is itself one of the two sides and is emptied
        // afterwards. The result is a plain hash set again.
        std::unordered_set<ElementIdentifier> kept;
        for (const auto& element : small._others) {
            if (large.Contains(element)) {
                kept.insert(element);
            }
        }
        *this = ElementBits();
        _others.swap(kept);
        return;
    }
    _bitCount = 0;
    for (std::size_t s = 0; s < Sources; ++s) {
        auto& words = _words[s];
        const auto& theirs = other._words[s];
        // Words beyond the shorter side have no counterpart, so none of their elements is in both.
        words.resize(std::min(words.size(), theirs.size()));
        for (std::size_t w = 0; w < words.size(); ++w) {
            words[w] &= theirs[w];
            _bitCount += static_cast<std::size_t>(std::popcount(words[w]));
        }
    }
    std::erase_if(_others,
                  [&](const ElementIdentifier& element) { return !other._others.contains(element); });
}

std::vector<model::elements::ElementIdentifier> ElementBits::Elements() const {
    std::vector<ElementIdentifier> result;
    result.reserve(Size());
    for (std::size_t s = 0; s < Sources && _bits; ++s) {
        const auto& words = _words[s];
        for (std::size_t w = 0; w < words.size(); ++w) {
            // Clearing the lowest set bit makes one pass per element: 10100 in word 2 gives 130,
            // then 132.
            for (std::uint64_t word = words[w]; word != 0; word &= word - 1) {
                const auto number =
                    static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
                result.emplace_back(number, static_cast<model::elements::ElementSource>(s));
            }
        }
    }
    const std::size_t fromBits = result.size();
    result.insert(result.end(), _others.begin(), _others.end());
    const auto middle = result.begin() + static_cast<std::ptrdiff_t>(fromBits);
    // The numbers from the words are already in order; only the hash set's part needs sorting
    // before the merge.
    std::sort(middle, result.end());
    std::inplace_merge(result.begin(), middle, result.end());
    return result;
}

}  // namespace qzr::attributes
