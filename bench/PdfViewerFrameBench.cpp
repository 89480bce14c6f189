// The cost of one frame of the PDF viewer at rest on a document of 1 000 pages and of 100 000 pages: the
// viewer's update (which pages are near the view, what to ask the renderer for) and the camera handing the
// canvas's draws to the headless OpenGL context (the device's own work, waited for between frames, is not
// counted: it depends on the pages in view only, and on a software rasteriser it is the noisiest part). The
// pages show their loading picture (the renderer is asked and never answers), so the figures are the viewer's
// and the canvas's own. The medians in microseconds of frames at the top of the column and in its middle, and
// the ratio of the large document's frame to the small one's: a frame should cost what the pages in view
// cost, not the document.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessContext.h"
#include "core/time/Time.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfTestSupport.h"
#include "pid/view/PdfViewer.h"

namespace {

using namespace qzr;
using math::types::Rect;

// A renderer that takes every request and never answers: the pages keep their loading picture.
struct SilentRenderer final : pid::IPdfRenderer {
    std::uint64_t ids = 1;
    std::shared_ptr<pid::PdfRenderJob> RenderPartialPageToTexture2DAsynchronous(
        std::int32_t, std::int32_t, const Rect&, const pid::PartialPageRenderInfo&, RenderCallback) override {
        return std::make_shared<pid::PdfRenderJob>(ids++, "bench");
    }
    std::shared_ptr<pid::PdfRenderJob> RenderPageToTexture2DAsynchronous(std::int32_t, std::int32_t,
                                                                         RenderCallback) override {
        return std::make_shared<pid::PdfRenderJob>(ids++, "bench");
    }
    std::shared_ptr<engine::Texture2D> CreateTexture(const pid::AsyncTextureCreatorInfo&) override {
        return std::make_shared<engine::Texture2D>(1, 1, false);
    }
    std::shared_ptr<pid::PdfRenderJob> ReadHyperlinksAsynchronous(std::int32_t, LinksCallback) override {
        return std::make_shared<pid::PdfRenderJob>(0, "links");
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The viewer on a document of fan² pages (the test support's shared page tree), on a canvas of 800 × 600.
struct ViewerScene {
    explicit ViewerScene(int fan) {
        engine::Screen::SetSize(800, 600);
        camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        camera->setTargetTexture(std::make_shared<engine::RenderTexture>(800, 600, 24, 1));
        const pid::testsupport::PageColumn column = pid::testsupport::MakePageColumn(*camera, 800, 600);
        canvas = column.Canvas;
        engine::RectTransform* container = column.Container;
        viewer = container->sceneObject().AddComponent<pid::PdfViewer>();
        viewer->Initialize(std::make_shared<pid::PdfViewerConfiguration>(),
                           std::make_shared<SilentRenderer>(),
                           std::make_shared<pid::PdfDocument>(pid::testsupport::SlowToOpen(fan), "pages.pdf"),
                           container, canvas, std::make_shared<engine::Texture2D>(1, 1, false));
    }
    ~ViewerScene() { engine::Screen::SetSize(0, 0); }

    // The frame's update and the camera's drawing (what the main thread hands the device), each in
    // microseconds; the device then finishes the picture, which the pages in view alone decide.
    std::pair<double, double> FrameMicroseconds() {
        using Clock = std::chrono::steady_clock;
        qzr::benchsupport::HeadlessContext()->device()->Finish();
        const auto start = Clock::now();
        core::Time::BeginFrame();
        scene.RunUpdate();
        const auto updated = Clock::now();
        camera->Render();
        const auto drawn = Clock::now();
        return {std::chrono::duration<double, std::micro>(updated - start).count(),
                std::chrono::duration<double, std::micro>(drawn - updated).count()};
    }

    engine::Scene scene;
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
    pid::PdfViewer* viewer = nullptr;
};

void BM_PdfViewerFrame(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    // 32² = 1 024 pages and 317² = 100 489.
    struct Figures {
        std::vector<double> update, draw;
    };
    Figures small[2], large[2];
    {
        ViewerScene smallScene(32);
        ViewerScene largeScene(317);
        // At the top of the column and in its middle.
        const auto measure = [](ViewerScene& scene, Figures* figures) {
            for (int place = 0; place < 2; ++place) {
                scene.viewer->JumpToPage(place == 0 ? 1 : scene.viewer->PageCount() / 2);
                for (int i = 0; i < 20; ++i) {
                    scene.FrameMicroseconds();
                }
                for (int i = 0; i < 100; ++i) {
                    const auto [update, draw] = scene.FrameMicroseconds();
                    figures[place].update.push_back(update);
                    figures[place].draw.push_back(draw);
                }
            }
        };
        for (auto _ : state) {
            measure(smallScene, small);
            measure(largeScene, large);
        }
    }
    const char* places[2] = {"top", "middle"};
    for (int place = 0; place < 2; ++place) {
        const std::string at = places[place];
        state.counters["1k_" + at + "_update_us"] = Median(small[place].update);
        state.counters["1k_" + at + "_draw_us"] = Median(small[place].draw);
        state.counters["100k_" + at + "_update_us"] = Median(large[place].update);
        state.counters["100k_" + at + "_draw_us"] = Median(large[place].draw);
        state.counters["ratio_" + at] = (Median(large[place].update) + Median(large[place].draw)) /
                                        (Median(small[place].update) + Median(small[place].draw));
    }
}
BENCHMARK(BM_PdfViewerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
