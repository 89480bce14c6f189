#pragma once

// The commands that select, fit, colour, highlight, show and hide the objects a batch's condition found
// (on the P&ID drawings where the batch asks for them), and the model's visible aspects.

#include "api/controller/CommandCall.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

class ViewCommands {
public:
    static void Select(CommandCall& call);
    static void Fit(CommandCall& call);
    static void ClearSelection(CommandCall& call);
    static void Highlight(CommandCall& call);
    static void ClearHighlight(CommandCall& call);
    // Color, ClearColor.
    static void Color(CommandCall& call);
    static void SetVisibility(CommandCall& call);
    static void ShowOnly(CommandCall& call);
    static void SetVisibleAspects(CommandCall& call);
    static void GetVisibleAspects(CommandCall& call);
};

}  // namespace qzr::api
