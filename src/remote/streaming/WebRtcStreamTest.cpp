#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/json/OrderedJson.h"
#include "engine/input/BufferedInputProvider.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RemoteInput.h"
#include "remote/streaming/WebRtcStream.h"

namespace qzr::remote::streaming {
namespace {

using namespace std::chrono_literals;

// A browser-like receiving peer: offers to receive VP8 video and decodes what arrives.
class ReceivingPeer {
public:
    ReceivingPeer() {
        _bin = gst_pipeline_new("receiver");
        _webrtc = gst_element_factory_make("webrtcbin", "receiver-webrtc");
        g_object_set(_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        gst_bin_add(GST_BIN(_bin), _webrtc);
        g_signal_connect(_webrtc, "pad-added", G_CALLBACK(&ReceivingPeer::OnPadAdded), this);
        g_signal_connect(_webrtc, "on-ice-candidate", G_CALLBACK(&ReceivingPeer::OnIceCandidate), this);
        GstCaps* caps = gst_caps_from_string(
            "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_signal_emit_by_name(_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                              &transceiver);
        gst_caps_unref(caps);
        if (transceiver)
            gst_object_unref(transceiver);
        gst_element_set_state(_bin, GST_STATE_PLAYING);
    }
    ~ReceivingPeer() {
        gst_element_set_state(_bin, GST_STATE_NULL);
        for (auto& [label, channel] : _channels) {
            g_signal_handlers_disconnect_by_data(channel, this);
            gst_object_unref(channel);
        }
        g_signal_handlers_disconnect_by_data(_webrtc, this);
        gst_object_unref(_bin);
    }

    std::string CreateOffer() {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(_webrtc, "create-offer", nullptr, promise);
        gst_promise_wait(promise);
        GstWebRTCSessionDescription* offer = nullptr;
        gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                          &offer, nullptr);
        gst_promise_unref(promise);
        g_signal_emit_by_name(_webrtc, "set-local-description", offer, nullptr);
        gchar* text = gst_sdp_message_as_text(offer->sdp);
        std::string sdp = text;
        g_free(text);
        gst_webrtc_session_description_free(offer);
        return sdp;
    }
    void SetAnswer(const std::string& sdp) {
        GstSDPMessage* message = nullptr;
        gst_sdp_message_new_from_text(sdp.c_str(), &message);
        GstWebRTCSessionDescription* answer =
            gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
        g_signal_emit_by_name(_webrtc, "set-remote-description", answer, nullptr);
        gst_webrtc_session_description_free(answer);
    }
    void AddCandidate(const std::string& candidate, std::uint32_t mLineIndex) {
        g_signal_emit_by_name(_webrtc, "add-ice-candidate", mLineIndex, candidate.c_str());
    }

    // The connection's channels as the client makes them, before its offer.
    void CreateChannels() {
        for (const DataChannelSpec& spec : ConnectionChannels) {
            GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, TRUE, "negotiated",
                                                      G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT,
                                                      static_cast<gint>(spec.StreamId), nullptr);
            GstWebRTCDataChannel* channel = nullptr;
            const std::string label(spec.Label);
            g_signal_emit_by_name(_webrtc, "create-data-channel", label.c_str(), options, &channel);
            gst_structure_free(options);
            ASSERT_NE(channel, nullptr) << label;
            g_signal_connect(channel, "on-open", G_CALLBACK(&ReceivingPeer::OnChannelOpen), this);
            g_signal_connect(channel, "on-message-string", G_CALLBACK(&ReceivingPeer::OnChannelText), this);
            _channels[label] = channel;
        }
    }
    void SendText(const std::string& label, const std::string& text) {
        gst_webrtc_data_channel_send_string(_channels.at(label), text.c_str());
    }
    void SendBytes(const std::string& label, const std::vector<std::uint8_t>& bytes) {
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        gst_webrtc_data_channel_send_data(_channels.at(label), data);
        g_bytes_unref(data);
    }
    std::vector<std::string> Received() {
        std::lock_guard lock(_receivedLock);
        return _received;
    }

    std::function<void(const std::string&, std::uint32_t)> OnCandidate;
    // A channel opened or a message came (streaming thread).
    std::function<void()> OnChannelEvent;
    std::atomic<int> OpenChannels{0};
    std::atomic<int> Frames{0};
    std::atomic<std::uint32_t> LastCentrePixel{0};

private:
    static void OnIceCandidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        if (self->OnCandidate)
            self->OnCandidate(candidate, mLineIndex);
    }
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        GstElement* decode = gst_parse_bin_from_description(
            "rtpvp8depay ! vp8dec ! videoconvert ! video/x-raw,format=RGBA ! "
            "appsink name=sink emit-signals=true sync=false",
            TRUE, nullptr);
        gst_bin_add(GST_BIN(self->_bin), decode);
        gst_element_sync_state_with_parent(decode);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(decode), "sink");
        g_signal_connect(sink, "new-sample", G_CALLBACK(&ReceivingPeer::OnSample), self);
        gst_object_unref(sink);
        GstPad* sinkPad = gst_element_get_static_pad(decode, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }
    static GstFlowReturn OnSample(GstElement* sink, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (!sample)
            return GST_FLOW_OK;
        gint width = 0;
        gint height = 0;
        GstStructure* format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(format, "width", &width);
        gst_structure_get_int(format, "height", &height);
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (width > 0 && height > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
            if (at + 3 < map.size) {
                self->LastCentrePixel = (std::uint32_t{map.data[at]} << 16) |
                                        (std::uint32_t{map.data[at + 1]} << 8) | map.data[at + 2];
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        ++self->Frames;
        return GST_FLOW_OK;
    }

    static void OnChannelOpen(GstWebRTCDataChannel*, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        ++self->OpenChannels;
        if (self->OnChannelEvent)
            self->OnChannelEvent();
    }
    static void OnChannelText(GstWebRTCDataChannel*, gchar* text, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        {
            std::lock_guard lock(self->_receivedLock);
            self->_received.emplace_back(text ? text : "");
        }
        if (self->OnChannelEvent)
            self->OnChannelEvent();
    }

    GstElement* _bin = nullptr;
    GstElement* _webrtc = nullptr;
    std::map<std::string, GstWebRTCDataChannel*> _channels;
    std::mutex _receivedLock;
    std::vector<std::string> _received;
};

// The main thread's queue: calls from the streaming threads, run by the test while it waits.
class MainThreadQueue {
public:
    void Post(std::function<void()> call) {
        {
            std::lock_guard lock(_lock);
            _calls.push_back(std::move(call));
        }
        _wake.notify_one();
    }
    // Runs the queued calls until `done` holds; false when the deadline passes first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(_lock);
            if (_calls.empty() && !_wake.wait_until(lock, deadline, [&] { return !_calls.empty(); }))
                return done();
            auto call = std::move(_calls.front());
            _calls.pop_front();
            lock.unlock();
            call();
        }
        return true;
    }

private:
    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _calls;
};

void Connect(WebRtcStream& stream, ReceivingPeer& peer) {
    stream.OnAnswer = [&](const std::string& sdp) { peer.SetAnswer(sdp); };
    stream.OnLocalCandidate = [&](const std::string& candidate, std::uint32_t line) {
        peer.AddCandidate(candidate, line);
    };
    peer.OnCandidate = [&](const std::string& candidate, std::uint32_t line) {
        stream.AddRemoteCandidate(candidate, line);
    };
    stream.SetRemoteOffer(peer.CreateOffer());
}

TEST(WebRtcStreamTest, APeerThatOffersToReceiveVideoGetsTheFramesPushed) {
    WebRtcStream stream(
        {.Width = 320, .Height = 240, .FramesPerSecond = 30, .BitrateKbps = 1000, .StunServer = {}});
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    ReceivingPeer peer;
    std::mutex errorLock;
    std::string streamError;
    stream.OnError = [&](const std::string& text) {
        std::lock_guard lock(errorLock);
        streamError = text;
    };
    stream.OnAnswer = [&](const std::string& sdp) { peer.SetAnswer(sdp); };
    stream.OnLocalCandidate = [&](const std::string& candidate, std::uint32_t line) {
        peer.AddCandidate(candidate, line);
    };
    peer.OnCandidate = [&](const std::string& candidate, std::uint32_t line) {
        stream.AddRemoteCandidate(candidate, line);
    };
    stream.SetRemoteOffer(peer.CreateOffer());

    // An orange picture at a size other than the stream's: the pipeline scales it.
    VideoFrame frame{.Width = 160, .Height = 120, .Rgba = {}};
    for (int i = 0; i < frame.Width * frame.Height; ++i)
        frame.Rgba.insert(frame.Rgba.end(), {240, 120, 16, 255});
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (peer.Frames < 5 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(stream.PushFrame(frame));
        std::this_thread::sleep_for(33ms);  // the frame pace of a live source
    }
    {
        std::lock_guard lock(errorLock);
        EXPECT_EQ(streamError, "");
    }
    ASSERT_GE(peer.Frames, 5);
    const std::uint32_t pixel = peer.LastCentrePixel;
    EXPECT_NEAR(static_cast<int>(pixel >> 16), 240, 24);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 120, 24);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 16, 24);
}

TEST(WebRtcStreamTest, TheClientsPointerDragDrivesTheViewsInputAndItsCommandIsAnsweredOverTheChannel) {
    signalling::SignalingLog log;
    MainThreadQueue mainThread;
    std::vector<std::string> commands;
    auto connection = ConnectionDataChannels::Create(
        [&](std::function<void()> call) { mainThread.Post(std::move(call)); }, log,
        {.AllowRemoteApiCommands = true,
         .RunCommand =
             [&](const std::string& command, std::shared_ptr<RemoteCommandCallbackHandler> answer) {
                 commands.push_back(command);
                 answer->ResultCallback(R"({"ErrorCode":0,"ErrorMessage":null,"RequestId":12,"ResultData":"ok"})",
                                        std::nullopt);
             },
         .MayCommand = nullptr});
    engine::BufferedInputProvider view;
    std::unique_ptr<RemoteInput> input;
    connection->InputChannelOpened.Subscribe([&](std::shared_ptr<RemoteInputChannel> channel) {
        input = std::make_unique<RemoteInput>("connection", channel, log, RemoteInputHooks{}, &view,
                                              [] { return math::types::Vector2(320, 240); });
        input->SetAllowRemoteControl(true);
    });

    WebRtcStream stream({.Width = 320, .Height = 240, .FramesPerSecond = 30, .BitrateKbps = 500, .StunServer = {}});
    stream.OnDataChannel = [&](std::shared_ptr<IDataChannelTransport> channel) { connection->Attach(channel); };
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    ReceivingPeer peer;
    peer.OnChannelEvent = [&] { mainThread.Post([] {}); };
    peer.CreateChannels();
    Connect(stream, peer);
    ASSERT_TRUE(mainThread.RunUntil([&] {
        return peer.OpenChannels == 3 && input && connection->Commands() && connection->BackLink();
    }));

    // A drag with the left button from (40, 200) to (90, 150), top-left pixels of the picture.
    const auto mouse = [](std::int16_t x, std::int16_t y, std::uint8_t buttons) {
        std::vector<std::uint8_t> frame(6);
        frame[0] = 1;
        std::memcpy(&frame[1], &x, 2);  // little-endian here as on the wire
        std::memcpy(&frame[3], &y, 2);
        frame[5] = buttons;
        return frame;
    };
    peer.SendBytes("input", mouse(40, 200, 1));
    ASSERT_TRUE(mainThread.RunUntil([&] {
        view.BeginFrame();
        return view.GetMouseButton(0);
    }));
    EXPECT_EQ(view.mousePosition().x, 40);
    EXPECT_EQ(view.mousePosition().y, 239 - 200);
    peer.SendBytes("input", mouse(90, 150, 1));
    ASSERT_TRUE(mainThread.RunUntil([&] {
        view.BeginFrame();
        return view.mousePosition().x == 90;
    }));
    EXPECT_EQ(view.mousePosition().y, 239 - 150);
    EXPECT_TRUE(view.GetMouseButton(0));
    peer.SendBytes("input", mouse(90, 150, 0));
    ASSERT_TRUE(mainThread.RunUntil([&] {
        view.BeginFrame();
        return !view.GetMouseButton(0);
    }));

    RemoteApiCommandMessage command;
    command.Id = "from-the-browser";
    command.Command = R"({"Commands":[{"CommandType":"GetCameraPosition"}]})";
    SerializeMessage(command, [&](std::string envelope) { peer.SendText("command", envelope); });
    ASSERT_TRUE(mainThread.RunUntil([&] { return !peer.Received().empty(); }));
    EXPECT_EQ(commands, std::vector<std::string>{*command.Command});
    const std::string answer = peer.Received()[0];
    const auto container = DeserializeMessageContainer(
        {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()}, log);
    ASSERT_TRUE(container);
    const auto response = DeserializeMessage<RemoteApiResponseMessage>(*container, log);
    EXPECT_EQ(response.ReferrerId, "from-the-browser");
    EXPECT_EQ(core::OrderedJson::parse(*response.Json)["ResultData"], "ok");
    input.reset();
    RemoteInput::Destroy();
}

TEST(WebRtcStreamTest, BadInputIsRefused) {
    WebRtcStream stream({});
    VideoFrame frame{.Width = 2, .Height = 2, .Rgba = std::vector<std::uint8_t>(16)};
    EXPECT_FALSE(stream.PushFrame(frame));  // not started
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    frame.Rgba.resize(15);
    EXPECT_FALSE(stream.PushFrame(frame));
    std::string streamError;
    stream.OnError = [&](const std::string& text) { streamError = text; };
    stream.SetRemoteOffer("not a description");
    EXPECT_EQ(streamError, "The peer's offer is not a session description.");
}

}  // namespace
}  // namespace qzr::remote::streaming
