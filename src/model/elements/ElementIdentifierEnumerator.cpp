#include "model/elements/ElementIdentifierEnumerator.h"

#include "core/services/ObjectPool.h"
#include "model/elements/IElementStorage.h"

namespace qzr::model::elements {

namespace {

using PooledCursor = std::unique_ptr<ElementIdentifierEnumerator>;

core::ObjectPool<PooledCursor>& Pool() {
    // Cursors come back as they were left: Create sets every field again.
    static core::ObjectPool<PooledCursor> pool(ElementIdentifierEnumerator::MaximumPoolSize, nullptr,
                                               nullptr);
    return pool;
}

}  // namespace

ElementIdentifierEnumerator::Handle ElementIdentifierEnumerator::Create(IElementStorage& target,
                                                                        const core::Guid& uid) {
    PooledCursor cursor = Pool().New();
    if (cursor == nullptr) {
        cursor.reset(new ElementIdentifierEnumerator());
    }
    cursor->Initialize(target, uid);
    return Handle(cursor.release());
}

void ElementIdentifierEnumerator::Initialize(IElementStorage& target, const core::Guid& uid) {
    _target = &target;
    _uid = uid;
    _position = -1;
    _current = ElementIdentifier::Empty;
    _target->InternalEnterReadLock();
    try {
        _count = _target->InternalFindElements(uid, _first);
    } catch (...) {
        _target->InternalExitReadLock();
        _target = nullptr;
        throw;
    }
}

bool ElementIdentifierEnumerator::MoveNext() {
    if (_position < _count) {
        ++_position;
    }
    if (_position < _count) {
        _current = _position == 0 ? _first : _target->InternalGetValueAt(_uid, _position);
        return true;
    }
    return false;
}

void ElementIdentifierEnumerator::Reset() {
    _position = -1;
    _current = ElementIdentifier::Empty;
}

void ElementIdentifierEnumerator::Release::operator()(ElementIdentifierEnumerator* cursor) const {
    PooledCursor owned(cursor);
    if (owned->_target != nullptr) {
        owned->_target->InternalExitReadLock();
    }
    Pool().Store(std::move(owned));
}

std::size_t ElementIdentifierEnumerator::PooledCount() {
    return Pool().Count();
}

}  // namespace qzr::model::elements
