/*
 * Presents several shared vectors as one sequence by walking them in their stored order. Indexing
 * and iteration use that same order, so both give the same sequence. The object shares ownership
 * of the vectors but keeps no copy of their items or sizes, and it takes no lock, so callers must
 * keep changes and reads on different threads apart.
 */
#pragma once

// One read-only list over several lists (the element lists of several sources), without copying them.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "shared/collections/ISynchronizeableList.h"

namespace qzr::shared {

template <typename T>
class CombinedList {
public:
    using List = std::shared_ptr<const std::vector<T>>;

    CombinedList() = default;

    // Appends the list, then orders the lists by their size, largest first, so that most lookups end in
    // the first list.
    void AddCollection(List list) {
        // Rejected here because the sort and all later reads dereference each stored pointer
        // without a check.
        if (!list) {
            throw base::ArgumentNullError("Value cannot be null. (Parameter 'list')");
        }
        _lists.push_back(std::move(list));
        // Adding a list can shift the index of items already present, so indexes and iterators
        // should not be kept across a call. Lists of equal size may end up in either order, as
        // std::sort is not stable. A list that grows later keeps its place until the next call.
        std::sort(_lists.begin(), _lists.end(),
                  [](const List& a, const List& b) { return a->size() > b->size(); });
    }

    // Summed on each call: the lists may grow in the meantime.
    int Count() const {
        std::size_t count = 0;
        for (const auto& list : _lists) {
            count += list->size();
        }
        return static_cast<int>(count);
    }

    const T& operator[](int index) const {
        // Checked before the cast, as a negative index would turn into a huge unsigned number.
        // With lists of 3 and 2 items, index 4 passes the first list, leaves a rest of 1 and gives
        // the second item of the second list.
        if (index >= 0) {
            auto rest = static_cast<std::size_t>(index);
            for (const auto& list : _lists) {
                if (rest < list->size()) {
                    return (*list)[rest];
                }
                rest -= list->size();
            }
        }
        detail::ThrowIndexOutOfRange();
    }

    bool IsReadOnly() const { return true; }
    [[noreturn]] void Add(const T&) { throw base::NotSupportedError("Collection is read-only."); }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        Iterator() = default;
        // Points at the list container of the CombinedList, so an iterator must not outlive that
        // object.
        Iterator(const std::vector<List>* lists, std::size_t list) : _lists(lists), _list(list) {
            SkipEmpty();
        }
        const T& operator*() const { return (*(*_lists)[_list])[_item]; }
        const T* operator->() const { return &**this; }
        Iterator& operator++() {
            ++_item;
            SkipEmpty();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        // Compares positions only; iterators of two different CombinedLists must not be compared.
        bool operator==(const Iterator& other) const { return _list == other._list && _item == other._item; }

    private:
        // Keeps the iterator either on a real item or at the end position, list count and item 0,
        // which is what end() holds. The loop is needed because several empty lists can follow
        // each other.
        void SkipEmpty() {
            while (_lists != nullptr && _list < _lists->size() && _item >= (*_lists)[_list]->size()) {
                ++_list;
                _item = 0;
            }
        }
        const std::vector<List>* _lists = nullptr;
        std::size_t _list = 0;
        std::size_t _item = 0;
    };
    Iterator begin() const { return Iterator(&_lists, 0); }
    Iterator end() const { return Iterator(&_lists, _lists.size()); }

private:
    std::vector<List> _lists;
};

}  // namespace qzr::shared
