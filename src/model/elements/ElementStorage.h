#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "core/messages/ConcurrentEvent.h"
#include "math/types/Color32.h"
#include "model/elements/ElementData.h"
#include "model/elements/ElementGuidIndex.h"
#include "model/elements/ElementProperties.h"
#include "model/elements/IElementStorage.h"
#include "model/elements/IPrivateElementStorage.h"
#include "model/elements/LazyRows.h"
#include "model/ids/ElementIdentifier.h"
#include "model/ids/LevelTable.h"
#include "model/ids/PartInfoData.h"
#include "model/ids/PartLodInfo.h"

namespace qzr::model::elements {

// Every element of the loaded 3D model: built once from the octree file and kept as long as the model.
// Element n is row n of the element table. Only flags, loaded-part counts, the cached colour summaries
// and override colours change afterwards, by their callers without locking.
class ElementStorage final : public IElementStorage, public IPrivateElementStorage {
public:
    using PartTable = std::shared_ptr<const std::vector<model::streaming::PartInfoData>>;
    using PartLodTable = std::shared_ptr<const model::streaming::LevelTable>;

    // Element n is row n; a GUID names the last row that carries it.
    ElementStorage(std::vector<ElementData> elementDatas, PartTable parts, PartLodTable partLodInfos,
                   std::optional<std::int32_t> simplePhysicalAspect,
                   std::optional<std::int32_t> laserscanAspect);
    // A storage whose level table is given as a plain list of levels (small tables made by hand).
    ElementStorage(std::vector<ElementData> elementDatas, PartTable parts,
                   const std::shared_ptr<const std::vector<model::streaming::PartLodInfo>>& partLodInfos,
                   std::optional<std::int32_t> simplePhysicalAspect,
                   std::optional<std::int32_t> laserscanAspect);
    // A storage of no levels.
    ElementStorage(std::vector<ElementData> elementDatas, PartTable parts, std::nullptr_t,
                   std::optional<std::int32_t> simplePhysicalAspect,
                   std::optional<std::int32_t> laserscanAspect)
        : ElementStorage(std::move(elementDatas), std::move(parts), PartLodTable(), simplePhysicalAspect,
                         laserscanAspect) {}
    ElementStorage(const ElementStorage&) = delete;
    ElementStorage& operator=(const ElementStorage&) = delete;

    // Handlers take the element's handle and what changed; raised on the thread that made the change.
    core::ConcurrentEvent<ElementProperties, ElementPropertyChangedEventArgs> OnElementPropertyChanged;

    const std::optional<std::int32_t>& LaserscanAspect() const { return _laserscanAspect; }
    void SetIsInitialized(bool value) { _isInitialized = value; }

    std::int32_t ElementsCount() const { return static_cast<std::int32_t>(_elementDatas.size()); }
    base::Generator<ElementProperties> AllElementProperties();
    // Each GUID once, in the order of its first row.
    base::Generator<core::Guid> ElementGuids() const;
    // True when no two rows carry the same GUID: a row and its GUID then name one object.
    bool GuidsAreUnique() const { return _guidIndex.FirstRowsInOrder() == nullptr; }

    bool TryGetElementStorageIdentifier(const core::Guid& uid, ElementIdentifier& identifier) const;
    // The row that each GUID of a GUID table names (-1 where the model has none), by the GUID's position
    // in the table: the attribute files name objects by such positions, set after set. Worked out on the
    // first call for a table and kept for the next calls with it (a table is known again by its address,
    // its size and a sample of its GUIDs). Safe from any thread.
    std::shared_ptr<const std::vector<std::int32_t>> RowsOfGuidTable(std::span<const core::Guid> table) const;
    // The row of each GUID (-1 where the model has none) into `rows`, as long as `uids`: what
    // TryGetElementStorageIdentifier gives, for many GUIDs at once.
    void FindRows(std::span<const core::Guid> uids, std::span<std::int32_t> rows) const;
    // Walks `uids` lazily (they must outlive the walk) and skips the GUIDs that the model lacks.
    base::Generator<ElementIdentifier> GetOnlyValidElementStorageIdentifiers(
        std::span<const core::Guid> uids) const;
    // An id outside the element table (an identifier kept from another model, say) is an
    // ArgumentOutOfRangeError rather than a read outside the table; the source is not checked.
    ElementProperties GetElementProperties(const ElementIdentifier& identifier);
    // False and a handle of index -1, which must not be used, for an unknown GUID.
    bool TryGetElementProperties(const core::Guid& uid, ElementProperties& handle);

    // IElementStorage: one identifier at most per GUID; no lock.
    ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(const core::Guid& uid) override;
    std::int32_t InternalGetElementCount(const core::Guid& uid) override;
    std::int32_t InternalFindElements(const core::Guid& uid, ElementIdentifier& first) override;
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override;
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    base::Generator<ElementIdentifier> Ids() const override;
    bool IsInitialized() const override { return _isInitialized; }

    // IPrivateElementStorage
    const core::Guid& GetUid(std::int32_t index) const override { return Row(index).Uid; }
    // The first part's box grown by each next part's, in the order of the part ids.
    math::types::Bounds GetBounds(std::int32_t index) const override;
    std::int32_t GetPartsCount(std::int32_t index) const override { return Row(index).PartsCount; }
    std::int32_t GetLoadedPartsCount(std::int32_t index) const override {
        return Row(index).LoadedPartsCount;
    }
    void SetLoadedPartsCount(std::int32_t index, std::int32_t count) override {
        Row(index).LoadedPartsCount = count;
    }
    bool GetEnabled(std::int32_t index) const override {
        return Row(index).Get(ElementData::States::Enabled);
    }
    void SetEnabled(std::int32_t index, bool value) override {
        Row(index).Set(ElementData::States::Enabled, value);
    }
    const std::optional<FilledColor>& GetFilledColor(std::int32_t index) const override;
    void SetFilledColor(std::int32_t index, const std::optional<FilledColor>& value) override;
    const std::optional<math::types::Color32>& GetPartColor(std::int32_t index,
                                                            std::int32_t partId) const override;
    void SetPartColor(std::int32_t index, std::int32_t partIndex,
                      const std::optional<math::types::Color32>& color) override;
    model::streaming::PartInfo GetPart(std::int32_t index, std::int32_t partIndex) const override;
    bool GetIsSelected(std::int32_t index) const override {
        return Row(index).Get(ElementData::States::IsSelected);
    }
    void SetIsSelected(std::int32_t index, bool value) override {
        Row(index).Set(ElementData::States::IsSelected, value);
    }
    void TriggerPropertyChangedEvent(const ElementProperties& handle,
                                     ElementPropertyName propertyName) override;
    std::optional<std::int32_t> GetSimplePhysicalAspect() const override { return _simplePhysicalAspect; }
    char16_t GetPathSeparator(std::int32_t index) const override { return Row(index).PathSeparator; }

private:
    ElementData& Row(std::int32_t index) { return _elementDatas[static_cast<std::size_t>(index)]; }
    const ElementData& Row(std::int32_t index) const {
        return _elementDatas[static_cast<std::size_t>(index)];
    }

    struct GuidTableRows {
        const core::Guid* Table = nullptr;
        std::size_t Size = 0;
        std::vector<core::Guid> Sample;
        std::shared_ptr<const std::vector<std::int32_t>> Rows;
    };

    std::vector<ElementData> _elementDatas;
    // The cached colour summaries, one for each row, made when the first is set: a model of which no
    // element has had its colours summed up keeps none.
    LazyRows<FilledColor> _filledColors;
    ElementGuidIndex _guidIndex;
    mutable std::mutex _guidTableMutex;
    mutable GuidTableRows _guidTableRows;
    PartTable _parts;
    PartLodTable _partLodInfos;
    // The colours given to single parts, by part row; none until the first is given.
    LazyRows<math::types::Color32> _partColors;
    std::optional<std::int32_t> _simplePhysicalAspect;
    std::optional<std::int32_t> _laserscanAspect;
    bool _isInitialized = true;
};

}  // namespace qzr::model::elements
