/*
 * Runs WebRtcStream against a ReceivingPeer in the same process and checks the platform's start,
 * picture delivery, picture release, data channels and refused input. The tests that connect keep
 * one order: the stream starts, the callbacks are wired in both directions, and only then is the
 * peer's offer handed over, so that the answer and the candidates find their receivers. In the
 * data channel tests, work from the streaming threads is posted to a MainThreadQueue, which the
 * test thread drains while it waits for a condition.
 */
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/json/OrderedJson.h"
#include "engine/input/BufferedInputProvider.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RemoteInput.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/streaming/StreamingTestSupport.h"
#include "remote/streaming/WebRtcStream.h"

namespace qzr::remote::streaming {
namespace {

using namespace std::chrono_literals;

// The main thread's queue: calls from the streaming threads, run by the test while it waits.
class MainThreadQueue {
public:
    // The lock's scope ends before the notify, so the woken thread does not run into a mutex that
    // the posting thread still holds.
    void Post(std::function<void()> call) {
        {
            std::lock_guard lock(_lock);
            _calls.push_back(std::move(call));
        }
        _wake.notify_one();
    }
    // Runs the queued calls until `done` holds; false when the deadline passes first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        // Fixed once for the whole wait, so the calls run in between do not each start a new
        // limit; steady_clock is not moved by changes of the system time.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Asked on the waiting thread and without the lock, so `done` may freely read what the
        // queued calls have changed.
        while (!done()) {
            std::unique_lock lock(_lock);
            // Sleeps only while the queue is empty, and the predicate covers spurious wake-ups. A
            // false result means that the queue is still empty at the deadline; `done` is then
            // asked once more, because another thread may have made it true without posting a
            // call.
            if (_calls.empty() && !_wake.wait_until(lock, deadline, [&] { return !_calls.empty(); }))
                return done();
            auto call = std::move(_calls.front());
            _calls.pop_front();
            // Unlocked before the call runs: a call that posts again would otherwise lock a mutex
            // its own thread already holds, and the streaming threads would wait for as long as
            // the call takes.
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

// Wires both directions first and hands over the offer last, since the answer and the first
// candidates can arrive on a streaming thread as soon as the stream has the offer. The callbacks
// capture both objects by reference, so each must exist for as long as the other may call it.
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

TEST(WebRtcStreamTest, AStartingStreamStartsThePlatformWithItsEncoderAndFinalizingForgetsBothUntilTheNext) {
    // Other tests in the same process may have left the stack running, so the first round begins
    // by finalising it.
    RenderStreamingPlatform::FinalizeWebRTC();
    // The second round shows that a stream can bring the stack up again after it was finalised.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(RenderStreamingPlatform::IsInitialized());
        EXPECT_FALSE(RenderStreamingPlatform::HasCodec());
        {
            WebRtcStream stream(
                {.Width = 160, .Height = 120, .FramesPerSecond = 10, .BitrateKbps = 200, .StunServer = {}});
            std::string error;
            ASSERT_TRUE(stream.Start(error)) << error;
            EXPECT_TRUE(RenderStreamingPlatform::IsInitialized());
            EXPECT_TRUE(RenderStreamingPlatform::HasCodec());
        }
        // The stack stays up for the next stream until it is finalised.
        EXPECT_TRUE(RenderStreamingPlatform::IsInitialized());
        RenderStreamingPlatform::FinalizeWebRTC();
        // The second call finds nothing initialised and must leave it so; the next round's first
        // two checks depend on that.
        RenderStreamingPlatform::FinalizeWebRTC();
    }
}

TEST(WebRtcStreamTest, APeerThatOffersToReceiveVideoGetsTheFramesPushed) {
    WebRtcStream stream(
        {.Width = 320, .Height = 240, .FramesPerSecond = 30, .BitrateKbps = 1000, .StunServer = {}});
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    ReceivingPeer peer;
    // OnError runs on a streaming thread while the test thread reads the text, so both sides take
    // this lock.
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
    // Four bytes per pixel, opaque: 160 × 120 × 4 = 76800 bytes, the size that belongs to these
    // dimensions.
    for (int i = 0; i < frame.Width * frame.Height; ++i)
        frame.Rgba.insert(frame.Rgba.end(), {240, 120, 16, 255});
    // Pushed in turn as a copy and as the one frame the stream holds without copying it.
    const auto held = std::make_shared<const VideoFrame>(frame);
    // The number of pushes is left open, because how many pictures go by before the peer is
    // connected and decoding is not known beforehand; the loop ends at five decoded frames or
    // after 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; peer.Frames < 5 && std::chrono::steady_clock::now() < deadline; ++i) {
        ASSERT_TRUE(i % 2 == 0 ? stream.PushFrame(frame) : stream.PushFrame(held));
        std::this_thread::sleep_for(33ms);  // the frame pace of a live source
    }
    {
        std::lock_guard lock(errorLock);
        EXPECT_EQ(streamError, "");
    }
    ASSERT_GE(peer.Frames, 5);
    // The stream's own figures: every frame the peer decoded was encoded and sent, out of the pushed ones.
    const RenderStreamingStats stats = stream.Stats();
    // A picture dropped while it waits for the encoder counts as pushed but not as sent, so the
    // sent figure may be lower but never higher.
    EXPECT_GE(stats.FramesSent, 5U);
    EXPECT_LE(stats.FramesSent, stats.FramesPushed);
    EXPECT_GT(stats.BytesSent, stats.FramesSent) << "each frame has bytes";
    EXPECT_GT(stats.MeanEncodeLatencyMs, 0.0);
    EXPECT_LT(stats.MeanEncodeLatencyMs, 60000.0) << "a latency within the test's run";
    const std::uint32_t pixel = peer.LastCentrePixel;
    // The pixel is packed as 0xRRGGBB, so the pushed orange (240, 120, 16) would be 0xF07810 if
    // nothing were lost. VP8 is lossy and works on YUV, hence the margin of 24 per channel. Red is
    // shifted without a mask, so the check also needs the top byte to be zero.
    EXPECT_NEAR(static_cast<int>(pixel >> 16), 240, 24);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 120, 24);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 16, 24);
    stream.Stop();
    // The one reference left is the test's own. The count is read only after Stop, as the pipeline
    // may hold the frame for as long as it runs.
    EXPECT_EQ(held.use_count(), 1) << "the stream let go of every picture it held";
}

TEST(WebRtcStreamTest, AStreamBehindItsPicturesKeepsOnlyTheNewestWaiting) {
    // Pictures pushed far faster than the encoder takes them (no peer yet, nothing sent either).
    WebRtcStream stream(
        {.Width = 1280, .Height = 720, .FramesPerSecond = 30, .BitrateKbps = 4000, .StunServer = {}});
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    // Weak pointers watch the pictures without keeping them alive, so one that has not expired is
    // still held by the stream.
    std::vector<std::weak_ptr<const VideoFrame>> pushed;
    // Counts the pictures still alive among those pushed from `first` up to, but not including,
    // `end`.
    const auto heldAmong = [&](std::size_t first, std::size_t end) {
        return std::count_if(
            pushed.begin() + static_cast<std::ptrdiff_t>(first),
            pushed.begin() + static_cast<std::ptrdiff_t>(end),
            [](const std::weak_ptr<const VideoFrame>& picture) { return !picture.expired(); });
    };
    for (std::size_t i = 0; i < 20; ++i) {
        auto picture = std::make_shared<const VideoFrame>(
            VideoFrame{.Width = 1280, .Height = 720, .Rgba = std::vector<std::uint8_t>(1280 * 720 * 4, 128)});
        pushed.push_back(picture);
        // Moved into the call, so the test keeps no reference of its own that would make the
        // picture look held.
        ASSERT_TRUE(stream.PushFrame(std::move(picture)));
        // Two waiting and one being converted or encoded at the most, however far behind the encoder is;
        // the waiting ones are the newest two.
        ASSERT_LE(heldAmong(0, pushed.size()), 3) << "pictures held after push " << i;
        // Leaves out the newest two. The minimum keeps the unsigned subtraction from wrapping:
        // after the first push it is 1 - 1 = 0, an empty range, and after the fifth it is 5 - 2 =
        // 3, so at most one of the first three pictures may still be alive.
        ASSERT_LE(heldAmong(0, pushed.size() - std::min<std::size_t>(2, pushed.size())), 1)
            << "older pictures held after push " << i;
    }
    // Pictures that were replaced while waiting are in this figure too: it counts what was
    // accepted, not what was encoded.
    EXPECT_EQ(stream.Stats().FramesPushed, 20U);
    stream.Stop();
    EXPECT_EQ(heldAmong(0, pushed.size()), 0) << "the stream let go of every picture it held";
}

TEST(WebRtcStreamTest, TheClientsPointerDragDrivesTheViewsInputAndItsCommandIsAnsweredOverTheChannel) {
    signalling::SignalingLog log;
    MainThreadQueue mainThread;
    std::vector<std::string> commands;
    // Calls given to this callback run on the test thread inside RunUntil, so what they change can
    // be read between the waits without a lock.
    auto connection = ConnectionDataChannels::Create(
        [&](std::function<void()> call) { mainThread.Post(std::move(call)); }, log,
        {.AllowRemoteApiCommands = true,
         .RunCommand =
             [&](const std::string& command, std::shared_ptr<RemoteCommandCallbackHandler> answer) {
                 commands.push_back(command);
                 answer->ResultCallback(
                     R"({"ErrorCode":0,"ErrorMessage":null,"RequestId":12,"ResultData":"ok"})", std::nullopt);
             },
         .MayCommand = nullptr});
    engine::BufferedInputProvider view;
    std::unique_ptr<RemoteInput> input;
    // Subscribed before the stream starts, because Start already creates channels that are
    // attached to this connection. The drag below needs the `input` made here.
    connection->InputChannelOpened.Subscribe([&](std::shared_ptr<RemoteInputChannel> channel) {
        // The view has the stream's own size, 320 × 240, so a pixel of the picture is a pixel of
        // the view.
        input = std::make_unique<RemoteInput>("connection", channel, log, RemoteInputHooks{}, &view,
                                              [] { return math::types::Vector2(320, 240); });
        input->SetAllowRemoteControl(true);
    });

    WebRtcStream stream(
        {.Width = 320, .Height = 240, .FramesPerSecond = 30, .BitrateKbps = 500, .StunServer = {}});
    // Has to be set before Start, which creates this side's channels and hands them over here.
    stream.OnDataChannel = [&](std::shared_ptr<IDataChannelTransport> channel) {
        connection->Attach(channel);
    };
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    ReceivingPeer peer;
    // An empty call is enough to wake RunUntil and have its condition asked again when something
    // changes only at the peer.
    peer.OnChannelEvent = [&] { mainThread.Post([] {}); };
    // Comes before Connect, which creates the offer: a connection gets data channels only if they
    // are part of what is negotiated.
    peer.CreateChannels();
    Connect(stream, peer);
    // Waits for both ends: the peer's three channels are open, and this side has its input,
    // command channel and back link. A message sent earlier might find no receiver.
    ASSERT_TRUE(mainThread.RunUntil(
        [&] { return peer.OpenChannels == 3 && input && connection->Commands() && connection->BackLink(); }));

    // A drag with the left button from (40, 200) to (90, 150), top-left pixels of the picture.
    const auto mouse = [](std::int16_t x, std::int16_t y, std::uint8_t buttons) {
        // Six bytes: a leading 1, x in bytes 1 and 2, y in bytes 3 and 4, the buttons in byte 5.
        // For (40, 200) with button value 1 that is 01 28 00 C8 00 01. The coordinates start at
        // odd offsets, so they are copied with memcpy and not written through a 16-bit pointer.
        std::vector<std::uint8_t> frame(6);
        frame[0] = 1;
        std::memcpy(&frame[1], &x, 2);  // little-endian here as on the wire
        std::memcpy(&frame[3], &y, 2);
        frame[5] = buttons;
        return frame;
    };
    peer.SendBytes("input", mouse(40, 200, 1));
    // Begins a new frame at each check, so the button is read from the view's current frame and
    // not from one that began before the message arrived.
    ASSERT_TRUE(mainThread.RunUntil([&] {
        view.BeginFrame();
        return view.GetMouseButton(0);
    }));
    EXPECT_EQ(view.mousePosition().x, 40);
    // The message counts rows from the top and the view counts them from the bottom: row 200 of
    // 240 becomes 239 - 200 = 39.
    EXPECT_EQ(view.mousePosition().y, 239 - 200);
    peer.SendBytes("input", mouse(90, 150, 1));
    ASSERT_TRUE(mainThread.RunUntil([&] {
        view.BeginFrame();
        return view.mousePosition().x == 90;
    }));
    EXPECT_EQ(view.mousePosition().y, 239 - 150);
    // The button has to stay down across the move, or the drag would fall apart into separate
    // clicks.
    EXPECT_TRUE(view.GetMouseButton(0));
    peer.SendBytes("input", mouse(90, 150, 0));
    ASSERT_TRUE(mainThread.RunUntil([&] {
        view.BeginFrame();
        return !view.GetMouseButton(0);
    }));

    RemoteApiCommandMessage command;
    command.Id = "from-the-browser";
    command.Command = R"({"Commands":[{"CommandType":"GetCameraPosition"}]})";
    DataChannelMessageFactory::SerializeMessage(
        command, [&](std::string envelope) { peer.SendText("command", envelope); });
    // The command runs on this thread within the wait, and its answer then travels back to the
    // peer.
    ASSERT_TRUE(mainThread.RunUntil([&] { return !peer.Received().empty(); }));
    // Comparing the whole list shows that the command ran exactly once and that its text arrived
    // unchanged.
    EXPECT_EQ(commands, std::vector<std::string>{*command.Command});
    const std::string answer = peer.Received()[0];
    const auto container = DataChannelMessageFactory::DeserializeMessageContainer(
        {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()}, log);
    ASSERT_TRUE(container);
    const auto response =
        DataChannelMessageFactory::DeserializeMessage<RemoteApiResponseMessage>(*container, log);
    // The answer names the command's Id, by which a client with several commands under way can
    // match the two.
    EXPECT_EQ(response.ReferrerId, "from-the-browser");
    EXPECT_EQ(core::OrderedJson::parse(*response.Json)["ResultData"], "ok");
    input.reset();
    RemoteInput::Destroy();
}

TEST(WebRtcStreamTest, TheControllingClientReceivesTheMailOverItsBackLink) {
    signalling::SignalingLog log;
    MainThreadQueue mainThread;
    auto connection = ConnectionDataChannels::Create(
        [&](std::function<void()> call) { mainThread.Post(std::move(call)); }, log, {});
    RenderStreamingManager manager(log, {});
    WebRtcStream stream(
        {.Width = 320, .Height = 240, .FramesPerSecond = 30, .BitrateKbps = 500, .StunServer = {}});
    stream.OnDataChannel = [&](std::shared_ptr<IDataChannelTransport> channel) {
        connection->Attach(channel);
    };
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    ReceivingPeer peer;
    peer.OnChannelEvent = [&] { mainThread.Post([] {}); };
    peer.CreateChannels();
    Connect(stream, peer);
    ASSERT_TRUE(mainThread.RunUntil([&] { return peer.OpenChannels == 3 && connection->BackLink(); }));

    RenderStreamingConnectionInfo& record = manager.GetConnection("browser");
    // The record is filled by hand, as this manager did not set up the connection: it gets the
    // back link that was negotiated above.
    record.BackLink = connection->BackLink();
    platform::IBrowserClientServices& client = manager;
    // An open back link is not enough: without remote input the mail is refused, and false tells
    // the caller so.
    EXPECT_FALSE(client.HandleMailTo("mailto:ops@plant.example", "body"));
    record.SetRemoteInput(true);
    // The line break and the arrow must come through the JSON envelope unchanged.
    const std::string body = "Pump P-101: State open -> closed\nValve V-7: checked";
    ASSERT_TRUE(client.HandleMailTo("mailto:ops@plant.example?Subject=Check%20pumps%20done", body));
    ASSERT_TRUE(mainThread.RunUntil([&] { return !peer.Received().empty(); }));
    const std::string text = peer.Received()[0];
    const auto container = DataChannelMessageFactory::DeserializeMessageContainer(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
    ASSERT_TRUE(container);
    const auto mail = DataChannelMessageFactory::DeserializeMessage<OpenMailToRemoteMessage>(*container, log);
    // The percent escapes arrive as they were given; nothing on the way decodes %20 into a space.
    EXPECT_EQ(mail.MailtoUrl, "mailto:ops@plant.example?Subject=Check%20pumps%20done");
    EXPECT_EQ(mail.Body, body);
    manager.Stop();
}

TEST(WebRtcStreamTest, BadInputIsRefused) {
    WebRtcStream stream({});
    // 2 × 2 × 4 = 16 bytes, a picture of the right size, so the first refusal can only come from
    // the stream not being started.
    VideoFrame frame{.Width = 2, .Height = 2, .Rgba = std::vector<std::uint8_t>(16)};
    EXPECT_FALSE(stream.PushFrame(frame));  // not started
    std::string error;
    ASSERT_TRUE(stream.Start(error)) << error;
    // One byte short of the 16 that the dimensions call for; the copying and the sharing overload
    // must both notice.
    frame.Rgba.resize(15);
    EXPECT_FALSE(stream.PushFrame(frame));
    EXPECT_FALSE(stream.PushFrame(std::make_shared<const VideoFrame>(frame)));
    // A null picture is refused like a malformed one, without being dereferenced.
    EXPECT_FALSE(stream.PushFrame(std::shared_ptr<const VideoFrame>()));
    EXPECT_EQ(stream.Stats().FramesPushed, 0U) << "a refused picture is not counted";
    std::string streamError;
    stream.OnError = [&](const std::string& text) { streamError = text; };
    stream.SetRemoteOffer("not a description");
    // Read straight after the call, without a wait or a lock: the error must be reported before
    // SetRemoteOffer returns.
    EXPECT_EQ(streamError, "The peer's offer is not a session description.");
}

}  // namespace
}  // namespace qzr::remote::streaming
