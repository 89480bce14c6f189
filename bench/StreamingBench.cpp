// The streamed demo plant at 1280 × 720 (software VP8): the plant is drawn headless as in
// `qzrviewer --offscreen` while the camera turns about it, 120 of its pictures are taken as the streaming
// set-up takes them, and then pushed as fast as they go through the instance's WebRTC video stream to a
// receiving peer in this process: frames per second and the latency from a push to the decoded frame, and
// the stream's own mean time from a push to the encoded frame.
// The baseline encodes the same frames straight with GStreamer (appsrc, videoconvert, vp8enc with the
// stream's settings, appsink): frames per second and the latency from a push to the encoded frame.
#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
        ++_arrived;
        _changed.notify_all();
    }
    bool WaitFor(int count, std::chrono::seconds limit) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, limit, [&] { return _arrived >= count; });
    }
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
    std::condition_variable _changed;
    std::deque<Clock::time_point> _pushed;
    std::vector<double> _latencies;
    int _arrived = 0;
    std::size_t _bytes = 0;
};

void Report(benchmark::State& state, const char* what, double seconds, int frames, double latency) {
    const double fps = frames / seconds;
    std::printf("%s: %.1f frames per second, median latency %.1f ms over %d frames of %d x %d\n", what, fps,
                latency, frames, kWidth, kHeight);
    state.counters["fps"] = fps;
    state.counters["median_latency_ms"] = latency;
}

void BM_StreamedDemoPlant(benchmark::State& state) {
    std::string error;
    double captureMs = 0.0;
    const std::vector<VideoFrame>& frames = PlantFrames(error, captureMs);
    if (frames.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::printf("taking a %d x %d picture of the plant: %.2f ms\n", kWidth, kHeight, captureMs);
    // Each picture goes to the stream as the instance hands it over: held, its bytes not copied.
    std::vector<std::shared_ptr<const VideoFrame>> pictures;
    for (const VideoFrame& frame : frames) {
        pictures.push_back(std::make_shared<const VideoFrame>(frame));
    }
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
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < until) {
            std::lock_guard lock(answerLock);
            if (!answer.empty()) {
                break;
            }
        }
        peer.SetAnswer(answer);
        // The connection stands once a first frame gets through.
        int warm = 0;
        while (peer.Frames == 0 && Clock::now() < until) {
            stream.PushFrame(pictures[warm++ % pictures.size()]);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        if (peer.Frames == 0) {
            state.SkipWithError("no frame reached the receiving peer");
            return;
        }
        // The warm-up's frames still on their way are let through first.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        counting = &latencies;
        const remote::streaming::RenderStreamingStats before = stream.Stats();
        const auto start = Clock::now();
        int index = 0;
        for (const std::shared_ptr<const VideoFrame>& picture : pictures) {
            latencies.Pushed();
            stream.PushFrame(picture);
            // One frame in flight at a time: the push waits for the frame before it.
            latencies.WaitFor(++index, std::chrono::seconds(5));
        }
        Report(state, "streamed through WebRTC to a receiving peer, one frame in flight",
               std::chrono::duration<double>(Clock::now() - start).count(), kFrames, latencies.Median());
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
        peer.OnFrame = nullptr;
    }
}

void BM_BaselineGStreamerVp8(benchmark::State& state) {
    std::string error;
    double captureMs = 0.0;
    const std::vector<VideoFrame>& frames = PlantFrames(error, captureMs);
    if (frames.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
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
        Latencies latencies;
        g_signal_connect(sink, "new-sample",
                         G_CALLBACK(+[](GstElement* element, gpointer data) -> GstFlowReturn {
                             GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(element));
                             std::size_t bytes = 0;
                             if (sample) {
                                 bytes = gst_buffer_get_size(gst_sample_get_buffer(sample));
                                 gst_sample_unref(sample);
                             }
                             static_cast<Latencies*>(data)->Arrived(bytes);
                             return GST_FLOW_OK;
                         }),
                         &latencies);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        const auto start = Clock::now();
        int index = 0;
        for (const VideoFrame& frame : frames) {
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frame.Rgba.size(), nullptr);
            gst_buffer_fill(buffer, 0, frame.Rgba.data(), frame.Rgba.size());
            latencies.Pushed();
            gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
            latencies.WaitFor(++index, std::chrono::seconds(5));
        }
        Report(state, "baseline: the same frames encoded straight by GStreamer's vp8enc, one frame in flight",
               std::chrono::duration<double>(Clock::now() - start).count(), kFrames, latencies.Median());
        std::printf("  %.0f bytes a frame\n", static_cast<double>(latencies.Bytes()) / kFrames);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(source);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
}

BENCHMARK(BM_StreamedDemoPlant)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineGStreamerVp8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
