#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "remote/streaming/StreamingTestSupport.h"
#include "remote/streaming/WebRtcStream.h"

namespace qzr::remote::streaming {
namespace {

using namespace std::chrono_literals;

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
