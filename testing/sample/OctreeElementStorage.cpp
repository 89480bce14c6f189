#include "testing/sample/OctreeElementStorage.h"

namespace qzr::testing {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

OctreeElementStorage::OctreeElementStorage(const model::SerializationModel::ModelInfo& model) {
    for (std::size_t i = 0; i < model.ObjectInfos.size(); ++i) {
        _elements.emplace(model.ObjectInfos[i].Uid,
                          ElementIdentifier(static_cast<std::int32_t>(i), ElementSource::ThreeD));
    }
}

model::elements::ElementIdentifierEnumerator::Handle OctreeElementStorage::GetElementStorageIdentifier(
    const core::Guid& uid) {
    return model::elements::ElementIdentifierEnumerator::Create(*this, uid);
}

std::int32_t OctreeElementStorage::InternalGetElementCount(const core::Guid& uid) {
    return _elements.contains(uid) ? 1 : 0;
}

ElementIdentifier OctreeElementStorage::InternalGetValueAt(const core::Guid& uid, std::int32_t) {
    return _elements.at(uid);
}

core::Generator<ElementIdentifier> OctreeElementStorage::Ids() const {
    for (const auto& entry : _elements) {
        co_yield entry.second;
    }
}

}  // namespace qzr::testing
