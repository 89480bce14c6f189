#pragma once

// The saved form of a point of interest: one feature container of type PointOfInterest (version 1.0) per
// point. The container's info carries the name and the identity; its indented JSON content carries the
// view the point belongs to ("Target" with its "Type"), the engineering position and the user's own
// attributes.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "math/algebra/Vector3D.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::tools {

class PointOfInterest;
class PointOfInterestController;

struct PersistedPointOfInterest {
    static constexpr std::int32_t ContainerFileVersionMajor = 1;
    static constexpr std::int32_t ContainerFileVersionMinor = 0;

    std::string Name;
    core::Guid Version;
    core::Guid Identifier;
    // The view's persistence target, with its "Type".
    core::OrderedJson Target = core::OrderedJson::object();
    // Engineering coordinates.
    math::Vector3D Position;
    // Saved attribute key to text, in the store's order.
    std::vector<std::pair<std::string, std::string>> Attributes;

    std::string ToJson() const;
    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // Argument errors for a missing container, another feature type or another major version; name and
    // identity come from the container's info, whatever the content says.
    static PersistedPointOfInterest FromContainer(const shared::SerializationContainer* container);
};

class PointOfInterestPersistenceManager {
public:
    // The placed point of the container, added to the controller's points. The built-in attributes
    // ("Name", "Position X/Y/Z") are the point's own and are never taken from the file.
    PointOfInterest& Load(const shared::SerializationContainer* container,
                          PointOfInterestController& controller);
};

}  // namespace qzr::tools
