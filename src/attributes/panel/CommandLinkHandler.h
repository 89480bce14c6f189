#pragma once

// Command links ("qzrapi://?Name=P-101&CMD!Select&CMD!Fit") met in package data: link templates and
// attribute values. Such a link names objects by attribute pairs or by "uid=" and tells what to do with
// them. Since the link comes from the package and not from the user, it may only show objects: select
// them (CMD!Select, optionally with "true" to add to the selection), fit the camera to them (CMD!Fit,
// optionally "false" to fit without centring) or clear the selection (CMD!ClearSelection). Any other
// command, a parameter of the wrong kind, or a model other than the loaded one refuses the whole link.
// A link without a command selects and fits.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids/Guid.h"

namespace qzr::model {
class ILinkConditionSearch;
}

namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction

namespace qzr::attributes {

struct CommandLink {
    // Attribute pairs as one query text ("Name=P-101&Type=Pump"); empty when the link names none.
    std::string Condition;
    std::vector<core::Guid> Uids;
    bool ClearSelection = false;
    bool Select = false;
    bool AddToSelection = false;
    bool Fit = false;
    bool FitToObjectCenter = true;
};

struct CommandLinkParse {
    std::optional<CommandLink> Link;
    // Why the link is refused; empty when it is accepted.
    std::string Refusal;
};

struct CommandLinkHandler {
    static constexpr std::size_t MaxLinkLength = 4096;
    static constexpr std::size_t MaxPairs = 64;

    static bool IsCommandLink(std::string_view link);
    // `loadedModel` is the loaded package's folder or address; a link naming another model is refused.
    static CommandLinkParse Parse(std::string_view link, std::string_view loadedModel);

    // Parses and runs the link on the 3D model: the named objects are found through the attribute
    // search, then selected and fitted. A refusal, or a link whose objects are not found, goes to
    // `onRefused`. True when the link was accepted. The objects are selected in `selection`, the 3D
    // view's, and fitted by `fitting` (none, or gone by then: the camera stays); a link whose search ends
    // after the selection went changes nothing. A link's condition is searched with what `conditions`
    // gives when it runs (none: the link is refused).
    static bool Execute(std::string_view link, std::string_view loadedModel,
                        interaction::Selection& selection, interaction::CameraFittingController* fitting,
                        std::function<model::ILinkConditionSearch*()> conditions,
                        const std::function<void(const std::string&)>& onRefused);
};

}  // namespace qzr::attributes
