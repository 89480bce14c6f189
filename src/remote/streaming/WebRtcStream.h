#pragma once
// The instance's WebRTC side: the rendered picture as a VP8 video track, answering a browser's offer.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qzr::engine {
class RenderTexture;
}

namespace qzr::remote::streaming {

class IDataChannelTransport;

// One picture: width × height RGBA bytes, top row first.
struct VideoFrame {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// The figures of one video stream since it started: the pictures pushed, the frames the encoder gave out
// (which go on to the peer connection), their bytes, and the time from a picture's push to its encoded
// frame.
struct RenderStreamingStats {
    std::uint64_t FramesPushed = 0;
    std::uint64_t FramesSent = 0;
    std::uint64_t BytesSent = 0;
    // Over every frame sent; 0 before the first.
    double MeanEncodeLatencyMs = 0.0;
    double LastEncodeLatencyMs = 0.0;
};

// The screen's current picture (the offscreen target when headless), top row first.
VideoFrame CaptureScreenFrame();
// A texture's picture, top row first.
VideoFrame CaptureTextureFrame(engine::RenderTexture& texture);

// Whether the WebRTC stack of the streams is started, and whether it found the video encoder the streams
// use. Set by the first stream that starts; any thread.
class RenderStreamingPlatform {
public:
    static bool IsInitialized();
    static bool HasCodec();
    // Starts the stack (again after FinalizeWebRTC) and looks for the encoder; false with the cause in
    // `error` when the stack cannot start.
    static bool Initialize(std::string& error);
    // Forgets both when the stack is initialised; nothing otherwise.
    static void FinalizeWebRTC();
};

class WebRtcStream {
public:
    struct Options {
        std::int32_t Width = 1280;
        std::int32_t Height = 720;
        std::int32_t FramesPerSecond = 30;
        std::int32_t BitrateKbps = 4000;
        // "stun://host:port"; empty for host candidates only.
        std::string StunServer;
    };
    // Called on a streaming thread: post to the main thread before touching the program.
    std::function<void(const std::string& sdp)> OnAnswer;
    std::function<void(const std::string& candidate, std::uint32_t mLineIndex)> OnLocalCandidate;
    std::function<void(const std::string& error)> OnError;
    // Each of the connection's data channels, before it opens: the three this side creates at Start (set
    // this before) and any the peer announces. Called on the calling or a streaming thread.
    std::function<void(std::shared_ptr<IDataChannelTransport> channel)> OnDataChannel;
    // The peer connection's state as the ICE agent sees it: "checking", "connected", "completed",
    // "disconnected", "failed" or "closed".
    std::function<void(const std::string& state)> OnConnectionState;

    // Whether a text is a session description with at least one media section.
    static bool IsSessionDescription(const std::string& sdp);

    explicit WebRtcStream(Options options);
    ~WebRtcStream();
    WebRtcStream(const WebRtcStream&) = delete;
    WebRtcStream& operator=(const WebRtcStream&) = delete;

    // Builds and starts the pipeline; false with the cause in error when an element is missing.
    bool Start(std::string& error);
    void Stop();
    // The peer's offer; the answer comes back through OnAnswer.
    void SetRemoteOffer(const std::string& sdp);
    void AddRemoteCandidate(const std::string& candidate, std::uint32_t mLineIndex);
    // Queues one picture (a copy of its bytes); a frame of another size than the options' is scaled by the
    // pipeline.
    bool PushFrame(const VideoFrame& frame);
    // Queues one picture without copying it: the stream holds the frame until its pipeline is done with it.
    // One frame can go to several streams.
    bool PushFrame(std::shared_ptr<const VideoFrame> frame);
    const Options& GetOptions() const { return _options; }
    // The stream's figures so far (counted on the streaming threads); all 0 before it starts.
    RenderStreamingStats Stats() const;

private:
    struct Pipeline;
    Options _options;
    std::unique_ptr<Pipeline> _pipeline;
};

}  // namespace qzr::remote::streaming
