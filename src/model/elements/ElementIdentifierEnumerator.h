#pragma once

#include <cstdint>
#include <iterator>
#include <memory>

#include "core/ids/Guid.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::model::elements {

class IElementStorage;

// A pooled cursor over the identifiers that one storage holds for one GUID. Look-ups by GUID run for
// every row of searches and links, so cursors are reused instead of allocated per look-up.
//
// Create enters the storage's read lock and fixes the count; the handle leaves the lock and gives the
// cursor back to the pool when it goes out of scope, so the lock is left exactly once and on the thread
// that took it (keep the handle on that thread). While it is held, the same thread must not register
// into that storage.
class ElementIdentifierEnumerator {
public:
    static constexpr std::size_t MaximumPoolSize = 100;

    struct Release {
        void operator()(ElementIdentifierEnumerator* cursor) const;
    };
    using Handle = std::unique_ptr<ElementIdentifierEnumerator, Release>;

    static Handle Create(IElementStorage& target, const core::Guid& uid);

    // True while another identifier is available; afterwards Current stays at the last one.
    bool MoveNext();
    const ElementIdentifier& Current() const { return _current; }
    // Back to before the first identifier; the count is not read again.
    void Reset();

    // Walks the cursor itself, so the identifiers can be walked once per Create.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ElementIdentifier;
        using difference_type = std::ptrdiff_t;
        using reference = const ElementIdentifier&;
        using pointer = const ElementIdentifier*;

        Iterator() = default;
        explicit Iterator(ElementIdentifierEnumerator* cursor) : _cursor(cursor) { Advance(); }
        reference operator*() const { return _cursor->Current(); }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(const Iterator& other) const { return _cursor == other._cursor; }

    private:
        void Advance() {
            if (_cursor != nullptr && !_cursor->MoveNext()) {
                _cursor = nullptr;
            }
        }
        ElementIdentifierEnumerator* _cursor = nullptr;
    };
    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

    // How many cursors rest in the pool now.
    static std::size_t PooledCount();

private:
    ElementIdentifierEnumerator() = default;
    void Initialize(IElementStorage& target, const core::Guid& uid);

    IElementStorage* _target = nullptr;
    std::int32_t _position = -1;
    std::int32_t _count = 0;
    core::Guid _uid;
    ElementIdentifier _current = ElementIdentifier::Empty;
    ElementIdentifier _first = ElementIdentifier::Empty;  // found with the count
};

}  // namespace qzr::model::elements
