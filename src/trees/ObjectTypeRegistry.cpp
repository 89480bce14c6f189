#include "trees/ObjectTypeRegistry.h"

namespace qzr::trees {

namespace {

template <typename Array>
auto* Slot(Array& array, std::int64_t index) {
    return index >= 0 && index < static_cast<std::int64_t>(array.size())
               ? &array[static_cast<std::size_t>(index)]
               : nullptr;
}

}  // namespace

ObjectTypeRegistry& ObjectTypeRegistry::Instance() {
    static ObjectTypeRegistry registry;
    return registry;
}

void ObjectTypeRegistry::RegisterFactory(ObjectTypes type, Factory factory) {
    if (auto* slot = Slot(_factories, static_cast<std::int64_t>(type))) {
        *slot = std::move(factory);
    }
}

void ObjectTypeRegistry::RegisterReader(shared::FeatureTypes featureType, Reader reader) {
    if (auto* slot = Slot(_readers, static_cast<std::int64_t>(featureType))) {
        *slot = std::move(reader);
    }
}

void ObjectTypeRegistry::UnregisterFactory(ObjectTypes type) {
    if (auto* slot = Slot(_factories, static_cast<std::int64_t>(type))) {
        slot->reset();
    }
}

void ObjectTypeRegistry::UnregisterReader(shared::FeatureTypes featureType) {
    if (auto* slot = Slot(_readers, static_cast<std::int64_t>(featureType))) {
        slot->reset();
    }
}

const ObjectTypeRegistry::Factory* ObjectTypeRegistry::FindFactory(ObjectTypes type) const {
    const auto* slot = Slot(_factories, static_cast<std::int64_t>(type));
    return slot != nullptr && slot->has_value() && **slot ? &**slot : nullptr;
}

const ObjectTypeRegistry::Reader* ObjectTypeRegistry::FindReader(shared::FeatureTypes featureType) const {
    const auto* slot = Slot(_readers, static_cast<std::int64_t>(featureType));
    return slot != nullptr && slot->has_value() && **slot ? &**slot : nullptr;
}

}  // namespace qzr::trees
