#pragma once

// The API's event hub: the callbacks clients registered, the viewer's sources they need (and only those),
// one queue of events from any thread, and their delivery on the main thread through the result channel
// each client registered on. It also counts the model's life-cycle steps, which it reads off the viewer.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/commands/ApiResult.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"
#include "shared/api/ApiCommandMessage.h"

namespace qzr::api {

enum class EventCallbackType : std::int32_t {
    PointerClicked = 0,
    SelectionChanged = 1,
    LifeCycle = 2,
    LinkClicked = 3,
    CustomAttributeValueChanged = 4,
};

enum class LifeCycleEvents : std::int32_t {
    WaitingForModelSelection = 0,
    ModelLoadingStarted = 1,
    ModelFinishedLoading = 2,
    CustomAttributesFinishedLoading = 3,
};

const char* EventCallbackTypeName(EventCallbackType type);
// The type of a name, ignoring case; none for any other text.
std::optional<EventCallbackType> ParseEventCallbackType(std::string_view name);
const char* LifeCycleEventName(LifeCycleEvents event);

// One registration: its events reach `ResultCallbackHandler` with `RequestId`.
struct ApiEventCallbackHandler {
    EventCallbackType EventType = EventCallbackType::PointerClicked;
    std::int64_t RequestId = 0;
    std::shared_ptr<ICallbackHandler> ResultCallbackHandler;
    bool ShowInLog = false;
};

struct EventTriggerQueueItem {
    EventCallbackType EventType = EventCallbackType::PointerClicked;
    core::OrderedJson ResultData;
};

class EventController {
public:
    // `viewer` gives the sources and the life-cycle state; it must outlive the controller.
    explicit EventController(IViewerCommands& viewer);
    ~EventController();
    EventController(const EventController&) = delete;
    EventController& operator=(const EventController&) = delete;

    // Fails with "The RequestId '{0}' is already in use by another event callback" when the channel already
    // uses the request id, for whatever kind of event.
    void AddCallbackHandler(ApiEventCallbackHandler handler);
    // Fails with "The RequestId '{0}' is not associated with any event callback" when the channel has none.
    void RemoveCallbackHandler(const ICallbackHandler* resultCallbackHandler, std::int64_t eventRequestId);
    void Raise(LifeCycleEvents lifeCycleEvent, shared::ApiModel::ApiTarget source);
    // Each life-cycle step's name with the number of times it came, in the steps' order.
    core::OrderedJson GetLifeCycleCounts() const;
    std::optional<LifeCycleEvents> CurrentState() const { return _currentState; }
    bool ModelFinishedLoading() const { return _modelFinishedLoading; }

    // Called when the model has finished loading (the hosting page's ready notification).
    void SetReadyNotification(std::function<void()> ready) { _ready = std::move(ready); }

    // Starts the delivery on the job executor; it runs until the controller goes.
    void Start();
    // Forgets every callback and leaves every source.
    void CleanUp();
    // Callable from any thread.
    void EnqueueEventTrigger(EventCallbackType eventType, core::OrderedJson payload);
    // Main thread only.
    void TriggerEventCallback(EventCallbackType eventType, const core::OrderedJson& payload);
    std::size_t CallbackCount() const { return _eventHandlers.size(); }
    // Whether the controller listens to the source of events of the type now.
    bool Listens(EventCallbackType type) const;

    // Delivers the queued events, and raises the life-cycle steps the viewer has taken since the last look.
    core::Routine Execute();
    // One look at the viewer's life-cycle state (the delivery takes one each frame).
    void WatchLifeCycle();
    // Delivers the oldest queued event; false when none was queued.
    bool TriggerQueued();

private:
    void UpdateEventListener();
    std::optional<EventTriggerQueueItem> TakeQueued();
    bool LifeCycleMoved() const;
    // Moves the viewer's finished custom attribute loads into the list to raise; true when it holds any.
    bool TakeFinishedAttributeLoads();

    IViewerCommands& _viewer;
    mutable std::mutex _queueLock;
    std::deque<EventTriggerQueueItem> _apiEventTriggerQueue;
    std::vector<ApiEventCallbackHandler> _eventHandlers;
    std::map<LifeCycleEvents, std::int64_t> _lifeCycleEventCount;
    std::optional<LifeCycleEvents> _currentState;
    bool _modelFinishedLoading = false;
    std::function<void()> _ready;
    // The sources whose custom attribute state finished loading, not yet raised.
    std::vector<model::AttributeSource> _finishedAttributeLoads;
    // What the viewer showed at the last look; loaded: the model now open has finished loading.
    bool _sawSelection = false;
    bool _sawModel = false;
    bool _sawLoaded = false;
    std::unique_ptr<IViewerCommands::EventSubscription> _selection;
    std::unique_ptr<IViewerCommands::EventSubscription> _pointer;
    std::unique_ptr<IViewerCommands::EventSubscription> _links;
    std::unique_ptr<IViewerCommands::EventSubscription> _customAttributes;
    core::RoutineHandle _routine{};
};

}  // namespace qzr::api
