// A sketch configuration of 10,000 items (rectangles, circles and texts on ten layers) restored onto an
// open P&ID sheet: the time from the configuration's saved descriptors to every item registered, built
// and placed on its layer, and the descriptors' JSON written and read again (the text a saved sketch
// holds), and the sheet closed again with every item on it. The figures are printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchRestore.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "testing/core/TestClock.h"

namespace {

using namespace qzr;
using namespace qzr::pid::sketch;
using Clock = std::chrono::steady_clock;

// The total includes the layers: 10 layer descriptors and 9,990 drawn items.
constexpr int kItems = 10'000;
constexpr int kLayers = 10;

// Converts to a floating-point count, so fractions of a millisecond are kept.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Puts the layers first and then the items, which refer to their layer by name only. The object
// ids are new on each call, while everything else is the same every time.
std::vector<std::shared_ptr<BaseDescriptor>> Descriptors() {
    std::vector<std::shared_ptr<BaseDescriptor>> out;
    for (int l = 0; l < kLayers; ++l) {
        auto layer = std::make_shared<SorviPidLayerDescriptor>();
        layer->Type = SketchItemType::SorviPidLayer;
        layer->ObjectId = core::Guid::NewGuid();
        layer->Name = "Layer " + std::to_string(l);
        layer->Visible = true;
        out.push_back(layer);
    }
    // The loop stops on the size of the list, which already holds the layers, and not on i. So i
    // ends at 9,989, and there are 3,330 rectangles, circles and texts each.
    for (int i = 0; out.size() < static_cast<std::size_t>(kItems); ++i) {
        std::shared_ptr<BaseDescriptor> d;
        if (i % 3 == 0) {
            d = std::make_shared<RectangleDescriptor>();
            d->Type = SketchItemType::Rectangle;
        } else if (i % 3 == 1) {
            d = std::make_shared<CircleDescriptor>();
            d->Type = SketchItemType::Circle;
        } else {
            // Kept under its own type until the text fields are set, since the base pointer d
            // gives no access to them.
            auto text = std::make_shared<TextDescriptor>();
            text->Type = SketchItemType::Text;
            text->TextContent = "T-" + std::to_string(i);
            text->FontName = "Arial";
            text->FontSize = 60;
            d = text;
        }
        d->ObjectId = core::Guid::NewGuid();
        // Must be spelled exactly as the layer names above. Item 123, a rectangle, goes to "Layer
        // 3".
        d->LayerName = "Layer " + std::to_string(i % kLayers);
        // A grid with 100 items in a row, 20 apart: item 123 lies at (460, 20). The largest
        // coordinate is 1980, so the grid stays within the sheet of 2000 by 2000 loaded below.
        d->Position = {static_cast<float>(i % 100) * 20.0F, static_cast<float>(i / 100) * 20.0F};
        d->Color = {0, 0, 0, 1};
        d->Visible = true;
        d->LineThickness = 1;
        d->DynamicProperties->Set("Tag", "S-" + std::to_string(i));
        out.push_back(d);
    }
    return out;
}

// Carries the results from the benchmarks to main. Each iteration overwrites its values, so main
// prints the last iteration and not a mean, and a benchmark that was not run leaves zeros.
struct Figures {
    double RestoreMs = 0;
    double CloseMs = 0;
    double WriteMs = 0;
    double ReadMs = 0;
    std::size_t Bytes = 0;
    std::size_t Created = 0;
} figures;

// One open sheet of the benchmark's drawing with its element registry; the sheet goes with it.
struct OpenSheet {
    // The order of the members matters, as they are destroyed from last to first: the scene goes
    // before the fonts and the executor, and the clock, made before everything else, goes last.
    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    // The faces of the sheet's texts, which outlive them.
    engine::FontLibrary fonts;
    engine::Scene scene;
    pid::testsupport::ScopedRegistry registry;
    ScopedSketchItemServices services;
    // Not owned here. BM_CloseSheet destroys the view while this struct still exists, so the
    // destructor does not touch it.
    pid::SorviPidView* view = nullptr;

    OpenSheet() {
        engine::Screen::SetSize(1280, 720);
        model::elements::MasterElementStorage::OwnStorages own;
        own.SorviPidSketch = std::make_shared<pid::SorviPidSketchElementStorage>();
        auto threeD = pid::testsupport::MakeMaster({});
        // The pointer to the 3D storage shares ownership with threeD, the master that contains it,
        // so the storage stays alive after the local variable is gone.
        registry.Register(std::make_shared<model::elements::MasterElementStorage>(
            std::shared_ptr<model::elements::ElementStorage>(threeD, &threeD->GetThreeDElementStorage()),
            std::make_shared<pid::SorviPidElementStorage>(), own));
        auto* camera = engine::SceneObject::Create("SorviPidCamera")->AddComponent<engine::Camera>();
        auto drawing = std::make_shared<pid::DrawingElement>();
        drawing->FileName = "PID-BENCH";
        // Made from the registered master, so the registration above has to come first.
        const pid::SorviPidStores stores(registry.Master());
        // The drawing is entered in the sketch storage before a view is opened for it.
        stores.SketchElements()->InitializeDrawings({drawing});
        services->Stores = stores;
        view =
            pid::SorviPidView::Instantiate(nullptr, drawing, camera, pid::SheetViewServices(stores, fonts));
        // A sheet with a single short path, so the figures describe the sketch items and hardly
        // the drawing under them.
        const std::string svg =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000" viewBox="0 0 2000 2000">)"
            R"(<path d="M 0 0 L 10 10" style="stroke:#000000;fill:none"/></svg>)";
        // The span refers to the bytes of svg without copying them; the string lives until the
        // constructor ends.
        view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
        services->CurrentView = [v = view] { return v; };
    }
    ~OpenSheet() {
        // This body runs while all members still exist. The current view is cleared first, so the
        // frame that follows can no longer reach it through the services, and the registry is
        // withdrawn after that frame.
        services->CurrentView = nullptr;
        engine::Application::Frame(executor);
        registry.Withdraw();
    }
    SketchConfigPtr Config(const std::vector<std::shared_ptr<BaseDescriptor>>& descriptors) const {
        auto config = std::make_shared<SorviPidSketchConfig>();
        // Only the pointers are copied, so the configurations of all iterations share the same
        // descriptor objects.
        for (const auto& d : descriptors) {
            config->Descriptors.push_back(d);
        }
        config->SetActive(true, nullptr);
        return config;
    }
};

void BM_RestoreOntoSheet(benchmark::State& state) {
    const auto descriptors = Descriptors();
    for (auto _ : state) {
        // Building the sheet is not timed. The inner braces end the sheet's life while the timer
        // is paused, so taking it down is not counted either.
        state.PauseTiming();
        {
            OpenSheet sheet;
            const auto config = sheet.Config(descriptors);
            state.ResumeTiming();
            const auto start = Clock::now();
            const RestoreResult result = ApplySketch(*sheet.view, config);
            figures.RestoreMs = Ms(Clock::now() - start);
            figures.Created = result.Created;
            state.PauseTiming();
        }
        // The timer has to be running again here, because the next pass begins by pausing it.
        state.ResumeTiming();
    }
}
// A fixed count keeps the library from searching for one, which would repeat the costly untimed
// building of a sheet many times.
BENCHMARK(BM_RestoreOntoSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// Closing the sheet: its view and every item on it go, each item's attributes leaving the repository.
void BM_CloseSheet(benchmark::State& state) {
    const auto descriptors = Descriptors();
    for (auto _ : state) {
        state.PauseTiming();
        {
            OpenSheet sheet;
            (void)ApplySketch(*sheet.view, sheet.Config(descriptors));
            // Fetched before the view goes, so that the timed part only has to ask it for its
            // keys.
            const auto repository = SketchItemFactory::AttributeRepository();
            state.ResumeTiming();
            const auto start = Clock::now();
            engine::Destroy(&sheet.view->sceneObject());
            // The frame is timed together with Destroy, so removal that is put off until the frame
            // runs is part of the figure.
            engine::Application::Frame(sheet.executor);
            benchmark::DoNotOptimize(repository->AttributeKeys().size());
            figures.CloseMs = Ms(Clock::now() - start);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// Needs no open sheet: the descriptors are turned into text and that text is read back, each with
// its own clock reading. Taking the text's size falls between the two and counts for neither.
void BM_SaveAndLoadDescriptors(benchmark::State& state) {
    const auto descriptors = Descriptors();
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string text = WriteDescriptors(descriptors);
        figures.WriteMs = Ms(Clock::now() - start);
        figures.Bytes = text.size();
        start = Clock::now();
        const auto back = ReadDescriptors(text);
        figures.ReadMs = Ms(Clock::now() - start);
        benchmark::DoNotOptimize(back.size());
    }
}
BENCHMARK(BM_SaveAndLoadDescriptors)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// A main of its own, in place of the library's macro, so that the figures can be printed once all
// benchmarks have run. Initialize takes the library's options out of the arguments first.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Restoring a configuration of %d sketch items onto an open sheet: %.1f ms (%zu items made)\n",
                kItems, figures.RestoreMs, figures.Created);
    // The restore time repeated here comes from BM_RestoreOntoSheet; the restore that
    // BM_CloseSheet does before closing is not measured.
    std::printf("Closing that sheet with its %d items: %.1f ms (restoring them: %.1f ms)\n", kItems,
                figures.CloseMs, figures.RestoreMs);
    std::printf("Saving its descriptors: %.1f ms, loading them: %.1f ms (%zu bytes of JSON)\n",
                figures.WriteMs, figures.ReadMs, figures.Bytes);
    return 0;
}
