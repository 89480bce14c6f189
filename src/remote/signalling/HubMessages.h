#pragma once

// The hub's messages as they arrive on its web socket: JSON texts each ended by the record separator 0x1e,
// cut into socket messages however the hub likes, and what one of them says.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::signalling {

inline constexpr char HubRecordSeparator = '\x1e';

// The whole messages out of the received text, in order. Each received byte is looked at once and moved at
// most once, however many messages one piece of text holds; the unfinished message is kept up to a limit.
class HubRecordReader {
public:
    explicit HubRecordReader(std::size_t maxPendingBytes) : _maxPendingBytes(maxPendingBytes) {}

    // Adds received text; false (and nothing kept) when the unfinished message after the last separator
    // grows beyond the limit.
    bool Append(std::string_view text);
    // The next whole message without its separator, or none; it stays valid until the next call.
    std::optional<std::string_view> Next();
    // The bytes of the unfinished message.
    std::size_t Pending() const { return _buffer.size() - _start; }

private:
    std::size_t _maxPendingBytes;
    std::string _buffer;
    // Where the messages not yet handed out begin; the part before is dropped at the next Append.
    std::size_t _start = 0;
    // Up to where the text has been searched for the next separator.
    std::size_t _searched = 0;
    // Where the message after the last separator received begins.
    std::size_t _unfinished = 0;
};

// One message of the hub. Type 1: a call of `Target` with `Arguments` (a list); type 3: the end of the call
// `InvocationId` with its `Result` or `Error`; type 7: the hub closes, maybe with an `Error`; type 6: a
// ping; the first message after the handshake request: the handshake's answer (an `Error` when refused).
struct HubMessage {
    // 0 when the message names none (or no whole number).
    int Type = 0;
    std::string Target;
    Json Arguments = Json::array();
    std::string InvocationId;
    // Only a non-empty error text.
    std::optional<std::string> Error;
    Json Result;
};

// None for text that is no JSON object.
std::optional<HubMessage> ReadHubMessage(std::string_view text);

}  // namespace qzr::remote::signalling
