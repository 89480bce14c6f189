#include "remote/signalling/ServerSentEvents.h"

#include <algorithm>
#include <cstdint>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/SignalingUtils.h"

namespace qzr::remote::signalling {

std::string RawServerSentEvent::ToString() const {
    return "Event: " + Name + ", ID: " + Id + ", Data: " + Data;
}

std::string ServerSentEvent::ToString() const {
    return Name + ", ID: " + EventId;
}

std::string StartInstanceEvent::ToString() const {
    return "StartInstanceEvent #" + EventId + " WatchdogId: " + Cut8(Data.WatchdogId) +
           "; ModelPath: " + Data.ModelPath + " Client: " + Cut8(Data.ClientId) + " (" +
           std::to_string(Data.Width) + "; " + std::to_string(Data.Height) + ")";
}

std::string ClientStartConnectionEvent::ToString() const {
    return "ClientStartConnectionEvent #" + EventId + " " + (Data.IsCancelled ? "(Cancelled)" : "") +
           " Client: " + Cut8(Data.ClientId) + " => " + Cut8(Data.QzrInstanceId);
}

std::string HealthCheckEvent::ToString() const {
    return "HealthCheckEvent #" + EventId + " " + Data.HealthCheckId;
}

namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::uint32_t Hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) {
        throw base::FormatError("An event's data ends inside a \\u escape");
    }
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            throw base::FormatError("An event's data holds a \\u escape without four hexadecimal digits");
        }
    }
    return value;
}

// One level of JSON string escapes resolved, then the enclosing quotes removed.
std::string PayloadText(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == data.size()) {
            throw base::FormatError("An event's data ends with a backslash");
        }
        switch (data[i]) {
            case '"':
            case '\\':
            case '/':
                out += data[i];
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'f':
                out += '\f';
                break;
            case 'b':
                out += '\b';
                break;
            case 'u': {
                std::uint32_t code = Hex4(data, i + 1);
                i += 4;
                if (code >= 0xD800 && code < 0xDC00 && i + 6 < data.size() + 0 && data[i + 1] == '\\' &&
                    data[i + 2] == 'u') {
                    const std::uint32_t low = Hex4(data, i + 3);
                    if (low >= 0xDC00 && low < 0xE000) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                throw base::FormatError(std::string("An event's data holds the escape \\") + data[i] +
                                        ", which names no character");
        }
    }
    std::size_t first = 0;
    while (first < out.size() && out[first] == '"') {
        ++first;
    }
    std::size_t last = out.size();
    while (last > first && out[last - 1] == '"') {
        --last;
    }
    return out.substr(first, last - first);
}

// Objects and arrays nested deeper than the reader takes, outside strings.
void RefuseDeepNesting(const std::string& name, std::string_view json) {
    if (JsonNesting(json) > SseFactory::MaxNesting) {
        throw base::FormatError("The data of the event '" + name + "' is nested deeper than " +
                                std::to_string(SseFactory::MaxNesting) + " levels; it is dropped");
    }
}

template <class Event>
std::unique_ptr<Event> ParseTyped(const RawServerSentEvent& raw, const SignalingLog& log,
                                  const char* typeName) {
    const std::string payload = PayloadText(raw.Data);
    RefuseDeepNesting(raw.Name, payload);
    auto event = std::make_unique<Event>();
    event->EventId = raw.Id;
    event->Name = raw.Name;
    try {
        event->Data = FromJsonText<std::remove_reference_t<decltype(event->Data)>>(payload);
    } catch (const std::exception& error) {
        log.Warning(std::string("Cannot read ") + typeName + " data from json: " + payload + "\n" +
                    error.what());
        return nullptr;
    }
    return event;
}

}  // namespace

std::unique_ptr<StartInstanceEvent> StartInstanceEvent::Parse(const RawServerSentEvent& raw,
                                                              const SignalingLog& log) {
    return ParseTyped<StartInstanceEvent>(raw, log, "StartInstanceEvent");
}
std::unique_ptr<QuitInstanceEvent> QuitInstanceEvent::Parse(const RawServerSentEvent& raw,
                                                            const SignalingLog& log) {
    return ParseTyped<QuitInstanceEvent>(raw, log, "QuitInstanceEvent");
}
std::unique_ptr<ClientStartConnectionEvent> ClientStartConnectionEvent::Parse(const RawServerSentEvent& raw,
                                                                              const SignalingLog& log) {
    return ParseTyped<ClientStartConnectionEvent>(raw, log, "ClientStartConnectionEvent");
}
std::unique_ptr<HealthCheckEvent> HealthCheckEvent::Parse(const RawServerSentEvent& raw,
                                                          const SignalingLog& log) {
    auto event = ParseTyped<HealthCheckEvent>(raw, log, "HealthCheckEvent");
    if (event) {
        event->Name = ServerSentEventNames::HealthCheck;
    }
    return event;
}

std::unique_ptr<ServerSentEvent> SseFactory::CreateServerSentEvent(const RawServerSentEvent& raw,
                                                                   const SignalingLog& log) {
    RefuseDeepNesting(raw.Name, raw.Data);
    if (Json::parse(raw.Data, nullptr, false).is_discarded()) {
        throw base::FormatError("The data of the event '" + raw.Name + "' is no JSON: " + raw.Data);
    }
    if (raw.Name == ServerSentEventNames::StartInstance) {
        return StartInstanceEvent::Parse(raw, log);
    }
    if (raw.Name == ServerSentEventNames::QuitInstance) {
        return QuitInstanceEvent::Parse(raw, log);
    }
    if (raw.Name == ServerSentEventNames::ClientStartConnection) {
        return ClientStartConnectionEvent::Parse(raw, log);
    }
    if (raw.Name == ServerSentEventNames::HealthCheck) {
        return HealthCheckEvent::Parse(raw, log);
    }
    log.Warning("Cannot parse event [" + raw.Name + "]! " + raw.ToString());
    return nullptr;
}

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool Starts(std::string_view line, std::string_view marker, std::string_view& rest) {
    if (line.substr(0, marker.size()) != marker) {
        return false;
    }
    rest = Trimmed(line.substr(marker.size()));
    return true;
}

}  // namespace

void SseFactory::Fail(const std::string& error, Result& result) {
    _log.Error(error);
    if (!result.Error) {
        result.Error = error;
    }
}

void SseFactory::GenerateServerSentEvent(std::string_view line, Result& result) {
    line = Trimmed(line);
    std::string_view rest;
    if (line.empty()) {
        return;
    }
    if (Starts(line, "event:", rest)) {
        _open = RawServerSentEvent{{}, std::string(rest), {}};
    } else if (Starts(line, "id:", rest)) {
        _currentId = std::string(rest);
    } else if (Starts(line, "data:", rest)) {
        if (!_open) {
            return;
        }
        RawServerSentEvent raw = std::move(*_open);
        _open.reset();
        raw.Id = _currentId;
        raw.Data = std::string(rest);
        try {
            if (auto event = CreateServerSentEvent(raw, _log)) {
                result.Events.push_back(std::move(event));
            }
        } catch (const std::exception& error) {
            Fail(error.what(), result);
        }
    }
}

bool SseFactory::PendingLineClosed() {
    using Kind = LineScan::Kind;
    LineScan& scan = _scan;
    const std::string_view line(_pending);
    if (scan.Line == Kind::Unknown) {
        while (scan.Scanned < line.size() &&
               (line[scan.Scanned] == ' ' || line[scan.Scanned] == '\t' || line[scan.Scanned] == '\r')) {
            ++scan.Scanned;
        }
        constexpr std::string_view marker = "data:";
        const std::string_view start = line.substr(scan.Scanned, marker.size());
        if (start != marker.substr(0, start.size())) {
            scan.Line = Kind::Other;
        } else if (start.size() == marker.size()) {
            scan.Line = Kind::Data;
            scan.Scanned += marker.size();
        }
    }
    if (scan.Line != Kind::Data) {
        return false;
    }
    for (; scan.Scanned < line.size(); ++scan.Scanned) {
        const char c = line[scan.Scanned];
        if (scan.Closed) {
            scan.Trailing = scan.Trailing || (c != ' ' && c != '\t' && c != '\r');
        } else if (!scan.Started) {
            if (c == ' ' || c == '\t' || c == '\r') {
                continue;
            }
            scan.Started = true;
            scan.Depth = c == '{' || c == '[' ? 1 : 0;
            scan.InString = c == '"';
            scan.Scalar = scan.Depth == 0 && !scan.InString;
        } else if (scan.Scalar) {
            break;
        } else if (scan.InString) {
            if (scan.Escaped) {
                scan.Escaped = false;
            } else if (c == '\\') {
                scan.Escaped = true;
            } else if (c == '"') {
                scan.InString = false;
                scan.Closed = scan.Depth == 0;
            }
        } else if (c == '"') {
            scan.InString = true;
        } else if (c == '{' || c == '[') {
            ++scan.Depth;
        } else if (c == '}' || c == ']') {
            scan.Closed = --scan.Depth == 0;
        }
    }
    if (scan.Scalar) {
        scan.Scanned = line.size();
        return false;
    }
    return scan.Closed && !scan.Trailing && !scan.Tried;
}

SseFactory::Result SseFactory::ProcessSseInput(std::string_view chunk) {
    Result result;
    // The text before this chunk holds no line break.
    const std::size_t unseen = _pending.size();
    _pending.append(chunk);
    std::size_t start = 0;
    for (std::size_t end; (end = _pending.find('\n', std::max(start, unseen))) != std::string::npos;
         start = end + 1) {
        GenerateServerSentEvent(std::string_view(_pending).substr(start, end - start), result);
    }
    if (start > 0) {
        // The unfinished line is a new one.
        _pending.erase(0, start);
        _scan = {};
    }
    if (_pending.empty()) {
        return result;
    }
    // A stream that ends its event without a line break: a data line whose JSON is already whole counts.
    if (PendingLineClosed()) {
        _scan.Tried = true;
        ++_parses;
        std::string_view rest;
        if (Starts(Trimmed(_pending), "data:", rest) && !Json::parse(rest, nullptr, false).is_discarded()) {
            const std::string last = std::move(_pending);
            _pending.clear();
            _scan = {};
            GenerateServerSentEvent(last, result);
            return result;
        }
    }
    if (_pending.size() > MaxPendingBytes) {
        _pending.clear();
        _scan = {};
        _open.reset();
        Fail("An event of the signalling stream is longer than " + std::to_string(MaxPendingBytes) +
                 " bytes; it is dropped",
             result);
    }
    return result;
}

}  // namespace qzr::remote::signalling
