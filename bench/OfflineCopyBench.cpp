// Throughput of saving a web package for offline use from a loopback nginx (the model check, then the
// copy with its fixed plan, four downloads in flight, each file stored under its number and the map
// written last), beside one curl process that fetches the very same files into a folder of the same
// file system, also four at a time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FrameWake.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/InnerWait.h"
#include "core/time/Time.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/CustomIO.h"
#include "platform/auth/AuthenticationManager.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"

namespace {

namespace fs = std::filesystem;
using qzr::model::projects::CachedProjectManager;

// A plant large enough that the transfers, not the set-up, take the time.
constexpr std::size_t PlantObjects = 20000;

// Both statics are built on the first call, so nginx is started and the plant written once for the
// process; later calls only return the same server.
qzr::testing::NginxServer& Server() {
    static qzr::testing::NginxServer server;
    // The lambda runs as the initializer of a static, which is what limits the write to one.
    // Without a running server nothing is written, and BM_OfflineCopy reports the server's error
    // instead.
    static const bool written = [] {
        if (server.Running()) {
            qzr::testing::SamplePackage::Write(qzr::testing::SamplePlant::Build(PlantObjects),
                                               server.Root() / "plant");
        }
        return true;
    }();
    (void)written;
    return server;
}

std::string PackageUrl() {
    return qzr::model::projects::ProjectCacheLoader::ConvertToDownloadUrl(Server().BaseUrl() + "/plant");
}

// The process id keeps two runs on one machine apart. Within a run the path stays the same, so the
// copy and curl use one folder in turn, each emptying it before a pass.
fs::path WorkFolder() {
    return fs::temp_directory_path() / ("qzr-offline-copy-bench-" + std::to_string(::getpid()));
}

// Steps the routine and the executor by turns until Step returns false. The frame in which the
// routine ends is still completed.
void RunToEnd(qzr::core::ExecutionController& executor, qzr::core::Routine& routine) {
    // Frames back to back while there is work; when the routine waits for news from the transport (or the
    // writer's end) and nothing else is due, the loop sleeps until the executor is woken, as the window's
    // frame loop does. The pause only keeps a lost wake from stopping the run.
    qzr::bench::FrameWake wake(executor);
    // True only while the innermost wait has a condition that does not hold yet. A wait with an
    // empty Condition counts as over, so the routine is stepped again.
    const auto waiting = [&routine] {
        const qzr::core::WaitUntil wait = qzr::core::InnerWait(routine);
        return wait.Condition && !wait.Condition();
    };
    bool more = true;
    while (more) {
        // Only the routine is held back by an unmet wait; the executor below still gets its frame,
        // as its jobs may be what the routine waits for.
        if (!waiting()) {
            more = routine.Step();
        }
        qzr::core::Time::BeginFrame();
        executor.Step();
        executor.EndOfFrame();
        // The wait is tested afresh here, because the frame just run may have fulfilled it;
        // sleeping then would add idle time to the measured seconds.
        if (more && waiting() && !executor.HasWorkForNextFrame()) {
            wake.Wait(std::chrono::milliseconds(50));
        }
    }
}

// The URLs the copy fetched, and their bytes.
std::vector<std::string> gUrls;
// The size of one copy, not the sum over the iterations. The curl benchmark and the summary in
// main use it too.
std::int64_t gBytes = 0;
// Mean seconds per iteration. Zero means no result, and main then prints no summary.
double gCopySeconds = 0.0;
double gCurlSeconds = 0.0;

void BM_OfflineCopy(benchmark::State& state) {
    if (!Server().Running()) {
        state.SkipWithError(("nginx: " + Server().Error()).c_str());
        return;
    }
    qzr::core::ExecutionController executor;
    qzr::platform::AuthenticationManager authentication(nullptr);
    double total = 0.0;
    for (auto _ : state) {
        // Each pass starts without an earlier copy, so every file has to be fetched again. The
        // removal comes before the clock is read and is not measured.
        fs::remove_all(WorkFolder());
        CachedProjectManager cached(WorkFolder() / "ProjectCache");
        const auto start = std::chrono::steady_clock::now();
        qzr::model::projects::ModelChecker checker(qzr::platform::RegisteredRequestHandlers(), PackageUrl(),
                                                   &authentication, &cached);
        qzr::core::Routine check = checker.Execute(true, true);
        RunToEnd(executor, check);
        const auto& result = checker.Result();
        if (!result.ProjectInfo) {
            state.SkipWithError("the model check failed");
            return;
        }
        // The check has to finish first: its result supplies the path provider and the downloader
        // factory that the copy works with. The checker stays in scope until the copy has ended.
        qzr::core::Routine save =
            cached.CacheProject(PackageUrl(), result.FilePathProvider, result.FileDownloaderFactory,
                                qzr::model::projects::CacheOptions::All());
        RunToEnd(executor, save);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        // UseManualTime makes this the reported time, so reading the copy back below does not
        // count.
        state.SetIterationTime(seconds);

        state.PauseTiming();
        const auto projects = cached.GetCachedProjects();
        // The folder was emptied at the start of the pass, so a finished copy must be the one
        // project listed.
        if (projects.size() != 1) {
            state.SkipWithError("no complete copy");
            return;
        }
        const auto mapping = nlohmann::json::parse(qzr::platform::CustomIO::FileReadAllText(
            (fs::path(projects[0].Directory) / CachedProjectManager::CacheMappingFileName).string()));
        // Reset on each pass; otherwise three iterations would list every file three times and
        // curl would fetch triple the data.
        gUrls.clear();
        gBytes = 0;
        for (const auto& link : mapping["Links"]) {
            gUrls.push_back(link["Link"].get<std::string>());
            // A file's name in the copy is its Index: a link with Index 7 is measured as the file
            // "7" in the project's directory.
            gBytes += static_cast<std::int64_t>(
                fs::file_size(fs::path(projects[0].Directory) / std::to_string(link["Index"].get<int>())));
        }
        state.ResumeTiming();
    }
    fs::remove_all(WorkFolder());
    gCopySeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * gBytes);
    state.counters["files"] = static_cast<double>(gUrls.size());
}

// Depends on BM_OfflineCopy having filled gUrls earlier in the same process; when a filter leaves
// that one out, this one is skipped.
void BM_CurlSameFiles(benchmark::State& state) {
    if (gUrls.empty()) {
        state.SkipWithError("the copy ran first and listed no files");
        return;
    }
    const fs::path folder = WorkFolder();
    // The list lies beside the work folder, not in it, since the folder is deleted before each
    // pass.
    const fs::path config =
        fs::temp_directory_path() / ("qzr-offline-copy-curl-" + std::to_string(::getpid()));
    {
        // The stream lives in its own block so that it is flushed and closed before curl reads the
        // file.
        std::ofstream out(config);
        for (std::size_t i = 0; i < gUrls.size(); ++i) {
            // One url and output pair per file, named by position: the third URL is written to "2"
            // in the folder.
            out << "url = \"" << gUrls[i] << "\"\noutput = \"" << (folder / std::to_string(i)).string()
                << "\"\n";
        }
    }
    // With -f an HTTP error gives a non-zero exit status, which the loop checks; otherwise an
    // error page could pass for a file.
    const std::string command =
        "curl -s -f --parallel --parallel-max 4 -K '" + config.string() + "' >/dev/null 2>&1";
    double total = 0.0;
    for (auto _ : state) {
        fs::remove_all(folder);
        // curl does not create the folder of an output by itself, so it must exist before the
        // command runs.
        fs::create_directories(folder);
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            // Leaves the loop rather than the function, so that the folder and the list are still
            // removed.
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    fs::remove_all(folder);
    fs::remove(config);
    gCurlSeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * gBytes);
}

// The order of registration matters: the copy runs first and leaves the URLs that curl fetches.
BENCHMARK(BM_OfflineCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlSameFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both times are divisors below, so the line appears only when both benchmarks gave one.
    if (gCopySeconds > 0.0 && gCurlSeconds > 0.0) {
        const double megabytes = static_cast<double>(gBytes) / (1024.0 * 1024.0);
        // Both sides moved the same bytes, so the ratio of speeds is the inverse ratio of times: a
        // copy of 2.0 s against 1.5 s for curl prints 0.75, and above 1 the copy is faster.
        std::printf(
            "Offline copy of %zu files, %.1f MB: copy %.1f MB/s, curl (4 in flight) %.1f MB/s, ratio (copy / "
            "curl) %.2f\n",
            gUrls.size(), megabytes, megabytes / gCopySeconds, megabytes / gCurlSeconds,
            gCurlSeconds / gCopySeconds);
    }
    return 0;
}
