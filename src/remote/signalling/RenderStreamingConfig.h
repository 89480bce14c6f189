#pragma once

// The settings of the render-streaming server mode (the configuration's "RenderStreaming" object) and
// the instance's status record, which the command API returns to the program that started the instance.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::signalling {

class SignalingLog;

struct RenderStreamingConfig {
    bool AutoConnect = false;
    bool UseWebSocket = true;
    bool AllowScreenSharing = false;
    bool QuitAfterDisconnect = true;
    std::int32_t QuitAfterDisconnectDelay = 2000;
    std::optional<std::string> UrlSignaling;
    bool UseSoftwareEncoder = false;
    bool BlockClientUploads = false;
    bool BlockClientDownloads = false;
    bool AllowRemoteApiCommands = false;
    float SignalingInterval = 2.0F;
    float EncoderInitializationWaitTime = 3.0F;
    std::int32_t MaxClientIdleTime = 0;
    std::int32_t BulkSendingSleepTime = 10;
    std::string SignalingApiClientId = "signaling-api";
    std::string SignalingApiScope = "tav_api";
    std::optional<std::string> SignalingApiCredential;
    // Kept; server certificates are checked by the standard rules all the same.
    bool IgnoreCertificateErrors = false;
    std::optional<std::uint64_t> EncodingMinBitrate;
    std::optional<std::uint64_t> EncodingMaxBitrate;
    std::int32_t BitRateStatisticsInterval = 0;

    // Keys matched without regard to case, defaults for missing ones; raises base::FormatError for a value
    // of the wrong kind. Null for null.
    static std::optional<RenderStreamingConfig> FromDict(const Json& dictionary);
    // What a saved configuration keeps: "UrlSignaling" alone in streaming-only mode, else nothing.
    Json ToDictionary() const;
    // Every member (absent ones as null) and "IceServers", for the media layer.
    Json CreateFullConfigDictionary() const;
    Json CreateIceServerEntries() const { return Json::array(); }
    // `UrlSignaling` without "user[:password]@" (for logs and the instance information).
    std::string GetUriWithoutUserInfo() const;
    // The token margin: three signalling intervals, rounded up to whole seconds.
    std::int32_t TokenExpiryMarginSeconds() const;
};

template <>
struct Schema<RenderStreamingConfig> {
    using R = RenderStreamingConfig;
#define QZR_FIELD(member) MakeField(#member, &R::member)
    static constexpr auto Fields = std::make_tuple(
        QZR_FIELD(AutoConnect), QZR_FIELD(UseWebSocket), QZR_FIELD(AllowScreenSharing),
        QZR_FIELD(QuitAfterDisconnect), QZR_FIELD(QuitAfterDisconnectDelay), QZR_FIELD(UrlSignaling),
        QZR_FIELD(UseSoftwareEncoder), QZR_FIELD(BlockClientUploads), QZR_FIELD(BlockClientDownloads),
        QZR_FIELD(AllowRemoteApiCommands), QZR_FIELD(SignalingInterval),
        QZR_FIELD(EncoderInitializationWaitTime), QZR_FIELD(MaxClientIdleTime),
        QZR_FIELD(BulkSendingSleepTime), QZR_FIELD(SignalingApiClientId), QZR_FIELD(SignalingApiScope),
        QZR_FIELD(SignalingApiCredential), QZR_FIELD(IgnoreCertificateErrors), QZR_FIELD(EncodingMinBitrate),
        QZR_FIELD(EncodingMaxBitrate), QZR_FIELD(BitRateStatisticsInterval));
#undef QZR_FIELD
};

// Who the instance is and how it is used. The clock is the caller's for tests.
class RenderStreamingInfo {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr int MaxBlockedTime = 40;

    explicit RenderStreamingInfo(const SignalingLog& log, Clock clock = {});

    bool IsInUse() const { return _isInUse; }
    // From in use to not in use: abandoned, and the idle clock starts again.
    void SetIsInUse(bool value);
    bool IsAbandoned = false;
    bool HasSignalingConnection = false;
    std::optional<std::string> ErrorMessage;
    // Without its user information.
    std::string UrlSignaling;
    bool UseSoftwareEncoder = false;
    std::optional<std::string> ClientId;

    std::int32_t GpuIndex() const;
    // "<device id>::<vendor id>", as the start-up learnt them from the graphics driver.
    std::string GpuDeviceId() const;
    std::string InstanceId() const;
    std::string ModelPath() const;
    bool IsBlocked() const { return ClientId.has_value() && !ClientId->empty(); }
    // Whole seconds since the record was made, the last lock or the end of the last use.
    std::int32_t IdleTime() const;

    void SetBlocked(const std::optional<std::string>& clientId, bool blocked);
    void UpdateFromConfig(const RenderStreamingConfig& config);
    // Releases a lock older than 40 s.
    void CheckBlockedStatus();
    // The same object on every call, filled afresh.
    const Json& ToDictionary();

    // The graphics device's ids, set by whoever knows them (the streaming set-up); 0 until then.
    std::uint32_t DeviceId = 0;
    std::uint32_t VendorId = 0;

private:
    std::chrono::system_clock::time_point Now() const {
        return _clock ? _clock() : std::chrono::system_clock::now();
    }

    const SignalingLog& _log;
    Clock _clock;
    Json _responseData = Json::object();
    bool _isInUse = false;
    std::chrono::system_clock::time_point _blockedTimestamp{};
    std::chrono::system_clock::time_point _lastActionTimestamp{};
};

}  // namespace qzr::remote::signalling
