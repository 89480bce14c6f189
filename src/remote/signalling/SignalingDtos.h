#pragma once

// The records the signalling service, its hub and the instance watchdog exchange with a streaming
// instance, under their JSON names (mixed case is part of the format), and the hub's method names.

#include <cstdint>
#include <string>
#include <vector>

#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::signalling {

enum class StatusLogLevel : std::int32_t { Error = 0, Warning = 1, Info = 2, Debug = 3 };
enum class PeerStatus : std::int32_t { Offline = 0, Connecting = 1, Connected = 2, Failed = 3 };

// Responses carry an error text of a failed operation.
struct BaseDto {
    std::string errorMessage;
    bool HasError() const { return !errorMessage.empty(); }
    static const BaseDto& Ok();
};

// Stands for a response without body.
struct None {};

struct NewSessionRequestDto {
    std::string streamingConnectionId;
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
struct StatusUpdateDto : BaseDto {
    std::string message;
    std::string Code;
    StatusLogLevel LogLevel = StatusLogLevel::Error;
};

struct OfferReqData {
    std::string connectionId;
    std::string sdp;
    std::string targetSessionId;
};
struct OfferDto : BaseDto {
    std::string connectionId;
    std::string sdp;
};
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
struct CandidateReqData {
    std::string connectionId;
    std::string candidate;
    std::string sdpMid;
    std::int32_t sdpMLineIndex = 0;
};
struct CandidateDto : BaseDto {
    std::string candidate;
    std::string sdpMid;
    std::int32_t sdpMLineIndex = 0;
};
struct CandidateContainerDto : BaseDto {
    std::string connectionId;
    std::vector<CandidateDto> candidates;
};
struct CandidateContainerListDto : BaseDto {
    std::vector<CandidateContainerDto> candidates;
};
struct IceServerDefinitionDto {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
    std::string credentialType = "Password";
};
struct IceConfigContainerDto {
    std::string sdpSemantics;
    std::vector<IceServerDefinitionDto> iceServers;
};
struct IceConfigDto : BaseDto {
    IceConfigContainerDto config;
};

struct StartQzrInstanceDto : BaseDto {
    std::string WatchdogId;
    std::string ModelPath;
    std::string ClientId;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
struct StartConnectionDto : BaseDto {
    std::string QzrInstanceId;
    std::string ClientId;
    bool IsCancelled = false;
};
struct QuitInstanceDto : BaseDto {
    std::string WatchdogId;
    std::string QzrInstanceId;
};
struct HealthCheckDto : BaseDto {
    std::string HealthCheckId;
};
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
    std::int64_t size = 0;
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
inline constexpr const char* GetOffer = "GetOffer";
inline constexpr const char* GetAnswer = "GetAnswer";
inline constexpr const char* GetCandidate = "GetCandidate";
inline constexpr const char* GetRemoteLogMessage = "GetRemoteLogMessage";
inline constexpr const char* GetQzrApiCommand = "GetQzrApiCommand";
inline constexpr const char* StartConnection = "StartConnection";
}  // namespace hub

#define QZR_FIELD(Record, member) MakeField(#member, &Record::member)
#define QZR_ERROR(Record) MakeField("errorMessage", &Record::errorMessage)

template <>
struct Schema<BaseDto> {
    static constexpr auto Fields = std::make_tuple(QZR_ERROR(BaseDto));
};
template <>
struct Schema<None> {
    static constexpr auto Fields = std::make_tuple();
};
template <>
struct Schema<NewSessionRequestDto> {
    using R = NewSessionRequestDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, streamingConnectionId), QZR_FIELD(R, streamingConnectionType),
                        QZR_FIELD(R, targetSessionId), QZR_FIELD(R, maxClientIdleTime),
                        QZR_FIELD(R, streamingConnectionHostName), QZR_FIELD(R, streamingConnectionModel),
                        QZR_FIELD(R, streamingConnectionAllowScreenSharing), QZR_FIELD(R, reInit));
};
template <>
struct Schema<CreateSessionDto> {
    using R = CreateSessionDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, sessionId), QZR_FIELD(R, maxIdleTime), QZR_ERROR(R));
};
template <>
struct Schema<DeleteSessionRequestDto> {
    using R = DeleteSessionRequestDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, sessionId), QZR_FIELD(R, reInit));
};
template <>
struct Schema<CreateConnectionDto> {
    using R = CreateConnectionDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, connectionId), QZR_ERROR(R));
};
template <>
struct Schema<CloseWindowReqData> {
    using R = CloseWindowReqData;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, sessionId), QZR_FIELD(R, targetId));
};
template <>
struct Schema<PingReqData> {
    using R = PingReqData;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, connectionId));
};
template <>
struct Schema<StatusUpdateDto> {
    using R = StatusUpdateDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, message), QZR_FIELD(R, Code), QZR_FIELD(R, LogLevel), QZR_ERROR(R));
};
template <>
struct Schema<OfferReqData> {
    using R = OfferReqData;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, connectionId), QZR_FIELD(R, sdp), QZR_FIELD(R, targetSessionId));
};
template <>
struct Schema<OfferDto> {
    using R = OfferDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, connectionId), QZR_FIELD(R, sdp), QZR_ERROR(R));
};
template <>
struct Schema<OfferListDto> {
    using R = OfferListDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, offers), QZR_ERROR(R));
};
template <>
struct Schema<AnswerReqData> {
    using R = AnswerReqData;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, connectionId), QZR_FIELD(R, sdp));
};
template <>
struct Schema<AnswerDto> {
    using R = AnswerDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, connectionId), QZR_FIELD(R, sdp), QZR_ERROR(R));
};
template <>
struct Schema<AnswerListDto> {
    using R = AnswerListDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, answers), QZR_ERROR(R));
};
template <>
struct Schema<CandidateReqData> {
    using R = CandidateReqData;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, connectionId), QZR_FIELD(R, candidate),
                                                   QZR_FIELD(R, sdpMid), QZR_FIELD(R, sdpMLineIndex));
};
template <>
struct Schema<CandidateDto> {
    using R = CandidateDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, candidate), QZR_FIELD(R, sdpMid),
                                                   QZR_FIELD(R, sdpMLineIndex), QZR_ERROR(R));
};
template <>
struct Schema<CandidateContainerDto> {
    using R = CandidateContainerDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, connectionId), QZR_FIELD(R, candidates), QZR_ERROR(R));
};
template <>
struct Schema<CandidateContainerListDto> {
    using R = CandidateContainerListDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, candidates), QZR_ERROR(R));
};
template <>
struct Schema<IceServerDefinitionDto> {
    using R = IceServerDefinitionDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, urls), QZR_FIELD(R, username),
                                                   QZR_FIELD(R, credential), QZR_FIELD(R, credentialType));
};
template <>
struct Schema<IceConfigContainerDto> {
    using R = IceConfigContainerDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, sdpSemantics), QZR_FIELD(R, iceServers));
};
template <>
struct Schema<IceConfigDto> {
    using R = IceConfigDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, config), QZR_ERROR(R));
};
template <>
struct Schema<StartQzrInstanceDto> {
    using R = StartQzrInstanceDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, WatchdogId), QZR_FIELD(R, ModelPath), QZR_FIELD(R, ClientId),
                        QZR_FIELD(R, Width), QZR_FIELD(R, Height), QZR_ERROR(R));
};
template <>
struct Schema<StartConnectionDto> {
    using R = StartConnectionDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, QzrInstanceId), QZR_FIELD(R, ClientId),
                                                   QZR_FIELD(R, IsCancelled), QZR_ERROR(R));
};
template <>
struct Schema<QuitInstanceDto> {
    using R = QuitInstanceDto;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, WatchdogId), QZR_FIELD(R, QzrInstanceId), QZR_ERROR(R));
};
template <>
struct Schema<HealthCheckDto> {
    using R = HealthCheckDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, HealthCheckId), QZR_ERROR(R));
};
template <>
struct Schema<PutRequestInitData> {
    using R = PutRequestInitData;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, watchdogId), QZR_FIELD(R, maxInstanceCount),
                        QZR_FIELD(R, maxHardwareEncoderSessions), QZR_FIELD(R, HostName));
};
template <>
struct Schema<PutResponse> {
    using R = PutResponse;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, watchdogId), QZR_FIELD(R, watchdogToken));
};
template <>
struct Schema<PingData> {
    using R = PingData;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, WatchdogId));
};
template <>
struct Schema<ConfirmData> {
    using R = ConfirmData;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, Confirm));
};
template <>
struct Schema<AuthenticationSettingsDto> {
    using R = AuthenticationSettingsDto;
    static constexpr auto Fields = std::make_tuple(QZR_FIELD(R, authority));
};
template <>
struct Schema<ModelData> {
    using R = ModelData;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, name), QZR_FIELD(R, path), QZR_FIELD(R, size),
                        QZR_FIELD(R, lastModificationTimeUtc), QZR_FIELD(R, instancesCount));
};
template <>
struct Schema<QzrInstanceData> {
    using R = QzrInstanceData;
    static constexpr auto Fields =
        std::make_tuple(QZR_FIELD(R, model), QZR_FIELD(R, softwareEncoder), QZR_FIELD(R, id),
                        QZR_FIELD(R, hasSignalingConnection), QZR_FIELD(R, isInUse),
                        QZR_FIELD(R, isAbandoned), QZR_FIELD(R, isBlocked));
};

#undef QZR_FIELD
#undef QZR_ERROR

}  // namespace qzr::remote::signalling
