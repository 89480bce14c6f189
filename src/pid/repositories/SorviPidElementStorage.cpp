/*
 * Holds the P&ID elements as rows whose index is the element's id, with a GUID index beside them,
 * since one GUID may have several rows. Index builds the tables without touching the storage, and
 * InitializeStaticData then puts them in place under the exclusive lock. Readers take the shared
 * lock for themselves. Ids refer to the rows of the moment, so a new fill can give an old id
 * another meaning.
 */
#include "pid/repositories/SorviPidElementStorage.h"

#include <mutex>
#include <shared_mutex>

#include "base/Errors.h"

namespace qzr::pid {

using model::elements::ElementSource;

// The records are walked in order, so each GUID's list of ids ascends: for the GUIDs A, B, A it
// gives A the ids 0 and 2, and B the id 1.
SorviPidElementStorage::StaticData SorviPidElementStorage::Index(std::vector<SorviPidElementData> records) {
    StaticData data;
    data.Records = std::move(records);
    data.ByGuid.reserve(data.Records.size() + 200);
    for (std::size_t k = 0; k < data.Records.size(); ++k) {
        data.ByGuid[data.Records[k].Uid].push_back(static_cast<std::int32_t>(k));
    }
    return data;
}

void SorviPidElementStorage::InitializeStaticData(std::vector<SorviPidElementData> records,
                                                  std::vector<Drawing> drawings) {
    // Indexing happens before the lock is taken, so readers wait for the exchange alone.
    StaticData data = Index(std::move(records));
    InitializeStaticData(data, std::move(drawings));
}

void SorviPidElementStorage::InitializeStaticData(StaticData& data, std::vector<Drawing> drawings) {
    std::unique_lock lock(_lock);
    // Swapped, not copied: the former rows and index go out through data and are freed by the
    // caller after the lock is released.
    _records.swap(data.Records);
    _byGuid.swap(data.ByGuid);
    _drawings = std::move(drawings);
    _initialized = true;
}

// Takes no lock itself. The caller has to hold one for as long as it uses the returned reference,
// because a new fill replaces the rows. Valid ids run from 0 to the number of rows less one.
const SorviPidElementStorage::SorviPidElementData& SorviPidElementStorage::Row(std::int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= _records.size()) {
        throw base::ArgumentOutOfRangeError("No P&ID element " + std::to_string(id));
    }
    return _records[static_cast<std::size_t>(id)];
}

model::elements::ElementIdentifierEnumerator::Handle SorviPidElementStorage::GetElementStorageIdentifier(
    const core::Guid& uid) {
    return model::elements::ElementIdentifierEnumerator::Create(*this, uid);
}

std::int32_t SorviPidElementStorage::InternalGetElementCount(const core::Guid& uid) {
    std::shared_lock lock(_lock);
    const auto found = _byGuid.find(uid);
    // An unknown GUID counts as 0 here, whereas InternalGetValueAt throws for it.
    return found == _byGuid.end() ? 0 : static_cast<std::int32_t>(found->second.size());
}

model::elements::ElementIdentifier SorviPidElementStorage::InternalGetValueAt(const core::Guid& uid,
                                                                              std::int32_t index) {
    std::shared_lock lock(_lock);
    const auto found = _byGuid.find(uid);
    if (found == _byGuid.end()) {
        throw base::KeyNotFoundError("Element not found: " + uid.ToString());
    }
    if (index < 0 || static_cast<std::size_t>(index) >= found->second.size()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    // The index counts within the GUID's own list: with ids 0 and 2, index 1 gives element 2.
    return ElementIdentifier(found->second[static_cast<std::size_t>(index)], _source);
}

base::Generator<model::elements::ElementIdentifier> SorviPidElementStorage::Ids() const {
    // The lock is a local of the coroutine and stays held between yields, so a generator has to be
    // finished or dropped before the same thread fills the storage.
    std::shared_lock lock(_lock);
    for (std::size_t k = 0; k < _records.size(); ++k) {
        co_yield ElementIdentifier(static_cast<std::int32_t>(k), _source);
    }
}

core::Guid SorviPidElementStorage::GetUid(std::int32_t id) {
    std::shared_lock lock(_lock);
    return Row(id).Uid;
}

SorviPidElementStorage::Drawing SorviPidElementStorage::GetSorviPid(std::int32_t id) {
    std::shared_lock lock(_lock);
    const std::int32_t index = Row(id).DrawingIndex;
    // An element may have no drawing: an index outside the list gives null, while an unknown id
    // throws in Row.
    if (index < 0 || static_cast<std::size_t>(index) >= _drawings.size()) {
        return nullptr;
    }
    return _drawings[static_cast<std::size_t>(index)];
}

bool SorviPidElementStorage::TryGetElementStorageIdentifier(const core::Guid& uid, const Drawing& drawing,
                                                            ElementIdentifier& identifier) {
    std::shared_lock lock(_lock);
    // Cleared first, so that each false return leaves the empty identifier and not the caller's
    // old value.
    identifier = ElementIdentifier::Empty;
    const auto found = _byGuid.find(uid);
    if (found == _byGuid.end() || !drawing) {
        return false;
    }
    // The same GUID can stand on several sheets, so the drawing decides; the first row whose
    // drawing is equal by Equals wins, even if it is another object in memory.
    for (const std::int32_t k : found->second) {
        const std::int32_t index = _records[static_cast<std::size_t>(k)].DrawingIndex;
        if (index >= 0 && static_cast<std::size_t>(index) < _drawings.size() &&
            _drawings[static_cast<std::size_t>(index)]->Equals(*drawing)) {
            identifier = ElementIdentifier(k, _source);
            return true;
        }
    }
    return false;
}

std::vector<SorviPidElementProperties> SorviPidElementStorage::GetElementProperties(const core::Guid& uid) {
    std::vector<SorviPidElementProperties> handles;
    // GetElements takes the lock and releases it before the handles are made. An unknown GUID
    // gives an empty list.
    for (const ElementIdentifier& id : GetElements(uid)) {
        handles.push_back(GetElementProperties(id));
    }
    return handles;
}

std::vector<model::elements::ElementIdentifier> SorviPidElementStorage::GetElements(
    const core::Guid& uid) const {
    std::shared_lock lock(_lock);
    std::vector<ElementIdentifier> elements;
    if (const auto found = _byGuid.find(uid); found != _byGuid.end()) {
        for (const std::int32_t k : found->second) {
            elements.emplace_back(k, _source);
        }
    }
    return elements;
}

}  // namespace qzr::pid
