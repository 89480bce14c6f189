#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/Guid.h"
#include "model/elements/IElementStorage.h"
#include "model/schema/ModelInfo.h"

namespace qzr::testing {

// The 3D element registry as the start-up builds it from an octree file: an object's element number is
// its position in the file.
class OctreeElementStorage final : public model::elements::IElementStorage {
public:
    explicit OctreeElementStorage(const model::SerializationModel::ModelInfo& model);

    model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override;
    std::int32_t InternalGetElementCount(const core::Guid& uid) override;
    model::elements::ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override;
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    core::Generator<model::elements::ElementIdentifier> Ids() const override;
    bool IsInitialized() const override { return true; }

private:
    std::unordered_map<core::Guid, model::elements::ElementIdentifier> _elements;
};

}  // namespace qzr::testing
