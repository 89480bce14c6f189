#pragma once

// The commands about the request itself and the viewer's session: an unknown command, the batch's own
// options, the model the request is for, event callbacks, the search panel's fallback, the P&ID drawings of
// the found objects and the workflow server's login and tickets.

#include "api/controller/CommandCall.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

class SessionCommands {
public:
    static void Invalid(CommandCall& call);
    // Combine, Target, SorviPidDrawingFilter.
    static void BatchOption(CommandCall& call);
    static void LoadModel(CommandCall& call);
    // AddEventCallback, RemoveEventCallback, GetLifeCycleState.
    static void EventCallback(CommandCall& call);
    static void SearchFallback(CommandCall& call);
    static void GetSorviPidDrawings(CommandCall& call);
    static void OpenSorviPidDrawings(CommandCall& call);
    static core::Routine TavLogin(CommandCall& call);
    static core::Routine TavOpenTicket(CommandCall& call);
};

}  // namespace qzr::api
