/*
 * Keeps the functions that make and read tree objects, and hands out pointers to them for the
 * caller to invoke. Factories, container readers and own-part lists sit in fixed arrays indexed by
 * the enumeration number, while file readers sit in a list searched by ending. Registering again
 * replaces the earlier entry, and lookups treat an empty function like a missing one.
 */
#include "trees/ObjectTypeRegistry.h"

#include <algorithm>

namespace qzr::trees {

namespace {

// Gives null for a number outside the array, so every caller must test the result. In an array of
// 32, index 31 gives the last element, while -1 and 32 give null. The index stays signed until it
// is checked, since a negative number cast to size_t would become huge.
template <typename Array>
auto* Slot(Array& array, std::int64_t index) {
    return index >= 0 && index < static_cast<std::int64_t>(array.size())
               ? &array[static_cast<std::size_t>(index)]
               : nullptr;
}

}  // namespace

// A kind whose number lies outside the array is ignored without an error.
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

void ObjectTypeRegistry::RegisterOwnParts(shared::FeatureTypes holder,
                                          std::vector<shared::FeatureTypes> parts) {
    if (auto* slot = Slot(_ownParts, static_cast<std::int64_t>(holder))) {
        *slot = std::move(parts);
    }
}

bool ObjectTypeRegistry::IsOwnPart(shared::FeatureTypes holder, shared::FeatureTypes part) const {
    const auto* slot = Slot(_ownParts, static_cast<std::int64_t>(holder));
    // A holder with nothing registered has an empty list, so the answer is false.
    return slot != nullptr && std::find(slot->begin(), slot->end(), part) != slot->end();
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
    // Three tests in order: the number is in range, something is registered, and the function is
    // callable. The pointer leads into the registry itself, so it must not be used after the kind
    // is unregistered.
    return slot != nullptr && slot->has_value() && **slot ? &**slot : nullptr;
}

const ObjectTypeRegistry::Reader* ObjectTypeRegistry::FindReader(shared::FeatureTypes featureType) const {
    const auto* slot = Slot(_readers, static_cast<std::int64_t>(featureType));
    return slot != nullptr && slot->has_value() && **slot ? &**slot : nullptr;
}

void ObjectTypeRegistry::RegisterFileReader(const std::string& ending, FileReader reader) {
    for (auto& [known, existing] : _fileReaders) {
        // Replacing in place keeps the ending's position: after "a", "b" and "a" again, the order
        // is still "a", "b".
        if (known == ending) {
            existing = std::move(reader);
            return;
        }
    }
    _fileReaders.emplace_back(ending, std::move(reader));
}

void ObjectTypeRegistry::UnregisterFileReader(const std::string& ending) {
    std::erase_if(_fileReaders, [&](const auto& entry) { return entry.first == ending; });
}

const ObjectTypeRegistry::FileReader* ObjectTypeRegistry::FindFileReader(const std::string& ending) const {
    const auto found = std::find_if(_fileReaders.begin(), _fileReaders.end(),
                                    [&](const auto& entry) { return entry.first == ending; });
    // The pointer refers to an element of the vector, so registering a new ending or removing one
    // can invalidate it. Look it up again instead of keeping it.
    return found != _fileReaders.end() && found->second ? &found->second : nullptr;
}

std::vector<std::string> ObjectTypeRegistry::FileReaderEndings() const {
    std::vector<std::string> endings;
    for (const auto& [ending, reader] : _fileReaders) {
        // Skips empty functions, so each ending listed here is also found by FindFileReader.
        if (reader) {
            endings.push_back(ending);
        }
    }
    return endings;
}

}  // namespace qzr::trees
