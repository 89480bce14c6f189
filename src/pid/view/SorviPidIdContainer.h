#pragma once

#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "engine/scene/Component.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {

using model::elements::ElementIdentifier;

// The identifiers a display text or line path carries: its own element and the element it belongs to.
class SorviPidIdContainer final : public engine::Component {
public:
    // The element's id in the sheet file.
    std::string TextIdentifier;
    std::vector<core::Guid> ReferenceUids;

    const ElementIdentifier& Id() const { return _internalUid; }
    void SetId(const ElementIdentifier& id) { _internalUid = id; }
    const ElementIdentifier& ParentId() const { return _internalParentUid; }
    void SetParentId(const ElementIdentifier& id) { _internalParentUid = id; }

private:
    ElementIdentifier _internalUid = ElementIdentifier::Empty;
    ElementIdentifier _internalParentUid = ElementIdentifier::Empty;
};

}  // namespace qzr::pid
