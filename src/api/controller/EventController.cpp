/*
 * Collects events from the viewer in a queue and hands them to the registered callbacks from a
 * single routine. Registering or removing a callback adjusts the viewer subscriptions, whose
 * handlers do no more than build a payload and queue it. Life-cycle events have no subscription:
 * the routine compares the viewer's state with what it last saw and raises the differences.
 * Nothing is delivered until `Start` has been called. The lock guards the queue alone, not the
 * callback list or the remembered state.
 */
#include "api/controller/EventController.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"

namespace qzr::api {

namespace {

// Indexed by the value of `EventCallbackType` and searched by `ParseEventCallbackType`, so the
// order must match the enumeration in both directions.
constexpr std::array<const char*, 5> EventNames{"PointerClicked", "SelectionChanged", "LifeCycle",
                                                "LinkClicked", "CustomAttributeValueChanged"};
// Follows the order of `LifeCycleEvents`; its length also decides which counters the constructor
// creates.
constexpr std::array<const char*, 4> LifeCycleNames{"WaitingForModelSelection", "ModelLoadingStarted",
                                                    "ModelFinishedLoading",
                                                    "CustomAttributesFinishedLoading"};

const char* TargetName(shared::ApiModel::ApiTarget target) {
    switch (target) {
        case shared::ApiModel::ApiTarget::ThreeD:
            return "ThreeD";
        case shared::ApiModel::ApiTarget::Sorvipid:
            return "Sorvipid";
        case shared::ApiModel::ApiTarget::Undefined:
            break;
    }
    return "Undefined";
}

}  // namespace

const char* EventCallbackTypeName(EventCallbackType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < EventNames.size() ? EventNames[index] : "Unknown";
}

// Letter case is ignored: "selectionchanged" matches index 1 and gives `SelectionChanged`. An
// unknown name gives no value, and the caller decides what that means.
std::optional<EventCallbackType> ParseEventCallbackType(std::string_view name) {
    for (std::size_t i = 0; i < EventNames.size(); ++i) {
        if (base::Ascii::EqualsIgnoreCase(name, EventNames[i])) {
            return static_cast<EventCallbackType>(i);
        }
    }
    return std::nullopt;
}

const char* LifeCycleEventName(LifeCycleEvents event) {
    const auto index = static_cast<std::size_t>(event);
    return index < LifeCycleNames.size() ? LifeCycleNames[index] : "Unknown";
}

EventController::EventController(IViewerCommands& viewer) : _viewer(viewer) {
    // Counters start as explicit zeros so that `GetLifeCycleCounts` also lists events that have
    // not happened yet.
    for (std::size_t i = 0; i < LifeCycleNames.size(); ++i) {
        _lifeCycleEventCount[static_cast<LifeCycleEvents>(i)] = 0;
    }
}

EventController::~EventController() {
    // The routine works on this object's members, so it is stopped before they are cleared.
    // `CleanUp` then drops the subscriptions, whose handlers hold `this` as well.
    core::ExecutionController::StopRoutine(_routine);
    CleanUp();
}

// A callback is identified by its receiver together with the request id; the event type does not
// count. A receiver using id 7 for selection changes cannot use 7 again for link clicks, but
// another receiver can. The check comes before the insertion, so a refused callback leaves the
// list as it was.
void EventController::AddCallbackHandler(ApiEventCallbackHandler handler) {
    for (const ApiEventCallbackHandler& known : _eventHandlers) {
        if (known.ResultCallbackHandler == handler.ResultCallbackHandler &&
            known.RequestId == handler.RequestId) {
            throw std::runtime_error(core::Format(
                "The RequestId '{0}' is already in use by another event callback", handler.RequestId));
        }
    }
    _eventHandlers.push_back(std::move(handler));
    UpdateEventListener();
}

void EventController::RemoveCallbackHandler(const ICallbackHandler* resultCallbackHandler,
                                            std::int64_t eventRequestId) {
    const auto removed = std::erase_if(_eventHandlers, [&](const ApiEventCallbackHandler& handler) {
        return handler.ResultCallbackHandler.get() == resultCallbackHandler &&
               handler.RequestId == eventRequestId;
    });
    if (removed == 0) {
        throw std::runtime_error(
            core::Format("The RequestId '{0}' is not associated with any event callback", eventRequestId));
    }
    // Ends the viewer subscription if the removed callback was the last one for its event type.
    UpdateEventListener();
}

// Records the state and the count even when no callback is registered for life-cycle events. The
// event itself is only queued here and goes out when the routine drains the queue.
void EventController::Raise(LifeCycleEvents lifeCycleEvent, shared::ApiModel::ApiTarget source) {
    _currentState = lifeCycleEvent;
    ++_lifeCycleEventCount[lifeCycleEvent];
    core::OrderedJson payload = core::OrderedJson::object();
    payload["LifeCycle"] = LifeCycleEventName(lifeCycleEvent);
    payload["Source"] = TargetName(source);
    EnqueueEventTrigger(EventCallbackType::LifeCycle, std::move(payload));
    if (lifeCycleEvent == LifeCycleEvents::ModelFinishedLoading) {
        _modelFinishedLoading = true;
        if (_ready) {
            // Runs inside this call, after the event has been queued and the flag set.
            _ready();
        }
    }
}

core::OrderedJson EventController::GetLifeCycleCounts() const {
    core::OrderedJson counts = core::OrderedJson::object();
    for (const auto& [event, count] : _lifeCycleEventCount) {
        counts[LifeCycleEventName(event)] = count;
    }
    return counts;
}

void EventController::Start() {
    // A second call does nothing while a routine is held, so two loops never drain the same queue.
    if (!_routine) {
        _routine = core::ExecutionController::StartRoutine(Execute());
    }
}

void EventController::CleanUp() {
    // With no callbacks left, the update below ends all viewer subscriptions. Events already
    // queued stay there and go to whoever is registered when they are taken.
    _eventHandlers.clear();
    UpdateEventListener();
}

void EventController::EnqueueEventTrigger(EventCallbackType eventType, core::OrderedJson payload) {
    const std::lock_guard lock(_queueLock);
    _apiEventTriggerQueue.push_back({eventType, std::move(payload)});
}

// Moves the item out and releases the lock on return, before any receiver is called. A receiver
// that causes a new event can therefore queue it without blocking on the lock.
std::optional<EventTriggerQueueItem> EventController::TakeQueued() {
    const std::lock_guard lock(_queueLock);
    if (_apiEventTriggerQueue.empty()) {
        return std::nullopt;
    }
    EventTriggerQueueItem item = std::move(_apiEventTriggerQueue.front());
    _apiEventTriggerQueue.pop_front();
    return item;
}

void EventController::TriggerEventCallback(EventCallbackType eventType, const core::OrderedJson& payload) {
    // A copy: a receiver may register or remove callbacks while it is handed an event.
    const std::vector<ApiEventCallbackHandler> handlers = _eventHandlers;
    // These pointers refer to the local copy, which does not change, so they stay valid even if a
    // receiver alters `_eventHandlers`.
    std::vector<const ApiEventCallbackHandler*> failed;
    for (const ApiEventCallbackHandler& handler : handlers) {
        if (handler.EventType != eventType || !handler.ResultCallbackHandler) {
            continue;
        }
        // Stays false when the receiver throws, so an exception counts the same as a refusal: the
        // callback is removed after the loop.
        bool delivered = false;
        try {
            delivered = handler.ResultCallbackHandler->ResultCallback(
                ErrorType::Success, std::string("OK"), handler.RequestId, &payload, handler.ShowInLog);
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("An event could not be handed on: ") + error.what());
        }
        if (!delivered) {
            failed.push_back(&handler);
        }
    }
    if (failed.empty()) {
        return;
    }
    // The live list may have changed during the calls, so failed callbacks are looked up again by
    // event type, receiver and request id instead of by position. Other callbacks registered in
    // the meantime are kept.
    std::erase_if(_eventHandlers, [&](const ApiEventCallbackHandler& handler) {
        return handler.EventType == eventType &&
               std::any_of(failed.begin(), failed.end(), [&](const ApiEventCallbackHandler* gone) {
                   return gone->ResultCallbackHandler == handler.ResultCallbackHandler &&
                          gone->RequestId == handler.RequestId;
               });
    });
    UpdateEventListener();
}

bool EventController::Listens(EventCallbackType type) const {
    switch (type) {
        case EventCallbackType::PointerClicked:
            return _pointer != nullptr;
        case EventCallbackType::SelectionChanged:
            return _selection != nullptr;
        case EventCallbackType::LinkClicked:
            return _links != nullptr;
        case EventCallbackType::CustomAttributeValueChanged:
            return _customAttributes != nullptr;
        case EventCallbackType::LifeCycle:
            // Life-cycle events come from polling in `Execute` and need no subscription.
            return true;
    }
    return false;
}

// Has to run after every change to `_eventHandlers`. Two callbacks for selection changes share one
// subscription: removing the first leaves it in place, removing the second resets it. An existing
// subscription is kept, not renewed.
void EventController::UpdateEventListener() {
    const auto wanted = [this](EventCallbackType type) {
        return std::any_of(
            _eventHandlers.begin(), _eventHandlers.end(),
            [type](const ApiEventCallbackHandler& handler) { return handler.EventType == type; });
    };
    // At most one subscription per source, and only while a callback needs it.
    if (!wanted(EventCallbackType::SelectionChanged)) {
        _selection.reset();
    } else if (!_selection) {
        // Queues the event instead of calling receivers from within the viewer's own notification;
        // the other sources below do the same.
        _selection = _viewer.OnSelectionChanged([this](std::vector<core::Guid> selected) {
            core::OrderedJson objects = core::OrderedJson::array();
            for (const core::Guid& uid : selected) {
                objects.push_back(uid.ToString());
            }
            core::OrderedJson payload = core::OrderedJson::object();
            payload["SelectionChanged"]["Objects"] = std::move(objects);
            EnqueueEventTrigger(EventCallbackType::SelectionChanged, std::move(payload));
        });
    }
    if (!wanted(EventCallbackType::PointerClicked)) {
        _pointer.reset();
    } else if (!_pointer) {
        _pointer = _viewer.OnModelPointerClick([this](const IViewerCommands::PointerClick& click) {
            static constexpr std::array<const char*, 3> Buttons{"Left", "Right", "Middle"};
            // Drags are not clicks, and the range test must come before the button is used as an
            // index: 1 gives "Right", while 3 or -1 drops the click.
            if (click.Dragging || click.Button < 0 || click.Button >= static_cast<int>(Buttons.size())) {
                return;
            }
            core::OrderedJson clicked = core::OrderedJson::object();
            clicked["Button"] = Buttons[static_cast<std::size_t>(click.Button)];
            clicked["X"] = click.X;
            clicked["Y"] = click.Y;
            // The key is left out altogether when the click has no model position.
            if (click.ModelPosition) {
                clicked["ModelPosition"] = {{"X", click.ModelPosition->X},
                                            {"Y", click.ModelPosition->Y},
                                            {"Z", click.ModelPosition->Z}};
            }
            core::OrderedJson payload = core::OrderedJson::object();
            payload["PointerClicked"] = std::move(clicked);
            EnqueueEventTrigger(EventCallbackType::PointerClicked, std::move(payload));
        });
    }
    if (!wanted(EventCallbackType::LinkClicked)) {
        _links.reset();
    } else if (!_links) {
        _links = _viewer.OnLinkClicked([this](const IViewerCommands::LinkClick& link) {
            core::OrderedJson payload = core::OrderedJson::object();
            // A link without a template repeats its address there, so receivers find the entry
            // filled whenever the address is.
            payload["LinkClicked"] = {{"Url", link.Url},
                                      {"Template", link.Template.empty() ? link.Url : link.Template},
                                      {"AssociatedObject", link.AssociatedObject.ToString()}};
            EnqueueEventTrigger(EventCallbackType::LinkClicked, std::move(payload));
        });
    }
    if (!wanted(EventCallbackType::CustomAttributeValueChanged)) {
        _customAttributes.reset();
    } else if (!_customAttributes) {
        _customAttributes = _viewer.OnCustomAttributeValueChanged([this] {
            core::OrderedJson payload = core::OrderedJson::object();
            // An empty object: the event says that some value changed, not which one.
            payload["CustomAttributeValueChanged"] = core::OrderedJson::object();
            EnqueueEventTrigger(EventCallbackType::CustomAttributeValueChanged, std::move(payload));
        });
    }
}

// Tells the waiting routine whether `WatchLifeCycle` has something to take in, so the conditions
// of the two must agree; one that stayed true here would wake the routine again and again. A model
// or selection that disappears counts too: it raises no event, but the remembered flags have to
// follow.
bool EventController::LifeCycleMoved() const {
    const bool model = !_viewer.LoadedModelPath().empty();
    return _viewer.ModelSelectionShown() != _sawSelection || model != _sawModel ||
           (model && !_sawLoaded && _viewer.DefaultConfigLoaded());
}

// Raises an event when a state turns from false to true, not while it lasts. If a model is already
// fully loaded when first seen, its start and its finish are both raised in this pass, in that
// order.
void EventController::WatchLifeCycle() {
    const bool selection = _viewer.ModelSelectionShown();
    const bool model = !_viewer.LoadedModelPath().empty();
    if (selection && !_sawSelection) {
        Raise(LifeCycleEvents::WaitingForModelSelection, shared::ApiModel::ApiTarget::Undefined);
    }
    if (model && !_sawModel) {
        Raise(LifeCycleEvents::ModelLoadingStarted, shared::ApiModel::ApiTarget::Undefined);
    }
    // Once per model: a reset of the view loads its configuration again without loading the model.
    if (model && !_sawLoaded && _viewer.DefaultConfigLoaded()) {
        Raise(LifeCycleEvents::ModelFinishedLoading, shared::ApiModel::ApiTarget::Undefined);
        _sawLoaded = true;
    }
    // Stored only after the comparisons above, from the values read at the top. `_sawLoaded` falls
    // back to false once no model is loaded, so the next model can report its finish again.
    _sawSelection = selection;
    _sawModel = model;
    _sawLoaded = _sawLoaded && model;
    // Asked again because the routine's wait ends early when the queue holds something, without
    // looking at attribute loads.
    TakeFinishedAttributeLoads();
    // The exchange empties the member before the loop, so each finished load raises one event.
    for (const model::AttributeSource source : std::exchange(_finishedAttributeLoads, {})) {
        Raise(LifeCycleEvents::CustomAttributesFinishedLoading,
              source == model::AttributeSource::Default    ? shared::ApiModel::ApiTarget::ThreeD
              : source == model::AttributeSource::SorviPid ? shared::ApiModel::ApiTarget::Sorvipid
                                                           : shared::ApiModel::ApiTarget::Undefined);
    }
}

// Loads taken from the viewer are kept in a member because the wait condition calls this too, and
// they must last until `WatchLifeCycle` raises them. The answer is true while any are pending,
// including those from an earlier call.
bool EventController::TakeFinishedAttributeLoads() {
    for (const model::AttributeSource source : _viewer.TakeFinishedCustomAttributeLoads()) {
        _finishedAttributeLoads.push_back(source);
    }
    return !_finishedAttributeLoads.empty();
}

// Has no end of its own; the destructor stops it.
core::Routine EventController::Execute() {
    for (;;) {
        // Nothing to deliver costs no frames.
        co_yield core::WaitUntil{[this] {
            {
                // The inner block releases the lock before the viewer is asked, so the queue is
                // not held during those calls.
                const std::lock_guard lock(_queueLock);
                if (!_apiEventTriggerQueue.empty()) {
                    return true;
                }
            }
            return TakeFinishedAttributeLoads() || LifeCycleMoved();
        }};
        // Comes before the draining loop so that life-cycle events raised here go out in the same
        // pass, behind those already queued.
        WatchLifeCycle();
        // Every event queued before the queue is seen empty goes out in this frame, in order.
        while (TriggerQueued()) {
        }
    }
}

// Handles one event and returns false once the queue is empty, which ends the loop in `Execute`.
// An event that a receiver queues during its call is picked up by a later turn of that loop.
bool EventController::TriggerQueued() {
    std::optional<EventTriggerQueueItem> item = TakeQueued();
    if (!item) {
        return false;
    }
    TriggerEventCallback(item->EventType, item->ResultData);
    return true;
}

}  // namespace qzr::api
