#pragma once

// The kinds of tree objects the running program knows: how a new object of a kind is made (the tree
// manager's type mapping) and which reader turns a saved container of a feature type into a tree
// object (the project files). The kinds of this library register here when the tree library is
// installed; later kinds (comments, markups, sketches, packages, ...) register from their own libraries.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "shared/containers/FeatureTypes.h"
#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

class ObjectTypeRegistry {
public:
    // Makes a new object of a kind, or null when it cannot (as for a ticket without a workflow login).
    using Factory = std::function<ObjectPtr()>;
    // Reads an object from its container; `parent` is where it will hang (some kinds read relative to it).
    using Reader = std::function<ObjectPtr(const shared::SerializationContainer&, const ObjectPtr& parent)>;

    // The registry every tree manager and project loader uses.
    static ObjectTypeRegistry& Instance();

    // Replaces what was registered for the kind or feature type.
    void RegisterFactory(ObjectTypes type, Factory factory);
    void RegisterReader(shared::FeatureTypes featureType, Reader reader);
    void UnregisterFactory(ObjectTypes type);
    void UnregisterReader(shared::FeatureTypes featureType);

    // Null when the kind has no factory.
    const Factory* FindFactory(ObjectTypes type) const;
    const Reader* FindReader(shared::FeatureTypes featureType) const;

private:
    std::array<std::optional<Factory>, ObjectTypeCount> _factories;
    std::array<std::optional<Reader>, 32> _readers;
};

}  // namespace qzr::trees
