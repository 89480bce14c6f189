#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/elements/IDrawingElementStorage.h"
#include "model/elements/RecursiveSharedMutex.h"

namespace qzr::pid {

// An item drawn on a P&ID sheet; only kept and handed back.
class ISorviPidSketchItem {
public:
    virtual ~ISorviPidSketchItem() = default;
};

// What a drawn item's handle reads of its storage, under the storage's read lock.
class IPrivateSorviPidSketchElementStorage {
public:
    using Drawing = model::elements::IDrawingElementStorage::Drawing;
    virtual ~IPrivateSorviPidSketchElementStorage() = default;
    virtual core::Guid GetUid(std::int32_t index) = 0;
    virtual Drawing GetSorviPid(std::int32_t index) = 0;
    virtual ISorviPidSketchItem* GetSketchItem(std::int32_t index) = 0;
};

// One item drawn on a sheet: its index in its storage.
struct SorviPidSketchElementProperties {
    std::int32_t Index = 0;
    IPrivateSorviPidSketchElementStorage* Storage = nullptr;

    model::elements::ElementIdentifier Id() const {
        return model::elements::ElementIdentifier(Index, model::elements::ElementSource::SorviPidSketch);
    }
    core::Guid Uid() const { return Storage->GetUid(Index); }
    IPrivateSorviPidSketchElementStorage::Drawing SorviPid() const { return Storage->GetSorviPid(Index); }
    ISorviPidSketchItem* SketchItem() const { return Storage->GetSketchItem(Index); }
};

// The items users draw on P&ID sheets (and the sheet elements the mapping file does not know), one record
// per registration, numbered in registration order with source SorviPidSketch. A record names its sheet
// by position in the package's drawing list, which the P&ID repository hands in before anything is
// registered; a sheet that list lacks is a KeyNotFoundError. Records are never removed; a record moves to
// another sheet or item without changing its identifier. Guarded by a recursive reader-writer lock.
class SorviPidSketchElementStorage final : public model::elements::IDrawingElementStorage,
                                           public IPrivateSorviPidSketchElementStorage {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;
    using Drawing = model::elements::IDrawingElementStorage::Drawing;

    struct SorviPidSketchElementData {
        core::Guid Uid;
        std::int32_t DrawingIndex = 0;
        ISorviPidSketchItem* Item = nullptr;
        // The item takes no part: two records of one GUID on one sheet are the same element.
        friend bool operator==(const SorviPidSketchElementData& a, const SorviPidSketchElementData& b) {
            return a.Uid == b.Uid && a.DrawingIndex == b.DrawingIndex;
        }
        std::int32_t GetHashCode() const;
    };

    // Takes no lock: called by the loader before any registration. Of equal drawings the last one counts.
    void InitializeDrawings(std::vector<Drawing> drawings);
    void SetIsInitialized(bool value) { _initialized = value; }

    // A new record of the GUID on the sheet, also when one exists.
    ElementIdentifier RegisterSketch(const core::Guid& uid, ISorviPidSketchItem* item,
                                     const Drawing& drawing);
    // Under a random GUID that neither the sheets' elements (`sheetElements`, may be null) nor this
    // storage knows. A missing drawing is an ArgumentNullError.
    ElementIdentifier RegisterNewSketch(ISorviPidSketchItem* item, const Drawing& drawing,
                                        model::elements::IElementStorage* sheetElements);
    void UpdateRelationship(const ElementIdentifier& identifier, ISorviPidSketchItem* item,
                            const Drawing& drawing);
    ISorviPidSketchItem* GetSketchItem(std::int32_t id) override;
    // Every element of the GUID, on all its sheets, copied so that no lock is held afterwards.
    std::vector<ElementIdentifier> GetElements(const core::Guid& uid) const;
    bool HasDrawing(const Drawing& drawing) const;
    // The handle of the identifier (not checked), and those of every element of the GUID.
    SorviPidSketchElementProperties GetElementProperties(const ElementIdentifier& identifier) {
        return SorviPidSketchElementProperties{identifier.Id(), this};
    }
    std::vector<SorviPidSketchElementProperties> GetElementProperties(const core::Guid& uid);

    model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override;
    std::int32_t InternalGetElementCount(const core::Guid& uid) override;
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override;
    void InternalEnterReadLock() override { _syncLock.lock_shared(); }
    void InternalExitReadLock() override { _syncLock.unlock_shared(); }
    base::Generator<ElementIdentifier> Ids() const override;
    bool IsInitialized() const override { return _initialized; }

    core::Guid GetUid(std::int32_t id) override;
    Drawing GetSorviPid(std::int32_t id) override;
    bool TryGetElementStorageIdentifier(const core::Guid& uid, const Drawing& drawing,
                                        ElementIdentifier& identifier) override;
    std::int32_t Count() const;

private:
    // Lists the identifier under the record's GUID (under the write lock).
    void AddToMapping(const SorviPidSketchElementData& record, const ElementIdentifier& identifier);
    std::int32_t DrawingPosition(const Drawing& drawing) const;
    const SorviPidSketchElementData& Row(std::int32_t id) const;

    std::unordered_map<core::Guid, std::vector<ElementIdentifier>> _mapping;
    mutable model::elements::RecursiveSharedMutex _syncLock;
    std::vector<Drawing> _drawings;
    std::vector<SorviPidSketchElementData> _sketchData;
    bool _initialized = false;
};

}  // namespace qzr::pid
