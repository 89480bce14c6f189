// The settings load at start-up: the package's default configuration, the launcher's and the user's
// brought into force by the settings load order, frame after frame, as a model opens. Reported in
// milliseconds of wall time (frames run back to back, so what counts is the work, not the frame rate),
// with a package configuration of many views and comments beside a small one. Also the reading and
// writing of such a file alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FixedGeometryTranslation.h"
#include "QuietLogger.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/settings/StoredSettings.h"
#include "shell/MenuItemManager.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"
#include "testing/core/TestClock.h"

namespace {

namespace fs = std::filesystem;
using namespace qzr;
using shell::settings::Json;

// A package configuration: every kind of setting, `views` named views and `comments` comments.
std::string PackageConfig(int views, int comments) {
    Json doc = Json::object();
    doc["ConfigVersion"] = 4;
    // CurrentViewSettings, CommonSettings and UserSettings are each a list holding one object,
    // whereas Views and Tags grow with the arguments. With both arguments 0 those two are still
    // written, as empty lists.
    Json current = Json::array({Json{{"Name", "Default View"},
                                     {"Camera", {{"Position", {{"x", 1}, {"y", 2}, {"z", 3}}}}},
                                     {"ActiveAspects", Json::array({"Pipes", "Steel"})}}});
    doc["CurrentViewSettings"] = current;
    Json list = Json::array();
    for (int i = 0; i < views; ++i) {
        list.push_back(Json{{"Name", "View " + std::to_string(i)},
                            {"Camera",
                             {{"Position", {{"x", i}, {"y", 2}, {"z", 3}}},
                              {"Rotation", {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 1}}},
                              {"Target", {{"x", 0}, {"y", 0}, {"z", 0}}}}},
                            {"HighlightEnabled", false}});
    }
    doc["Views"] = list;
    Json tags = Json::array();
    for (int i = 0; i < comments; ++i) {
        // 36 characters of identifier and the closing zero. The index fills the first eight hex
        // digits, so each comment names a different object: i = 255 gives
        // 000000ff-0000-4000-8000-000000000000.
        char id[37];
        std::snprintf(id, sizeof id, "%08x-0000-4000-8000-000000000000", i);
        tags.push_back(Json{{"GameObjectId", id},
                            {"Text", "Comment " + std::to_string(i)},
                            {"FontSize", 3},
                            {"FontColor", "#FF0000"},
                            {"Position", {{"x", i}, {"y", 1}, {"z", 2}}}});
    }
    doc["Tags"] = tags;
    // FarClipPlane and LodFrustumTrianglesFactor are set again, to other values, by the launcher's
    // and the user's files below, so the load meets the same key in more than one file.
    doc["CommonSettings"] = Json::array({Json{{"FarClipPlane", 5000},
                                              {"NearClipPlane", 0.5},
                                              {"LodTrianglesLimit", 2000000},
                                              {"HiddenMenuItems", Json::array({"CreateLink"})},
                                              {"LodFrustumTrianglesFactor", 0.3}}});
    doc["UserSettings"] = Json::array({Json{{"FlightMode", "orbit"},
                                            {"ShowEmptyAttributes", true},
                                            {"HighlightStyle", "#00FF00"},
                                            {"TreeConfig", Json::array({"Site", "Area", "System"})},
                                            {"LocalizationLanguage", "en"}}});
    return doc.dump(1, '\t');
}

// Binary mode keeps the line ends as they are in `text`, and an existing file is replaced. The
// stream closes on return, so the file is complete before a load opens it.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Sets up the three configuration files and the global state once, then times whole loads in the
// loop. The globals set here outlive the function, so they are put back at the end, before the
// next size runs.
void BM_SettingsLoadAtStartUp(benchmark::State& state) {
    // The process id keeps runs side by side out of each other's folder. Each size in one process
    // uses the same folder, hence the clearing before it is filled.
    const fs::path dir = fs::temp_directory_path() / ("qzr-settings-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "launcher");
    const auto size = static_cast<int>(state.range(0));
    // Four comments for each view: the argument 100 writes 100 views and 400 comments, and 0
    // leaves only the default view.
    Write(dir / "defaultConfig.qzr", PackageConfig(size, size * 4));
    Write(dir / "launcher" / "defaultConfig.qzr",
          R"({"ConfigVersion": 4, "CommonSettings": [{"FarClipPlane": 8000}]})");
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(dir / "settings.json"));
    Write(dir / shell::settings::UserConfiguration::FileName,
          R"({"ConfigVersion": 4, "CommonSettings": [{"LodFrustumTrianglesFactor": 0.75}]})");
    core::Globals::BaseDirectory = (dir / "launcher").string();

    // A model's settings come into force once its geometry translation is known.
    const bench::ScopedGeometryTranslation translation;
    // Each load logs the configuration paths it reads.
    const auto logger = core::SetLogger(std::make_shared<bench::QuietLogger>());
    // Simulated time: each frame below moves it on by 16 ms without any waiting.
    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler store;
    engine::Scene scene;
    const auto menu = std::make_shared<shell::MenuItemManager>();
    core::InstanceLocator::RegisterInstance(menu, false);
    const model::ModelFilePathProvider paths(dir.string() + "/");
    shell::settings::SettingsLoads loads;
    // The loads hold pointers to locals of this function (the paths and the executor), so these
    // must outlive the components that use them. The settings object is destroyed within each
    // iteration, well before they go.
    loads.Paths = [&paths] { return &paths; };
    loads.Executor = &executor;
    double totalMs = 0;
    int frames = 0;
    for (auto _ : state) {
        // The loop below ends on a flag asked of the class, not of an object. Without this reset
        // an iteration could find the flag still set by the load before it and time no frames at
        // all.
        shell::settings::SettingsLoadOrderController::ResetAll();
        // Starts after the reset, so load_ms leaves the reset out, while the benchmark's own time
        // includes it.
        const auto start = std::chrono::steady_clock::now();
        // A fresh object for each iteration, with creating it and adding both components inside
        // the measured time, as part of the start-up.
        engine::SceneObject* object = engine::SceneObject::Create("Settings");
        auto targets = std::make_shared<shell::settings::SettingsTargets>();
        targets->MenuItems = [held = menu.get()] { return held; };
        targets->GuiState = [&store] { return &store; };
        object->AddComponent<shell::settings::SettingsController>(targets, &executor, nullptr);
        object->AddComponent<shell::settings::SettingsLoadOrderController>(loads);
        while (!shell::settings::SettingsLoadOrderController::DefaultConfigLoaded()) {
            clock.Advance(0.016);
            engine::Application::Frame(executor);
            ++frames;
        }
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Destroying the object is not part of a load, so it stays out of the benchmark's time as
        // well as out of totalMs. It must still happen here, or the next iteration's frames would
        // run the old components too.
        state.PauseTiming();
        engine::DestroyImmediate(object);
        state.ResumeTiming();
    }
    // Both counters are means for one load: three iterations taking 60 ms and 36 frames together
    // give 20 ms and 12 frames.
    state.counters["load_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    // Reads back one value the configuration files set, and keeps the compiler from dropping the
    // read.
    benchmark::DoNotOptimize(store.GetValue<float>(core::ConfigKey::FarClipPlane));
    // The shared state is let go before the folder it points into is removed. The logger comes
    // last, so that whatever the clean-up logs still goes to the quiet one.
    core::InstanceLocator::ClearAll();
    platform::StoredSettings::SetCurrent(nullptr);
    core::Globals::BaseDirectory.reset();
    fs::remove_all(dir);
    core::SetLogger(logger);
}
BENCHMARK(BM_SettingsLoadAtStartUp)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reading and writing the package configuration alone.
void BM_ConfigurationReadWrite(benchmark::State& state) {
    const bench::ScopedGeometryTranslation translation;
    // Built once outside the loop, so only parsing and writing back are timed.
    const std::string text =
        PackageConfig(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) * 4);
    for (auto _ : state) {
        const auto config = shell::settings::GlobalConfigModel::FromJson(text);
        benchmark::DoNotOptimize(config->ToJson());
    }
    // Counts the input text once an iteration, though it is both read and written: the rate is the
    // text's size over the time of the two together.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConfigurationReadWrite)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
