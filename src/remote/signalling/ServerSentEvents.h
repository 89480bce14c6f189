#pragma once

// The signalling service's event stream: "event:", "id:" and "data:" lines, the data a JSON string
// literal holding the payload's JSON (or the payload's JSON itself), read into typed events.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/signalling/SignalingDtos.h"

namespace qzr::remote::signalling {

class SignalingLog;

namespace ServerSentEventNames {
inline constexpr const char* HealthCheck = "healthCheck";
inline constexpr const char* ClientStartConnection = "clientStartConnection";
inline constexpr const char* QuitInstance = "quitInstance";
inline constexpr const char* StartInstance = "startInstance";
inline constexpr const char* ServerListUpdated = "serverListUpdated";
inline constexpr const char* ServerReInit = "serverReInit";
inline constexpr const char* StartingProgress = "startingProgress";
}  // namespace ServerSentEventNames

struct RawServerSentEvent {
    std::string Id;
    std::string Name;
    std::string Data;
    // "Event: <name>, ID: <id>, Data: <data>"
    std::string ToString() const;
};

class ServerSentEvent {
public:
    virtual ~ServerSentEvent() = default;
    std::string EventId;
    std::string Name;
    // "<name>, ID: <event id>" unless the event says more.
    virtual std::string ToString() const;
    // The watchdog the event is for; empty for every watchdog.
    virtual std::string WatchdogId() const { return {}; }
    virtual Json GetSerializeData() const = 0;
    bool IsBroadcast() const { return WatchdogId().empty(); }
};

class StartInstanceEvent final : public ServerSentEvent {
public:
    StartQzrInstanceDto Data;
    std::string WatchdogId() const override { return Data.WatchdogId; }
    std::string ToString() const override;
    Json GetSerializeData() const override { return ToJson(Data); }
    static std::unique_ptr<StartInstanceEvent> Parse(const RawServerSentEvent& raw, const SignalingLog& log);
};

class QuitInstanceEvent final : public ServerSentEvent {
public:
    QuitInstanceDto Data;
    std::string WatchdogId() const override { return Data.WatchdogId; }
    Json GetSerializeData() const override { return ToJson(Data); }
    static std::unique_ptr<QuitInstanceEvent> Parse(const RawServerSentEvent& raw, const SignalingLog& log);
};

class ClientStartConnectionEvent final : public ServerSentEvent {
public:
    StartConnectionDto Data;
    std::string ToString() const override;
    Json GetSerializeData() const override { return ToJson(Data); }
    static std::unique_ptr<ClientStartConnectionEvent> Parse(const RawServerSentEvent& raw,
                                                             const SignalingLog& log);
};

class HealthCheckEvent final : public ServerSentEvent {
public:
    HealthCheckDto Data;
    std::string ToString() const override;
    Json GetSerializeData() const override { return ToJson(Data); }
    static std::unique_ptr<HealthCheckEvent> Parse(const RawServerSentEvent& raw, const SignalingLog& log);
};

// One stream connection's reader. Every event whose data line has arrived is read, in order, however
// the text was cut into chunks; what is left waits for the next chunk, up to `MaxPendingBytes`. A data line
// whose object, array or string has closed counts without its line break. Each byte is looked at a fixed
// number of times however the stream is cut, and data nested deeper than `MaxNesting` is refused.
class SseFactory {
public:
    static constexpr std::size_t MaxPendingBytes = 1 << 20;
    static constexpr std::size_t MaxNesting = 64;

    // The typed event of a raw one; null (with the warning "Cannot parse event [name]! ...") for a name
    // without a type, or (with "Cannot read ... data from json") for a payload that is no such record. Data
    // that is no JSON, or whose escapes name no character, raises base::FormatError.
    static std::unique_ptr<ServerSentEvent> CreateServerSentEvent(const RawServerSentEvent& raw,
                                                                  const SignalingLog& log);

    struct Result {
        std::vector<std::unique_ptr<ServerSentEvent>> Events;
        // The first failure of this chunk (data that is no JSON, an unfinished event beyond the limit);
        // events before and after it are still read.
        std::optional<std::string> Error;
    };

    explicit SseFactory(const SignalingLog& log) : _log(log) {}
    Result ProcessSseInput(std::string_view chunk);
    // How often the unfinished last line was read as JSON so far (once it looked whole).
    std::size_t Parses() const { return _parses; }

private:
    // How far the unfinished last line's data has been looked at: its JSON value's nesting outside
    // strings, whether it is inside a string (and after a backslash), and whether the value has closed.
    struct LineScan {
        enum class Kind { Unknown, Data, Other };
        Kind Line = Kind::Unknown;
        std::size_t Scanned = 0;
        std::size_t Depth = 0;
        bool Started = false;
        // A number or literal: it counts only with its line break.
        bool Scalar = false;
        bool InString = false;
        bool Escaped = false;
        bool Closed = false;
        // Something other than white space after the value closed.
        bool Trailing = false;
        // Read as JSON once already.
        bool Tried = false;
    };
    void GenerateServerSentEvent(std::string_view line, Result& result);
    // Looks at the bytes of the pending line not yet seen; true when it is a data line whose value has
    // just closed at its last byte.
    bool PendingLineClosed();
    void Fail(const std::string& error, Result& result);

    const SignalingLog& _log;
    std::string _pending;
    LineScan _scan;
    std::size_t _parses = 0;
    std::optional<RawServerSentEvent> _open;
    std::string _currentId;
};

}  // namespace qzr::remote::signalling
