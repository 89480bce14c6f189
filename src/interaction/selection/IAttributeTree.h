#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ids/Guid.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::interaction {

// The model hierarchy as the selection reads it: a GUID's node, and a folder's children in order. The
// hierarchy tree implements it and registers it in the service locator.
class IAttributeTree {
public:
    using NodeIdentifier = std::int32_t;

    virtual ~IAttributeTree() = default;
    virtual std::optional<NodeIdentifier> GetAttributeNodeIdentifier(const core::Guid& uid) const = 0;
    virtual bool IsFolder(NodeIdentifier node) const = 0;
    // The element an element node stands for.
    virtual model::elements::ElementIdentifier GetElementIdentifier(NodeIdentifier node) const = 0;
    virtual std::vector<NodeIdentifier> GetChildren(NodeIdentifier folder) const = 0;
};

}  // namespace qzr::interaction
