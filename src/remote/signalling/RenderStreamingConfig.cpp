#include "remote/signalling/RenderStreamingConfig.h"

#include <cmath>

#include "core/services/Globals.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/SignalingUtils.h"

namespace qzr::remote::signalling {

std::optional<RenderStreamingConfig> RenderStreamingConfig::FromDict(const Json& dictionary) {
    if (dictionary.is_null()) {
        return std::nullopt;
    }
    return FromJson<RenderStreamingConfig>(dictionary);
}

Json RenderStreamingConfig::ToDictionary() const {
    Json dictionary = Json::object();
    if (AutoConnect) {
        dictionary["UrlSignaling"] = UrlSignaling ? Json(*UrlSignaling) : Json(nullptr);
    }
    return dictionary;
}

Json RenderStreamingConfig::CreateFullConfigDictionary() const {
    Json dictionary = ToJson(*this);
    dictionary["IceServers"] = CreateIceServerEntries();
    return dictionary;
}

std::string RenderStreamingConfig::GetUriWithoutUserInfo() const {
    return UrlSignaling ? signalling::GetUriWithoutUserInfo(*UrlSignaling) : std::string();
}

std::int32_t RenderStreamingConfig::TokenExpiryMarginSeconds() const {
    return static_cast<std::int32_t>(std::ceil(static_cast<double>(SignalingInterval) * 3.0));
}

RenderStreamingInfo::RenderStreamingInfo(const SignalingLog& log, Clock clock)
    : _log(log), _clock(std::move(clock)) {
    _lastActionTimestamp = Now();
}

void RenderStreamingInfo::SetIsInUse(bool value) {
    if (_isInUse && !value) {
        IsAbandoned = true;
        _lastActionTimestamp = Now();
    }
    _isInUse = value;
}

std::int32_t RenderStreamingInfo::GpuIndex() const {
    return core::Globals::ForceDeviceIndex;
}

std::string RenderStreamingInfo::GpuDeviceId() const {
    return std::to_string(DeviceId) + "::" + std::to_string(VendorId);
}

std::string RenderStreamingInfo::InstanceId() const {
    return core::Globals::QzrInstanceId.value_or("");
}

std::string RenderStreamingInfo::ModelPath() const {
    return core::Globals::LoadedProjectPath;
}

std::int32_t RenderStreamingInfo::IdleTime() const {
    const auto idle = std::chrono::duration_cast<std::chrono::seconds>(Now() - _lastActionTimestamp).count();
    return static_cast<std::int32_t>(idle < 0 ? 0 : idle);
}

void RenderStreamingInfo::SetBlocked(const std::optional<std::string>& clientId, bool blocked) {
    _log.Debug(std::string("IsBlocked <- ") + (blocked ? "True" : "False") + " / " +
               Cut8(clientId.value_or("")));
    if (blocked) {
        _blockedTimestamp = _lastActionTimestamp = Now();
        ClientId = clientId;
    } else {
        ClientId.reset();
    }
}

void RenderStreamingInfo::UpdateFromConfig(const RenderStreamingConfig& config) {
    // The address may carry a user's name and password: the record is handed to other programs.
    UrlSignaling = config.GetUriWithoutUserInfo();
    UseSoftwareEncoder = config.UseSoftwareEncoder;
}

void RenderStreamingInfo::CheckBlockedStatus() {
    if (Now() - _blockedTimestamp > std::chrono::seconds(MaxBlockedTime) && IsBlocked()) {
        SetBlocked(std::nullopt, false);
    }
}

const Json& RenderStreamingInfo::ToDictionary() {
    const auto text = [](const std::optional<std::string>& value) {
        return value ? Json(*value) : Json(nullptr);
    };
    _responseData["InstanceId"] = InstanceId();
    _responseData["ModelPath"] = ModelPath();
    _responseData["HasSignalingConnection"] = HasSignalingConnection;
    _responseData["ClientId"] = text(ClientId);
    _responseData["IsInUse"] = _isInUse;
    _responseData["IsAbandoned"] = IsAbandoned;
    _responseData["UrlSignaling"] = UrlSignaling;
    _responseData["UseSoftwareEncoder"] = UseSoftwareEncoder;
    _responseData["ErrorMessage"] = text(ErrorMessage);
    _responseData["GpuIndex"] = GpuIndex();
    _responseData["GpuDeviceId"] = GpuDeviceId();
    _responseData["IdleTime"] = IdleTime();
    return _responseData;
}

}  // namespace qzr::remote::signalling
