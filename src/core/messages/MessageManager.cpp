#include "core/messages/MessageManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"

namespace qzr::core {
namespace {

std::string ListenerName(const std::optional<CallbackKey>& key) {
    return key && !key->Name.empty() ? key->Name : std::string("(unnamed)");
}

}  // namespace

MessageManager::MessageManager() : _alive(std::make_shared<const bool>(true)) {}

MessageManager::~MessageManager() = default;

ListenerHandle MessageManager::Add(MessageType type, OwnerToken owner, std::type_index payload,
                                   std::optional<CallbackKey> key, ErasedCallback callback) {
    Channel& channel = _channels[type];
    if (key) {
        // A listener whose owner is gone does not count: its object's address may already belong to a
        // new component that registers the same handler.
        const auto same =
            std::find_if(channel.Listeners.begin(), channel.Listeners.end(), [&](const auto& listener) {
                return !listener->Removed && listener->Key == key && OwnerAlive(listener->Owner);
            });
        if (same != channel.Listeners.end()) {
            Logger().LogWarning("This listener is registered already! Type = " + ToString(type) +
                                " Callback = " + ListenerName(key));
            return {};
        }
    }
    const std::uint64_t id = ++_nextId;
    channel.Listeners.push_back(std::make_shared<Listener>(
        Listener{id, std::move(owner), payload, std::move(key), std::move(callback), false}));
    return ListenerHandle{type, id};
}

void MessageManager::Unregister(const ListenerHandle& handle) {
    if (!handle) {
        return;
    }
    const auto found = _channels.find(handle.Type);
    if (found == _channels.end()) {
        return;
    }
    Channel& channel = found->second;
    // Short-lived listeners sit at the back, so that is where the search starts.
    const auto& listeners = channel.Listeners;
    const auto listener = std::find_if(listeners.rbegin(), listeners.rend(),
                                       [&](const auto& candidate) { return candidate->Id == handle.Id; });
    if (listener != listeners.rend() && !(*listener)->Removed) {
        Remove(channel, **listener);
    }
}

void MessageManager::Unregister(MessageType type, const CallbackKey& key) {
    const auto found = _channels.find(type);
    if (found == _channels.end()) {
        return;
    }
    // At most one listener of a key is alive (a second one is refused), but listeners of gone owners may
    // carry the same key, since a new component can sit at a destroyed one's address: the key names the
    // live one, and the dead ones go with it.
    Channel& channel = found->second;
    bool removed = false;
    for (const auto& listener : channel.Listeners) {
        if (!listener->Removed && listener->Key == key) {
            listener->Removed = true;
            removed = true;
        }
    }
    if (removed) {
        channel.HasRemoved = true;
        if (channel.Sending == 0) {
            Compact(channel);
        }
    }
}

int MessageManager::ListenerCount(MessageType type) const {
    const auto found = _channels.find(type);
    if (found == _channels.end()) {
        return 0;
    }
    const auto& listeners = found->second.Listeners;
    return static_cast<int>(std::count_if(listeners.begin(), listeners.end(),
                                          [](const auto& listener) { return !listener->Removed; }));
}

void MessageManager::Remove(Channel& channel, Listener& listener) {
    listener.Removed = true;
    channel.HasRemoved = true;
    if (channel.Sending == 0) {
        Compact(channel);
    }
}

void MessageManager::Compact(Channel& channel) {
    std::erase_if(channel.Listeners, [](const auto& listener) { return listener->Removed; });
    channel.HasRemoved = false;
}

int MessageManager::SendErased(MessageType type, std::type_index payload, const void* data,
                               const MessageInfo& info) {
    const auto found = _channels.find(type);
    if (found == _channels.end()) {
        return 0;
    }
    // Map nodes keep their address when other types gain their first listener, so the channel stays put
    // for the whole send; only the manager's destruction can take it away.
    Channel& channel = found->second;
    const std::weak_ptr<const bool> alive = _alive;

    // Listeners registered from now on are appended behind `index` and so are not part of this send.
    ++channel.Sending;
    int called = 0;
    for (std::size_t index = channel.Listeners.size(); index-- > 0;) {
        // Held for the call: a listener that unregisters itself keeps its callback until it returns.
        const std::shared_ptr<Listener> listener = channel.Listeners[index];
        if (listener->Removed) {
            continue;
        }
        if (!OwnerAlive(listener->Owner)) {
            Logger().Log("Removed the listener of a destroyed owner. Type = " + ToString(type) +
                         " Callback = " + ListenerName(listener->Key));
            Remove(channel, *listener);
            continue;
        }
        if (listener->Payload != payload) {
            Logger().LogError("Listener expects other message data. Type = " + ToString(type) +
                              " Callback = " + ListenerName(listener->Key) +
                              " Expected = " + TypeName(listener->Payload) + " Sent = " + TypeName(payload));
            continue;
        }
        ++called;
        try {
            listener->Invoke(data, info);
        } catch (const std::exception& error) {
            Logger().LogError("Message listener failed. Type = " + ToString(type) +
                              " Callback = " + ListenerName(listener->Key) + " " + error.what());
        } catch (...) {
            Logger().LogError("Message listener failed. Type = " + ToString(type) +
                              " Callback = " + ListenerName(listener->Key));
        }
        if (alive.expired()) {
            return called;
        }
    }
    if (--channel.Sending == 0 && channel.HasRemoved) {
        Compact(channel);
    }
    return called;
}

}  // namespace qzr::core
