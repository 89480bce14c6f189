/*
 * Keeps a map from object identifier to one element identifier and answers the storage interface
 * from it. Tests fill it through Add; lookups then find one element for a known identifier and
 * none for an unknown one.
 */
#pragma once

// An element storage for tests and benchmarks: each object identifier added stands for one model element.

#include <cstdint>
#include <unordered_map>

#include "core/ids/Guid.h"
#include "model/elements/IElementStorage.h"

namespace qzr::testing {

class GuidElements final : public model::elements::IElementStorage {
public:
    // Adding the same uid again replaces its element.
    void Add(const core::Guid& uid, std::int32_t id) {
        _elements[uid] = model::elements::ElementIdentifier(id, model::elements::ElementSource::ThreeD);
    }
    // Throws std::out_of_range for a uid that was not added.
    model::elements::ElementIdentifier Of(const core::Guid& uid) const { return _elements.at(uid); }

    model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override {
        return model::elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const core::Guid& uid) override {
        return _elements.contains(uid) ? 1 : 0;
    }
    // The index is ignored, as a uid has at most one element.
    model::elements::ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t) override {
        return _elements.at(uid);
    }
    // The locks do nothing, so Add must not run while another thread reads.
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    // The order is the hash map's, not that of adding. Add must not be called between two steps,
    // since a rehash invalidates the iterator.
    base::Generator<model::elements::ElementIdentifier> Ids() const override {
        for (const auto& entry : _elements) {
            co_yield entry.second;
        }
    }
    bool IsInitialized() const override { return true; }

private:
    std::unordered_map<core::Guid, model::elements::ElementIdentifier> _elements;
};

}  // namespace qzr::testing
