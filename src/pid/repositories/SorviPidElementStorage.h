#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "model/elements/IDrawingElementStorage.h"
#include "model/elements/RecursiveSharedMutex.h"

namespace qzr::pid {

// What a sheet element's handle reads of its storage, under the storage's read lock.
class IPrivateSorviPidElementStorage {
public:
    using Drawing = model::elements::IDrawingElementStorage::Drawing;
    virtual ~IPrivateSorviPidElementStorage() = default;
    virtual core::Guid GetUid(std::int32_t index) = 0;
    virtual Drawing GetSorviPid(std::int32_t index) = 0;
};

// One element of a sheet: its index in its storage.
struct SorviPidElementProperties {
    std::int32_t Index = 0;
    IPrivateSorviPidElementStorage* Storage = nullptr;

    model::elements::ElementIdentifier Id() const {
        return model::elements::ElementIdentifier(Index, model::elements::ElementSource::SorviPid);
    }
    core::Guid Uid() const { return Storage->GetUid(Index); }
    IPrivateSorviPidElementStorage::Drawing SorviPid() const { return Storage->GetSorviPid(Index); }
};

// The elements of the package's P&ID sheets: one per (GUID, sheet) pair of the P&ID mapping file, numbered
// in file order with source SorviPid.
class SorviPidElementStorage final : public model::elements::IDrawingElementStorage,
                                     public IPrivateSorviPidElementStorage {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;
    using Drawing = model::elements::IDrawingElementStorage::Drawing;

    struct SorviPidElementData {
        core::Guid Uid;
        std::int32_t DrawingIndex = 0;
    };

    // The records and the elements of each GUID, made from them on any thread: a large file's index is
    // built beside the frames and taken over at once.
    struct StaticData {
        std::vector<SorviPidElementData> Records;
        std::unordered_map<core::Guid, std::vector<std::int32_t>> ByGuid;
    };
    static StaticData Index(std::vector<SorviPidElementData> records);

    // Record k becomes element k; the drawing list is the repository's own (entries are shared).
    void InitializeStaticData(std::vector<SorviPidElementData> records, std::vector<Drawing> drawings);
    // Takes over the indexed records in one step under the write lock; the data held before comes back
    // in `data`, for the caller to let go where it likes.
    void InitializeStaticData(StaticData& data, std::vector<Drawing> drawings);

    model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override;
    std::int32_t InternalGetElementCount(const core::Guid& uid) override;
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override;
    void InternalEnterReadLock() override { _lock.lock_shared(); }
    void InternalExitReadLock() override { _lock.unlock_shared(); }
    base::Generator<ElementIdentifier> Ids() const override;
    bool IsInitialized() const override { return _initialized; }

    core::Guid GetUid(std::int32_t id) override;
    Drawing GetSorviPid(std::int32_t id) override;
    bool TryGetElementStorageIdentifier(const core::Guid& uid, const Drawing& drawing,
                                        ElementIdentifier& identifier) override;
    // Every element of that GUID, on all its sheets.
    std::vector<ElementIdentifier> GetElements(const core::Guid& uid) const;
    // The handle of the identifier (not checked), and those of every element of the GUID.
    SorviPidElementProperties GetElementProperties(const ElementIdentifier& identifier) {
        return SorviPidElementProperties{identifier.Id(), this};
    }
    std::vector<SorviPidElementProperties> GetElementProperties(const core::Guid& uid);
    std::int32_t Count() const { return static_cast<std::int32_t>(_records.size()); }

private:
    const SorviPidElementData& Row(std::int32_t id) const;

    static constexpr model::elements::ElementSource _source = model::elements::ElementSource::SorviPid;
    // Cursors hold it for reading while their users read records, so it must allow recursion.
    mutable model::elements::RecursiveSharedMutex _lock;
    std::vector<SorviPidElementData> _records;
    std::vector<Drawing> _drawings;
    std::unordered_map<core::Guid, std::vector<std::int32_t>> _byGuid;
    bool _initialized = false;
};

}  // namespace qzr::pid
