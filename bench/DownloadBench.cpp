// Throughput of a 200 MB download from a loopback nginx through the whole request path (request path,
// handler choice, HTTP handler, the HTTP client, fragments into the chunked stream, download job), beside
// the curl program of the same address in the same run. Our path keeps the 200 MB in memory, so curl
// writes them to a file in memory (tmpfs) rather than throwing them away: both sides then receive and store
// the same bytes.
//
// Then the main thread's cost while it waits: a download the server sends slowly (4 MB/s), with frames
// paced as the window paces them (a prompt frame while the executor has work, otherwise the display's
// 16 ms, cut short when the executor says work has arrived), reports the main thread's CPU time over the
// download's wall time and the frames run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FrameWake.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "platform/access/FileDownload.h"
#include "platform/access/RequestPath.h"
#include "testing/core/NginxServer.h"

namespace {

constexpr std::size_t FileSize = 200u * 1024u * 1024u;

constexpr std::size_t SlowFileSize = 8u * 1024u * 1024u;

qzr::testing::NginxServer& Server() {
    static qzr::testing::NginxServer server("location /slow/ { limit_rate 4m; }\n");
    static const bool written = [] {
        // Content does not matter to the transfer; a constant fill keeps start-up short.
        server.WriteFile("big.bin", std::string(FileSize, 'q'));
        server.WriteFile("slow/file.bin", std::string(SlowFileSize, 's'));
        return true;
    }();
    (void)written;
    return server;
}

std::string Url() {
    return Server().BaseUrl() + "/big.bin";
}

double gCurlSeconds = 0.0;
double gRequestPathSeconds = 0.0;

void BM_CurlCommandLine(benchmark::State& state) {
    if (!Server().Running()) {
        state.SkipWithError(("nginx: " + Server().Error()).c_str());
        return;
    }
    // A file in memory, as the request path's chunks are; the temporary folder only where /dev/shm is
    // missing.
    std::filesystem::path folder = "/dev/shm";
    if (!std::filesystem::is_directory(folder)) {
        folder = std::filesystem::temp_directory_path();
    }
    const auto target = folder / ("qzr-download-bench-" + std::to_string(::getpid()) + ".bin");
    const std::string command = "curl -s -o '" + target.string() + "' " + Url();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            std::filesystem::remove(target);
            state.SkipWithError("curl failed");
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::error_code ignored;
        if (std::filesystem::file_size(target, ignored) != FileSize) {
            std::filesystem::remove(target);
            state.SkipWithError("curl download incomplete");
            return;
        }
        std::filesystem::remove(target);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    gCurlSeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize));
}

void BM_RequestPathDownload(benchmark::State& state) {
    if (!Server().Running()) {
        state.SkipWithError(("nginx: " + Server().Error()).c_str());
        return;
    }
    qzr::core::ExecutionController executor;
    qzr::bench::FrameWake wake(executor);
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        qzr::shared::ChunkedData received;
        auto job = std::make_shared<qzr::platform::FileDownload>(
            std::make_shared<qzr::platform::RequestPath>(Url()),
            qzr::platform::FileDownload::BytesCallback(
                [&](qzr::shared::ChunkedData data) { received = data; }));
        executor.EnqueueJob(job);
        // Frames back to back while the executor has work, so the figure is the path's own cost, not a
        // frame rate's; without work the loop waits for the executor's wake, as the window does, rather
        // than spinning beside the transfer.
        while (!job->IsFinished()) {
            qzr::core::Time::BeginFrame();
            executor.Step();
            executor.EndOfFrame();
            if (!executor.HasWorkForNextFrame()) {
                wake.Wait(std::chrono::milliseconds(16));
            }
        }
        if (!received || received->Length != static_cast<int64_t>(FileSize)) {
            state.SkipWithError("download incomplete");
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    gRequestPathSeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize));
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<double> gWaitingShares;
std::vector<double> gWaitingFrameRates;

void BM_MainThreadWhileWaiting(benchmark::State& state) {
    if (!Server().Running()) {
        state.SkipWithError(("nginx: " + Server().Error()).c_str());
        return;
    }
    qzr::core::ExecutionController executor;
    qzr::bench::FrameWake wake(executor);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        qzr::shared::ChunkedData received;
        auto job = std::make_shared<qzr::platform::FileDownload>(
            std::make_shared<qzr::platform::RequestPath>(Server().BaseUrl() + "/slow/file.bin"),
            qzr::platform::FileDownload::BytesCallback(
                [&](qzr::shared::ChunkedData data) { received = data; }));
        executor.EnqueueJob(job);
        std::int64_t frames = 0;
        while (!job->IsFinished()) {
            qzr::core::Time::BeginFrame();
            executor.Step();
            executor.EndOfFrame();
            ++frames;
            wake.Wait(std::chrono::milliseconds(executor.HasWorkForNextFrame() ? 1 : 16));
        }
        const double cpu = ThreadCpuSeconds() - cpuStart;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!received || received->Length != static_cast<int64_t>(SlowFileSize)) {
            state.SkipWithError("download incomplete");
            return;
        }
        gWaitingShares.push_back(cpu / seconds);
        gWaitingFrameRates.push_back(static_cast<double>(frames) / seconds);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["main_cpu_share"] = cpu / seconds;
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_CurlCommandLine)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestPathDownload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainThreadWhileWaiting)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gCurlSeconds > 0.0 && gRequestPathSeconds > 0.0) {
        const double megabytes = static_cast<double>(FileSize) / (1024.0 * 1024.0);
        std::printf(
            "Download of 200 MB: request path %.0f MB/s, curl into a file in memory %.0f MB/s, ratio "
            "(request "
            "path / curl) %.2f\n",
            megabytes / gRequestPathSeconds, megabytes / gCurlSeconds, gCurlSeconds / gRequestPathSeconds);
    }
    if (!gWaitingShares.empty()) {
        std::sort(gWaitingShares.begin(), gWaitingShares.end());
        std::sort(gWaitingFrameRates.begin(), gWaitingFrameRates.end());
        std::printf(
            "Main thread while a download at 4 MB/s lasts: %.1f %% of a core, %.0f frames a second (medians "
            "of %zu)\n",
            100.0 * gWaitingShares[gWaitingShares.size() / 2],
            gWaitingFrameRates[gWaitingFrameRates.size() / 2], gWaitingShares.size());
    }
    return 0;
}
