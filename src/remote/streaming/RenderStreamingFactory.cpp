#include "remote/streaming/RenderStreamingFactory.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/time/Time.h"
#include "engine/render/RenderTexture.h"
#include "model/render/SuspendRendering.h"
#include "remote/signalling/MainThreadCall.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/SignalingSession.h"
#include "remote/signalling/SignalingUtils.h"
#include "remote/signalling/WebRequest.h"

namespace qzr::remote::streaming {

using signalling::Cut8;

namespace {

int g_count = 0;

// A routine that waits for a future to be ready, without blocking the frame.
template <class T>
bool Ready(std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

RenderStreaming::RenderStreaming(StreamingCollaborators collaborators,
                                 signalling::RenderStreamingConfig config)
    : _collaborators(std::move(collaborators)),
      _config(std::move(config)),
      _debugging(_collaborators.Log, _config.BitRateStatisticsInterval) {}

namespace {
signalling::RenderStreamingConfig WithConnector(signalling::RenderStreamingConfig config, bool hub) {
    config.UseWebSocket = hub;
    return config;
}
}  // namespace

RenderStreamingHub::RenderStreamingHub(StreamingCollaborators collaborators,
                                       signalling::RenderStreamingConfig config)
    : RenderStreaming(std::move(collaborators), WithConnector(std::move(config), true)) {}

RenderStreamingPolling::RenderStreamingPolling(StreamingCollaborators collaborators,
                                               signalling::RenderStreamingConfig config)
    : RenderStreaming(std::move(collaborators), WithConnector(std::move(config), false)) {}

RenderStreaming::~RenderStreaming() {
    core::ExecutionController::StopRoutine(_run);
    core::ExecutionController::StopRoutine(_end);
    // The streams first: their threads call back into the session's connection.
    while (!_peerChannels.empty()) {
        DropChannels(_peerChannels.begin()->first);
    }
    _peers.clear();
    if (_session && _session->Hub() != nullptr) {
        _session->Hub()->ResetHubConnection();
    }
    _session.reset();
    if (_signalling && _collaborators.Manager != nullptr) {
        _collaborators.Manager->ClearAll();
        _collaborators.Manager->SetSignalingStatus(false);
    }
}

void RenderStreaming::Post(std::weak_ptr<RenderStreaming> self, std::function<void(RenderStreaming&)> call) {
    // Called on the transport's threads too: the live executor takes it, if there still is one.
    core::ExecutionController::Post(
        std::make_shared<signalling::MainThreadCall>([self, call = std::move(call)] {
            if (std::shared_ptr<RenderStreaming> alive = self.lock()) {
                call(*alive);
            }
        }));
}

void RenderStreaming::Start(const std::string& sessionId, signalling::InstanceDescription instance) {
    const signalling::SignalingLog& log = *_collaborators.Log;
    _session = std::make_shared<signalling::SignalingSession>(_config, _collaborators.Backchannel, log);
    const std::weak_ptr<RenderStreaming> self = weak_from_this();
    // The hub's handlers run on its connection's thread: everything goes on to the main thread.
    _session->OnOffer = [self](const signalling::OfferDto& offer) {
        Post(self, [offer](RenderStreaming& streaming) { streaming.AcceptOffer(offer); });
    };
    _session->OnCandidate = [self](const signalling::CandidateContainerDto& candidates) {
        Post(self, [candidates](RenderStreaming& streaming) { streaming.AddCandidates(candidates); });
    };
    // The hub's commands come from the service this instance signed in to; they run only when the
    // configuration allows remote commands, and on the main thread like every other command.
    _session->OnApiCommand =
        [self, &log,
         allow = _config.AllowRemoteApiCommands &&
                 static_cast<bool>(_collaborators.RunApiCommand)](const std::string& command) {
            if (!allow) {
                log.Warning(
                    "A remote API command of the signalling hub is refused: remote API commands are not "
                    "allowed (AllowRemoteApiCommands)");
                return;
            }
            log.Debug("Remote API command of the signalling hub, " + std::to_string(command.size()) +
                      " characters");
            Post(self, [command](RenderStreaming& streaming) {
                streaming._collaborators.RunApiCommand(command, nullptr);
            });
        };
    // A lost hub connection ends the connections it brought and is made again.
    _session->OnHubClosed = [self] { Post(self, [](RenderStreaming& streaming) { streaming.HubLost(); }); };
    _instance = instance;
    _run = core::ExecutionController::StartRoutine(Run(sessionId, std::move(instance)));
}

void RenderStreaming::HubLost() {
    if (_shuttingDown) {
        return;
    }
    _collaborators.Log->Warning("The signalling hub closed the connection");
    DropAllPeers();
    if (_signalling) {
        _signalling = false;
        _collaborators.Manager->SetSignalingStatus(false);
    }
    core::ExecutionController::StopRoutine(_run);
    _run = core::ExecutionController::StartRoutine(Rejoin());
}

core::Routine RenderStreaming::Rejoin() {
    std::shared_ptr<signalling::SignalingSession> session = _session;
    {
        core::Routine reconnect = session->Reconnect(_instance);
        co_yield std::move(reconnect);
    }
    if (session->State() == signalling::SignalingSessionState::Ready && !_shuttingDown) {
        _signalling = true;
        _collaborators.Log->Debug("The signalling hub is connected again");
        _collaborators.Manager->SetSignalingStatus(true);
    }
}

core::Routine RenderStreaming::Run(std::string sessionId, signalling::InstanceDescription instance) {
    // The session lives in this routine's frame too: a shutdown that drops it waits for the routine.
    std::shared_ptr<signalling::SignalingSession> session = _session;
    {
        core::Routine run = session->Run(std::move(sessionId), std::move(instance));
        co_yield std::move(run);
    }
    if (session->State() != signalling::SignalingSessionState::Ready) {
        _collaborators.Manager->Info().ErrorMessage = session->Error();
        co_return;
    }
    _signalling = true;
    _collaborators.Manager->SetSignalingStatus(true);
    if (session->Rest() != nullptr) {
        core::Routine poll = Poll();
        co_yield std::move(poll);
    }
}

core::Routine RenderStreaming::Poll() {
    signalling::Signaling& rest = *_session->Rest();
    const signalling::SignalingLog& log = *_collaborators.Log;
    while (!_shuttingDown) {
        const std::int64_t from = _pollFrom;
        _pollFrom = signalling::DateTimeExtension::ToJsMilliseconds(std::chrono::system_clock::now());
        auto offers = rest.GetOffer(_session->SessionId(), from, static_cast<int>(_peers.size()));
        co_yield core::WaitUntil{[w = offers.get()] { return w->IsDone(); }};
        if (!signalling::HasAnyError(*offers, log)) {
            if (const auto* list = signalling::DownloadHandlerJsonOf<signalling::OfferListDto>(*offers)) {
                for (const signalling::OfferDto& offer : list->GetObject().offers) {
                    AcceptOffer(offer);
                }
            }
        }
        auto candidates = rest.GetCandidate(_session->SessionId(), from);
        co_yield core::WaitUntil{[w = candidates.get()] { return w->IsDone(); }};
        if (!signalling::HasAnyError(*candidates, log)) {
            if (const auto* list =
                    signalling::DownloadHandlerJsonOf<signalling::CandidateContainerListDto>(*candidates)) {
                for (const signalling::CandidateContainerDto& container : list->GetObject().candidates) {
                    AddCandidates(container);
                }
            }
        }
        co_yield core::WaitForSeconds{static_cast<double>(_config.SignalingInterval)};
    }
}

void RenderStreaming::AcceptOffer(const signalling::OfferDto& offer) {
    const signalling::SignalingLog& log = *_collaborators.Log;
    if (_shuttingDown || offer.connectionId.empty()) {
        return;
    }
    // Only a real session description makes a connection: anything else would count as a client.
    if (!WebRtcStream::IsSessionDescription(offer.sdp)) {
        log.Warning("The offer of connection " + Cut8(offer.connectionId) + " is no session description");
        return;
    }
    if (_peers.count(offer.connectionId) != 0) {
        DropPeer(offer.connectionId, "a new offer replaces it");
    }
    WebRtcStream::Options options = _collaborators.Video;
    const std::optional<signalling::IceConfigDto>& ice = _session->IceServers();
    if (ice) {
        for (const auto& server : ice->config.iceServers) {
            for (const std::string& url : server.urls) {
                if (options.StunServer.empty() && url.rfind("stun:", 0) == 0) {
                    options.StunServer = "stun://" + url.substr(5);
                }
            }
        }
    }
    auto stream = std::make_unique<WebRtcStream>(options);
    const std::string id = offer.connectionId;
    const std::weak_ptr<RenderStreaming> self = weak_from_this();
    // The stream's callbacks come on its own threads.
    stream->OnAnswer = [self, id](const std::string& sdp) {
        Post(self, [id, sdp](RenderStreaming& streaming) { streaming.SendAnswer(id, sdp); });
    };
    stream->OnLocalCandidate = [self, id](const std::string& candidate, std::uint32_t mLineIndex) {
        Post(self, [id, candidate, mLineIndex](RenderStreaming& streaming) {
            streaming.SendCandidate(id, candidate, mLineIndex);
        });
    };
    stream->OnError = [self, id](const std::string& error) {
        Post(self, [id, error](RenderStreaming& streaming) { streaming.DropPeer(id, error); });
    };
    const auto channels = MakeChannels(id);
    stream->OnDataChannel = [channels](std::shared_ptr<IDataChannelTransport> channel) {
        channels->Attach(channel);
    };
    stream->OnConnectionState = [self, id](const std::string& state) {
        Post(self, [id, state](RenderStreaming& streaming) {
            streaming._collaborators.Log->Debug("Connection " + Cut8(id) + ": " + state);
            if (state == "failed" || state == "closed") {
                streaming.DropPeer(id, "the connection " + state);
            }
        });
    };
    std::string error;
    if (!stream->Start(error)) {
        DropChannels(id);
        log.Error("The video stream for connection " + Cut8(id) + " cannot start: " + error);
        _collaborators.Manager->Info().ErrorMessage = error;
        return;
    }
    stream->SetRemoteOffer(offer.sdp);
    _peers[id] = std::move(stream);
    log.Debug("Answering the offer of connection " + Cut8(id));
    _collaborators.Manager->GetConnection(id);
}

std::shared_ptr<ConnectionDataChannels> RenderStreaming::MakeChannels(const std::string& connectionId) {
    DropChannels(connectionId);
    const std::weak_ptr<RenderStreaming> self = weak_from_this();
    RenderStreamingManager* manager = _collaborators.Manager;
    ConnectionDataChannels::Options options;
    options.AllowRemoteApiCommands = _config.AllowRemoteApiCommands;
    options.RunCommand = _collaborators.RunApiCommand;
    // Commands only from the client that holds remote control.
    options.MayCommand = [manager, connectionId] {
        return manager != nullptr && manager->HasConnection(connectionId) &&
               manager->GetConnection(connectionId).AllowRemoteControl();
    };
    auto channels = ConnectionDataChannels::Create(
        [self](std::function<void()> call) {
            Post(self, [call = std::move(call)](RenderStreaming&) { call(); });
        },
        *_collaborators.Log, std::move(options));
    channels->ChannelOpened.Subscribe([self, connectionId](const std::string& label) {
        const auto streaming = self.lock();
        if (streaming) {
            streaming->ChannelOpened(connectionId, label);
        }
    });
    _peerChannels[connectionId].Channels = channels;
    return channels;
}

void RenderStreaming::ChannelOpened(const std::string& connectionId, const std::string& label) {
    RenderStreamingManager* manager = _collaborators.Manager;
    const auto found = _peerChannels.find(connectionId);
    if (found == _peerChannels.end() || manager == nullptr || !manager->HasConnection(connectionId)) {
        return;
    }
    PeerChannels& peer = found->second;
    RenderStreamingConnectionInfo& connection = manager->GetConnection(connectionId);
    if (label == BackLinkChannel.Label) {
        connection.BackLink = peer.Channels->BackLink();
    } else if (label == CommandChannel.Label) {
        connection.HasCommandChannel = true;
    } else if (label == InputChannel.Label && !peer.Input) {
        RemoteInputHooks hooks;
        hooks.RequestRemoteControl = [manager](const std::string& id) { manager->RequestRemoteControl(id); };
        hooks.ForceResizeApp = [manager](const ReInitButtonClickEventArgs& args) {
            manager->ForceResizeApp(args);
        };
        hooks.FindTextField = [manager](math::types::Vector2 position) -> std::optional<RemoteTextField> {
            return manager->FindTextField ? manager->FindTextField(position) : std::nullopt;
        };
        hooks.TypeIntoFocusedField = [manager](const RemoteKeyEventArgs& key) {
            if (manager->TypeIntoFocusedField) {
                manager->TypeIntoFocusedField(key);
            }
        };
        peer.Input = std::make_unique<RemoteInput>(connectionId, peer.Channels->Input(), *_collaborators.Log,
                                                   std::move(hooks));
        // The client points at the video's picture, which is the view scaled.
        peer.Input->SetPictureSize(math::types::Vector2(static_cast<float>(_collaborators.Video.Width),
                                                        static_cast<float>(_collaborators.Video.Height)));
        // The connection record decides who holds remote control; the input follows it.
        RemoteInput* input = peer.Input.get();
        peer.ControlSubscription = manager->StreamingConnectionChanged.Subscribe(
            [input, connectionId](const RenderStreamingConnectionInfo& changed) {
                if (changed.Id == connectionId) {
                    input->SetAllowRemoteControl(changed.AllowRemoteControl());
                }
            });
        connection.SetRemoteInput(true);
        input->SetAllowRemoteControl(connection.AllowRemoteControl());
    }
    manager->StreamingConnectionChanged.Invoke(connection);
}

void RenderStreaming::DropChannels(const std::string& connectionId) {
    const auto found = _peerChannels.find(connectionId);
    if (found == _peerChannels.end()) {
        return;
    }
    PeerChannels peer = std::move(found->second);
    _peerChannels.erase(found);
    RenderStreamingManager* manager = _collaborators.Manager;
    if (peer.Input) {
        peer.Input->Reset();
        if (manager != nullptr) {
            manager->StreamingConnectionChanged.Unsubscribe(peer.ControlSubscription);
        }
    }
    if (manager != nullptr && manager->HasConnection(connectionId)) {
        manager->GetConnection(connectionId).SetRemoteInput(false);
    }
}

void RenderStreaming::AddCandidates(const signalling::CandidateContainerDto& candidates) {
    const auto peer = _peers.find(candidates.connectionId);
    if (peer == _peers.end()) {
        return;
    }
    for (const signalling::CandidateDto& candidate : candidates.candidates) {
        if (candidate.sdpMLineIndex >= 0) {
            peer->second->AddRemoteCandidate(candidate.candidate,
                                             static_cast<std::uint32_t>(candidate.sdpMLineIndex));
        }
    }
}

void RenderStreaming::SendAnswer(const std::string& connectionId, const std::string& sdp) {
    if (_peers.count(connectionId) == 0 || !_session) {
        return;
    }
    if (signalling::HubConnector* hub = _session->Hub()) {
        (void)hub->PostAnswer(_session->SessionId(), connectionId, sdp);
    } else if (signalling::Signaling* rest = _session->Rest()) {
        (void)rest->PostAnswer(_session->SessionId(), connectionId, sdp);
    }
}

void RenderStreaming::SendCandidate(const std::string& connectionId, const std::string& candidate,
                                    std::uint32_t mLineIndex) {
    if (_peers.count(connectionId) == 0 || !_session) {
        return;
    }
    const int index = static_cast<int>(mLineIndex);
    if (signalling::HubConnector* hub = _session->Hub()) {
        (void)hub->PostCandidate(_session->SessionId(), connectionId, candidate, "", index);
    } else if (signalling::Signaling* rest = _session->Rest()) {
        (void)rest->PostCandidate(_session->SessionId(), connectionId, candidate, "", index);
    }
}

void RenderStreaming::DropPeer(const std::string& connectionId, const std::string& reason) {
    const auto peer = _peers.find(connectionId);
    if (peer == _peers.end()) {
        return;
    }
    _collaborators.Log->Warning("Connection " + Cut8(connectionId) + " ends: " + reason);
    std::unique_ptr<WebRtcStream> stream = std::move(peer->second);
    _peers.erase(peer);
    DropChannels(connectionId);
    stream.reset();
    _collaborators.Manager->RemoveConnection(connectionId);
}

void RenderStreaming::DropAllPeers() {
    if (_peers.empty()) {
        return;
    }
    while (!_peerChannels.empty()) {
        DropChannels(_peerChannels.begin()->first);
    }
    _peers.clear();
    _collaborators.Manager->ClearAll();
}

void RenderStreaming::PushFrame(const std::shared_ptr<const VideoFrame>& frame) {
    for (auto& [id, stream] : _peers) {
        stream->PushFrame(frame);
    }
    if (_debugging.Due()) {
        std::map<std::string, RenderStreamingStats> figures;
        for (const auto& [id, stream] : _peers) {
            figures.emplace(id, stream->Stats());
        }
        _debugging.Report(figures);
    }
}

void RenderStreaming::ShutDown(std::function<void()> quitAction, bool reInit) {
    if (_shuttingDown) {
        return;
    }
    _shuttingDown = true;
    _collaborators.Log->Debug(reInit ? "Streaming shuts down to start again" : "Streaming shuts down");
    core::ExecutionController::StopRoutine(_run);
    _run = {};
    DropAllPeers();
    _end = core::ExecutionController::StartRoutine(End(std::move(quitAction)));
}

core::Routine RenderStreaming::End(std::function<void()> quitAction) {
    std::shared_ptr<signalling::SignalingSession> session = _session;
    if (session && session->State() == signalling::SignalingSessionState::Ready) {
        core::Routine end = session->End();
        co_yield std::move(end);
    }
    if (_signalling) {
        _signalling = false;
        _collaborators.Manager->SetSignalingStatus(false);
    }
    if (quitAction) {
        quitAction();
    }
}

LegacyPipelineRenderTextureBlitter::LegacyPipelineRenderTextureBlitter(RenderStreamingManager& manager,
                                                                       std::int32_t width,
                                                                       std::int32_t height,
                                                                       std::int32_t framesPerSecond)
    : _manager(manager), _width(width), _height(height), _cadence(framesPerSecond) {
    _subscription = _manager.StreamingActive.Subscribe(RenderStreamingManager::StreamingActiveDelegate(
        [this](bool active, bool remoteControl) { OnStreamingActive(active, remoteControl); }));
}

LegacyPipelineRenderTextureBlitter::~LegacyPipelineRenderTextureBlitter() {
    _manager.StreamingActive.Unsubscribe(_subscription);
    if (model::render::RenderController::RenderTarget() == this) {
        model::render::RenderController::SetRenderTarget(nullptr);
    }
}

void LegacyPipelineRenderTextureBlitter::OnStreamingActive(bool active, bool /*remoteControl*/) {
    if (active) {
        model::render::RenderController::SetRenderTarget(this);
        // The clients see the present picture at once, not the next change's.
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
    } else if (model::render::RenderController::RenderTarget() == this) {
        model::render::RenderController::SetRenderTarget(nullptr);
    }
}

std::shared_ptr<engine::RenderTexture> LegacyPipelineRenderTextureBlitter::TargetTexture() const {
    // Made in the first frame that draws into it, with the frame's graphics context current.
    if (!_texture) {
        _texture = std::make_shared<engine::RenderTexture>(_width, _height, 24, 1);
    }
    return _texture;
}

void LegacyPipelineRenderTextureBlitter::PreRendering() {
    // The clients watch the view as a user at the window would: its frame rate is not slowed down for
    // want of activity at the window while they are connected (this is the render target only then).
    model::render::SuspendRendering::ForceRunning();
}

void LegacyPipelineRenderTextureBlitter::PostRendering() {
    if (!_texture || !OnFrame) {
        return;
    }
    if (!_cadence.Take(core::Time::RealtimeSinceStartup())) {
        return;
    }
    // One picture for every client's stream, its bytes not copied again.
    OnFrame(std::make_shared<const VideoFrame>(CaptureTextureFrame(*_texture)));
}

RenderStreamingFactory::RenderStreamingFactory(StreamingCollaborators collaborators)
    : _collaborators(std::move(collaborators)) {
    RenderStreamingManager& manager = *_collaborators.Manager;
    _configSubscription = manager.ConfigChanged.Subscribe(RenderStreamingManager::ConfigChangedDelegate(
        [this](const RenderStreamingManager::ConfigPtr& current,
               const RenderStreamingManager::ConfigPtr& previous) { OnConfigChanged(current, previous); }));
    _resizeSubscription = manager.ResizeApp.Subscribe(
        [this](const ReInitButtonClickEventArgs& eventArgs) { OnResizeApp(eventArgs); });
    MakeBlitter();
}

void RenderStreamingFactory::MakeBlitter() {
    RenderStreamingManager& manager = *_collaborators.Manager;
    _blitter.reset();
    _blitter = std::make_unique<LegacyPipelineRenderTextureBlitter>(manager, _collaborators.Video.Width,
                                                                    _collaborators.Video.Height,
                                                                    _collaborators.Video.FramesPerSecond);
    _blitter->OnFrame = [this](const std::shared_ptr<const VideoFrame>& frame) {
        if (_renderStreaming) {
            _renderStreaming->PushFrame(frame);
        }
    };
    if (!manager.ConnectionIds().empty()) {
        _blitter->OnStreamingActive(true, manager.HasRemoteControl());
    }
}

void RenderStreamingFactory::OnResizeApp(const ReInitButtonClickEventArgs& eventArgs) {
    const double ratio = eventArgs.DevicePixelRatio > 0 ? eventArgs.DevicePixelRatio : 1.0;
    // Even sizes: the encoder's colour planes are half the picture's size.
    const auto even = [](double value, std::int32_t largest) {
        return std::max<std::int32_t>(2, std::min(static_cast<std::int32_t>(value), largest) & ~1);
    };
    const std::int32_t width = even(ratio * eventArgs.Width, MaxVideoWidth);
    const std::int32_t height = even(ratio * eventArgs.Height, MaxVideoHeight);
    _collaborators.Log->Debug("Re-initializing with new resolution: width = " + std::to_string(width) +
                              " / height = " + std::to_string(height));
    // The window goes to the new size in windowed mode, as far as the display holds it.
    if (_collaborators.Manager->ResizeWindow) {
        _collaborators.Manager->ResizeWindow(width, height);
    }
    if (width != _collaborators.Video.Width || height != _collaborators.Video.Height) {
        _collaborators.Video.Width = width;
        _collaborators.Video.Height = height;
        MakeBlitter();
    }
    Reinitialize();
}

RenderStreamingFactory::~RenderStreamingFactory() {
    _collaborators.Manager->ConfigChanged.Unsubscribe(_configSubscription);
    _collaborators.Manager->ResizeApp.Unsubscribe(_resizeSubscription);
    core::ExecutionController::StopRoutine(_initialization);
    _renderStreaming.reset();
    _blitter.reset();
    RenderStreamingPlatform::FinalizeWebRTC();
}

int RenderStreamingFactory::Count() {
    return g_count;
}

void RenderStreamingFactory::SetInstance(std::string sessionId, signalling::InstanceDescription instance) {
    _sessionId = std::move(sessionId);
    _instance = std::move(instance);
}

void RenderStreamingFactory::OnConfigChanged(const RenderStreamingManager::ConfigPtr& current,
                                             const RenderStreamingManager::ConfigPtr& previous) {
    if (!current) {
        return;
    }
    if (previous && previous->AutoConnect) {
        _collaborators.Log->Debug("Re-initializing because of config change");
        Reinitialize();
        return;
    }
    StartInitialization(0.0);
}

void RenderStreamingFactory::Reinitialize() {
    if (!_renderStreaming) {
        return;
    }
    // The component is dropped at the next step, not inside its own shutdown routine.
    std::weak_ptr<RenderStreaming> ending = _renderStreaming;
    _renderStreaming->ShutDown(
        [ending, alive = std::weak_ptr<int>(_alive), this] {
            core::ExecutionController::Post(
                std::make_shared<signalling::MainThreadCall>([ending, alive, this] {
                    if (alive.expired()) {
                        return;
                    }
                    if (!ending.expired() && _renderStreaming == ending.lock()) {
                        _renderStreaming.reset();
                    }
                    StartInitialization(2.0);
                }));
        },
        true);
}

void RenderStreamingFactory::StartInitialization(double seconds) {
    core::ExecutionController::StopRoutine(_initialization);
    _initialization = core::ExecutionController::StartRoutine(Initialize(seconds));
}

bool RenderStreamingFactory::UseHubConnector() const {
    const RenderStreamingManager::ConfigPtr& config = _collaborators.Manager->Config();
    return config && config->UseWebSocket;
}

core::Routine RenderStreamingFactory::Initialize(double seconds) {
    // The component before is ended here, not left running beside the new one.
    _renderStreaming.reset();
    if (seconds > 0.0) {
        co_yield core::WaitForSeconds{seconds};
    }
    const RenderStreamingManager::ConfigPtr& config = _collaborators.Manager->Config();
    if (!config) {
        co_return;
    }
    ++g_count;
    _renderStreaming = ConnectorTemplate()(_collaborators, *config);
    _renderStreaming->Start(_sessionId, _instance);
}

}  // namespace qzr::remote::streaming
