#pragma once
// The streaming set-up: the factory makes the streaming component when the manager's configuration
// arrives (and anew, after a shutdown, when a streaming-only configuration changes); the component holds
// the signalling session and one video stream per browser connection; the blitter is the render
// controller's render target while clients are connected and hands the rendered picture to the streams at
// the video's frame rate. Main thread only, except where a member says otherwise.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "model/render/RenderController.h"
#include "remote/signalling/RenderStreamingConfig.h"
#include "remote/signalling/Signaling.h"
#include "remote/signalling/SignalingDtos.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RemoteInput.h"
#include "remote/streaming/RenderStreamingDebugging.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/streaming/VideoCadence.h"
#include "remote/streaming/WebRtcStream.h"

namespace qzr::platform {
class IBackchannel;
}

namespace qzr::remote::signalling {
class SignalingLog;
class SignalingSession;
}  // namespace qzr::remote::signalling

namespace qzr::remote::streaming {

struct StreamingCollaborators {
    RenderStreamingManager* Manager = nullptr;
    std::shared_ptr<platform::IBackchannel> Backchannel;
    const signalling::SignalingLog* Log = nullptr;
    // The external API's command entry (a JSON command message), for the commands the hub pushes (their
    // results go nowhere) and those of the clients' command channels (answered there).
    RemoteApiCommandEntry RunApiCommand;
    // The video of every connection.
    WebRtcStream::Options Video;
};

// The streaming component: signalling (the hub connector, or the polling REST client when web sockets are
// off), one WebRtcStream per connection, offers answered and candidates traded both ways.
class RenderStreaming : public std::enable_shared_from_this<RenderStreaming> {
public:
    RenderStreaming(StreamingCollaborators collaborators, signalling::RenderStreamingConfig config);
    virtual ~RenderStreaming();
    RenderStreaming(const RenderStreaming&) = delete;
    RenderStreaming& operator=(const RenderStreaming&) = delete;

    // Signs in and creates the session; offers are heard from then on.
    void Start(const std::string& sessionId, signalling::InstanceDescription instance);
    // Ends the streams and the session; `quitAction` runs once, when all is done.
    void ShutDown(std::function<void()> quitAction, bool reInit);
    // Hands a picture to every connection's stream.
    void PushFrame(const std::shared_ptr<const VideoFrame>& frame);
    std::size_t PeerCount() const { return _peers.size(); }
    signalling::SignalingSession* Session() { return _session.get(); }

private:
    // Runs `call` on the main thread while this component lives; from any thread.
    static void Post(std::weak_ptr<RenderStreaming> self, std::function<void(RenderStreaming&)> call);
    void AcceptOffer(const signalling::OfferDto& offer);
    void AddCandidates(const signalling::CandidateContainerDto& candidates);
    void SendAnswer(const std::string& connectionId, const std::string& sdp);
    void SendCandidate(const std::string& connectionId, const std::string& candidate,
                       std::uint32_t mLineIndex);
    void DropPeer(const std::string& connectionId, const std::string& reason);
    void DropAllPeers();
    core::Routine Run(std::string sessionId, signalling::InstanceDescription instance);
    // The hub connection was lost: its connections end and it is made again.
    void HubLost();
    core::Routine Rejoin();
    core::Routine Poll();
    core::Routine End(std::function<void()> quitAction);

    StreamingCollaborators _collaborators;
    signalling::RenderStreamingConfig _config;
    std::shared_ptr<signalling::SignalingSession> _session;
    signalling::InstanceDescription _instance;
    std::map<std::string, std::unique_ptr<WebRtcStream>> _peers;
    RenderStreamingDebugging _debugging;
    // Each connection's data channel endpoints and remote input.
    struct PeerChannels {
        std::shared_ptr<ConnectionDataChannels> Channels;
        std::unique_ptr<RemoteInput> Input;
        core::Event<const RenderStreamingConnectionInfo&>::Token ControlSubscription = 0;
    };
    std::shared_ptr<ConnectionDataChannels> MakeChannels(const std::string& connectionId);
    void DropChannels(const std::string& connectionId);
    void ChannelOpened(const std::string& connectionId, const std::string& label);
    std::map<std::string, PeerChannels> _peerChannels;
    core::RoutineHandle _run;
    core::RoutineHandle _end;
    bool _signalling = false;
    bool _shuttingDown = false;
    std::int64_t _pollFrom = 0;
};

// The streaming component of each signalling connector: the hub connector, or the polling REST client.
class RenderStreamingHub final : public RenderStreaming {
public:
    RenderStreamingHub(StreamingCollaborators collaborators, signalling::RenderStreamingConfig config);
};
class RenderStreamingPolling final : public RenderStreaming {
public:
    RenderStreamingPolling(StreamingCollaborators collaborators, signalling::RenderStreamingConfig config);
};

// While clients are connected: the render controller's render target, whose texture receives every
// frame's picture; at the video's frame rate the picture goes to the streaming component.
class LegacyPipelineRenderTextureBlitter final : public model::render::RenderController::IRenderTarget {
public:
    LegacyPipelineRenderTextureBlitter(RenderStreamingManager& manager, std::int32_t width,
                                       std::int32_t height, std::int32_t framesPerSecond);
    ~LegacyPipelineRenderTextureBlitter() override;

    void OnStreamingActive(bool active, bool remoteControl);
    std::shared_ptr<engine::RenderTexture> TargetTexture() const override;
    void PreRendering() override;
    void PostRendering() override;

    std::function<void(const std::shared_ptr<const VideoFrame>&)> OnFrame;

private:
    RenderStreamingManager& _manager;
    core::Event<bool, bool>::Token _subscription = 0;
    std::int32_t _width;
    std::int32_t _height;
    VideoCadence _cadence;
    mutable std::shared_ptr<engine::RenderTexture> _texture;
};

template <class Streaming>
std::shared_ptr<RenderStreaming> MakeStreaming(StreamingCollaborators collaborators,
                                               signalling::RenderStreamingConfig config) {
    return std::make_shared<Streaming>(std::move(collaborators), std::move(config));
}

class RenderStreamingFactory {
public:
    // Makes the streaming component of one connector.
    using StreamingTemplate = std::function<std::shared_ptr<RenderStreaming>(
        StreamingCollaborators collaborators, signalling::RenderStreamingConfig config)>;

    RenderStreamingFactory(StreamingCollaborators collaborators);
    ~RenderStreamingFactory();
    RenderStreamingFactory(const RenderStreamingFactory&) = delete;
    RenderStreamingFactory& operator=(const RenderStreamingFactory&) = delete;

    // The number of initialisations so far.
    static int Count();
    // The session id and the instance the signalling service hears about.
    void SetInstance(std::string sessionId, signalling::InstanceDescription instance);
    void OnConfigChanged(const RenderStreamingManager::ConfigPtr& current,
                         const RenderStreamingManager::ConfigPtr& previous);
    void Reinitialize();
    // A client's new resolution: the video (and the picture it is taken from) takes the client's size times
    // its pixel ratio, at most the largest video (MaxVideoWidth × MaxVideoHeight), and streaming starts anew.
    void OnResizeApp(const ReInitButtonClickEventArgs& eventArgs);
    static constexpr std::int32_t MaxVideoWidth = 1920;
    static constexpr std::int32_t MaxVideoHeight = 1080;
    const WebRtcStream::Options& Video() const { return _collaborators.Video; }
    const std::shared_ptr<RenderStreaming>& Current() const { return _renderStreaming; }
    LegacyPipelineRenderTextureBlitter& Blitter() { return *_blitter; }

    StreamingTemplate PollingConnectorTemplate = &MakeStreaming<RenderStreamingPolling>;
    StreamingTemplate HubConnectorTemplate = &MakeStreaming<RenderStreamingHub>;
    // The configuration's UseWebSocket; false without a configuration.
    bool UseHubConnector() const;
    const StreamingTemplate& ConnectorTemplate() const {
        return UseHubConnector() ? HubConnectorTemplate : PollingConnectorTemplate;
    }

private:
    core::Routine Initialize(double seconds);
    void MakeBlitter();
    void StartInitialization(double seconds);

    StreamingCollaborators _collaborators;
    core::Event<const RenderStreamingManager::ConfigPtr&, const RenderStreamingManager::ConfigPtr&>::Token
        _configSubscription = 0;
    core::Event<const ReInitButtonClickEventArgs&>::Token _resizeSubscription = 0;
    std::shared_ptr<RenderStreaming> _renderStreaming;
    std::unique_ptr<LegacyPipelineRenderTextureBlitter> _blitter;
    core::RoutineHandle _initialization;
    std::string _sessionId;
    signalling::InstanceDescription _instance;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace qzr::remote::streaming
