/*
 * Turns a drawn item plus its sheet into a numbered record and answers lookups by number, by GUID,
 * or by GUID and sheet. Registration first resolves the sheet to its position in the drawing list,
 * then appends the record and lists its identifier under the GUID inside one write lock. Lookups
 * by GUID go through the mapping to identifiers, and an identifier's number is the index of its
 * record. The drawing list has to be in place before the first registration, because sheets are
 * resolved against it without a lock.
 */
#include "pid/repositories/SorviPidSketchElementStorage.h"

#include <mutex>
#include <shared_mutex>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::pid {

using model::elements::ElementSource;

// Combines the same two fields that operator== compares, so equal records hash alike. The
// arithmetic is unsigned so that a large GUID hash wraps instead of overflowing a signed integer.
// A GUID hash of 2 on drawing 1 gives 794 ^ 1 = 795.
std::int32_t SorviPidSketchElementStorage::SorviPidSketchElementData::GetHashCode() const {
    const auto uid = static_cast<std::uint32_t>(Uid.GetHashCode());
    return static_cast<std::int32_t>((uid * 397U) ^ static_cast<std::uint32_t>(DrawingIndex));
}

void SorviPidSketchElementStorage::InitializeDrawings(std::vector<Drawing> drawings) {
    _drawings = std::move(drawings);
    _initialized = true;
}

// Compares by DrawingElement::Equals rather than by pointer, so a separately loaded copy of a
// sheet is found too. With sheets A, B and a second one equal to A, looking up A gives 2.
std::int32_t SorviPidSketchElementStorage::DrawingPosition(const Drawing& drawing) const {
    // Of equal drawings the last one counts.
    for (std::size_t k = _drawings.size(); k-- > 0;) {
        if (model::SerializationModel::DrawingElement::Equals(_drawings[k].get(), drawing.get())) {
            return static_cast<std::int32_t>(k);
        }
    }
    throw base::KeyNotFoundError("The drawing is not one of the package's P&ID sheets");
}

// Uses the lookup's exception as the answer, so it agrees with what RegisterSketch and
// UpdateRelationship accept.
bool SorviPidSketchElementStorage::HasDrawing(const Drawing& drawing) const {
    try {
        DrawingPosition(drawing);
        return true;
    } catch (const base::KeyNotFoundError&) {
        return false;
    }
}

// Takes no lock itself; the callers hold one. The reference points into the vector and may dangle
// after the next registration, so it must not be kept once the lock is released.
const SorviPidSketchElementStorage::SorviPidSketchElementData& SorviPidSketchElementStorage::Row(
    std::int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= _sketchData.size()) {
        throw base::ArgumentOutOfRangeError("No P&ID sketch element " + std::to_string(id));
    }
    return _sketchData[static_cast<std::size_t>(id)];
}

model::elements::ElementIdentifier SorviPidSketchElementStorage::RegisterSketch(const core::Guid& uid,
                                                                                ISorviPidSketchItem* item,
                                                                                const Drawing& drawing) {
    // Resolved before the lock and before any change, so an unknown sheet throws with the records
    // and the mapping untouched.
    const std::int32_t position = DrawingPosition(drawing);
    std::unique_lock lock(_syncLock);
    // The size before the append is the index the record is about to get: with two records stored,
    // the new one becomes number 2. The write lock keeps another registration from taking the same
    // number.
    const ElementIdentifier identifier(static_cast<std::int32_t>(_sketchData.size()),
                                       ElementSource::SorviPidSketch);
    _sketchData.push_back({uid, position, item});
    AddToMapping(_sketchData.back(), identifier);
    return identifier;
}

void SorviPidSketchElementStorage::AddToMapping(const SorviPidSketchElementData& record,
                                                const ElementIdentifier& identifier) {
    _mapping[record.Uid].push_back(identifier);
}

// GetElements returns a copy, so the handles are built without a lock and come in registration
// order. An unknown GUID gives an empty list.
std::vector<SorviPidSketchElementProperties> SorviPidSketchElementStorage::GetElementProperties(
    const core::Guid& uid) {
    std::vector<SorviPidSketchElementProperties> handles;
    for (const ElementIdentifier& id : GetElements(uid)) {
        handles.push_back(GetElementProperties(id));
    }
    return handles;
}

model::elements::ElementIdentifier SorviPidSketchElementStorage::RegisterNewSketch(
    ISorviPidSketchItem* item, const Drawing& drawing, model::elements::IElementStorage* sheetElements) {
    if (drawing == nullptr) {
        throw base::ArgumentNullError("drawing");
    }
    while (true) {
        const core::Guid uid = core::Guid::NewGuid();
        // A sheet storage that is null or not yet initialized counts as holding no elements.
        // MoveNext on a fresh cursor is true as soon as the GUID has one element there; the cursor
        // is a temporary and is gone before the registration starts.
        const bool onSheets = sheetElements != nullptr && sheetElements->IsInitialized() &&
                              sheetElements->GetElementStorageIdentifier(uid)->MoveNext();
        if (!onSheets && InternalGetElementCount(uid) == 0) {
            return RegisterSketch(uid, item, drawing);
        }
        core::Logger().LogWarning("Guid clash: " + uid.ToString() + " Retry...");
    }
}

void SorviPidSketchElementStorage::UpdateRelationship(const ElementIdentifier& identifier,
                                                      ISorviPidSketchItem* item, const Drawing& drawing) {
    const std::int32_t position = DrawingPosition(drawing);
    std::unique_lock lock(_syncLock);
    // Called for its range check alone: Row hands out a const reference, so the record is fetched
    // again below for writing. The mapping needs no update because the GUID stays the same.
    Row(identifier.Id());
    SorviPidSketchElementData& row = _sketchData[static_cast<std::size_t>(identifier.Id())];
    row.DrawingIndex = position;
    row.Item = item;
}

ISorviPidSketchItem* SorviPidSketchElementStorage::GetSketchItem(std::int32_t id) {
    std::shared_lock lock(_syncLock);
    return Row(id).Item;
}

std::vector<model::elements::ElementIdentifier> SorviPidSketchElementStorage::GetElements(
    const core::Guid& uid) const {
    std::shared_lock lock(_syncLock);
    const auto found = _mapping.find(uid);
    // Uses find instead of operator[], which would insert an empty entry for an unknown GUID while
    // only a read lock is held.
    return found == _mapping.end() ? std::vector<ElementIdentifier>() : found->second;
}

model::elements::ElementIdentifierEnumerator::Handle
SorviPidSketchElementStorage::GetElementStorageIdentifier(const core::Guid& uid) {
    return model::elements::ElementIdentifierEnumerator::Create(*this, uid);
}

std::int32_t SorviPidSketchElementStorage::InternalGetElementCount(const core::Guid& uid) {
    std::shared_lock lock(_syncLock);
    const auto found = _mapping.find(uid);
    return found == _mapping.end() ? 0 : static_cast<std::int32_t>(found->second.size());
}

// The index counts within the GUID's own list and is not a record number: if the GUID has records
// 0 and 3, index 1 returns identifier 3. An unknown GUID throws here, while
// InternalGetElementCount answers 0 for it.
model::elements::ElementIdentifier SorviPidSketchElementStorage::InternalGetValueAt(const core::Guid& uid,
                                                                                    std::int32_t index) {
    std::shared_lock lock(_syncLock);
    const auto found = _mapping.find(uid);
    if (found == _mapping.end()) {
        throw base::KeyNotFoundError("Element not found: " + uid.ToString());
    }
    if (index < 0 || static_cast<std::size_t>(index) >= found->second.size()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return found->second[static_cast<std::size_t>(index)];
}

base::Generator<model::elements::ElementIdentifier> SorviPidSketchElementStorage::Ids() const {
    // The lock lives in the coroutine's frame, so it stays held between two yields until the
    // generator finishes or is destroyed. Registrations from other threads wait that long.
    std::shared_lock lock(_syncLock);
    for (std::size_t k = 0; k < _sketchData.size(); ++k) {
        co_yield ElementIdentifier(static_cast<std::int32_t>(k), ElementSource::SorviPidSketch);
    }
}

core::Guid SorviPidSketchElementStorage::GetUid(std::int32_t id) {
    std::shared_lock lock(_syncLock);
    return Row(id).Uid;
}

SorviPidSketchElementStorage::Drawing SorviPidSketchElementStorage::GetSorviPid(std::int32_t id) {
    std::shared_lock lock(_syncLock);
    const std::int32_t index = Row(id).DrawingIndex;
    // The position was valid when the record was written; the check matters if InitializeDrawings
    // has since installed a shorter list.
    if (index < 0 || static_cast<std::size_t>(index) >= _drawings.size()) {
        throw base::ArgumentOutOfRangeError("No P&ID sheet " + std::to_string(index));
    }
    return _drawings[static_cast<std::size_t>(index)];
}

bool SorviPidSketchElementStorage::TryGetElementStorageIdentifier(const core::Guid& uid,
                                                                  const Drawing& drawing,
                                                                  ElementIdentifier& identifier) {
    // Reset first, so a failed lookup leaves Empty and not the caller's earlier value. Candidates
    // come in registration order, so of two records on the same sheet the older one wins.
    identifier = ElementIdentifier::Empty;
    for (const ElementIdentifier& candidate : GetElements(uid)) {
        if (model::SerializationModel::DrawingElement::Equals(GetSorviPid(candidate.Id()).get(),
                                                              drawing.get())) {
            identifier = candidate;
            return true;
        }
    }
    return false;
}

std::int32_t SorviPidSketchElementStorage::Count() const {
    std::shared_lock lock(_syncLock);
    return static_cast<std::int32_t>(_sketchData.size());
}

}  // namespace qzr::pid
