// Loading 1 000 textures of 1024 by 1024 pixels through the texture registry on headless OpenGL: every
// texture is used at once, the registry plans what fits the device budget (1 GiB at most) and loads it,
// decoding on its workers; printed are the time from the start of its update routine (which waits for
// the least gap of a second between plans) to its end, the textures loaded,
// the longest main-thread frame meanwhile and the memory kept (the registry's count and the process's
// resident growth). The baseline decodes and uploads the same bytes of as many textures straight on the
// main thread, each into a mipmapped texture, and keeps them.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessContext.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "engine/Application.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/TextureController.h"
#include "shared/images/ImageCodec.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

constexpr int kTextures = 1000;
constexpr int kSide = 1024;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A picture of soft gradients, different for each texture (the registry keeps a thousand of them encoded).
std::vector<std::uint8_t> Picture(int seed) {
    shared::Image image;
    image.width = kSide;
    image.height = kSide;
    image.rgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
            p[0] = static_cast<std::uint8_t>(x / 4);
            p[1] = static_cast<std::uint8_t>(y / 4);
            p[2] = static_cast<std::uint8_t>(seed);
            p[3] = 255;
        }
    }
    return shared::ImageCodec::EncodeJpeg(image, 90);
}

void BM_LoadingAThousandTextures(benchmark::State& state) {
    auto& context = benchsupport::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    auto device = engine::GraphicsDevice::current();
    // Sixteen different pictures, repeated: encoding a thousand would take longer than the run.
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 16; ++i) {
        pictures.push_back(Picture(i * 16));
    }
    // The budget of this machine showing the demo plant.
    auto memory = std::make_shared<core::MemoryController>();
    memory->SetElementCount(100);
    core::InstanceLocator::RegisterInstance(memory, false);
    double registryMs = 0.0;
    double waitMs = 0.0;
    double longestFrameMs = 0.0;
    double registryMb = 0.0;
    double registryResidentMb = 0.0;
    int loaded = 0;
    double baselineMs = 0.0;
    double baselineResidentMb = 0.0;
    for (auto _ : state) {
        {
            core::ExecutionController executor;
            engine::Scene scene;
            auto* registry =
                engine::SceneObject::Create("Textures")
                    ->AddComponent<model::render::TextureController>(
                        nullptr, model::render::TextureController::Services{
                                     nullptr, nullptr, &executor, [&memory] { return memory.get(); }});
            engine::Application::Frame(executor);
            std::vector<std::unique_ptr<model::render::TextureIdentifier>> uses;
            for (int i = 0; i < kTextures; ++i) {
                const std::int32_t id =
                    registry->Add2DTexture(pictures[static_cast<std::size_t>(i % 16)], kSide, kSide,
                                           model::SerializationModel::ImageFileFormat::Jpeg);
                uses.push_back(registry->CreateTextureIdentifier(id, {static_cast<float>(i), 0, 0}));
                uses.back()->Enabled = true;
                registry->UpdateTextureUsage(*uses.back());
            }
            const double residentBefore = ResidentMb();
            const auto start = Clock::now();
            bool started = false;
            Clock::time_point planned;
            while (Clock::now() - start < std::chrono::minutes(10)) {
                const auto frameStart = Clock::now();
                engine::Application::Frame(executor);
                // Each loaded texture reaches the device as the view would draw it.
                for (const auto& use : uses) {
                    if (use->Configuration().State->LoadedLodLevel()) {
                        use->Configuration().State->ActiveTexture()->Bind(*device);
                    }
                }
                longestFrameMs = std::max(longestFrameMs, Ms(Clock::now() - frameStart));
                if (!started && registry->IsUpdating()) {
                    started = true;
                    planned = Clock::now();
                }
                if (started && !registry->IsUpdating()) {
                    break;
                }
            }
            registryMs = Ms(Clock::now() - planned);
            waitMs = Ms(planned - start);
            registryResidentMb = ResidentMb() - residentBefore;
            loaded = 0;
            registryMb = 0.0;
            for (const auto& use : uses) {
                const auto& textureState = *use->Configuration().State;
                if (textureState.LoadedLodLevel()) {
                    ++loaded;
                    registryMb +=
                        static_cast<double>(model::render::TextureController::CalculateRequiredMemory(
                            *textureState.TextureInfo().LodInfos.front(), true)) /
                        (1024.0 * 1024.0);
                }
            }
        }
        // The baseline: the same bytes of as many textures, decoded and uploaded straight.
        const double residentBefore = ResidentMb();
        const auto start = Clock::now();
        std::vector<std::shared_ptr<engine::Texture2D>> kept;
        for (int i = 0; i < loaded; ++i) {
            auto texture = std::make_shared<engine::Texture2D>(1, 1, true);
            texture->LoadImage(pictures[static_cast<std::size_t>(i % 16)], true);
            texture->setFilterMode(engine::FilterMode::Trilinear);
            texture->Bind(*device);
            kept.push_back(std::move(texture));
        }
        device->Finish();
        baselineMs = Ms(Clock::now() - start);
        baselineResidentMb = ResidentMb() - residentBefore;
    }
    core::InstanceLocator::UnregisterInstance(memory.get());
    std::printf(
        "texture loading: %d of %d textures of %dx%d fit the budget of %.0f MB and were loaded in %.0f ms "
        "from the start of the plan, %.0f ms after the uses were reported (longest frame %.1f ms; %.0f MB "
        "held by the registry's count, resident growth %.0f MB); "
        "baseline: the same %d decoded and uploaded straight in %.0f ms (resident growth %.0f MB)\n",
        loaded, kTextures, kSide, kSide,
        static_cast<double>(memory->TextureMemoryLimit()) / (1024.0 * 1024.0), registryMs, waitMs,
        longestFrameMs, registryMb, registryResidentMb, loaded, baselineMs, baselineResidentMb);
    state.counters["registry_ms"] = registryMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["loaded"] = loaded;
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["kept_mb"] = registryResidentMb;
}

BENCHMARK(BM_LoadingAThousandTextures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
