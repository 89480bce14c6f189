#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/state/ConfigKey.h"
#include "core/messages/Event.h"
#include "core/state/GuiStateEventArgs.h"
#include "core/messages/Lifetime.h"
#include "core/text/Value.h"

namespace qzr::core {

class GuiStateHandler;

namespace detail {
void LogGuiStateListenerFailed(std::string_view what);
}  // namespace detail

// A class-wide event of the GUI state store. A listener that throws is logged and does not keep the
// other listeners or the store from going on. A listener given an owner is dropped once the owner is
// gone; one without an owner stays until it unsubscribes (or for the run).
template <typename... Args>
class GuiStateEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = typename Event<Args...>::Token;

    Token Subscribe(Handler handler, OwnerToken owner = {}) {
        auto self = std::make_shared<Token>(0);
        const Token token = _event.Subscribe(
            [this, handler = std::move(handler), owner = std::move(owner), self](Args... args) {
                if (!OwnerAlive(owner)) {
                    _event.Unsubscribe(*self);
                    return;
                }
                try {
                    handler(args...);
                } catch (const std::exception& error) {
                    detail::LogGuiStateListenerFailed(error.what());
                } catch (...) {
                    detail::LogGuiStateListenerFailed("unknown error");
                }
            });
        *self = token;
        return token;
    }

    bool Unsubscribe(Token token) { return _event.Unsubscribe(token); }

    std::size_t Count() const { return _event.Count(); }

private:
    friend class GuiStateHandler;

    void Invoke(Args... args) { _event.Invoke(args...); }

    Event<Args...> _event;
};

// The GUI state store: one value per ConfigKey for the whole program (menu toggles, panel visibility,
// colours, limits), with events before and after every change. It starts with the defaults of
// DefaultConfig. Main thread only.
//
// Values are stored exactly as written, without conversion; readers convert (GetValue). Writing a value
// equal to the stored one (same kind, same value) does nothing.
class GuiStateHandler {
public:
    // Ends a transaction when destroyed (or at End): the changed events of the writes made while it was
    // open are sent then, in the order of the writes, one per write. Transactions nest: the events wait
    // for the outermost one.
    class Transaction {
    public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&& other) noexcept;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        void End();

    private:
        friend class GuiStateHandler;
        Transaction(GuiStateHandler* handler, std::weak_ptr<const void> alive);

        GuiStateHandler* _handler = nullptr;
        std::weak_ptr<const void> _alive;
    };

    using ChangingEvent = GuiStateEvent<GuiStateChangingEventArgs&>;
    using ChangedEvent = GuiStateEvent<GuiStateHandler&, const GuiStateChangedEventArgs&>;

    // Becomes the Instance. There is only one store: making a second while one exists fails with
    // InvalidOperationError.
    GuiStateHandler();
    ~GuiStateHandler();
    GuiStateHandler(const GuiStateHandler&) = delete;
    GuiStateHandler& operator=(const GuiStateHandler&) = delete;

    // The store, or null before it is made and after it is gone.
    static GuiStateHandler* Instance();
    // True when the store exists and has loaded its defaults.
    static bool IsInitialized();

    // Writes a value (none clears the key). When it equals the stored value nothing happens. Otherwise
    // OnGuiStateChanging may cancel the write or replace the value; then the value is stored and
    // OnGuiStateChanged is sent, at once or at the end of the open transaction.
    void Set(ConfigKey key, Value value);
    // The stored value as it was written; none when the key has no value.
    const Value& Get(ConfigKey key) const;

    // The stored value read as T: no value gives T's default (an optional T gives none); other types are
    // converted with the invariant culture, enumerations from their names ignoring case; a value that
    // does not convert is logged as a warning and gives T's default.
    template <typename T>
    T GetValue(ConfigKey key) const {
        return detail::ReadGuiStateValue<T>(key, Get(key));
    }

    // The key's value as a bool; false when there is no store or the key has no value.
    static bool Is(ConfigKey key);
    // Sets the key to the opposite of Is(key).
    void Toggle(ConfigKey key);

    [[nodiscard]] Transaction GetTransaction();

    // Applies configuration entries (key name, value): names are matched exactly; a value is converted
    // to the type of the key's default (kept as it is when the key has none) and written. An entry that
    // does not convert, or names no key, is logged "Can't parse Config Value with Key {0}, {1}, {2}"
    // (name, value, expected type) and skipped.
    template <typename Entries>
    void ApplyConfig(const Entries& entries) {
        for (const auto& [name, value] : entries) {
            ApplyConfigValue(name, Value(value));
        }
    }
    void ApplyConfigValue(std::string_view keyName, const Value& value);

    // The current values of the KeysToSave, by key name, in the order of KeysToSave (none for a key
    // without a value).
    std::vector<std::pair<std::string, Value>> GetGuiStatesToSave() const;

    // The GUI states written to configuration files.
    static const std::vector<ConfigKey>& KeysToSave();
    // The value every key has until something writes it; keys not listed have no value.
    static const std::map<ConfigKey, Value>& DefaultConfig();

    static ChangingEvent& OnGuiStateChanging();
    static ChangedEvent& OnGuiStateChanged();

private:
    void EndTransaction();
    void SendChanged(const GuiStateChangedEventArgs& args);

    std::unordered_map<ConfigKey, Value> _values;
    int _transactionDepth = 0;
    std::vector<GuiStateChangedEventArgs> _queued;
    bool _initialized = false;
    std::shared_ptr<const void> _alive = std::make_shared<char>(0);
};

}  // namespace qzr::core
