#pragma once

// Shared by the mesh node tests: an element storage that knows a few GUIDs, and reading a decoded
// mesh back out of the mesh storage.

#include <unordered_map>
#include <vector>

#include "core/ids/Guid.h"
#include "model/elements/IElementStorage.h"
#include "model/files/AppMeshObject.h"

namespace qzr::model::meshnodetest {

class FakeElementStorage final : public elements::IElementStorage {
public:
    void Add(const core::Guid& uid, std::int32_t id) {
        _elements[uid] = elements::ElementIdentifier(id, elements::ElementSource::ThreeD);
    }
    elements::ElementIdentifier Of(const core::Guid& uid) const { return _elements.at(uid); }

    elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override {
        return elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const core::Guid& uid) override {
        return _elements.contains(uid) ? 1 : 0;
    }
    elements::ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t) override {
        return _elements.at(uid);
    }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    base::Generator<elements::ElementIdentifier> Ids() const override {
        for (const auto& entry : _elements) {
            co_yield entry.second;
        }
    }
    bool IsInitialized() const override { return true; }

private:
    std::unordered_map<core::Guid, elements::ElementIdentifier> _elements;
};

template <typename T>
std::vector<T> Items(const streaming::MeshStorage::List<T>& list) {
    const auto view = list->Synchronized();
    return {view.begin(), view.end()};
}

}  // namespace qzr::model::meshnodetest
