#pragma once

#include <cstdint>
#include <memory>

#include "core/ids/Guid.h"
#include "model/ids/ElementIdentifier.h"
#include "model/elements/IElementStorage.h"
#include "model/schema/DrawingElement.h"

namespace qzr::model::elements {

// The storage of elements that stand on P&ID drawings (the sheets' own elements and the items users draw
// on them), as the element registry sees it: one GUID may stand on several drawings.
class IDrawingElementStorage : public IElementStorage {
public:
    using Drawing = std::shared_ptr<const SerializationModel::DrawingElement>;

    virtual core::Guid GetUid(std::int32_t id) = 0;
    virtual Drawing GetSorviPid(std::int32_t id) = 0;
    // False with ElementIdentifier::Empty when the GUID does not stand on that drawing.
    virtual bool TryGetElementStorageIdentifier(const core::Guid& uid, const Drawing& drawing,
                                                ElementIdentifier& identifier) = 0;
};

}  // namespace qzr::model::elements
