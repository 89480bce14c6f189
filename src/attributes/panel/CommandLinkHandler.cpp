/*
 * Reads "qzrapi:" links and runs them as selection and camera commands. Parse checks the whole
 * link and gives either a complete CommandLink or a reason for refusing it, so nothing is carried
 * out from a link that is partly wrong. Execute reports a refusal through the callback or starts
 * RunLink as a routine. RunLink gathers the elements from identifiers and from an attribute
 * search, which may take several steps, and then clears, selects and fits in that order.
 */
#include "attributes/panel/CommandLinkHandler.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "attributes/keys_and_sets/AttributeTerms.h"
#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"
#include "model/files/DocumentLinkCache.h"
#include "shared/api/ApiCommandHelper.h"
#include "shared/uri/Uri.h"

namespace qzr::attributes {

namespace {

namespace Ascii = base::Ascii;
using model::elements::ElementIdentifier;

// Leaves the link unset and fills the reason; a parse result carries one or the other, and Execute
// decides by the link alone.
CommandLinkParse Refuse(std::string reason) {
    return CommandLinkParse{std::nullopt, std::move(reason)};
}

// Gives at least one part: an empty text yields one empty part, and "a&&b" yields "a", "" and "b".
// The parts are views into `text`, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// Anything but the two words, including "1" and an empty text, gives no value, which Parse turns
// into a refusal.
std::optional<bool> ParseBool(std::string_view text) {
    text = Ascii::Trim(text);
    if (Ascii::EqualsIgnoreCase(text, "true")) {
        return true;
    }
    if (Ascii::EqualsIgnoreCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

// A folder or address without the separators it may end with, "\" written as "/", compared in any case.
std::string ComparableModel(std::string_view model) {
    std::string text(Ascii::Trim(model));
    std::replace(text.begin(), text.end(), '\\', '/');
    if (Ascii::StartsWithIgnoreCase(text, "file://")) {
        text.erase(0, 7);
    }
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return Ascii::Lower(text);
}

// Link and callbacks are taken by value because the routine can go on after Execute has returned.
// The selection is a reference, hence the lifetime check before it is used.
core::Routine RunLink(CommandLink link, interaction::Selection& selection,
                      engine::Ref<interaction::CameraFittingController> fitting,
                      std::function<model::ILinkConditionSearch*()> conditions,
                      std::function<void(const std::string&)> onRefused) {
    // The search may end after the 3D view went: its selection is then not touched.
    const std::weak_ptr<interaction::SelectionState> alive = selection.Lifetime();
    // A set, so an object named by its identifier and also found by the condition is selected
    // once.
    std::unordered_set<ElementIdentifier> found;
    if (!link.Uids.empty()) {
        for (const auto& element : interaction::SelectionController::GetElementIds(link.Uids)) {
            found.insert(element);
        }
    }
    if (!link.Condition.empty()) {
        // The search is asked for when the routine runs, and both a missing provider and a
        // provider that returns null end the link with a message.
        auto* search = conditions ? conditions() : nullptr;
        if (search == nullptr) {
            if (onRefused) {
                onRefused(std::string("The objects of the link ") + link.Condition +
                          std::string(" cannot be searched yet."));
            }
            co_return;
        }
        // The query is checked before the search starts, so an invalid condition is reported with
        // its own reason and not as a search without hits.
        if (const auto invalid = search->ValidateQuery(link.Condition, model::AttributeSource::Default)) {
            if (onRefused) {
                onRefused(std::string("The link names no valid objects (") + link.Condition +
                          std::string("): ") + *invalid);
            }
            co_return;
        }
        // Shared with the callback, which may be called several times and appends the elements of
        // each call; the list is read after the search routine has ended.
        auto hits = std::make_shared<std::vector<ElementIdentifier>>();
        std::vector<std::string> conditions(1, link.Condition);
        // Built before the yield: g++ 12 destroys temporaries of a co_yield operand twice, which would
        // release the callback's hold on the hits twice.
        core::Routine searching =
            search->Search(std::move(conditions), model::AttributeSource::Default,
                           [hits](std::size_t, std::vector<ElementIdentifier> elements) {
                               hits->insert(hits->end(), elements.begin(), elements.end());
                           });
        co_yield std::move(searching);
        found.insert(hits->begin(), hits->end());
    }
    // Checked after the last yield and before the first change to the selection.
    if (alive.expired()) {
        co_return;
    }
    // Clearing comes before selecting, so a link with both ends with its own objects selected. It
    // also takes effect when the objects turn out not to exist.
    if (link.ClearSelection) {
        selection.ClearSelection();
    }
    // A link that just clears ends here, before an empty result could be reported as a missing
    // object.
    if (!link.Select && !link.Fit) {
        co_return;
    }
    if (found.empty()) {
        if (onRefused) {
            onRefused(std::string("The link names no object of the loaded model."));
        }
        co_return;
    }
    // The set has no dependable order; sorting passes the same elements to selection and camera in
    // the same order each time.
    std::vector<ElementIdentifier> elements(found.begin(), found.end());
    std::sort(elements.begin(), elements.end());
    if (link.Select) {
        selection.SetSelection(std::span<const ElementIdentifier>(elements),
                               link.AddToSelection ? interaction::SelectOperation::Add
                                                   : interaction::SelectOperation::Exclusive);
    }
    if (link.Fit) {
        // The fitting controller can be absent or gone by now, in which case the selection still
        // applies and the camera stays where it is.
        if (auto* fitter = fitting.Get()) {
            fitter->FitObjects(elements, link.FitToObjectCenter);
        }
    }
}

}  // namespace

bool CommandLinkHandler::IsCommandLink(std::string_view link) {
    return Ascii::StartsWithIgnoreCase(Ascii::Trim(link), "qzrapi:");
}

CommandLinkParse CommandLinkHandler::Parse(std::string_view link, std::string_view loadedModel) {
    link = Ascii::Trim(link);
    if (!IsCommandLink(link)) {
        return Refuse("not a command link");
    }
    if (link.size() > MaxLinkLength) {
        return Refuse("the link is longer than " + std::to_string(MaxLinkLength) + " characters");
    }
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would be
    // negative there and be refused as control characters.
    for (const char c : link) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return Refuse("the link holds control characters");
        }
    }
    const auto stripped = shared::ApiCommandHelper::StripAPIProtocol(std::string(link));
    const auto parts = shared::ApiCommandHelper::ParseQuery(stripped);
    const std::string model = parts.Model.value_or("");
    // A link that names no model applies to whichever one is loaded. Otherwise both names are
    // compared in the same reduced form, so slashes, case and a trailing separator make no
    // difference.
    if (!Ascii::Trim(model).empty() && ComparableModel(model) != ComparableModel(loadedModel)) {
        return Refuse("the link is meant for another model (" + model + ")");
    }
    CommandLink result;
    bool anyCommand = false;
    std::vector<std::string> conditions;
    // Kept in a named variable because `pairs` holds views into it.
    const std::string query = parts.Condition.value_or("");
    const auto pairs = Split(query, '&');
    // Empty parts count towards the limit too, although the loop skips them.
    if (pairs.size() > MaxPairs) {
        return Refuse("the link has more than " + std::to_string(MaxPairs) + " parts");
    }
    for (const auto pair : pairs) {
        // The pair is split before it is unescaped, so an encoded "%3D" stays part of the key or
        // value and does not act as a separator.
        const auto equals = pair.find('=');
        std::string key(Ascii::Trim(shared::Uri::UnescapeDataString(pair.substr(0, equals))));
        if (key.empty()) {
            continue;
        }
        std::optional<std::string> value;
        if (equals != std::string_view::npos) {
            // Only the text up to a second "=" is the value.
            const auto rest = pair.substr(equals + 1);
            value = shared::Uri::UnescapeDataString(rest.substr(0, rest.find('=')));
        }
        if (Ascii::StartsWithIgnoreCase(key, "CMD!")) {
            anyCommand = true;
            const std::string command = key.substr(4);
            // "CMD!Select=true" gives the command "Select" with one parameter. An equals sign with
            // nothing behind it still gives one empty parameter, which is refused below as neither
            // true nor false.
            const auto parameters = value ? Split(*value, '!') : std::vector<std::string_view>{};
            if (parameters.size() > 1) {
                return Refuse("the command " + command + " has too many parameters");
            }
            // Stays empty when no parameter is given, so each command can choose its own default:
            // Select replaces the selection, Fit aims at the object centre. If a command is
            // repeated, the last one sets the flag.
            std::optional<bool> flag;
            if (!parameters.empty()) {
                flag = ParseBool(parameters.front());
                if (!flag) {
                    return Refuse("the parameter of " + command + " is neither true nor false");
                }
            }
            if (Ascii::EqualsIgnoreCase(command, "Select")) {
                result.Select = true;
                result.AddToSelection = flag.value_or(false);
            } else if (Ascii::EqualsIgnoreCase(command, "Fit")) {
                result.Fit = true;
                result.FitToObjectCenter = flag.value_or(true);
            } else if (Ascii::EqualsIgnoreCase(command, "ClearSelection")) {
                if (!parameters.empty()) {
                    return Refuse("the command ClearSelection takes no parameter");
                }
                result.ClearSelection = true;
            } else {
                // Commands outside the three above refuse the whole link, including valid commands
                // read before them.
                return Refuse("the command \"" + command + "\" is not run from a link of the model");
            }
            continue;
        }
        if (!value) {
            return Refuse("\"" + key + "\" is neither a command nor an attribute condition");
        }
        if (Ascii::EqualsIgnoreCase(key, "uid")) {
            const auto uid = core::Guid::TryParse(*value);
            if (!uid) {
                return Refuse("\"" + *value + "\" is no object identifier");
            }
            // Identifiers add up over several "uid" pairs, while a single unreadable one refuses
            // the link.
            result.Uids.push_back(*uid);
            continue;
        }
        // The pair goes on to the attribute search as a query text of its own kind: encode what would
        // split it there.
        if (key.find_first_of("&=") != std::string::npos || value->find_first_of("&=") != std::string::npos) {
            // Conditions are joined below with bare "&" and "=". A value written as "a%26b" is
            // "a&b" by now and would read as two conditions, so the pair is turned down.
            return Refuse("the condition " + key + " holds \"&\" or \"=\"");
        }
        conditions.push_back(key + "=" + *value);
    }
    // "Name=P%2D101&Type=Pump" arrives here as two conditions and leaves as
    // "Name=P-101&Type=Pump".
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        result.Condition += (i == 0 ? "" : "&") + conditions[i];
    }
    // A link with objects but no command selects them and moves the camera to them.
    if (!anyCommand) {
        result.Select = true;
        result.Fit = true;
    }
    // Selecting and fitting need a target; a link that merely clears the selection passes without
    // one.
    if ((result.Select || result.Fit) && result.Uids.empty() && result.Condition.empty()) {
        return Refuse("the link names no object");
    }
    return CommandLinkParse{std::move(result), {}};
}

// True means the link was accepted and its routine started, not that objects were found. Later
// failures reach the user through `onRefused`, possibly after this call has returned.
bool CommandLinkHandler::Execute(std::string_view link, std::string_view loadedModel,
                                 interaction::Selection& selection,
                                 interaction::CameraFittingController* fitting,
                                 std::function<model::ILinkConditionSearch*()> conditions,
                                 const std::function<void(const std::string&)>& onRefused) {
    auto parsed = Parse(link, loadedModel);
    if (!parsed.Link) {
        if (onRefused) {
            std::string text = LocalizedTerm("App/AttributesPanel/TXT_CommandLinkRefused",
                                             "The command link {0} was not run: {1}.");
            // The reason goes in before the link, so a "{1}" inside the link's own text is not
            // mistaken for the placeholder.
            if (const auto at = text.find("{1}"); at != std::string::npos) {
                text.replace(at, 3, parsed.Refusal);
            }
            if (const auto at = text.find("{0}"); at != std::string::npos) {
                text.replace(at, 3, link);
            }
            onRefused(text);
        }
        return false;
    }
    core::Logger().Log("Run command link: " + std::string(link));
    core::ExecutionController::StartRoutine(
        RunLink(std::move(*parsed.Link), selection, fitting, std::move(conditions), onRefused));
    return true;
}

}  // namespace qzr::attributes
