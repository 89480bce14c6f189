#pragma once

// The commands that read the model for a client: the model's attribute and aspect names, the selection,
// and of the objects a batch found their identifiers, attribute values, colours, bounds and snapping
// geometry. Each fills the result data of its command.

#include <memory>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class ObjectQueryCommands {
public:
    // Fills `data`, which the caller keeps until the routine has ended.
    static core::Routine Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command,
                             std::shared_ptr<const std::vector<ElementIdentifier>> elements,
                             core::OrderedJson& data);

    // {"Min", "Center", "Max"} and "LowX" … "HighZ" of scene bounds, in engineering coordinates.
    static core::OrderedJson BoundingBox(const math::types::Bounds& sceneBounds);
    // {"Points", "Edges", "Circles"} in engineering coordinates, each only when not empty.
    static core::OrderedJson TransformToSerializableStructure(const IViewerCommands::SnapGeometry& geometry);
};

}  // namespace qzr::api
