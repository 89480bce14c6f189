#include "model/elements/ElementStorage.h"

#include <algorithm>

#include "base/Errors.h"
#include "shared/collections/Slices.h"

namespace qzr::model::elements {

ElementStorage::ElementStorage(std::vector<ElementData> elementDatas, PartTable parts,
                               PartLodTable partLodInfos, std::optional<std::int32_t> simplePhysicalAspect,
                               std::optional<std::int32_t> laserscanAspect)
    : _elementDatas(std::move(elementDatas)),
      _filledColors(_elementDatas.size()),
      _guidIndex(_elementDatas),
      _parts(parts != nullptr ? std::move(parts)
                              : std::make_shared<const std::vector<model::streaming::PartInfoData>>()),
      _partLodInfos(partLodInfos != nullptr ? std::move(partLodInfos)
                                            : std::make_shared<const model::streaming::LevelTable>()),
      _partColors(_parts->size()),
      _simplePhysicalAspect(simplePhysicalAspect),
      _laserscanAspect(laserscanAspect) {}

ElementStorage::ElementStorage(
    std::vector<ElementData> elementDatas, PartTable parts,
    const std::shared_ptr<const std::vector<model::streaming::PartLodInfo>>& partLodInfos,
    std::optional<std::int32_t> simplePhysicalAspect, std::optional<std::int32_t> laserscanAspect)
    : ElementStorage(std::move(elementDatas), std::move(parts),
                     partLodInfos != nullptr
                         ? std::make_shared<const model::streaming::LevelTable>(*partLodInfos)
                         : nullptr,
                     simplePhysicalAspect, laserscanAspect) {}

base::Generator<ElementProperties> ElementStorage::AllElementProperties() {
    const std::int32_t count = ElementsCount();
    for (std::int32_t i = 0; i < count; ++i) {
        co_yield ElementProperties(i, this);
    }
}

base::Generator<core::Guid> ElementStorage::ElementGuids() const {
    if (const auto* firstRows = _guidIndex.FirstRowsInOrder()) {
        for (const std::int32_t row : *firstRows) {
            co_yield Row(row).Uid;
        }
        co_return;
    }
    for (const auto& row : _elementDatas) {
        co_yield row.Uid;
    }
}

base::Generator<ElementIdentifier> ElementStorage::Ids() const {
    if (const auto* firstRows = _guidIndex.FirstRowsInOrder()) {
        for (const std::int32_t row : *firstRows) {
            co_yield ElementIdentifier(_guidIndex.Find(_elementDatas, Row(row).Uid), ElementSource::ThreeD);
        }
        co_return;
    }
    for (std::int32_t row = 0; row < ElementsCount(); ++row) {
        co_yield ElementIdentifier(row, ElementSource::ThreeD);
    }
}

bool ElementStorage::TryGetElementStorageIdentifier(const core::Guid& uid,
                                                    ElementIdentifier& identifier) const {
    const std::int32_t row = _guidIndex.Find(_elementDatas, uid);
    if (row < 0) {
        identifier = ElementIdentifier::Empty;
        return false;
    }
    identifier = ElementIdentifier(row, ElementSource::ThreeD);
    return true;
}

namespace {

// Evenly spaced GUIDs of a table, by which it is known again.
std::vector<core::Guid> SampleOf(std::span<const core::Guid> table) {
    constexpr std::size_t Count = 64;
    std::vector<core::Guid> sample;
    if (table.empty()) {
        return sample;
    }
    const std::size_t step = std::max<std::size_t>(1, table.size() / Count);
    for (std::size_t i = 0; i < table.size(); i += step) {
        sample.push_back(table[i]);
    }
    sample.push_back(table.back());
    return sample;
}

}  // namespace

std::shared_ptr<const std::vector<std::int32_t>> ElementStorage::RowsOfGuidTable(
    std::span<const core::Guid> table) const {
    const std::lock_guard lock(_guidTableMutex);
    auto sample = SampleOf(table);
    if (_guidTableRows.Rows && _guidTableRows.Table == table.data() && _guidTableRows.Size == table.size() &&
        _guidTableRows.Sample == sample) {
        return _guidTableRows.Rows;
    }
    auto rows = std::make_shared<std::vector<std::int32_t>>(table.size());
    // A large table is looked up in a few slices at once; each slice waits mostly for memory.
    shared::Slices(table.size(), std::size_t{1} << 14, 8)
        .Run([&](std::size_t, std::size_t from, std::size_t to) {
            _guidIndex.FindAll(_elementDatas, table.subspan(from, to - from),
                               std::span<std::int32_t>(*rows).subspan(from, to - from));
        });
    _guidTableRows = {table.data(), table.size(), std::move(sample), rows};
    return rows;
}

void ElementStorage::FindRows(std::span<const core::Guid> uids, std::span<std::int32_t> rows) const {
    _guidIndex.FindAll(_elementDatas, uids, rows);
}

base::Generator<ElementIdentifier> ElementStorage::GetOnlyValidElementStorageIdentifiers(
    std::span<const core::Guid> uids) const {
    for (const auto& uid : uids) {
        const std::int32_t row = _guidIndex.Find(_elementDatas, uid);
        if (row >= 0) {
            co_yield ElementIdentifier(row, ElementSource::ThreeD);
        }
    }
}

ElementProperties ElementStorage::GetElementProperties(const ElementIdentifier& identifier) {
    if (identifier.Id() < 0 || identifier.Id() >= ElementsCount()) {
        throw base::ArgumentOutOfRangeError("Element id " + std::to_string(identifier.Id()) +
                                            " is not an element of the loaded model");
    }
    return ElementProperties(identifier.Id(), this);
}

bool ElementStorage::TryGetElementProperties(const core::Guid& uid, ElementProperties& handle) {
    ElementIdentifier identifier;
    if (!TryGetElementStorageIdentifier(uid, identifier)) {
        handle = ElementProperties(-1, this);
        return false;
    }
    handle = ElementProperties(identifier.Id(), this);
    return true;
}

ElementIdentifierEnumerator::Handle ElementStorage::GetElementStorageIdentifier(const core::Guid& uid) {
    return ElementIdentifierEnumerator::Create(*this, uid);
}

std::int32_t ElementStorage::InternalGetElementCount(const core::Guid& uid) {
    return _guidIndex.Find(_elementDatas, uid) >= 0 ? 1 : 0;
}

std::int32_t ElementStorage::InternalFindElements(const core::Guid& uid, ElementIdentifier& first) {
    return TryGetElementStorageIdentifier(uid, first) ? 1 : 0;
}

ElementIdentifier ElementStorage::InternalGetValueAt(const core::Guid& uid, std::int32_t /*index*/) {
    ElementIdentifier identifier;
    TryGetElementStorageIdentifier(uid, identifier);
    return identifier;
}

const std::optional<math::types::Color32>& ElementStorage::GetPartColor(std::int32_t index,
                                                                        std::int32_t partId) const {
    return _partColors.Get(static_cast<std::size_t>(Row(index).PartsStartIndex + partId));
}

void ElementStorage::SetPartColor(std::int32_t index, std::int32_t partIndex,
                                  const std::optional<math::types::Color32>& color) {
    _partColors.Set(static_cast<std::size_t>(Row(index).PartsStartIndex + partIndex), color);
}

math::types::Bounds ElementStorage::GetBounds(std::int32_t index) const {
    const ElementData& row = Row(index);
    if (row.PartsCount <= 0) {
        return {};
    }
    const auto* part = _parts->data() + row.PartsStartIndex;
    const auto* const end = part + row.PartsCount;
    math::types::Bounds bounds = part->Bounds;
    for (++part; part != end; ++part) {
        bounds.Encapsulate(part->Bounds);
    }
    return bounds;
}

model::streaming::PartInfo ElementStorage::GetPart(std::int32_t index, std::int32_t partIndex) const {
    return model::streaming::PartInfo(_parts, _partLodInfos, Row(index).PartsStartIndex + partIndex);
}

void ElementStorage::TriggerPropertyChangedEvent(const ElementProperties& handle,
                                                 ElementPropertyName propertyName) {
    OnElementPropertyChanged.Invoke(handle, ElementPropertyChangedEventArgs{propertyName});
}

const std::optional<FilledColor>& ElementStorage::GetFilledColor(std::int32_t index) const {
    return _filledColors.Get(static_cast<std::size_t>(index));
}

void ElementStorage::SetFilledColor(std::int32_t index, const std::optional<FilledColor>& value) {
    _filledColors.Set(static_cast<std::size_t>(index), value);
}

}  // namespace qzr::model::elements
