// A PDF page drawn by the viewer's drawing program (PdfDocument: the request over its socket, poppler in
// the program under limits, the picture back) against poppler called in this process (PdfPages) on the
// same bytes and at the same size: a plain A4 page and one of 20 000 strokes, at 1000 pixels on the
// longer side, and the opening of the document (the program started and the bytes handed over) against
// poppler reading it here. The two alternate, each run once before, so that every ratio compares runs
// made under the same load; the medians of 9 pairs in milliseconds and their ratio. On a document of 200
// pages of text: its first page shown from its bytes (opened and drawn at 1000 pixels), and a search of
// all its pages, waited for and as the search bar runs it beside the frames, against poppler here. The first
// tile of that document (a tile of the finest but one level of the first page, 264 dpi, from a renderer made
// on its bytes: its thread and drawing program started, the document read and the tile drawn and handed over)
// against poppler reading the bytes here and drawing the same area; and that tile from the running renderer
// against pdftoppm drawing the same area of the same file (pdftoppm's figure includes its start and reading
// the file, as a user running it would pay).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pid/view/PdfBackgroundSearch.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfPages.h"
#include "pid/view/PdfRenderer.h"
#include "pid/view/PdfSearch.h"
#include "pid/view/PdfTestSupport.h"

namespace {

using qzr::pid::PdfDocument;
using qzr::pid::PdfPages;
namespace support = qzr::pid::testsupport;

// One A4 page of `strokes` short lines.
std::vector<std::uint8_t> PageOfStrokes(int strokes) {
    std::string content = "0.5 w 0 0 0 RG\n";
    for (int i = 0; i < strokes; ++i) {
        const int x = 20 + (i * 37) % 555;
        const int y = 20 + (i * 91) % 800;
        content += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 15) + " " +
                   std::to_string(y + 9) + " l S\n";
    }
    return support::PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                           support::Stream("", content)});
}

template <typename F>
double Milliseconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename A, typename B>
void ByTurns(benchmark::State& state, const char* what, A&& ours, B&& baseline) {
    constexpr int Pairs = 9;
    std::vector<double> oursRuns, baseRuns, ratios;
    for (auto _ : state) {
        ours();
        baseline();
        for (int i = 0; i < Pairs; ++i) {
            oursRuns.push_back(Milliseconds(ours));
            baseRuns.push_back(Milliseconds(baseline));
            ratios.push_back(oursRuns.back() / baseRuns.back());
        }
    }
    state.counters["ours_ms"] = Median(oursRuns);
    state.counters["poppler_ms"] = Median(baseRuns);
    state.counters["ratio"] = Median(ratios);
    std::printf("%s: drawing program %.2f ms, poppler in process %.2f ms, ratio %.2f (medians of %d pairs)\n",
                what, Median(oursRuns), Median(baseRuns), Median(ratios), Pairs);
}

void DrawPage(benchmark::State& state, int strokes) {
    const std::vector<std::uint8_t> bytes = PageOfStrokes(strokes);
    PdfDocument document(bytes, "bench.pdf");
    const PdfPages pages(bytes);
    const float scale = document.ScaleForSide(0, 1000);
    const PdfDocument::Picture first = document.RenderPage(0, scale);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(first.Width) * first.Height * 4);
    std::size_t sum = 0;
    ByTurns(
        state, strokes == 0 ? "a plain page" : "a page of 20 000 strokes",
        [&] { sum += document.RenderPage(0, scale).Rgba[0]; },
        [&] {
            pages.Render(0, first.Width, first.Height, rgba.data());
            sum += rgba[0];
        });
    benchmark::DoNotOptimize(sum);
}

void BM_PlainPage(benchmark::State& state) {
    DrawPage(state, 0);
}
void BM_PageOfStrokes(benchmark::State& state) {
    DrawPage(state, 20000);
}

void BM_OpenDocument(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = PageOfStrokes(20000);
    std::size_t pages = 0;
    ByTurns(
        state, "opening a document of 600 KB", [&] { pages += PdfDocument(bytes, "bench.pdf").PageCount(); },
        [&] { pages += static_cast<std::size_t>(PdfPages(bytes).Count()); });
    benchmark::DoNotOptimize(pages);
}

// `count` A4 pages of 40 lines of text each, one line a page naming a valve.
std::vector<std::uint8_t> PagesOfText(int count) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int p = 0; p < count; ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        std::string content = "BT /F1 11 Tf 50 800 Td 14 TL\n";
        for (int line = 0; line < 40; ++line) {
            content += line == p % 40
                           ? "(Valve V-" + std::to_string(100 + p) + " feeds the drum) '\n"
                           : "(Line " + std::to_string(line) + " of the data sheet, pipe and flange) '\n";
        }
        content += "ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 " +
                          std::to_string(page + 2) + " 0 R >> >> >>");
        objects.push_back(support::Stream("", content));
        objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    return support::PdfOf(objects);
}

void BM_FirstPageOf200(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = PagesOfText(200);
    std::size_t sum = 0;
    ByTurns(
        state, "the first page of 200 shown from the bytes",
        [&] {
            const PdfDocument document(bytes, "bench.pdf");
            sum += document.RenderPage(0, document.ScaleForSide(0, 1000)).Rgba[0];
        },
        [&] {
            const PdfPages pages(bytes);
            const auto [w, h] = pages.Size(0);
            const double scale = 1000 / std::max(w, h);
            const int width = static_cast<int>(std::lround(w * scale));
            const int height = static_cast<int>(std::lround(h * scale));
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
            pages.Render(0, width, height, rgba.data());
            sum += rgba[0];
        });
    benchmark::DoNotOptimize(sum);
}

void BM_SearchOf200(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = PagesOfText(200);
    const PdfDocument document(bytes, "bench.pdf");
    const PdfPages pages(bytes);
    qzr::pid::PdfSearch search(document);
    std::size_t hits = 0;
    ByTurns(
        state, "a search of 200 pages",
        [&] {
            search.Search(0, "valve", {});
            hits += static_cast<std::size_t>(search.SearchHits());
        },
        [&] {
            for (std::int32_t p = 0; p < pages.Count(); ++p) {
                hits += pages.Find(p, "valve").size();
            }
        });
    if (search.SearchHits() != 200) {
        std::printf("the search found %d hits, not 200\n", search.SearchHits());
    }
    benchmark::DoNotOptimize(hits);
}

// The search as the search bar runs it, beside the frames: asked of the view's worker (its drawing program
// read once, before), waited for until its places are handed over; against poppler here searching every page.
void BM_BackgroundSearchOf200(benchmark::State& state) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(PagesOfText(200));
    const PdfPages pages(*bytes);
    qzr::pid::PdfBackgroundSearch worker(bytes, "bench.pdf", 200);
    std::size_t hits = 0;
    const auto search = [&] {
        worker.Begin({"valve", 0, false});
        std::optional<qzr::pid::PdfBackgroundSearch::Finished> finished;
        while (!(finished = worker.TakeFinished())) {
            std::this_thread::yield();
        }
        for (const auto& page : finished->Pages) {
            hits += page.size();
        }
    };
    ByTurns(state, "a search of 200 pages beside the frames", search, [&] {
        for (std::int32_t p = 0; p < pages.Count(); ++p) {
            hits += pages.Find(p, "valve").size();
        }
    });
    benchmark::DoNotOptimize(hits);
}

// A tile of the first page (row 2, column 3 of 8 x 8 on A4) drawn by the renderer, waited for.
constexpr std::int32_t TileDpi = 264;
const qzr::math::types::Rect TileCrop(222, 525, 74, 105);

std::size_t DrawTile(qzr::pid::PdfRenderer& renderer) {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t bytes = 0;
    bool finished = false;
    auto job = renderer.RenderPartialPageToTexture2DAsynchronous(0, TileDpi, TileCrop, {0, 2, 2, 3},
                                                                 [&](qzr::pid::AsyncTextureCreatorInfo info) {
                                                                     const std::lock_guard lock(mutex);
                                                                     bytes = info.Bytes.size();
                                                                     finished = true;
                                                                     done.notify_all();
                                                                 });
    std::unique_lock lock(mutex);
    while (!finished && !job->IsFinished()) {
        done.wait_for(lock, std::chrono::milliseconds(1));
    }
    done.wait_for(lock, std::chrono::milliseconds(1), [&] { return finished; });
    return bytes;
}

void BM_FirstTileOf200(benchmark::State& state) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(PagesOfText(200));
    std::size_t sum = 0;
    ByTurns(
        state, "the first tile of 200 pages from the bytes",
        [&] {
            qzr::pid::PdfRenderer renderer(bytes, "bench.pdf");
            sum += DrawTile(renderer);
        },
        [&] {
            const PdfPages pages(*bytes);
            const double scale = TileDpi / 72.0;
            const int width = static_cast<int>(std::lround(TileCrop.width * scale));
            const int height = static_cast<int>(std::lround(TileCrop.height * scale));
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
            pages.RenderArea(0, TileCrop.x, TileCrop.y, TileCrop.width, TileCrop.height, width, height,
                             rgba.data());
            sum += rgba[0];
        });
    benchmark::DoNotOptimize(sum);
}

void BM_TileAgainstPdftoppm(benchmark::State& state) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(PagesOfText(200));
    const auto file =
        std::filesystem::temp_directory_path() / ("qzr_bench_tile_" + std::to_string(::getpid()));
    std::ofstream(file.string() + ".pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    const double scale = TileDpi / 72.0;
    const std::string command = "pdftoppm -r " + std::to_string(TileDpi) + " -f 1 -l 1 -singlefile -x " +
                                std::to_string(std::lround(TileCrop.x * scale)) + " -y " +
                                std::to_string(std::lround((842 - TileCrop.y - TileCrop.height) * scale)) +
                                " -W " + std::to_string(std::lround(TileCrop.width * scale)) + " -H " +
                                std::to_string(std::lround(TileCrop.height * scale)) + " '" + file.string() +
                                ".pdf' '" + file.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("pdftoppm is missing");
        return;
    }
    qzr::pid::PdfRenderer renderer(bytes, "bench.pdf");
    std::size_t sum = DrawTile(renderer);
    std::vector<double> ours, peer, ratios;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            ours.push_back(Milliseconds([&] { sum += DrawTile(renderer); }));
            peer.push_back(
                Milliseconds([&] { sum += static_cast<std::size_t>(std::system(command.c_str())); }));
            ratios.push_back(ours.back() / peer.back());
        }
    }
    std::filesystem::remove(file.string() + ".pdf");
    std::filesystem::remove(file.string() + ".ppm");
    state.counters["ours_ms"] = Median(ours);
    state.counters["pdftoppm_ms"] = Median(peer);
    state.counters["ratio"] = Median(ratios);
    std::printf(
        "a tile of 74 x 105 points at %d dpi: renderer %.2f ms, pdftoppm %.2f ms, ratio %.2f "
        "(medians of 9 pairs)\n",
        TileDpi, Median(ours), Median(peer), Median(ratios));
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_FirstTileOf200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileAgainstPdftoppm)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageOf200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOf200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundSearchOf200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOfStrokes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
