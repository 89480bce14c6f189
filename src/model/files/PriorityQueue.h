#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "base/Errors.h"

namespace qzr::model {

// Values come out in the order of their keys, smallest first; equal keys in the order they went in.
template <class TKey, class TValue, class Compare = std::less<TKey>>
class PriorityQueue {
public:
    // The key with its insertion number, so that two entries never compare equal.
    struct NeverEqualKey {
        TKey Key;
        std::int64_t Id;
    };

    class NeverEqualComparer {
    public:
        explicit NeverEqualComparer(Compare comparer = Compare()) : _comparer(std::move(comparer)) {}
        bool operator()(const NeverEqualKey& a, const NeverEqualKey& b) const {
            if (_comparer(a.Key, b.Key)) {
                return true;
            }
            if (_comparer(b.Key, a.Key)) {
                return false;
            }
            return a.Id < b.Id;
        }

    private:
        Compare _comparer;
    };

    PriorityQueue() : _sortedList(NeverEqualComparer()) {}
    explicit PriorityQueue(Compare comparer) : _sortedList(NeverEqualComparer(std::move(comparer))) {}

    std::int32_t Count() const { return _count; }

    void Enqueue(TKey key, TValue value) {
        _sortedList.emplace(NeverEqualKey{std::move(key), _idCounter++}, std::move(value));
        ++_count;
    }

    void Peek(TKey& key, TValue& value) const {
        const auto& first = First();
        key = first.first.Key;
        value = first.second;
    }

    // The smallest key without copying it; the queue must not be empty.
    const TKey& PeekKey() const { return First().first.Key; }

    void Dequeue(TKey& key, TValue& value) {
        auto first = _sortedList.begin();
        if (_count == 0) {
            throw base::InvalidOperationError("Priority queue is empty");
        }
        key = std::move(first->first.Key);
        value = std::move(first->second);
        _sortedList.erase(first);
        --_count;
    }

private:
    const std::pair<const NeverEqualKey, TValue>& First() const {
        if (_count == 0) {
            throw base::InvalidOperationError("Priority queue is empty");
        }
        return *_sortedList.begin();
    }

    std::map<NeverEqualKey, TValue, NeverEqualComparer> _sortedList;
    std::int32_t _count = 0;
    std::int64_t _idCounter = 0;
};

}  // namespace qzr::model
