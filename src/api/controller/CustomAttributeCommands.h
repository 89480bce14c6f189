#pragma once

// The commands on the custom attributes of the batch's attribute source (the 3D model's, or the P&ID
// drawings'): their definitions read, set, appended to or loaded from a workbook, their values reset,
// loaded from a saved state, imported as a change set and exported as one.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/ViewerModelServices.h"
#include "api/commands/ApiCommand.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class CustomAttributeCommands {
public:
    // Fills `data`, which the caller keeps until the routine has ended. The files loaded are read only from
    // inside the model at `modelPath` (its folder, or its server).
    // `services` answer the open model's custom attribute stores, their setup, workbooks, loads and paths.
    static core::Routine Run(ViewerModelServices services, std::shared_ptr<ApiCommand> command,
                             std::string modelPath, core::OrderedJson& data);
    // Appended definitions may not reuse a source definition id the store has: "Ids are already present in
    // configuration:" and each such id after a blank, in the order of the used ids.
    static void CheckAppendedIds(const std::set<std::int32_t>& used,
                                 const std::vector<std::int32_t>& appended);
};

}  // namespace qzr::api
