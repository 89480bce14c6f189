#pragma once

// The structured messages a streaming instance and its browser client exchange over the data channels:
// each travels as text frames, every frame a JSON envelope that carries a piece of the inner message's
// JSON, the inner message's type name and its place in the sequence.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::signalling {
class SignalingLog;
}

namespace qzr::remote::streaming {

using signalling::Json;

struct RemoteBackLinkMessageContainer {
    static constexpr std::size_t MaxChunkSize = 32000;
    static constexpr std::int32_t MaxUploadFileSize = 4000000;

    std::string MessageType;
    std::string Json;
    std::string TransferId;
    std::int32_t ChunkIndex = 0;
    std::int32_t TotalChunkCount = 1;
};

// Bytes that travel as Base64 text.
struct Base64Bytes {
    std::vector<std::uint8_t> Bytes;
    friend bool operator==(const Base64Bytes&, const Base64Bytes&) = default;
};
signalling::Json WriteValue(const Base64Bytes& value, Base64Bytes*);
void ReadValue(const signalling::Json& json, std::string_view key, Base64Bytes& value, Base64Bytes*);

// The base of every inner message.
struct RemoteBackLinkMessage {
    virtual ~RemoteBackLinkMessage() = default;
    // "MM/dd/yyyy HH:mm:ss", UTC, when the message was made.
    std::string TimeStamp = CurrentTimeStamp();
    std::optional<std::string> Id;
    std::optional<std::string> ErrorMessage;
    virtual bool Validate() { return true; }

    static std::string CurrentTimeStamp();
};

struct OpenBrowserWindowRemoteMessage : RemoteBackLinkMessage {
    std::optional<std::string> Url;
};
struct OpenMailToRemoteMessage : RemoteBackLinkMessage {
    std::optional<std::string> MailtoUrl;
    std::optional<std::string> Body;
};
struct OpenFileRemoteMessage : RemoteBackLinkMessage {
    std::optional<std::vector<std::string>> Extensions;
    std::int32_t MaxFileSize = RemoteBackLinkMessageContainer::MaxUploadFileSize;
};
struct StreamingClientFileTransferMessage : RemoteBackLinkMessage {
    std::optional<std::string> FileName;
    std::int32_t Length = 0;
    std::optional<Base64Bytes> Data;
    // The data is there and as long as `Length` says; otherwise the error says what came.
    bool Validate() override;
};
struct StreamingClientUploadMessage : StreamingClientFileTransferMessage {};
struct StreamingClientDownloadMessage : StreamingClientFileTransferMessage {
    std::optional<std::string> MimeType;
};
struct RemoteApiCommandMessage : RemoteBackLinkMessage {
    std::optional<std::string> Command;
};
struct RemoteApiResponseMessage : RemoteBackLinkMessage {
    std::optional<std::string> ReferrerId;
    std::optional<std::string> Json;
};
struct UiFocusInfoMessage : RemoteBackLinkMessage {
    bool isInputField = false;
    std::int64_t timestampUtc = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    std::optional<std::string> text;
};

// The class name a message travels under.
template <class T>
struct MessageName;

// A new transfer id: 32 lower-case hexadecimal digits, grouped 8-4-4-4-12.
std::string NewTransferId();

// Cutting messages into envelopes and putting envelopes back together.
namespace DataChannelMessageFactory {

// The envelopes of one JSON text; `next` is called once per envelope, in order, so that a large
// transfer never holds all envelope texts at once. A piece ends only between characters (counted in
// UTF-16 units, at most MaxChunkSize of them).
void SerializeJson(std::string_view messageType, const std::string& json,
                   const std::function<void(std::string envelope)>& next);

template <class T>
void SerializeMessage(const T& message, const std::function<void(std::string envelope)>& next) {
    SerializeJson(MessageName<T>::Value, signalling::ToJsonText(message), next);
}

// One received frame as an envelope; none (logged) when it is none.
std::optional<RemoteBackLinkMessageContainer> DeserializeMessageContainer(
    std::span<const std::uint8_t> bytes, const signalling::SignalingLog& log);

// The joined inner JSON of envelopes of one type, in index order; the error text when the types differ.
struct JoinedJson {
    std::string Json;
    std::optional<std::string> Error;
};
JoinedJson JoinEnvelopes(const std::vector<RemoteBackLinkMessageContainer>& containers,
                         std::string_view name);

template <class T>
T DeserializeMessage(const std::vector<RemoteBackLinkMessageContainer>& containers,
                     const signalling::SignalingLog& log);
template <class T>
T DeserializeMessage(const RemoteBackLinkMessageContainer& container, const signalling::SignalingLog& log) {
    return DeserializeMessage<T>(std::vector<RemoteBackLinkMessageContainer>{container}, log);
}

// Logs the error and makes the empty message that carries it.
void LogMessageError(const signalling::SignalingLog& log, const std::string& text, const std::string& cause);

template <class T>
T DeserializeMessage(const std::vector<RemoteBackLinkMessageContainer>& containers,
                     const signalling::SignalingLog& log) {
    const std::string name = MessageName<T>::Value;
    JoinedJson joined = JoinEnvelopes(containers, name);
    std::string error;
    std::string cause;
    if (joined.Error) {
        error = *joined.Error;
    } else if (joined.Json.empty()) {
        error = "Cannot deserialize inner message of type '" + name + "' because JSON is empty";
    } else {
        try {
            T message = signalling::FromJsonText<T>(joined.Json);
            message.Validate();
            return message;
        } catch (const std::exception& exception) {
            error = "Failed to deserialize '" + name + "' out of " + std::to_string(joined.Json.size()) +
                    " bytes! Cannot deserialize inner message";
            cause = exception.what();
        }
    }
    LogMessageError(log, error, cause);
    T empty;
    empty.ErrorMessage = error;
    return empty;
}

}  // namespace DataChannelMessageFactory

// The content types of files sent to the client.
namespace MimeTypeMapping {

// The content type of a file extension (with its point, any case); `fallbackType` for others.
std::string GuessMimeType(std::string_view extension, std::string_view fallbackType);

}  // namespace MimeTypeMapping

}  // namespace qzr::remote::streaming

namespace qzr::remote::signalling {

#define QZR_BASE(R)                                                 \
    MakeField("TimeStamp", &R::TimeStamp), MakeField("Id", &R::Id), \
        MakeField("ErrorMessage", &R::ErrorMessage)
#define QZR_FIELD(R, member) MakeField(#member, &R::member)

template <>
struct Schema<streaming::RemoteBackLinkMessageContainer> {
    using R = streaming::RemoteBackLinkMessageContainer;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, MessageType), QZR_FIELD(R, Json), QZR_FIELD(R, TransferId),
                        QZR_FIELD(R, ChunkIndex), QZR_FIELD(R, TotalChunkCount));
};
template <>
struct Schema<streaming::OpenBrowserWindowRemoteMessage> {
    using R = streaming::OpenBrowserWindowRemoteMessage;
    static constexpr auto Fields = std::make_tuple(QZR_BASE(R), QZR_FIELD(R, Url));
};
template <>
struct Schema<streaming::OpenMailToRemoteMessage> {
    using R = streaming::OpenMailToRemoteMessage;
    static constexpr auto Fields = std::make_tuple(QZR_BASE(R), QZR_FIELD(R, MailtoUrl), QZR_FIELD(R, Body));
};
template <>
struct Schema<streaming::OpenFileRemoteMessage> {
    using R = streaming::OpenFileRemoteMessage;
    static constexpr auto Fields =
        std::make_tuple(QZR_BASE(R), QZR_FIELD(R, Extensions), QZR_FIELD(R, MaxFileSize));
};
template <>
struct Schema<streaming::StreamingClientUploadMessage> {
    using R = streaming::StreamingClientUploadMessage;
    static constexpr auto Fields =
        std::make_tuple(QZR_BASE(R), QZR_FIELD(R, FileName), QZR_FIELD(R, Length), QZR_FIELD(R, Data));
};
template <>
struct Schema<streaming::StreamingClientDownloadMessage> {
    using R = streaming::StreamingClientDownloadMessage;
    static constexpr auto Fields = std::make_tuple(QZR_BASE(R), QZR_FIELD(R, FileName), QZR_FIELD(R, Length),
                                                   QZR_FIELD(R, Data), QZR_FIELD(R, MimeType));
};
template <>
struct Schema<streaming::RemoteApiCommandMessage> {
    using R = streaming::RemoteApiCommandMessage;
    static constexpr auto Fields = std::make_tuple(QZR_BASE(R), QZR_FIELD(R, Command));
};
template <>
struct Schema<streaming::RemoteApiResponseMessage> {
    using R = streaming::RemoteApiResponseMessage;
    static constexpr auto Fields = std::make_tuple(QZR_BASE(R), QZR_FIELD(R, ReferrerId), QZR_FIELD(R, Json));
};
template <>
struct Schema<streaming::UiFocusInfoMessage> {
    using R = streaming::UiFocusInfoMessage;
    static constexpr auto Fields =
        std::make_tuple(QZR_BASE(R), QZR_FIELD(R, isInputField), QZR_FIELD(R, timestampUtc), QZR_FIELD(R, x),
                        QZR_FIELD(R, y), QZR_FIELD(R, width), QZR_FIELD(R, height), QZR_FIELD(R, text));
};

#undef QZR_BASE
#undef QZR_FIELD

}  // namespace qzr::remote::signalling

namespace qzr::remote::streaming {

#define QZR_NAME(R)                              \
    template <>                                  \
    struct MessageName<R> {                      \
        static constexpr const char* Value = #R; \
    };
QZR_NAME(OpenBrowserWindowRemoteMessage)
QZR_NAME(OpenMailToRemoteMessage)
QZR_NAME(OpenFileRemoteMessage)
QZR_NAME(StreamingClientUploadMessage)
QZR_NAME(StreamingClientDownloadMessage)
QZR_NAME(RemoteApiCommandMessage)
QZR_NAME(RemoteApiResponseMessage)
QZR_NAME(UiFocusInfoMessage)

#undef QZR_NAME

}  // namespace qzr::remote::streaming
