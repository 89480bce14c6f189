#pragma once

// The command table: every command of the API with the handler that runs it. A handler either acts at
// once or is a step routine that the command waits for; either fills the call's data and may throw, which
// the executor turns into the command's error.

#include "api/commands/CommandType.h"
#include "api/controller/CommandCall.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

struct CommandHandler {
    void (*Act)(CommandCall& call) = nullptr;
    core::Routine (*Run)(CommandCall& call) = nullptr;
};

// The handler of `command`; null for a value this version does not run.
const CommandHandler* FindCommandHandler(CommandType command);

}  // namespace qzr::api
