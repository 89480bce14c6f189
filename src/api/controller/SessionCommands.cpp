/*
 * Each handler gets one CommandCall, reads its parameters from the command or from the batch the
 * command belongs to, and acts on the viewer or the event controller. Results go into call.Data
 * under a fixed key. A request that cannot be met mostly ends in a std::runtime_error whose text
 * names the cause; Invalid reports its own error instead. The workflow handlers are routines: they
 * hand a longer routine of the viewer to whoever steps them.
 */
#include "api/controller/SessionCommands.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "api/controller/CommandExecutor.h"
#include "api/controller/CommandParameters.h"
#include "api/controller/EventController.h"
#include "api/controller/ISorviPidApiFacade.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::api {

// Replies to the handler directly instead of throwing, and marks the call as answered because the
// reply has already been given here.
void SessionCommands::Invalid(CommandCall& call) {
    call.Answered = true;
    ReportResult(*call.Handler, ErrorType::InvalidCommand, std::string("Invalid command"),
                 RequestIdOf(*call.Command), nullptr, true);
}

void SessionCommands::BatchOption(CommandCall& /*call*/) {
    // Options of the batch, taken when it was parsed.
}

void SessionCommands::LoadModel(CommandCall& call) {
    // A command without a batch, or a batch without a model, gives an empty path here.
    const std::string wanted(
        base::Ascii::Trim(call.Command->Batch != nullptr ? call.Command->Batch->Model.value_or("") : ""));
    const std::string loaded(base::Ascii::Trim(call.Viewer.LoadedModelPath()));
    if (loaded.empty()) {
        // The start screen: the model opens, and the rest of the request runs once it has loaded.
        const bool fromLink = call.Command->Batch != nullptr &&
                              call.Command->Batch->Source == CommandSource::Query &&
                              !call.Command->Batch->GivenAtStart;
        // The viewer may refuse to open the model; that refusal becomes the command's error, so
        // the client learns of it.
        if (!call.Viewer.OpenModel(wanted, fromLink)) {
            throw std::runtime_error("The model " + wanted + " cannot be opened now");
        }
    } else if (!shared::PathHelper::ArePathsEqual(wanted, loaded, shared::PathType::Folder)) {
        // A loaded model is never swapped for another one: the request fails unless both paths
        // name the same folder.
        throw std::runtime_error("The model " + wanted + " is not the loaded model");
    }
}

void SessionCommands::EventCallback(CommandCall& call) {
    if (call.Events == nullptr) {
        throw std::runtime_error("This viewer reports no events");
    }
    // Handled before the parameters are read, since this command carries no request id.
    if (call.Command->Command == CommandType::GetLifeCycleState) {
        call.Data["LifeCycleState"] = call.Events->GetLifeCycleCounts();
        return;
    }
    // The id follows the event name when adding but stands alone when removing: for an add with
    // parameters (name, 7) it is read at index 1, for a removal with (7) at index 0.
    const std::size_t at = call.Command->Command == CommandType::AddEventCallback ? 1 : 0;
    const std::int64_t* eventRequestId = ParameterAt<std::int64_t>(*call.Command, at);
    if (eventRequestId == nullptr) {
        throw std::runtime_error(CommandName(call.Command->Command) + " needs the event's request id");
    }
    if (call.Command->Command == CommandType::RemoveEventCallback) {
        // A registration is found again by the pair of handler and request id, so a removal has to
        // come with the same handler that added it.
        call.Events->RemoveCallbackHandler(call.Handler.get(), *eventRequestId);
        return;
    }
    // A missing name and an unknown one end in the same error; the missing one is shown as ''.
    const std::string* name = ParameterAt<std::string>(*call.Command, 0);
    const auto type = name != nullptr ? ParseEventCallbackType(*name) : std::nullopt;
    if (!type) {
        throw std::runtime_error("Unknown event name '" + (name != nullptr ? *name : std::string()) + "'");
    }
    call.Events->AddCallbackHandler({*type, *eventRequestId, call.Handler, call.Command->ShowInLog});
}

void SessionCommands::SearchFallback(CommandCall& call) {
    // The values of the query's attribute pairs, joined as the search panel reads alternatives or
    // requirements.
    const bool alternatives =
        call.Command->Batch != nullptr && call.Command->Batch->ConditionCombineMode == CombineOption::OR;
    std::string text;
    if (call.Command->Batch != nullptr && call.Command->Batch->Condition) {
        for (const auto& [key, value] :
             shared::PredicateParser::ParseAttributes(*call.Command->Batch->Condition)) {
            // A pair without a value contributes its key. With the pairs Tag=P1 and a bare P2 the
            // text becomes "P1|P2" when the batch combines by OR, and "P1&P2" otherwise.
            text += (text.empty() ? "" : alternatives ? "|" : "&") + value.value_or(key);
        }
    }
    // Runs even with an empty text; the second argument tells the viewer whether the condition
    // found no elements.
    call.Viewer.SearchFallback(text, call.Elements->empty());
}

void SessionCommands::GetSorviPidDrawings(CommandCall& call) {
    core::OrderedJson drawings = core::OrderedJson::object();
    for (const ISorviPidApiFacade::Drawing& drawing :
         SorviPidOf(call.Viewer).GetSorvipidDrawings(*call.Elements)) {
        core::OrderedJson entry = core::OrderedJson::object();
        entry["Identifier"] = EscapeUriString(drawing.Path);
        entry["IsOpen"] = drawing.IsOpen;
        entry["IsFocused"] = drawing.IsFocused;
        // The entry is filed under the plain path while Identifier holds the escaped one, so a
        // client can use the latter in a URI. Two drawings with the same path would share one
        // entry, the later one staying.
        drawings[drawing.Path] = std::move(entry);
    }
    call.Data["GetSorviPidDrawings"] = std::move(drawings);
}

void SessionCommands::OpenSorviPidDrawings(CommandCall& call) {
    SorviPidOf(call.Viewer).OpenDrawings(*call.Elements);
}

// The routine keeps only a reference to the call, so the caller must keep the call alive until the
// routine has ended, not just until the first yield.
core::Routine SessionCommands::TavLogin(CommandCall& call) {
    const std::string authority = TextParameter(*call.Command, 0);
    const std::string connection = TextParameter(*call.Command, 1);
    if (const auto connected = call.Viewer.ConnectedWorkflow()) {
        // Logged in already: to the same server the request needs nothing and gets no answer of
        // its own; to another one, nothing more of the request runs.
        if (connected->Authority != authority || connected->Connection != connection) {
            call.Viewer.ShowErrorBox("Targeting different WorkFlowSystem", "Error");
            if (call.Command->Batch != nullptr) {
                call.Command->Batch->CommandQueue.clear();
            }
        }
        call.Answered = true;
        co_return;
    }
    CommandExecutor::EnsureFileTreeOpen(call.Viewer);
    // Gives up one frame between opening the file tree and starting the login.
    co_yield nullptr;
    core::Routine login = call.Viewer.LoginToWorkflow(authority, connection);
    co_yield std::move(login);
}

core::Routine SessionCommands::TavOpenTicket(CommandCall& call) {
    // Accepts a text only if all of it, apart from surrounding blanks, is a 32-bit whole number: "
    // 42 " gives 42, while "42a", an empty text and 3000000000 give nothing. The end pointer check
    // is what rejects "42a", as from_chars alone would stop after 42 and report success.
    const auto number = [](const std::string& text) -> std::optional<std::int32_t> {
        std::int32_t value = 0;
        const std::string_view trimmed = base::Ascii::Trim(text);
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty()) {
            return std::nullopt;
        }
        return value;
    };
    // A ticket text that is no number becomes ticket 0 and is still passed to the viewer.
    const std::int32_t ticket = number(TextParameter(*call.Command, 0)).value_or(0);
    // The folder is optional: without a second parameter, or with one that is no number, the
    // viewer gets no folder rather than folder 0.
    const std::optional<std::int32_t> folder =
        call.Command->Parameters.size() > 1 ? number(TextParameter(*call.Command, 1)) : std::nullopt;
    core::Logger().Log("TavOpenFolder: " + std::to_string(ticket) + "/" +
                       (folder ? std::to_string(*folder) : std::string()));
    CommandExecutor::EnsureFileTreeOpen(call.Viewer);
    core::Routine opening = call.Viewer.OpenWorkflowTicket(ticket, folder);
    co_yield std::move(opening);
}

}  // namespace qzr::api
