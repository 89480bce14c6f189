// The streamed demo plant at 1280 × 720 (software VP8): the plant is drawn headless as in
// `qzrviewer --offscreen` while the camera turns about it, 120 of its pictures are taken as the streaming
// set-up takes them, and then pushed one in flight through the instance's WebRTC video stream to a
// receiving peer in this process: frames per second, the latency from a push to the decoded frame, and the
// stream's own mean time from a push to the encoded frame.
// The baseline encodes the same frames straight with GStreamer (appsrc, videoconvert, vp8enc with the
// stream's settings, appsink): frames per second and the latency from a push to the encoded frame.
// Both are pushed alike: the pictures handed over without a copy, a first frame through and a pause, 30
// settling frames, then the 120 measured ones, each pushed once the one before is encoded. The encoder in
// real-time mode fits its speed and its bits to the time between the frames' stamps, so both must be pushed
// at the same pace to do the same work. The stream's second figure pushes each frame once the one before is
// decoded at the peer: that adds the peer's decoding and colour conversion (a browser's work, done in its own
// process while the instance encodes the next picture) to every frame's time, and slows the encoder with
// it.
#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StartSceneBench.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "interaction/camera/MainCameraController.h"
#include "math/types/Quaternion.h"
#include "model/render/RenderController.h"
#include "remote/streaming/StreamingTestSupport.h"
#include "remote/streaming/WebRtcStream.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using bench::Clock;
using bench::Ms;
using remote::streaming::VideoFrame;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 120;

// The plant's pictures while the camera turns; empty when it cannot be drawn (the reason in `error`).
std::vector<VideoFrame> PlantFrames(std::string& error, double& captureMs) {
    static std::vector<VideoFrame> frames;
    static double capture = 0.0;
    static std::string failure;
    static bool made = false;
    if (made) {
        error = failure;
        captureMs = capture;
        return frames;
    }
    made = true;
    // GStreamer keeps its registry in the user's cache.
    bench::UsePrivateUserFolders();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzr-streaming-bench";
    std::filesystem::remove_all(folder);
    testing::SamplePackage::Write(testing::SamplePlant::Build(), folder);
    static const std::unique_ptr<engine::gl::EglHeadlessContext> context = bench::HeadlessContext();
    if (!context) {
        failure = error = "no headless OpenGL";
        return frames;
    }
    interaction::MainCameraController* camera = bench::StartLoadedPlant(folder, kWidth, kHeight);
    if (camera == nullptr) {
        failure = error = "the plant did not load";
        return frames;
    }
    float angle = 0.0F;
    double total = 0.0;
    for (int i = 0; i < kFrames; ++i) {
        angle += 1.0F;
        bench::TurnedFrame(*camera, angle);
        const auto start = Clock::now();
        frames.push_back(remote::streaming::CaptureScreenFrame());
        total += Ms(Clock::now() - start);
    }
    capture = captureMs = total / kFrames;
    std::filesystem::remove_all(folder);
    return frames;
}

// Push times of the frames in flight, matched in order with the frames that come out.
class Latencies {
public:
    void Pushed() {
        std::lock_guard lock(_mutex);
        _pushed.push_back(Clock::now());
    }
    void Arrived(std::size_t bytes = 0) {
        std::lock_guard lock(_mutex);
        _bytes += bytes;
        if (!_pushed.empty()) {
            _latencies.push_back(Ms(Clock::now() - _pushed.front()));
            _pushed.pop_front();
        }
        _arrived.fetch_add(1, std::memory_order_release);
    }
    int Count() const { return _arrived.load(std::memory_order_acquire); }
    std::size_t Bytes() {
        std::lock_guard lock(_mutex);
        return _bytes;
    }
    double Median() {
        std::lock_guard lock(_mutex);
        if (_latencies.empty()) {
            return 0.0;
        }
        std::sort(_latencies.begin(), _latencies.end());
        return _latencies[_latencies.size() / 2];
    }

private:
    std::mutex _mutex;
    std::deque<Clock::time_point> _pushed;
    std::vector<double> _latencies;
    std::atomic<int> _arrived{0};
    std::size_t _bytes = 0;
};

using Picture = std::shared_ptr<const VideoFrame>;

// Each picture as the instance hands it over: held, its bytes not copied.
std::vector<Picture> HeldPictures(const std::vector<VideoFrame>& frames) {
    std::vector<Picture> pictures;
    pictures.reserve(frames.size());
    for (const VideoFrame& frame : frames) {
        pictures.push_back(std::make_shared<const VideoFrame>(frame));
    }
    return pictures;
}

// Both ways are waited for alike, by looking at a count: the stream tells its encoded frames only so.
bool WaitUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

constexpr int kSettling = 30;

// The run both ways share. `push` hands a picture over, `through` counts the frames that came through (the
// first one tells that the way stands), `paced` those the next push waits for. Pushes at the video's rate
// until a first frame came through and lets the rest through; then `settle` is told, the settling frames
// go one in flight, `measure` is told, and the measured ones go one in flight, their pushes told to
// `latencies`. The seconds of the measured ones, or a negative value with `error` set.
struct Run {
    std::function<void(const Picture&)> push;
    std::function<int()> through;
    std::function<int()> paced;
    std::function<void()> settle;
    std::function<void()> measure;
};

double RunFrames(const std::vector<Picture>& pictures, const Run& run, Latencies& latencies,
                 std::string& error) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    std::size_t warm = 0;
    while (run.through() == 0 && Clock::now() < until) {
        run.push(pictures[warm++ % pictures.size()]);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    if (run.through() == 0) {
        error = "no frame came through";
        return -1.0;
    }
    // The warm-up's frames still on their way are let through first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto oneInFlight = [&](const Picture& picture, bool measured) {
        const int target = run.paced() + 1;
        if (measured) {
            latencies.Pushed();
        }
        run.push(picture);
        return WaitUntil([&] { return run.paced() >= target; }, std::chrono::seconds(5));
    };
    run.settle();
    for (int i = 0; i < kSettling; ++i) {
        if (!oneInFlight(pictures[static_cast<std::size_t>(i) % pictures.size()], false)) {
            error = "a settling frame did not come through";
            return -1.0;
        }
    }
    run.measure();
    const auto start = Clock::now();
    for (const Picture& picture : pictures) {
        if (!oneInFlight(picture, true)) {
            error = "a measured frame did not come through";
            return -1.0;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare encoder's rate of the last baseline run, for the ratio (0 before one ran).
double baselineFps = 0.0;

void Report(benchmark::State& state, const char* what, double seconds, int frames, double latency) {
    const double fps = frames / seconds;
    std::printf("%s: %.1f frames per second, median latency %.1f ms over %d frames of %d x %d\n", what, fps,
                latency, frames, kWidth, kHeight);
    state.counters["fps"] = fps;
    state.counters["median_latency_ms"] = latency;
}

enum class Pace { Encoded, Decoded };

void BM_StreamedDemoPlant(benchmark::State& state, Pace pace) {
    std::string error;
    double captureMs = 0.0;
    const std::vector<VideoFrame>& frames = PlantFrames(error, captureMs);
    if (frames.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::printf("taking a %d x %d picture of the plant: %.2f ms\n", kWidth, kHeight, captureMs);
    const std::vector<Picture> pictures = HeldPictures(frames);
    for (auto _ : state) {
        remote::streaming::WebRtcStream stream({.Width = kWidth,
                                                .Height = kHeight,
                                                .FramesPerSecond = 30,
                                                .BitrateKbps = 4000,
                                                .StunServer = {}});
        std::string startError;
        if (!stream.Start(startError)) {
            state.SkipWithError(startError.c_str());
            return;
        }
        remote::streaming::ReceivingPeer peer;
        Latencies warmUp;
        Latencies latencies;
        std::atomic<Latencies*> counting{&warmUp};
        peer.OnFrame = [&counting] { counting.load()->Arrived(); };
        peer.OnCandidate = [&stream](const std::string& candidate, std::uint32_t line) {
            stream.AddRemoteCandidate(candidate, line);
        };
        std::mutex answerLock;
        std::string answer;
        stream.OnAnswer = [&](const std::string& sdp) {
            std::lock_guard lock(answerLock);
            answer = sdp;
        };
        stream.OnLocalCandidate = [&peer](const std::string& candidate, std::uint32_t line) {
            peer.AddCandidate(candidate, line);
        };
        stream.SetRemoteOffer(peer.CreateOffer());
        std::string answered;
        WaitUntil(
            [&] {
                std::lock_guard lock(answerLock);
                answered = answer;
                return !answered.empty();
            },
            std::chrono::seconds(30));
        peer.SetAnswer(answered);
        remote::streaming::RenderStreamingStats before;
        int settledFrom = 0;
        const std::function<int()> sent = [&stream] { return static_cast<int>(stream.Stats().FramesSent); };
        const std::function<int()> decoded = [&peer] { return peer.Frames.load(); };
        const double seconds =
            RunFrames(pictures,
                      {.push = [&](const Picture& picture) { stream.PushFrame(picture); },
                       .through = decoded,
                       .paced = pace == Pace::Encoded ? sent : decoded,
                       .settle = [&] { settledFrom = peer.Frames; },
                       .measure =
                           [&] {
                               // The settling frames reach the peer before the count starts.
                               WaitUntil([&] { return peer.Frames >= settledFrom + kSettling; },
                                         std::chrono::seconds(5));
                               before = stream.Stats();
                               counting = &latencies;
                           }},
                      latencies, error);
        if (seconds < 0.0) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Every measured frame reaches the peer (those pushed on the encoded frame are still decoded).
        if (!WaitUntil([&] { return latencies.Count() >= kFrames; }, std::chrono::seconds(5))) {
            state.SkipWithError("not every frame reached the receiving peer");
            return;
        }
        Report(state,
               pace == Pace::Encoded
                   ? "streamed through WebRTC to a receiving peer, the next frame pushed once one is encoded"
                   : "streamed through WebRTC to a receiving peer, the next frame pushed once one is decoded",
               seconds, kFrames, latencies.Median());
        // The stream's own measure of its frames, from the push to the encoded frame (what the baseline
        // measures), apart from their way to the peer and its decoding.
        const remote::streaming::RenderStreamingStats after = stream.Stats();
        const auto encoded = static_cast<double>(after.FramesSent - before.FramesSent);
        const double encodeMs = encoded > 0
                                    ? (after.MeanEncodeLatencyMs * static_cast<double>(after.FramesSent) -
                                       before.MeanEncodeLatencyMs * static_cast<double>(before.FramesSent)) /
                                          encoded
                                    : 0.0;
        std::printf("  of that, from the push to the encoded frame: %.1f ms a frame, %.0f bytes a frame\n",
                    encodeMs,
                    encoded > 0 ? static_cast<double>(after.BytesSent - before.BytesSent) / encoded : 0.0);
        state.counters["encode_latency_ms"] = encodeMs;
        if (baselineFps > 0.0) {
            std::printf("  %.2f of the bare encoder's rate\n", kFrames / seconds / baselineFps);
        }
        peer.OnFrame = nullptr;
    }
}

// The buffer of a held picture: its bytes, read only, kept until the pipeline lets the buffer go.
GstBuffer* HeldBuffer(const Picture& picture) {
    const std::size_t size = picture->Rgba.size();
    return gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, const_cast<std::uint8_t*>(picture->Rgba.data()), size, 0, size,
        new Picture(picture), [](gpointer data) { delete static_cast<Picture*>(data); });
}

void BM_BaselineGStreamerVp8(benchmark::State& state) {
    std::string error;
    double captureMs = 0.0;
    const std::vector<VideoFrame>& frames = PlantFrames(error, captureMs);
    if (frames.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<Picture> pictures = HeldPictures(frames);
    bench::UsePrivateUserFolders();
    gst_init(nullptr, nullptr);
    for (auto _ : state) {
        const std::string description =
            "appsrc name=source is-live=true format=time do-timestamp=true ! videoconvert ! "
            "video/x-raw,format=I420 ! vp8enc deadline=1 cpu-used=8 error-resilient=partitions "
            "keyframe-max-dist=60 target-bitrate=4000000 ! appsink name=sink emit-signals=true sync=false";
        GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", "width",
                                            G_TYPE_INT, kWidth, "height", G_TYPE_INT, kHeight, "framerate",
                                            GST_TYPE_FRACTION, 30, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(source), caps);
        gst_caps_unref(caps);
        Latencies warmUp;
        Latencies latencies;
        std::atomic<Latencies*> counting{&warmUp};
        g_signal_connect(sink, "new-sample",
                         G_CALLBACK(+[](GstElement* element, gpointer data) -> GstFlowReturn {
                             GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(element));
                             std::size_t bytes = 0;
                             if (sample) {
                                 bytes = gst_buffer_get_size(gst_sample_get_buffer(sample));
                                 gst_sample_unref(sample);
                             }
                             static_cast<std::atomic<Latencies*>*>(data)->load()->Arrived(bytes);
                             return GST_FLOW_OK;
                         }),
                         &counting);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        const double seconds =
            RunFrames(pictures,
                      {.push =
                           [&](const Picture& picture) {
                               gst_app_src_push_buffer(GST_APP_SRC(source), HeldBuffer(picture));
                           },
                       .through = [&] { return warmUp.Count(); },
                       .paced = [&] { return warmUp.Count() + latencies.Count(); },
                       .settle = [] {},
                       .measure = [&] { counting = &latencies; }},
                      latencies, error);
        if (seconds < 0.0) {
            state.SkipWithError(error.c_str());
        } else {
            Report(state,
                   "baseline: the same frames encoded straight by GStreamer's vp8enc, one frame in flight",
                   seconds, kFrames, latencies.Median());
            std::printf("  %.0f bytes a frame\n", static_cast<double>(latencies.Bytes()) / kFrames);
            baselineFps = kFrames / seconds;
        }
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(source);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
}

// The baseline first, so that the stream's runs tell their share of its rate.
BENCHMARK(BM_BaselineGStreamerVp8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StreamedDemoPlant, paced_by_encoded, Pace::Encoded)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StreamedDemoPlant, paced_by_decoded, Pace::Decoded)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
