#pragma once

#include <cstdint>
#include <optional>

#include "core/ids/Guid.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/elements/IElementStorage.h"

namespace qzr::model::elements {

// The storage of one kind of the user's own objects placed in the 3D scene (sketch items, sprayings,
// points of interest), as the element registry sees it. The objects themselves belong to features
// above the model, so each feature's storage answers through this interface; ids are the storage's own.
class ISceneObjectElementStorage : public IElementStorage {
public:
    virtual core::Guid GetUid(std::int32_t id) = 0;
    virtual math::types::Bounds GetBounds(std::int32_t id) = 0;
    virtual bool GetEnabled(std::int32_t id) = 0;
    virtual void SetEnabled(std::int32_t id, bool value) = 0;
    virtual void SetFilledColor(std::int32_t id, const std::optional<math::types::Color32>& color) = 0;
    virtual std::optional<math::types::Color32> GetFilledColor(std::int32_t id) = 0;
    virtual std::optional<math::types::Color32> CalculateCurrentPrimaryColor(std::int32_t id) = 0;
};

}  // namespace qzr::model::elements
