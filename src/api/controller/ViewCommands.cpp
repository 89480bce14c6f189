/*
 * Applies a command to the elements the request found. Select, Fit, ClearSelection and Color first
 * ask call.OnDrawings() and then go either to the P&ID facade or to the viewer, never to both; the
 * other handlers always use the viewer. Optional parameters fall back to a default, while a
 * missing required one throws before anything is changed. The aspect commands ignore the found
 * elements and work on the viewer's list of aspects.
 */
#include "api/controller/ViewCommands.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api/controller/CommandParameters.h"
#include "api/controller/ISorviPidApiFacade.h"
#include "base/Ascii.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"

namespace qzr::api {

void ViewCommands::Select(CommandCall& call) {
    // Without the parameter the selection is not added to: false is passed.
    const bool* add = ParameterAt<bool>(*call.Command, 0);
    if (call.OnDrawings()) {
        SorviPidOf(call.Viewer).SetSelection(*call.Elements, add != nullptr && *add);
    } else {
        call.Viewer.Select(*call.Elements, add != nullptr && *add);
    }
}

void ViewCommands::Fit(CommandCall& call) {
    // Here a missing parameter means true, the opposite of Select. On drawings the parameter has
    // no effect.
    const bool* toCenter = ParameterAt<bool>(*call.Command, 0);
    if (call.OnDrawings()) {
        SorviPidOf(call.Viewer).FitObjects(*call.Elements);
    } else {
        call.Viewer.Fit(*call.Elements, toCenter == nullptr || *toCenter);
    }
}

void ViewCommands::ClearSelection(CommandCall& call) {
    if (call.OnDrawings()) {
        // Only drawings that the batch's filter covers are passed on for clearing. This relies on
        // OnDrawings() being true only for a command with a batch, through which the filter is
        // read.
        SorviPidOf(call.Viewer).ClearSelection(call.Command->Batch->SorviPidDrawingFilter);
    } else {
        call.Viewer.ClearSelection();
    }
}

void ViewCommands::Highlight(CommandCall& call) {
    call.Viewer.Highlight(*call.Elements);
}

void ViewCommands::ClearHighlight(CommandCall& call) {
    call.Viewer.ClearHighlight();
}

void ViewCommands::Color(CommandCall& call) {
    // Stays empty for ClearColor, and an empty colour is what tells both targets to remove the
    // colouring.
    std::optional<math::types::Color32> color;
    if (call.Command->Command == CommandType::Color) {
        const auto* given = ParameterAt<math::types::Color>(*call.Command, 0);
        if (given == nullptr) {
            throw std::runtime_error("Color needs a colour");
        }
        color = math::types::Color32(*given);
    }
    if (call.OnDrawings()) {
        // The facade takes a Color, so the value is converted back from Color32; drawings and
        // model thus start from the same converted colour.
        SorviPidOf(call.Viewer)
            .SetColor(*call.Elements, color ? std::optional<math::types::Color>(*color) : std::nullopt);
    } else {
        call.Viewer.SetFilledColor(*call.Elements, color);
    }
}

void ViewCommands::SetVisibility(CommandCall& call) {
    const bool* visible = ParameterAt<bool>(*call.Command, 0);
    // There is no default: showing and hiding are opposites, so a request that leaves it open
    // fails.
    if (visible == nullptr) {
        throw std::runtime_error("SetVisibility needs a visibility");
    }
    call.Viewer.SetVisibility(*call.Elements, *visible);
}

void ViewCommands::ShowOnly(CommandCall& call) {
    call.Viewer.ShowOnly(*call.Elements);
}

void ViewCommands::SetVisibleAspects(CommandCall& call) {
    std::vector<std::string> wanted;
    for (const ParameterValue& value : call.Command->Parameters) {
        if (const auto* name = std::get_if<std::string>(&value)) {
            // Drops repeats ignoring case and keeps the first spelling: Pipes, PIPES becomes just
            // Pipes. Unlike in the tree configuration, a repeat is no error.
            if (std::none_of(wanted.begin(), wanted.end(), [&](const std::string& known) {
                    return base::Ascii::EqualsIgnoreCase(known, *name);
                })) {
                wanted.push_back(*name);
            }
        }
    }
    // One list serves both the check and the changes, so the names checked are the ones applied.
    const std::vector<IViewerCommands::Aspect> aspects = call.Viewer.Aspects();
    const auto named = [&wanted](const std::string& aspect) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& name) {
            return base::Ascii::EqualsIgnoreCase(name, aspect);
        });
    };
    // Every name is checked before any aspect changes.
    for (const std::string& name : wanted) {
        if (std::none_of(aspects.begin(), aspects.end(), [&](const IViewerCommands::Aspect& aspect) {
                return base::Ascii::EqualsIgnoreCase(aspect.Name, name);
            })) {
            throw std::runtime_error("Unknown attribute '" + name + "'");
        }
    }
    for (const IViewerCommands::Aspect& aspect : aspects) {
        // Every aspect is set, not just the named ones: with aspects A, B and C and the request
        // "b", B is switched on and A and C off. A request without names switches all of them off.
        call.Viewer.SetAspectState(aspect.Number, named(aspect.Name));
    }
}

// Gives the names as the viewer spells them and in its order, or an empty array when no aspect is
// enabled.
void ViewCommands::GetVisibleAspects(CommandCall& call) {
    core::OrderedJson visible = core::OrderedJson::array();
    for (const IViewerCommands::Aspect& aspect : call.Viewer.Aspects()) {
        if (aspect.Enabled) {
            visible.push_back(aspect.Name);
        }
    }
    call.Data["VisibleAspects"] = std::move(visible);
}

}  // namespace qzr::api
