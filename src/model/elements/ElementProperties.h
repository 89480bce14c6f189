#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/ids/Guid.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/elements/ElementData.h"
#include "model/ids/ElementIdentifier.h"
#include "model/elements/ElementPropertyChangedEventArgs.h"
#include "model/elements/IPrivateElementStorage.h"
#include "model/ids/NodeIdentifier.h"
#include "model/ids/PartInfo.h"

namespace qzr::model::elements {

// The handle of one model element: its index and its storage. Copied freely; valid as long as the
// model is loaded. Every setter stores first and then raises the storage's event once, and only when the
// value really changed.
class ElementProperties {
public:
    ElementProperties() = default;
    ElementProperties(std::int32_t index, IPrivateElementStorage* storage)
        : _index(index), _storage(storage) {}

    std::int32_t Index() const { return _index; }
    ElementIdentifier Id() const { return ElementIdentifier(_index, ElementSource::ThreeD); }
    const core::Guid& Uid() const { return _storage->GetUid(_index); }
    // Worked out from the part table on each call.
    math::types::Bounds Bounds() const { return _storage->GetBounds(_index); }
    char16_t PathSeparator() const { return _storage->GetPathSeparator(_index); }
    std::int32_t PartsCount() const { return _storage->GetPartsCount(_index); }
    bool IsInScene() const { return _storage->GetLoadedPartsCount(_index) > 0; }

    bool GetEnabled() const { return _storage->GetEnabled(_index); }
    void SetEnabled(bool value);
    bool GetIsSelected() const { return _storage->GetIsSelected(_index); }
    void SetIsSelected(bool value);

    // The mesh controller pairs them: one increase when it creates a part's mesh, one decrease when it
    // deletes it. Crossing zero raises IsInScene.
    void IncreaseLoadedPartsCount();
    void DecreaseLoadedPartsCount();

    model::streaming::PartInfo GetPartInfo(std::int32_t partId) const {
        return _storage->GetPart(_index, partId);
    }
    std::int32_t GetPartAspect(std::int32_t partId) const { return GetPartInfo(partId).Aspect(); }
    math::types::Bounds GetPartBounds(std::int32_t partId) const { return GetPartInfo(partId).Bounds(); }
    math::types::Color32 GetDefaultPartColor(std::int32_t partId) const {
        return GetPartInfo(partId).DefaultColor();
    }
    model::streaming::NodeIdentifier GetPartNodeIdentifier(std::int32_t partId, std::int32_t lod) const {
        return GetPartInfo(partId).GetNodeIdentifier(lod);
    }

    std::optional<math::types::Color32> GetOverriddenPartColor(std::int32_t partId) const {
        return _storage->GetPartColor(_index, partId);
    }
    // The override when there is one, else the part's default colour.
    math::types::Color32 GetCurrentPartColor(std::int32_t partId, bool& isOverridenColor) const;
    math::types::Color32 GetCurrentPartColor(std::int32_t partId) const;

    std::optional<math::types::Color32> GetFilledColor() const { return GetExtendedFilledColor().Color; }
    // The cached summary, computed and cached first when absent.
    FilledColor GetExtendedFilledColor() const;
    FilledColor CalculateFilledColor() const;
    void InvalidateFilledColor() { _storage->SetFilledColor(_index, std::nullopt); }

    // Colours every part, or with none clears every override. A colour that the parts already show
    // together changes nothing.
    void SetFilledColor(const std::optional<math::types::Color32>& value);
    void SetAspectColor(std::int32_t aspect, const std::optional<math::types::Color32>& color);
    // One colour per part; another length is an ArgumentOutOfRangeError and nothing changes.
    void SetPartColors(std::span<const std::optional<math::types::Color32>> colors);
    void SetPartColor(std::int32_t partId, const std::optional<math::types::Color32>& color);

    // The colour of the first part of the model's simple physical aspect (the last part when none has
    // it, the first part when the model has no such aspect). An element without parts has none: an
    // InvalidOperationError.
    math::types::Color32 CalculateCurrentPrimaryColor() const;
    math::types::Color32 CalculateDefaultPrimaryColor() const;

    void TriggerPropertyChangedEvent(ElementPropertyName name) const {
        _storage->TriggerPropertyChangedEvent(*this, name);
    }

private:
    math::types::Color32 CalculatePrimaryColor(
        const std::function<math::types::Color32(std::int32_t)>& getPartColor) const;
    // Stores the override when it differs; true when it did.
    bool ChangePartColor(std::int32_t partId, const std::optional<math::types::Color32>& color);

    std::int32_t _index = -1;
    IPrivateElementStorage* _storage = nullptr;
};

}  // namespace qzr::model::elements
