#pragma once

#include <memory>

#include "model/ids/PartIdentifier.h"
#include "model/streaming/ShapeList.h"

namespace qzr::model::streaming {

// Where the shapes of procedural parts that are already loaded can be found, so that another level of
// such a part is meshed without reading its node file again.
class IShapeStorage {
public:
    virtual ~IShapeStorage() = default;
    // The part's shapes, shared with its loaded levels, when it is loaded as a procedural part, else
    // none. Called from worker threads while the owner adds and removes parts.
    virtual std::shared_ptr<const ShapeList> GetShapeDefinitions(
        const PartIdentifier& partIdentifier) const = 0;
};

}  // namespace qzr::model::streaming
