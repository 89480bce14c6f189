/*
 * Batches land in a locked queue, and one endless routine takes them out and makes each a guarded
 * routine of its own. In it the condition is searched at most once, then the commands are popped
 * in turn and either refused with a result or run through the command table. Errors are caught at
 * two levels: around each command, so that the next one still runs, and around the batch for what
 * fails outside a command. The lock guards the queue alone; the relay and the event hub are read
 * without it, so they should be set before batches run.
 */
#include "api/controller/CommandExecutor.h"

#include <algorithm>

#include "api/commands/CommandPolicy.h"
#include "api/controller/ApiController.h"
#include "api/controller/CommandCall.h"
#include "api/controller/CommandTable.h"
#include "api/controller/ISorviPidApiFacade.h"
#include "base/Ascii.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "platform/http/UriRedaction.h"
#include "shared/uri/PathHelper.h"

namespace qzr::api {

namespace {

// Missing text and text of nothing but spaces count the same: such a condition starts no search,
// and such a model path skips the model check.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || base::Ascii::Trim(*text).empty();
}

}  // namespace

// Membership has two effects: one such command in a batch makes its condition be searched, and
// each is refused with QueryEmptyError when the element list is empty. SearchFallback is not in
// the set, so it also runs on an empty result; the batch routine names it separately to get the
// search started.
const CommandTypeSet& CommandExecutor::OnlyExecuteWhenElementsFound() {
    static const CommandTypeSet commands{
        CommandType::Fit,
        CommandType::Select,
        CommandType::SorviClip,
        CommandType::VolumeClip,
        CommandType::Highlight,
        CommandType::Color,
        CommandType::ClearColor,
        CommandType::SetVisibility,
        CommandType::GetObjectsAttributes,
        CommandType::GetObjectsColors,
        CommandType::GetObjects,
        CommandType::GetObjectsBoundingBox,
        CommandType::GetObjectsSnapInfo,
        CommandType::ShowOnly,
        CommandType::GetTreeStructure,
        CommandType::GetSorviPidDrawings,
        CommandType::OpenSorviPidDrawings,
    };
    return commands;
}

const CommandTypeSet& CommandExecutor::SorvipidEnabledCommands() {
    static const CommandTypeSet commands = [] {
        CommandTypeSet set{
            CommandType::Target,
            CommandType::Color,
            CommandType::ClearColor,
            CommandType::LoadLinkFile,
            CommandType::ClearLinks,
            CommandType::Select,
            CommandType::ClearSelection,
            CommandType::Fit,
            CommandType::LoadColorFile,
            CommandType::GetCustomAttributeConfiguration,
            CommandType::SetCustomAttributeConfiguration,
            CommandType::ClearCustomAttributes,
            CommandType::ImportCustomAttributeChangeset,
            CommandType::ExportCustomAttributes,
            CommandType::LoadCustomAttributeConfigurationFile,
            CommandType::LoadCustomAttributeDataFile,
            CommandType::GetObjectsAttributes,
            CommandType::GetSorviPidDrawings,
            CommandType::OpenSorviPidDrawings,
            CommandType::SorviPidDrawingFilter,
            CommandType::LoadOrm,
            CommandType::ZidIraduSetAuth,
            CommandType::ZidIraduCreateIsolationPlan,
            CommandType::ZidIraduOpenIsolationPlan,
        };
        // Priority commands are allowed on drawings as well, so adding one to that list widens
        // this set too. The set is built on the first call and kept, so a later change of the list
        // would not show here.
        for (const auto& [command, order] : ApiController::PriorityCommands()) {
            set.insert(command);
        }
        return set;
    }();
    return commands;
}

void CommandExecutor::EnsureFileTreeOpen(const IViewerCommands& viewer) {
    if (core::GuiStateHandler* store = Current(viewer.ModelServices().GuiState)) {
        store->Set(core::ConfigKey::TreePanelShown, true);
    }
}

CommandExecutor::CommandExecutor(IViewerCommands& viewer, Mode mode) : _viewer(viewer), _mode(mode) {}

// The routines work through `this`, so they are stopped before the members go. The endless one
// comes first, because it is the one that starts further batches.
CommandExecutor::~CommandExecutor() {
    core::ExecutionController::StopRoutine(_routine);
    for (const core::RoutineHandle handle : _running) {
        core::ExecutionController::StopRoutine(handle);
    }
}

// The routines use the receiver without a null test, so a batch that has none gets a dummy.
void CommandExecutor::EnqueueApiCommand(std::shared_ptr<ApiCommandBatch> batch) {
    EnqueueApiCommand(std::move(batch), std::make_shared<DummyCallbackHandler>());
}

void CommandExecutor::EnqueueApiCommand(std::shared_ptr<ApiCommandBatch> batch,
                                        std::shared_ptr<ICallbackHandler> handler) {
    // Nothing is signalled after the push: the wait in Execute notices the batch by calling
    // HasQueued.
    const std::lock_guard lock(_lock);
    _apiCommandQueue.Push(ApiControllerQueueItem(std::move(batch), std::move(handler)));
}

std::size_t CommandExecutor::QueuedCount() const {
    const std::lock_guard lock(_lock);
    return _apiCommandQueue.Size();
}

bool CommandExecutor::HasQueued() const {
    const std::lock_guard lock(_lock);
    return !_apiCommandQueue.Empty();
}

// An empty optional means an empty queue and ends the inner loop of Execute. The lock is released
// before the batch runs, so other threads can queue more in the meantime.
std::optional<ApiControllerQueueItem> CommandExecutor::TakeQueued() {
    const std::lock_guard lock(_lock);
    return _apiCommandQueue.Take();
}

void CommandExecutor::Start() {
    // A second call does nothing, which keeps a single routine taking batches from the queue.
    if (!_routine) {
        _routine = core::ExecutionController::StartRoutine(Execute());
    }
}

core::Routine CommandExecutor::Execute() {
    for (;;) {
        if (_mode == Mode::Default) {
            // Nothing to do costs no frames: the routine wakes when a batch is queued and a model is ready.
            co_yield core::WaitUntil{[this] { return _viewer.DefaultConfigLoaded() && HasQueued(); }};
        } else {
            co_yield core::WaitUntil{[this] { return HasQueued(); }};
        }
        while (auto item = TakeQueued()) {
            const ApiCommandBatch& batch = *item->Batch;
            // Only the default executor compares paths, and a batch that names no model fits
            // whichever is loaded. On a mismatch the whole batch gets one result and none of its
            // commands run.
            if (_mode == Mode::Default && !IsBlank(batch.Model) &&
                !shared::PathHelper::ArePathsEqual(base::Ascii::Trim(*batch.Model),
                                                   base::Ascii::Trim(_viewer.LoadedModelPath()),
                                                   shared::PathType::Folder)) {
                ReportResult(*item->ResultCallbackHandler, ErrorType::InvalidModelPath, "Invalid model path",
                             batch.RequestId, nullptr, true);
                continue;
            }
            core::Routine routine = ExecuteApiCommandBatch(*item);
            if (_mode == Mode::Priority) {
                // Handles of ended batches are dropped before the new one is added, so the list
                // does not grow with each batch. Without a job executor no handle counts as
                // running, and the list is emptied.
                std::erase_if(_running,
                              [jobs = Current(_viewer.ModelServices().Executor)](core::RoutineHandle handle) {
                                  return jobs == nullptr || !jobs->IsRunning(handle);
                              });
                // The batch gets its own copy of the item, because this loop goes on at once and
                // `item` is replaced by the next one taken.
                _running.push_back(
                    core::ExecutionController::StartRoutine(TryEnumerate(std::move(routine), *item)));
                continue;
            }
            core::Routine guarded = TryEnumerate(std::move(routine), *item);
            // Yielding the routine instead of starting it makes the loop wait for its end, which
            // keeps default batches strictly one after the other.
            co_yield std::move(guarded);
            // If the configuration is no longer loaded after a batch, the rest stay queued and the
            // outer wait holds them until it is loaded again.
            if (!_viewer.DefaultConfigLoaded()) {
                break;
            }
        }
    }
}

// Both arguments are taken by value, so the routine itself keeps the batch and its receiver alive
// until an error has been reported. Errors of single commands are caught further in; what arrives
// here comes from steps such as the search or the drawing filter, and ends the batch with one
// result for its request.
core::Routine CommandExecutor::TryEnumerate(core::Routine iterator, ApiControllerQueueItem item) {
    try {
        co_yield std::move(iterator);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("API batch failed: ") + error.what());
        ReportResult(*item.ResultCallbackHandler, ErrorType::GeneralError, std::string(error.what()),
                     item.Batch->RequestId, nullptr, true);
    }
}

core::Routine CommandExecutor::ExecuteApiCommandBatch(ApiControllerQueueItem item) {
    const std::shared_ptr<ApiCommandBatch> batch = item.Batch;
    const std::shared_ptr<ICallbackHandler> handler = item.ResultCallbackHandler;
    // Shared with the search's callback, which replaces the content later; the commands receive
    // the same list as const.
    auto elements = std::make_shared<std::vector<ElementIdentifier>>();
    // A search is made only if a command will use it: a batch with a condition but nothing except
    // ResetView runs without one.
    const bool needsElements =
        std::any_of(batch->CommandQueue.begin(), batch->CommandQueue.end(), [](const auto& command) {
            return OnlyExecuteWhenElementsFound().contains(command->Command) ||
                   command->Command == CommandType::SearchFallback;
        });
    if (!IsBlank(batch->Condition) && needsElements) {
        core::Routine search = _viewer.FindElements(
            *batch->Condition, batch->Mode, batch->ConditionCombineMode == CombineOption::OR,
            [elements](std::vector<ElementIdentifier> found) { *elements = std::move(found); });
        co_yield std::move(search);
    }
    // Only the elements the drawings of the filter show; the filter's pseudo names become their paths.
    if (batch->SorviPidDrawingFilter && !batch->SorviPidDrawingFilter->empty()) {
        *elements = SorviPidOf(_viewer).Filter(*elements, batch->SorviPidDrawingFilter);
    }
    // Each command is taken off the queue before it is judged. The checks go from drawing support
    // to the rights of the batch's source to the found elements, and a refused command reports its
    // result and lets the next one follow.
    while (!batch->CommandQueue.empty()) {
        std::shared_ptr<ApiCommand> command = batch->CommandQueue.front();
        batch->CommandQueue.pop_front();
        const std::string name = CommandName(command->Command);
        if (batch->Mode == AttributeSource::SorviPid &&
            !SorvipidEnabledCommands().contains(command->Command)) {
            core::Logger().LogError(core::Format("Command {0} not supported for SorviPid", name));
            ReportResult(*handler, ErrorType::InvalidCommand,
                         std::string("Command not supported for SorviPid"), RequestIdOf(*command), nullptr,
                         true);
            continue;
        }
        if (!CommandPolicy::IsAllowed(command->Command, batch->Source)) {
            const std::string refusal = CommandPolicy::RefusalMessage(command->Command);
            core::Logger().LogWarning(refusal);
            ReportResult(*handler, ErrorType::InvalidCommand, refusal, RequestIdOf(*command), nullptr, true);
            continue;
        }
        // With Select and ResetView queued and no element found, Select is answered with
        // QueryEmptyError while ResetView passes this check. A batch without a condition has an
        // empty list too, unless the drawing filter filled it.
        if (elements->empty() && OnlyExecuteWhenElementsFound().contains(command->Command)) {
            core::Logger().Log(
                core::Format("Command {0} was omitted since no objects were hit by the query.", name));
            ReportResult(*handler, ErrorType::QueryEmptyError, std::string("No elements hit by query"),
                         RequestIdOf(*command), nullptr, true);
            continue;
        }
        core::Routine run = ExecuteApiCommand(command, elements, handler);
        // Caught per command, so a failure costs that command alone and the loop goes on with the
        // next.
        try {
            co_yield std::move(run);
        } catch (const std::exception& error) {
            core::Logger().LogError("Command " + name + " failed: " + platform::RedactText(error.what()));
            ReportResult(*handler, ErrorType::GeneralError, std::string(error.what()), RequestIdOf(*command),
                         nullptr, true);
        }
    }
    co_yield nullptr;
}

// Looks the command up in the table and runs its handler, either as a plain call or as a routine
// it waits for. An error leaves this routine before the "OK" is sent and is reported by the batch
// routine.
core::Routine CommandExecutor::ExecuteApiCommand(
    std::shared_ptr<ApiCommand> command, std::shared_ptr<const std::vector<ElementIdentifier>> elements,
    std::shared_ptr<ICallbackHandler> handler) {
    const CommandHandler* row = FindCommandHandler(command->Command);
    if (row == nullptr) {
        throw std::runtime_error("Command " + CommandName(command->Command) +
                                 " is not available in this version");
    }
    core::OrderedJson data = core::OrderedJson::object();
    // Filled by position, so the values must follow the field order of CommandCall; `Answered`
    // keeps its default of false. The call and `data` live in this routine, which outlasts the
    // handler's routine that refers to them.
    CommandCall call{_viewer, _relay, _events, command, std::move(elements), handler, data};
    if (row->Act != nullptr) {
        row->Act(call);
    } else {
        core::Routine running = row->Run(call);
        co_yield std::move(running);
    }
    // Handlers that answer for themselves set `Answered`; without this test their receiver would
    // get a second result.
    if (!call.Answered) {
        ReportResult(*handler, ErrorType::Success, std::string("OK"), RequestIdOf(*command), &data,
                     command->ShowInLog);
    }
}

}  // namespace qzr::api
