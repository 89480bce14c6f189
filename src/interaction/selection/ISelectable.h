#pragma once

#include <optional>

#include "core/messages/Lifetime.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::interaction {

// An interactive object that the selection tells itself when it is selected (sketch items, sprayings,
// points of interest, comments, avatars, projection spheres, nodes of the sketch tree).
class ISelectable {
public:
    virtual ~ISelectable() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
    // May be selected together with other objects.
    virtual bool MultiSelectable() const = 0;
    // ElementIdentifier::Empty when the object has no element identity.
    virtual model::elements::ElementIdentifier Id() const = 0;
    // For scene components: expires when the component is destroyed, so the selection never calls a
    // destroyed object. None for objects that are not scene components.
    virtual std::optional<core::OwnerToken> SelectableLifetime() const { return std::nullopt; }
};

}  // namespace qzr::interaction
