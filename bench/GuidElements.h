#pragma once

// An element storage for benchmarks: each object identifier added stands for one model element.

#include <cstdint>
#include <unordered_map>

#include "core/ids/Guid.h"
#include "model/elements/IElementStorage.h"

namespace benchsupport {

class GuidElements final : public qzr::model::elements::IElementStorage {
public:
    void Add(const qzr::core::Guid& uid, std::int32_t id) {
        _elements[uid] =
            qzr::model::elements::ElementIdentifier(id, qzr::model::elements::ElementSource::ThreeD);
    }
    qzr::model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const qzr::core::Guid& uid) override {
        return qzr::model::elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const qzr::core::Guid& uid) override {
        return _elements.contains(uid) ? 1 : 0;
    }
    qzr::model::elements::ElementIdentifier InternalGetValueAt(const qzr::core::Guid& uid,
                                                               std::int32_t) override {
        return _elements.at(uid);
    }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    qzr::base::Generator<qzr::model::elements::ElementIdentifier> Ids() const override {
        for (const auto& entry : _elements) {
            co_yield entry.second;
        }
    }
    bool IsInitialized() const override { return true; }

private:
    std::unordered_map<qzr::core::Guid, qzr::model::elements::ElementIdentifier> _elements;
};

}  // namespace benchsupport
