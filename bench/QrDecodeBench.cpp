// Decoding one 320 x 240 camera picture for a QR code, as the scanner's worker does for every picture it
// takes: a picture holding a code made by qrencode, and one without a code (the usual case while the user
// aims the camera).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/files/QRDecodeAsyncJob.h"

namespace {

using qzr::math::types::Color32;

// Times the barcode reader on two synthetic frames of this fixed size, one with a QR code in the
// middle and one plain grey. CodePicture turns the text output of an external command into pixels
// before the clock starts, and Decode then times each reader call separately. The two benchmarks
// leave their mean times and the found flag in globals, which main prints once the benchmarks have
// run. A benchmark left out by a command-line filter leaves its globals at their initial values.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Collects the command's standard output until fread returns 0. If the pipe cannot be opened the
// result is empty, and CodePicture then draws nothing on the grey frame.
std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, read);
        }
        pclose(pipe);
    }
    return output;
}

// qrencode's text picture ("##" a dark module) drawn 4 pixels to a module in the middle of a grey frame.
std::vector<Color32> CodePicture(bool withCode) {
    std::vector<Color32> pixels(static_cast<std::size_t>(kWidth * kHeight), Color32(200, 200, 200, 255));
    if (!withCode) {
        return pixels;
    }
    std::istringstream lines(Run("qrencode -t ASCII -m 2 '?Tag=P-101&CMD!Select'"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        // Only non-empty lines count as module rows, because the number of rows also sets the
        // width and position of the square.
        if (!line.empty()) {
            rows.push_back(line);
        }
    }
    constexpr int kModule = 4;
    const int size = static_cast<int>(rows.size());
    // Centres the square: 29 rows would cover 116 pixels, giving left = 102 and top = 62. The code
    // may have at most 60 rows, since 60 x 4 fills the height of 240.
    const int left = (kWidth - size * kModule) / 2;
    const int top = (kHeight - size * kModule) / 2;
    for (int y = 0; y < size * kModule; ++y) {
        for (int x = 0; x < size * kModule; ++x) {
            const std::string& row = rows[static_cast<std::size_t>(y / kModule)];
            // A module is two characters wide in the text, so pixel x = 9 lies in module 2 and
            // reads character 4. A row too short for that column counts as light.
            const std::size_t column = static_cast<std::size_t>(x / kModule) * 2;
            const bool dark = column < row.size() && row[column] == '#';
            pixels[static_cast<std::size_t>((top + y) * kWidth + left + x)] =
                dark ? Color32(0, 0, 0, 255) : Color32(255, 255, 255, 255);
        }
    }
    return pixels;
}

double gCodeMs = 0;
double gBlankMs = 0;
bool gFound = false;

void Decode(benchmark::State& state, bool withCode, double& ms) {
    const std::vector<Color32> pixels = CodePicture(withCode);
    const qzr::model::ZXingBarcodeReader reader;
    std::int64_t runs = 0;
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const auto text = reader.Decode(pixels, kWidth, kHeight);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        // Only the run with a code sets the flag, so the blank run cannot overwrite it; it holds
        // the outcome of the last iteration.
        if (withCode) {
            gFound = text.has_value();
        }
        benchmark::DoNotOptimize(text);
        ++runs;
    }
    ms = total / static_cast<double>(runs);
}

void BM_DecodeCode(benchmark::State& state) {
    Decode(state, true, gCodeMs);
}
BENCHMARK(BM_DecodeCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_DecodeBlank(benchmark::State& state) {
    Decode(state, false, gBlankMs);
}
BENCHMARK(BM_DecodeBlank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "QR decode of one %d x %d picture: %.2f ms with a code (%s), %.2f ms without one (goal: well under "
        "the "
        "100 ms between two pictures at 10 per second)\n",
        kWidth, kHeight, gCodeMs, gFound ? "found" : "NOT FOUND", gBlankMs);
    return 0;
}
