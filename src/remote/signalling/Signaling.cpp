#include "remote/signalling/Signaling.h"

namespace qzr::remote::signalling {

Signaling::Signaling(const RenderStreamingConfig& config, std::shared_ptr<platform::IBackchannel> backchannel,
                     const SignalingLog& log)
    : _url(config.UrlSignaling.value_or("")),
      _backchannel(std::move(backchannel)),
      _log(log),
      _identity(std::make_shared<IdentityServiceConnection>(
          config.SignalingApiClientId, config.SignalingApiCredential, config.SignalingApiScope, _url,
          config.TokenExpiryMarginSeconds(), _backchannel, log)) {}

platform::BackchannelRequest Signaling::Request(platform::HttpMethod method, std::string url,
                                                const std::string& sessionId) const {
    platform::BackchannelRequest request;
    request.Method = method;
    request.Uri = std::move(url);
    if (!sessionId.empty() || method != platform::HttpMethod::Put) {
        request.Headers.emplace_back("Session-Id", sessionId);
    }
    return request;
}

template <class T>
std::shared_ptr<WebRequest> Signaling::Send(platform::BackchannelRequest request) {
    return SendWebRequest<T>(std::move(request), _identity, _backchannel, _log);
}

namespace {

template <class Record>
void AttachJson(platform::BackchannelRequest& request, const Record& record) {
    request.ContentType = "application/json";
    request.Content = ToJsonText(record);
}

}  // namespace

std::shared_ptr<WebRequest> Signaling::GetIceServers(const std::string& sessionId) {
    return Send<IceConfigDto>(Request(platform::HttpMethod::Get, _url + "/IceServers", sessionId));
}

std::shared_ptr<WebRequest> Signaling::Create(const std::string& sessionId, bool isReinitializing,
                                              const RenderStreamingConfig& config,
                                              const InstanceDescription& instance) {
    platform::BackchannelRequest request;
    request.Method = platform::HttpMethod::Put;
    request.Uri = _url + "/signaling";
    auto& headers = request.Headers;
    headers.emplace_back("streamingConnectionType", "server");
    headers.emplace_back("streamingConnectionHostName", instance.HostName);
    headers.emplace_back("streamingConnectionModel", instance.ModelPath);
    headers.emplace_back("streamingConnectionAllowScreenSharing",
                         config.AllowScreenSharing ? "True" : "False");
    headers.emplace_back("maxClientIdleTime", std::to_string(config.MaxClientIdleTime));
    if (isReinitializing) {
        headers.emplace_back("re-init", "true");
    }
    if (!sessionId.empty()) {
        headers.emplace_back("streamingConnectionId", sessionId);
    }
    return Send<CreateSessionDto>(std::move(request));
}

std::shared_ptr<WebRequest> Signaling::Delete(const std::string& sessionId, bool reInit) {
    platform::BackchannelRequest request;
    request.Method = platform::HttpMethod::Delete;
    request.Uri = _url + "/signaling";
    request.Headers.emplace_back("session-id", sessionId);
    if (reInit) {
        request.Headers.emplace_back("re-init", "true");
    }
    return Send<None>(std::move(request));
}

std::shared_ptr<WebRequest> Signaling::PostOffer(const std::string& sessionId,
                                                 const std::string& connectionId, const std::string& sdp) {
    auto request = Request(platform::HttpMethod::Post, _url + "/signaling/offer", sessionId);
    OfferReqData body;
    body.connectionId = connectionId;
    body.sdp = sdp;
    AttachJson(request, body);
    return Send<None>(std::move(request));
}

std::shared_ptr<WebRequest> Signaling::GetOffer(const std::string& sessionId, std::int64_t fromTime,
                                                int peerConnections) {
    auto request = Request(platform::HttpMethod::Get,
                           _url + "/signaling/offer?fromtime=" + std::to_string(fromTime), sessionId);
    request.Headers.emplace_back("ActivePeerConnections", std::to_string(peerConnections));
    return Send<OfferListDto>(std::move(request));
}

std::shared_ptr<WebRequest> Signaling::PostAnswer(const std::string& sessionId,
                                                  const std::string& connectionId, const std::string& sdp) {
    auto request = Request(platform::HttpMethod::Post, _url + "/signaling/answer", sessionId);
    AnswerReqData body;
    body.connectionId = connectionId;
    body.sdp = sdp;
    AttachJson(request, body);
    return Send<None>(std::move(request));
}

std::shared_ptr<WebRequest> Signaling::GetAnswer(const std::string& sessionId,
                                                 const std::string& /*connectionId*/, std::int64_t fromTime) {
    return Send<AnswerDto>(Request(platform::HttpMethod::Get,
                                   _url + "/signaling/answer?fromtime=" + std::to_string(fromTime),
                                   sessionId));
}

std::shared_ptr<WebRequest> Signaling::PostCandidate(const std::string& sessionId,
                                                     const std::string& connectionId,
                                                     const std::string& candidate, const std::string& sdpMid,
                                                     int sdpMLineIndex) {
    auto request = Request(platform::HttpMethod::Post, _url + "/signaling/candidate", sessionId);
    CandidateReqData body;
    body.connectionId = connectionId;
    body.candidate = candidate;
    body.sdpMid = sdpMid;
    body.sdpMLineIndex = sdpMLineIndex;
    AttachJson(request, body);
    return Send<None>(std::move(request));
}

std::shared_ptr<WebRequest> Signaling::GetCandidate(const std::string& sessionId, std::int64_t fromTime) {
    return Send<CandidateContainerListDto>(
        Request(platform::HttpMethod::Get, _url + "/signaling/candidate?fromtime=" + std::to_string(fromTime),
                sessionId));
}

std::shared_ptr<WebRequest> Signaling::PostPeerStatusUpdate(const std::string& sessionId, PeerStatus status) {
    auto request = Request(
        platform::HttpMethod::Post,
        _url + "/signaling/updatePeerStatus?status=" + std::to_string(static_cast<int>(status)), sessionId);
    request.Headers.emplace_back("Content-Type", "application/json");
    return Send<None>(std::move(request));
}

core::Routine Signaling::GetTokenAsIEnumerator() {
    auto token = std::make_shared<std::optional<TokenResponse>>();
    core::Routine fetch = _identity->GetTokenAsync(token);
    co_yield std::move(fetch);
}

}  // namespace qzr::remote::signalling
