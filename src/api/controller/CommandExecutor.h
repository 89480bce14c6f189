#pragma once

// Runs the batches the controller hands to it. The priority executor starts every batch at once and lets
// them run side by side; the default executor waits until the model's configuration is loaded and runs
// one batch after the other. A batch's condition is searched once, then its commands run one by one,
// each reporting its result to the batch's receiver.

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "api/commands/ApiResult.h"
#include "api/commands/CommandTypeComparer.h"
#include "api/controller/CommandCall.h"
#include "api/controller/IViewerCommands.h"
#include "api/controller/ReceiverQueue.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

class EventController;

class CommandExecutor {
public:
    enum class Mode { Default = 0, Priority = 1 };
    // Runs a query text as a request of its own, with the rights of `source`, for `model`.
    using Relay = CommandRelay;

    // `viewer` must outlive the executor.
    CommandExecutor(IViewerCommands& viewer, Mode mode);
    ~CommandExecutor();
    CommandExecutor(const CommandExecutor&) = delete;
    CommandExecutor& operator=(const CommandExecutor&) = delete;

    // Callable from any thread.
    void EnqueueApiCommand(std::shared_ptr<ApiCommandBatch> batch);
    void EnqueueApiCommand(std::shared_ptr<ApiCommandBatch> batch, std::shared_ptr<ICallbackHandler> handler);
    std::size_t QueuedCount() const;

    // Starts the executor's routine on the job executor; it runs until the executor goes.
    void Start();
    // Where Relay hands its query; none: Relay fails.
    void SetRelay(Relay relay) { _relay = std::move(relay); }

    // The executor's endless step routine.
    core::Routine Execute();
    // One batch, and the guard that turns an error of it into a GeneralError result.
    core::Routine ExecuteApiCommandBatch(ApiControllerQueueItem item);
    core::Routine TryEnumerate(core::Routine iterator, ApiControllerQueueItem item);
    // One command; reports one result itself.
    core::Routine ExecuteApiCommand(std::shared_ptr<ApiCommand> command,
                                    std::shared_ptr<const std::vector<ElementIdentifier>> elements,
                                    std::shared_ptr<ICallbackHandler> handler);

    static const CommandTypeSet& OnlyExecuteWhenElementsFound();
    static const CommandTypeSet& SorvipidEnabledCommands();
    // Shows the user object tree panel, where workflow tickets and isolation plans appear, by switching on
    // its toggle in the GUI state of `viewer`'s model (the key the side menu's tree button switches);
    // without a GUI state it does nothing.
    static void EnsureFileTreeOpen(const IViewerCommands& viewer);

    // The event hub the event commands register with; none: they fail. It must outlive the executor's
    // batches.
    void SetEvents(EventController* events) { _events = events; }

private:
    bool HasQueued() const;
    std::optional<ApiControllerQueueItem> TakeQueued();
    core::Routine RunPriorityBatch(ApiControllerQueueItem item);

    IViewerCommands& _viewer;
    const Mode _mode;
    mutable std::mutex _lock;
    // Served by receiver in turn.
    ReceiverQueue _apiCommandQueue;
    core::RoutineHandle _routine;
    // The priority batches running now, stopped when the executor goes.
    std::vector<core::RoutineHandle> _running;
    Relay _relay;
    EventController* _events = nullptr;
};

}  // namespace qzr::api
