#pragma once

// A sample package of a given size in the temporary folder, written by the run and removed when it ends;
// with QZR_BENCH_KEEP=1 it is kept for the runs after (a package of 10^6 objects takes about a minute to
// write), and a kept package is used as it is. Its folder is named by the object count and a fingerprint
// of the generator's sources (QZR_SAMPLE_FINGERPRINT, worked out by the build), so that a changed
// generator writes a new one. It is written into a folder of the run's own and renamed into place only
// when complete, so an interrupted or concurrent run never reads half a package, and the half package of a
// run that was stopped goes with the next run. Runs at the same time share a package only when it is kept.
// Kept packages are removed by hand (or with the temporary folder).

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "RunFolders.h"
#include "testing/sample/SamplePackage.h"

#ifndef QZR_SAMPLE_FINGERPRINT
#define QZR_SAMPLE_FINGERPRINT "unknown"
#endif

namespace qzr::bench {

// The half-written packages of runs that ended before they were done (stopped or killed): a run's own
// folder is named by its process, and one whose process is gone is never completed.
inline void RemovePartialsOfEndedRuns(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const auto mark = name.rfind(".partial-");
        if (mark == std::string::npos) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + mark + 9, nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
}

inline bool KeepPackages() {
    const char* keep = std::getenv("QZR_BENCH_KEEP");
    return keep != nullptr && std::string(keep) == "1";
}

inline std::filesystem::path CachedSamplePackage(std::size_t objects) {
    const auto folder = std::filesystem::temp_directory_path() / "qzr_bench_packages";
    const auto root = folder / ("sample-" + std::to_string(objects) + "-" +
                                std::string(QZR_SAMPLE_FINGERPRINT).substr(0, 16));
    if (std::filesystem::is_directory(root / "Data")) {
        return root;
    }
    std::filesystem::create_directories(folder);
    RemovePartialsOfEndedRuns(folder);
    const auto partial = folder / (root.filename().string() + ".partial-" + std::to_string(::getpid()));
    const auto start = std::chrono::steady_clock::now();
    std::error_code error;
    try {
        testing::SamplePackage::WriteScaled(objects, partial);
    } catch (...) {
        std::filesystem::remove_all(partial, error);
        throw;
    }
    std::filesystem::rename(partial, root, error);
    const bool renamed = !error;
    if (!renamed) {
        // Another run put its copy in place meanwhile.
        std::filesystem::remove_all(partial, error);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (KeepPackages()) {
        std::printf("package of %zu objects written to %s in %.0f ms, kept for the runs after\n", objects,
                    root.c_str(), ms);
    } else if (renamed) {
        RemoveFoldersWhenDone(root);
        RemoveFolderWhenDoneIfEmpty(folder);
        std::printf(
            "package of %zu objects written to %s in %.0f ms, removed when the run ends "
            "(QZR_BENCH_KEEP=1 keeps it for the runs after)\n",
            objects, root.c_str(), ms);
    }
    return root;
}

}  // namespace qzr::bench
