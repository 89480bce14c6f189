#pragma once

// The main function of a benchmark that opens real windows: without a display it starts itself again
// under the project's Xvfb wrapper (QZR_XVFB_RUN, set by the benchmark's build), then runs the benchmarks.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "RunFolders.h"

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
