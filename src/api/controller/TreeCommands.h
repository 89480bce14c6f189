#pragma once

// The commands on the model hierarchy tree: its levels (the active attribute keys of the 3D model), its
// root, the path to each found object, and a folder's siblings, children and objects. Folders are loaded
// and expanded as the commands need them, one step a frame, before they answer.

#include <memory>
#include <string>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class TreeCommands {
public:
    // Fills `data`, which the caller keeps until the routine has ended.
    // `services` answer the open model's hierarchy tree, attribute keys and objects.
    static core::Routine Run(ViewerModelServices services, std::shared_ptr<ApiCommand> command,
                             std::shared_ptr<const std::vector<ElementIdentifier>> elements,
                             core::OrderedJson& data);
    // The levels asked for, checked in order against every attribute key (ignoring case): the first unknown
    // one fails with "Unknown attribute 'X'", the first given twice with "Duplicate attribute 'X'".
    static void CheckTreeConfiguration(const std::vector<std::string>& wanted,
                                       const std::vector<std::string>& keys);
};

}  // namespace qzr::api
