#pragma once

// The main function of a benchmark that opens real windows: without a display it starts itself again
// under the project's Xvfb wrapper (QZR_XVFB_RUN, set by the benchmark's build), then runs the benchmarks.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace qzr::bench {

// Folders a window benchmark writes (its package, its settings). The process ends without running the
// destructors of the window it keeps open, so the main function removes them before it ends.
inline std::vector<std::filesystem::path>& FoldersToRemove() {
    static std::vector<std::filesystem::path> folders;
    return folders;
}

inline void RemoveFoldersWhenDone(std::filesystem::path folder) {
    FoldersToRemove().push_back(std::move(folder));
}

inline void RemoveFolders() {
    for (const auto& folder : FoldersToRemove()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    FoldersToRemove().clear();
}

}  // namespace qzr::bench

#define QZR_WINDOW_BENCHMARK_MAIN()                                                                      \
    int main(int argc, char** argv) {                                                                    \
        const char* display = std::getenv("DISPLAY");                                                    \
        if ((display == nullptr || *display == '\0') && std::getenv("QT_QPA_PLATFORM") == nullptr) {     \
            std::vector<char*> arguments{const_cast<char*>(QZR_XVFB_RUN), const_cast<char*>("--screen"), \
                                         const_cast<char*>("1600x1000x24")};                             \
            for (int i = 0; i < argc; ++i) {                                                             \
                arguments.push_back(argv[i]);                                                            \
            }                                                                                            \
            arguments.push_back(nullptr);                                                                \
            execv(QZR_XVFB_RUN, arguments.data());                                                       \
            return 1;                                                                                    \
        }                                                                                                \
        benchmark::Initialize(&argc, argv);                                                              \
        benchmark::RunSpecifiedBenchmarks();                                                             \
        benchmark::Shutdown();                                                                           \
        qzr::bench::RemoveFolders();                                                                     \
        /* The window and the application stay to the end of the process: Qt tears them down on exit. */ \
        std::_Exit(0);                                                                                   \
    }
