#pragma once

// The commands on the custom attributes of the batch's attribute source (the 3D model's, or the P&ID
// drawings'): their definitions read, set or appended to, their values reset, imported as a change set and
// exported as one.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class CustomAttributeCommands {
public:
    // True for the commands Run answers.
    static bool Handles(CommandType command);
    // Fills `data`, which the caller keeps until the routine has ended.
    static core::Routine Run(std::shared_ptr<ApiCommand> command, core::OrderedJson& data);
    // Appended definitions may not reuse a source definition id the store has: "Ids are already present in
    // configuration:" and each such id after a blank, in the order of the used ids.
    static void CheckAppendedIds(const std::set<std::int32_t>& used,
                                 const std::vector<std::int32_t>& appended);
};

}  // namespace qzr::api
