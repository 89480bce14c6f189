#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/messages/Lifetime.h"
#include "core/messages/MessageInfo.h"
#include "core/messages/MessageType.h"

namespace qzr::core {

// Names a listener so that registering the same one twice can be noticed (a std::function cannot be
// compared). A component passes itself and the name of its handler: {this, "SketchToggle::OnSketchMode"}.
// Two keys are the same listener when both the object and the name are equal.
struct CallbackKey {
    const void* Target = nullptr;
    std::string Name;

    bool operator==(const CallbackKey&) const = default;
};

// What Register hands back; Unregister takes it. An empty handle (a refused duplicate) removes nothing.
struct ListenerHandle {
    MessageType Type = MessageType::BeforeLoadSettings;
    std::uint64_t Id = 0;

    explicit operator bool() const { return Id != 0; }
};

// The message bus: loose notifications by message type. Listeners are called synchronously, the newest
// first, as long as their owner is alive. Used on the main thread only.
//
// Listeners may register, unregister and send while a message is being delivered: a send goes to the
// listeners registered when it started, minus those unregistered since. A listener that throws is logged
// and the others are still called. The manager may even be destroyed by a listener; the send then stops.
class MessageManager {
public:
    template <typename T>
    using Callback = std::function<void(const T&, const MessageInfo&)>;

    MessageManager();
    ~MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // Adds a listener for messages of `type` carrying a T; it stays until Unregister or until its owner
    // is gone. Without a key every registration is a listener of its own.
    template <typename T>
    ListenerHandle Register(MessageType type, OwnerToken owner, Callback<T> callback) {
        return Add(type, std::move(owner), typeid(T), std::nullopt, Erase<T>(std::move(callback)));
    }

    // As above, but a second registration of the same key for `type`, while the first one's owner is
    // alive, is refused with the warning "This listener is registered already! ..." and gives an empty
    // handle.
    template <typename T>
    ListenerHandle Register(MessageType type, OwnerToken owner, CallbackKey key, Callback<T> callback) {
        return Add(type, std::move(owner), typeid(T), std::move(key), Erase<T>(std::move(callback)));
    }

    // Removes the listener; one that is being called finishes its call, one not yet reached by a send in
    // progress is no longer called. Unknown handles and keys are ignored.
    void Unregister(const ListenerHandle& handle);
    void Unregister(MessageType type, const CallbackKey& key);

    // Calls every listener of `type` whose owner is alive, the newest first, with `data` and a
    // MessageInfo {type, sender}; returns how many were called. Listeners whose owner is gone are
    // removed. A listener registered for another data type than T is skipped with an error log.
    template <typename T>
    int Send(MessageType type, const T& data, MessageSender sender = {}) {
        static_assert(!std::is_array_v<T>, "send a text as std::string, not as a character array");
        return SendErased(type, typeid(T), static_cast<const void*>(&data),
                          MessageInfo{type, std::move(sender)});
    }

    // How many listeners of `type` are registered (those of gone owners included until the next send).
    int ListenerCount(MessageType type) const;

private:
    using ErasedCallback = std::function<void(const void*, const MessageInfo&)>;

    struct Listener {
        std::uint64_t Id = 0;
        OwnerToken Owner;
        std::type_index Payload;
        std::optional<CallbackKey> Key;
        ErasedCallback Invoke;
        bool Removed = false;
    };

    // The listeners of one message type, oldest first. While sends of the type are running, removed
    // listeners are only marked, so that the running sends can keep walking the list by index; the
    // list is compacted when the outermost send ends.
    struct Channel {
        std::vector<std::shared_ptr<Listener>> Listeners;
        int Sending = 0;
        bool HasRemoved = false;
    };

    template <typename T>
    static ErasedCallback Erase(Callback<T> callback) {
        return [callback = std::move(callback)](const void* data, const MessageInfo& info) {
            callback(*static_cast<const T*>(data), info);
        };
    }

    ListenerHandle Add(MessageType type, OwnerToken owner, std::type_index payload,
                       std::optional<CallbackKey> key, ErasedCallback callback);
    int SendErased(MessageType type, std::type_index payload, const void* data, const MessageInfo& info);
    void Remove(Channel& channel, Listener& listener);
    static void Compact(Channel& channel);

    std::unordered_map<MessageType, Channel> _channels;
    std::uint64_t _nextId = 0;
    // Expires when the manager is destroyed, so that a send can tell that a listener destroyed it.
    std::shared_ptr<const bool> _alive;
};

}  // namespace qzr::core
