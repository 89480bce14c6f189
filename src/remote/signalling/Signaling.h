#pragma once

// The polling signalling client: one HTTP request per operation on the service's base address. Each
// operation starts its request and hands it back; the caller waits for it, checks it with HasAnyError
// and reads the record with DownloadHandlerJsonOf.

#include <cstdint>
#include <memory>
#include <string>

#include "remote/signalling/RenderStreamingConfig.h"
#include "remote/signalling/WebRequest.h"

namespace qzr::remote::signalling {

// What the session's creation tells the service about this instance, read on the main thread.
struct InstanceDescription {
    std::string HostName;
    // The data path of the loaded model package.
    std::string ModelPath;
};

class Signaling {
public:
    Signaling(const RenderStreamingConfig& config, std::shared_ptr<platform::IBackchannel> backchannel,
              const SignalingLog& log);

    const std::string& Url() const { return _url; }
    const std::shared_ptr<IdentityServiceConnection>& Identity() const { return _identity; }

    std::shared_ptr<WebRequest> GetIceServers(const std::string& sessionId);
    std::shared_ptr<WebRequest> Create(const std::string& sessionId, bool isReinitializing,
                                       const RenderStreamingConfig& config,
                                       const InstanceDescription& instance);
    std::shared_ptr<WebRequest> Delete(const std::string& sessionId, bool reInit);
    std::shared_ptr<WebRequest> PostOffer(const std::string& sessionId, const std::string& connectionId,
                                          const std::string& sdp);
    std::shared_ptr<WebRequest> GetOffer(const std::string& sessionId, std::int64_t fromTime,
                                         int peerConnections);
    std::shared_ptr<WebRequest> PostAnswer(const std::string& sessionId, const std::string& connectionId,
                                           const std::string& sdp);
    std::shared_ptr<WebRequest> GetAnswer(const std::string& sessionId, const std::string& connectionId,
                                          std::int64_t fromTime);
    std::shared_ptr<WebRequest> PostCandidate(const std::string& sessionId, const std::string& connectionId,
                                              const std::string& candidate, const std::string& sdpMid,
                                              int sdpMLineIndex);
    std::shared_ptr<WebRequest> GetCandidate(const std::string& sessionId, std::int64_t fromTime);
    std::shared_ptr<WebRequest> PostPeerStatusUpdate(const std::string& sessionId, PeerStatus status);
    // Fetches the token before the first request; ends raising nothing (the outcome is the identity's).
    core::Routine GetTokenAsIEnumerator();

private:
    template <class T>
    std::shared_ptr<WebRequest> Send(platform::BackchannelRequest request);
    platform::BackchannelRequest Request(platform::HttpMethod method, std::string url,
                                         const std::string& sessionId) const;

    std::string _url;
    std::shared_ptr<platform::IBackchannel> _backchannel;
    const SignalingLog& _log;
    std::shared_ptr<IdentityServiceConnection> _identity;
};

}  // namespace qzr::remote::signalling
