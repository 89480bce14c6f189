#pragma once

#include <cstdint>
#include <memory>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::model::elements {

// What every element storage answers about its elements by GUID.
class IElementStorage {
public:
    virtual ~IElementStorage() = default;

    // The identifiers held for `uid`, in the storage's order; the cursor holds the storage's read lock
    // until it goes out of scope. Implementations return ElementIdentifierEnumerator::Create(*this, uid).
    virtual ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(const core::Guid& uid) = 0;

    // The cursor's access to the storage; other code uses GetElementStorageIdentifier.
    virtual std::int32_t InternalGetElementCount(const core::Guid& uid) = 0;
    virtual ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) = 0;
    // The count and the first identifier at once, for storages that find both with one lookup.
    virtual std::int32_t InternalFindElements(const core::Guid& uid, ElementIdentifier& first) {
        const std::int32_t count = InternalGetElementCount(uid);
        first = count > 0 ? InternalGetValueAt(uid, 0) : ElementIdentifier::Empty;
        return count;
    }
    virtual void InternalEnterReadLock() = 0;
    virtual void InternalExitReadLock() = 0;

    virtual base::Generator<ElementIdentifier> Ids() const = 0;
    virtual bool IsInitialized() const = 0;
};

}  // namespace qzr::model::elements
