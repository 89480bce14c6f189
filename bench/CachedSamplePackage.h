#pragma once

// A sample package of a given size written once and kept in the temporary folder for the runs after: a
// package of 10^6 objects takes about a minute to write. Its folder is named by the object count and a
// fingerprint of the generator's sources (QZR_SAMPLE_FINGERPRINT, worked out by the build), so that a
// changed generator writes a new one. It is written into a folder of the run's own and renamed into place
// only when complete, so an interrupted or concurrent run never leaves or reads half a package. The kept
// packages are removed by hand (or with the temporary folder).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "testing/sample/SamplePackage.h"

#ifndef QZR_SAMPLE_FINGERPRINT
#define QZR_SAMPLE_FINGERPRINT "unknown"
#endif

namespace qzr::bench {

inline std::filesystem::path CachedSamplePackage(std::size_t objects) {
    const auto folder = std::filesystem::temp_directory_path() / "qzr_bench_packages";
    const auto root = folder / ("sample-" + std::to_string(objects) + "-" +
                                std::string(QZR_SAMPLE_FINGERPRINT).substr(0, 16));
    if (std::filesystem::is_directory(root / "Data")) {
        return root;
    }
    std::filesystem::create_directories(folder);
    const auto partial = folder / (root.filename().string() + ".partial-" + std::to_string(::getpid()));
    const auto start = std::chrono::steady_clock::now();
    testing::SamplePackage::WriteScaled(objects, partial);
    std::error_code error;
    std::filesystem::rename(partial, root, error);
    if (error) {
        // Another run put its copy in place meanwhile.
        std::filesystem::remove_all(partial, error);
    }
    std::printf("package of %zu objects written to %s in %.0f ms\n", objects, root.c_str(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return root;
}

}  // namespace qzr::bench
