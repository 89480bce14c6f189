/*
 * Pairs plain records with Schema specialisations, tuples of JSON names and member pointers that
 * describe a record to the JSON code. The macros turn a member's own name into its JSON name, so
 * renaming a member changes the exchanged format. A new field needs both the member and an entry
 * in the record's schema, and the compiler does not notice when the entry is left out. Records
 * derived from BaseDto can also report an error, while the others are bare data. The method names
 * at the end of the records are plain text constants for calls in either direction.
 */
#pragma once

// The records the signalling service, its hub and the instance watchdog exchange with a streaming
// instance, under their JSON names (mixed case is part of the format), and the hub's method names.

#include <cstdint>
#include <string>
#include <vector>

#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::signalling {

// JSON carries the level as its number: "LogLevel":2 reads as Info. Smaller numbers are more
// severe, and renumbering would change the meaning of messages.
enum class StatusLogLevel : std::int32_t { Error = 0, Warning = 1, Info = 2, Debug = 3 };
// No record here has a field of this type; Signaling::PostPeerStatusUpdate takes it as an
// argument.
enum class PeerStatus : std::int32_t { Offline = 0, Connecting = 1, Connected = 2, Failed = 3 };

// Responses carry an error text of a failed operation.
struct BaseDto {
    // Empty means success, so a record built with its defaults reports no error.
    std::string errorMessage;
    bool HasError() const { return !errorMessage.empty(); }
    static const BaseDto& Ok();
};

// Stands for a response without body.
struct None {};

struct NewSessionRequestDto {
    std::string streamingConnectionId;
    // A request whose creator sets no type goes out as "client".
    std::string streamingConnectionType = "client";
    std::string targetSessionId;
    std::int32_t maxClientIdleTime = 0;
    std::string streamingConnectionHostName;
    std::string streamingConnectionModel;
    bool streamingConnectionAllowScreenSharing = false;
    bool reInit = false;
};
struct CreateSessionDto : BaseDto {
    std::string sessionId;
    std::int32_t maxIdleTime = 0;
};
struct DeleteSessionRequestDto {
    std::string sessionId;
    bool reInit = false;
};
struct CreateConnectionDto : BaseDto {
    std::string connectionId;
};
struct CloseWindowReqData {
    std::string sessionId;
    std::string targetId;
};
struct PingReqData {
    std::string connectionId;
};
// Code is a text even when it looks like a number, as in "200". A status built without a level
// counts as Error, the most severe one.
struct StatusUpdateDto : BaseDto {
    std::string message;
    std::string Code;
    StatusLogLevel LogLevel = StatusLogLevel::Error;
};

// An offer names a target session besides its connection; AnswerReqData has the connection alone.
struct OfferReqData {
    std::string connectionId;
    std::string sdp;
    std::string targetSessionId;
};
struct OfferDto : BaseDto {
    std::string connectionId;
    std::string sdp;
};
// The list and each offer in it have their own error text, so HasError on the list tells nothing
// about the single offers. The answer and candidate lists work the same way.
struct OfferListDto : BaseDto {
    std::vector<OfferDto> offers;
};
struct AnswerReqData {
    std::string connectionId;
    std::string sdp;
};
struct AnswerDto : BaseDto {
    std::string connectionId;
    std::string sdp;
};
struct AnswerListDto : BaseDto {
    std::vector<AnswerDto> answers;
};
// Sends a single candidate, which therefore has to name its connection itself.
struct CandidateReqData {
    std::string connectionId;
    std::string candidate;
    std::string sdpMid;
    std::int32_t sdpMLineIndex = 0;
};
// Has no connection id of its own: the enclosing container names the connection once for its
// candidates.
struct CandidateDto : BaseDto {
    std::string candidate;
    std::string sdpMid;
    std::int32_t sdpMLineIndex = 0;
};
struct CandidateContainerDto : BaseDto {
    std::string connectionId;
    std::vector<CandidateDto> candidates;
};
// The name "candidates" occurs on two levels: this list holds one container per entry, and the
// container's own list holds the candidates, as in
// {"candidates":[{"connectionId":"c-3","candidates":[...]}]}.
struct CandidateContainerListDto : BaseDto {
    std::vector<CandidateContainerDto> candidates;
};
struct IceServerDefinitionDto {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
    // Stays "Password" unless it is set.
    std::string credentialType = "Password";
};
struct IceConfigContainerDto {
    std::string sdpSemantics;
    std::vector<IceServerDefinitionDto> iceServers;
};
// The servers lie two levels down, at config.iceServers, while the error text stands beside
// config.
struct IceConfigDto : BaseDto {
    IceConfigContainerDto config;
};

struct StartQzrInstanceDto : BaseDto {
    // May be empty: the start event then counts as a broadcast instead of being meant for one
    // watchdog.
    std::string WatchdogId;
    std::string ModelPath;
    std::string ClientId;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
struct StartConnectionDto : BaseDto {
    std::string QzrInstanceId;
    std::string ClientId;
    // The same record reports a started and a cancelled connection, and this flag alone tells them
    // apart.
    bool IsCancelled = false;
};
struct QuitInstanceDto : BaseDto {
    std::string WatchdogId;
    std::string QzrInstanceId;
};
struct HealthCheckDto : BaseDto {
    std::string HealthCheckId;
};
// The id is spelled "watchdogId" here and in PutResponse, but "WatchdogId" in PingData. Both
// spellings are part of the format, so making them alike would break the exchange.
struct PutRequestInitData {
    std::string watchdogId;
    std::int32_t maxInstanceCount = 0;
    std::int32_t maxHardwareEncoderSessions = 0;
    std::string HostName;
};
struct PutResponse {
    std::string watchdogId;
    std::string watchdogToken;
};
struct PingData {
    std::string WatchdogId;
};
struct ConfirmData {
    bool Confirm = false;
};
// `authority` is the identity server's address; empty when the service needs no token.
struct AuthenticationSettingsDto {
    std::string authority;
};

struct ModelData {
    std::string name;
    std::string path;
    // 64 bits wide, so values above 2147483647 fit.
    std::int64_t size = 0;
    // Kept as the text that was exchanged; nothing here parses it into a time.
    std::string lastModificationTimeUtc;
    std::int32_t instancesCount = 0;
};
struct QzrInstanceData {
    ModelData model;
    bool softwareEncoder = false;
    std::string id;
    bool hasSignalingConnection = false;
    bool isInUse = false;
    bool isAbandoned = false;
    bool isBlocked = false;
};

// The methods the service's hub offers, called by name with positional JSON arguments.
struct ISignalingHub {
    // The constants are only names to pass to a hub call; the struct has no behaviour to
    // implement.
    static constexpr const char* CreateSession = "CreateSession";
    static constexpr const char* DeleteSession = "DeleteSession";
    static constexpr const char* PostClientWindowClosed = "PostClientWindowClosed";
    static constexpr const char* CancelLoading = "CancelLoading";
    static constexpr const char* IceServers = "IceServers";
    static constexpr const char* CreateConnection = "CreateConnection";
    static constexpr const char* PostOffer = "PostOffer";
    static constexpr const char* PostAnswer = "PostAnswer";
    static constexpr const char* PostCandidate = "PostCandidate";
    static constexpr const char* RemoteLogMessage = "RemoteLogMessage";
    static constexpr const char* UpdatePeerStatus = "UpdatePeerStatus";
};

// The methods the service calls on a streaming party or a watchdog.
namespace hub {
// These constants are the keys of the callback tables. They become std::string when they index a
// HubCallbacks map, so a lookup compares the text and not the pointer.
inline constexpr const char* GetOffer = "GetOffer";
inline constexpr const char* GetAnswer = "GetAnswer";
inline constexpr const char* GetCandidate = "GetCandidate";
// Stands in both tables with different argument forms: the party takes one status record, the
// watchdog also two texts.
inline constexpr const char* GetRemoteLogMessage = "GetRemoteLogMessage";
inline constexpr const char* GetQzrApiCommand = "GetQzrApiCommand";
inline constexpr const char* StartConnection = "StartConnection";
}  // namespace hub

// A record's schema: its fields in the order the service writes them (`QZR_FIELD(member)`, and
// `QZR_ERROR` for the base record's "errorMessage").
#define QZR_SCHEMA(Record, ...)                                      \
    template <>                                                      \
    struct Schema<Record> {                                          \
        using R = Record;                                            \
        static constexpr auto Fields = std::make_tuple(__VA_ARGS__); \
    }
// In OfferDto's schema QZR_FIELD(sdp) becomes MakeField("sdp", &R::sdp). R is the alias that
// QZR_SCHEMA declares, so the macro works only inside that one.
#define QZR_FIELD(member) MakeField(#member, &R::member)
// In a derived record &R::errorMessage is a pointer to a member of BaseDto, not of R, and it still
// applies to an R object. A record that does not derive from BaseDto fails to compile with it.
#define QZR_ERROR MakeField("errorMessage", &R::errorMessage)

// A schema has to follow its record's definition, because it takes member addresses, and must be
// declared before anything uses Schema for that record.
QZR_SCHEMA(BaseDto, QZR_ERROR);
template <>
struct Schema<None> {
    // An empty tuple: the record has no field to read or write.
    static constexpr auto Fields = std::make_tuple();
};
QZR_SCHEMA(NewSessionRequestDto, QZR_FIELD(streamingConnectionId), QZR_FIELD(streamingConnectionType),
           QZR_FIELD(targetSessionId), QZR_FIELD(maxClientIdleTime), QZR_FIELD(streamingConnectionHostName),
           QZR_FIELD(streamingConnectionModel), QZR_FIELD(streamingConnectionAllowScreenSharing),
           QZR_FIELD(reInit));
// The inherited error text is not picked up by itself. A record derived from BaseDto lists
// QZR_ERROR, at the end, or the text would be missing from its schema.
QZR_SCHEMA(CreateSessionDto, QZR_FIELD(sessionId), QZR_FIELD(maxIdleTime), QZR_ERROR);
QZR_SCHEMA(DeleteSessionRequestDto, QZR_FIELD(sessionId), QZR_FIELD(reInit));
QZR_SCHEMA(CreateConnectionDto, QZR_FIELD(connectionId), QZR_ERROR);
QZR_SCHEMA(CloseWindowReqData, QZR_FIELD(sessionId), QZR_FIELD(targetId));
QZR_SCHEMA(PingReqData, QZR_FIELD(connectionId));
QZR_SCHEMA(StatusUpdateDto, QZR_FIELD(message), QZR_FIELD(Code), QZR_FIELD(LogLevel), QZR_ERROR);
QZR_SCHEMA(OfferReqData, QZR_FIELD(connectionId), QZR_FIELD(sdp), QZR_FIELD(targetSessionId));
QZR_SCHEMA(OfferDto, QZR_FIELD(connectionId), QZR_FIELD(sdp), QZR_ERROR);
QZR_SCHEMA(OfferListDto, QZR_FIELD(offers), QZR_ERROR);
QZR_SCHEMA(AnswerReqData, QZR_FIELD(connectionId), QZR_FIELD(sdp));
QZR_SCHEMA(AnswerDto, QZR_FIELD(connectionId), QZR_FIELD(sdp), QZR_ERROR);
QZR_SCHEMA(AnswerListDto, QZR_FIELD(answers), QZR_ERROR);
QZR_SCHEMA(CandidateReqData, QZR_FIELD(connectionId), QZR_FIELD(candidate), QZR_FIELD(sdpMid),
           QZR_FIELD(sdpMLineIndex));
QZR_SCHEMA(CandidateDto, QZR_FIELD(candidate), QZR_FIELD(sdpMid), QZR_FIELD(sdpMLineIndex), QZR_ERROR);
// The elements of "candidates" are records themselves and are described by CandidateDto's own
// schema.
QZR_SCHEMA(CandidateContainerDto, QZR_FIELD(connectionId), QZR_FIELD(candidates), QZR_ERROR);
QZR_SCHEMA(CandidateContainerListDto, QZR_FIELD(candidates), QZR_ERROR);
QZR_SCHEMA(IceServerDefinitionDto, QZR_FIELD(urls), QZR_FIELD(username), QZR_FIELD(credential),
           QZR_FIELD(credentialType));
QZR_SCHEMA(IceConfigContainerDto, QZR_FIELD(sdpSemantics), QZR_FIELD(iceServers));
QZR_SCHEMA(IceConfigDto, QZR_FIELD(config), QZR_ERROR);
QZR_SCHEMA(StartQzrInstanceDto, QZR_FIELD(WatchdogId), QZR_FIELD(ModelPath), QZR_FIELD(ClientId),
           QZR_FIELD(Width), QZR_FIELD(Height), QZR_ERROR);
QZR_SCHEMA(StartConnectionDto, QZR_FIELD(QzrInstanceId), QZR_FIELD(ClientId), QZR_FIELD(IsCancelled),
           QZR_ERROR);
QZR_SCHEMA(QuitInstanceDto, QZR_FIELD(WatchdogId), QZR_FIELD(QzrInstanceId), QZR_ERROR);
QZR_SCHEMA(HealthCheckDto, QZR_FIELD(HealthCheckId), QZR_ERROR);
QZR_SCHEMA(PutRequestInitData, QZR_FIELD(watchdogId), QZR_FIELD(maxInstanceCount),
           QZR_FIELD(maxHardwareEncoderSessions), QZR_FIELD(HostName));
QZR_SCHEMA(PutResponse, QZR_FIELD(watchdogId), QZR_FIELD(watchdogToken));
QZR_SCHEMA(PingData, QZR_FIELD(WatchdogId));
QZR_SCHEMA(ConfirmData, QZR_FIELD(Confirm));
QZR_SCHEMA(AuthenticationSettingsDto, QZR_FIELD(authority));
QZR_SCHEMA(ModelData, QZR_FIELD(name), QZR_FIELD(path), QZR_FIELD(size), QZR_FIELD(lastModificationTimeUtc),
           QZR_FIELD(instancesCount));
QZR_SCHEMA(QzrInstanceData, QZR_FIELD(model), QZR_FIELD(softwareEncoder), QZR_FIELD(id),
           QZR_FIELD(hasSignalingConnection), QZR_FIELD(isInUse), QZR_FIELD(isAbandoned),
           QZR_FIELD(isBlocked));

#undef QZR_SCHEMA
#undef QZR_FIELD
#undef QZR_ERROR

}  // namespace qzr::remote::signalling
