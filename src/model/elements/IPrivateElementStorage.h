#pragma once

#include <cstdint>
#include <optional>

#include "core/ids/Guid.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/elements/ElementData.h"
#include "model/elements/ElementPropertyChangedEventArgs.h"
#include "model/ids/PartInfo.h"

namespace qzr::model::elements {

class ElementProperties;

// What an element handle reads and changes in its storage. Indexes are not checked: the element index
// lies in 0 .. ElementsCount - 1 and a part index in 0 .. PartsCount - 1 of that element.
class IPrivateElementStorage {
public:
    virtual ~IPrivateElementStorage() = default;

    virtual const core::Guid& GetUid(std::int32_t index) const = 0;
    // The union of the boxes of the element's parts, in scene coordinates; the default box when it has
    // none.
    virtual math::types::Bounds GetBounds(std::int32_t index) const = 0;
    virtual std::int32_t GetPartsCount(std::int32_t index) const = 0;
    virtual std::int32_t GetLoadedPartsCount(std::int32_t index) const = 0;
    virtual void SetLoadedPartsCount(std::int32_t index, std::int32_t count) = 0;
    virtual bool GetEnabled(std::int32_t index) const = 0;
    virtual void SetEnabled(std::int32_t index, bool value) = 0;
    virtual const std::optional<FilledColor>& GetFilledColor(std::int32_t index) const = 0;
    virtual void SetFilledColor(std::int32_t index, const std::optional<FilledColor>& value) = 0;
    virtual const std::optional<math::types::Color32>& GetPartColor(std::int32_t index,
                                                                    std::int32_t partId) const = 0;
    virtual void SetPartColor(std::int32_t index, std::int32_t partIndex,
                              const std::optional<math::types::Color32>& color) = 0;
    virtual model::streaming::PartInfo GetPart(std::int32_t index, std::int32_t partIndex) const = 0;
    virtual bool GetIsSelected(std::int32_t index) const = 0;
    virtual void SetIsSelected(std::int32_t index, bool value) = 0;
    virtual void TriggerPropertyChangedEvent(const ElementProperties& handle,
                                             ElementPropertyName propertyName) = 0;
    virtual std::optional<std::int32_t> GetSimplePhysicalAspect() const = 0;
    virtual char16_t GetPathSeparator(std::int32_t index) const = 0;
};

}  // namespace qzr::model::elements
