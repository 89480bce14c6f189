// Colouring a plant of 1,000,000 objects by a code-list custom attribute with 100,000 set values in the
// running program, until the picture shows the colours (goal: at most 1 s). The package's definition
// workbook (written by openpyxl) defines the attribute over the objects' tags with a green default; the
// values of the objects the home view shows are set to a red code before the time starts, and the time
// runs from the colour mode's choice, as the custom attributes panel makes it, to the first picture with
// the red. QZR_BENCH_OBJECTS=<n> takes another plant size, QZR_BENCH_KEEP=1 keeps the package.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>

#include "StartSceneBench.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"

namespace {

using namespace qzr;
using bench::Clock;

// Set during static initialisation, before main runs, so the plant size is fixed for the whole
// process.
const std::size_t kObjects = bench::PlantSize();
constexpr std::size_t kSetValues = 100'000;
// The long limit covers loading the plant and waiting for the attribute; the shorter one below
// covers the picture and matches the "two minutes" of its error message.
constexpr auto kTimeout = std::chrono::seconds(900);
constexpr auto kPictureTimeout = std::chrono::seconds(120);

// Carries the results from the benchmark function to main. A negative colourMs means that no
// coloured picture was measured, and main then ends with exit code 1.
struct Figures {
    double colourMs = -1;
    std::size_t setValues = 0;
    long frames = 0;
};
Figures& Result() {
    static Figures figures;
    return figures;
}

// Writes a workbook with a "Definition" sheet and a "CodeList" sheet. The default "Done" is green
// and "Hold" is red, so red pixels can tell the changed objects from the others. The script is put
// beside the workbook, inside the package folder.
bool WriteDefinitions(const std::filesystem::path& workbook) {
    const std::filesystem::path script = workbook.parent_path() / "definitions.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the command below runs it.
    std::ofstream(script)
        << "import sys, openpyxl\n"
           "wb = openpyxl.Workbook()\n"
           "ws = wb.active\n"
           "ws.title = 'Definition'\n"
           "ws.append(['Name', 'Id', 'DataType', 'SourceAttribute', 'TargetAttribute', "
           "'Filter', 'DefaultValue', 'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', "
           "'AutoLabeling_Filter'])\n"
           "ws.append(['Status', 1, 'CodeList', 'Tag', None, None, 'Done', 'Status', None, "
           "None, None, None])\n"
           "cl = wb.create_sheet('CodeList')\n"
           "cl.append(['Name', 'Value', 'Color', 'Line_Width_Factor'])\n"
           "cl.append(['Status', 'Done', '#00C000', None])\n"
           "cl.append([None, 'Hold', '#FF0000', None])\n"
           "wb.save(sys.argv[1])\n";
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + workbook.string() + "'";
    return std::system(command.c_str()) == 0;
}

void BM_ColourMillionObjectsByCustomAttribute(benchmark::State& state) {
    const testing::SamplePlant plant = testing::SamplePlant::Build(kObjects);
    const std::filesystem::path folder = bench::PackageOf(plant, "qzr-custom-colours-bench");
    // Has to come before StartProgram, since the program takes the attribute definitions from the
    // package it loads.
    if (!WriteDefinitions(folder / "Data" / "attributes.xlsx")) {
        state.SkipWithError("openpyxl could not write the definition workbook");
        return;
    }
    const auto context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    // A reference into the shared figures, handed to StartProgram and to both RunFrames calls
    // below.
    long& frames = Result().frames;
    if (!bench::StartProgram(folder.string(), kTimeout, frames)) {
        state.SkipWithError("the plant did not load");
        return;
    }
    auto* stores = core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
    auto* colours = core::InstanceLocator::Resolve<attributes::DefaultColorController>();
    auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (stores == nullptr || colours == nullptr || registry == nullptr) {
        state.SkipWithError("the custom attribute services are missing");
        return;
    }
    const auto store = (*stores)[model::AttributeSource::Default];
    std::shared_ptr<attributes::ChangeableCustomAttribute> status;
    // The attribute is looked up again while frames run, until it turns up or the time limit
    // passes. A store that is not yet available just means another round.
    bench::RunFrames(
        [&] {
            if (store->IsAvailable()) {
                for (const auto& attribute : store->GetCustomAttributes()) {
                    if (attribute->Definition().Name == "Status") {
                        // The cast yields null for an attribute of another kind, which leaves
                        // status empty and keeps the wait going.
                        status = std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(attribute);
                    }
                }
            }
            return status != nullptr;
        },
        kTimeout, frames);
    if (!status) {
        state.SkipWithError("the definition workbook gave no attribute \"Status\"");
        return;
    }
    // The objects the home view shows are the plant's last ones, in the corner the camera looks from.
    std::size_t set = 0;
    // Counts down with an unsigned index: the comparison sees the value before the decrement, so
    // the body runs from size - 1 to 0, and an empty plant never enters it. The loop also stops
    // once kSetValues values are set.
    for (std::size_t i = plant.Objects.size(); i-- > 0 && set < kSetValues;) {
        const auto& object = plant.Objects[i];
        model::elements::ElementIdentifier element;
        // Objects without a 3D element identifier are passed over and do not count towards the
        // target.
        if (!registry->GetThreeDElementStorage().TryGetElementStorageIdentifier(object.Uid, element)) {
            continue;
        }
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Tag") {
                // Keyed by the object's own tag, so the red code replaces the default for the
                // value this object carries.
                status->SetCustomValue(nullptr, attribute.Value, std::string("Hold"), {element}, false);
                ++set;
            }
        }
    }
    // Stored before the timed part, so main can report the number even when the picture never
    // shows the colours.
    Result().setValues = set;
    // The scene may already contain red, so success is measured against this count.
    const long before = bench::RedPixels();

    using model::render::RenderController;
    bool rendered = false;
    // The handler refers to a local variable and must be unsubscribed before the function returns.
    // This is why the failure inside the timed loop leaves with break rather than return.
    const auto renders =
        RenderController::OnRequiredFrameRendered().Subscribe([&rendered] { rendered = true; });
    for (auto _ : state) {
        const auto start = Clock::now();
        colours->ColorBy(status);
        // Cleared after the colour mode is chosen, so that a frame finished earlier cannot count
        // as the coloured picture.
        rendered = false;
        const bool shown = bench::RunFrames(
            [&] {
                // Pixels are counted only after a frame has really been rendered; other rounds of
                // the loop return at once.
                if (!rendered) {
                    return false;
                }
                rendered = false;
                const long red = bench::RedPixels();
                std::fprintf(stderr, "red pixels %ld (before %ld) after %.0f ms\n", red, before,
                             bench::Ms(Clock::now() - start));
                // The margin keeps a few stray pixels from ending the measurement: with 40 red
                // pixels before, at least 141 are needed.
                return red > before + 100;
            },
            kPictureTimeout, frames);
        if (!shown) {
            state.SkipWithError("the picture did not show the colours within two minutes");
            break;
        }
        // The time is taken after the pixel count that found the red, so it includes that last
        // count.
        Result().colourMs = bench::Ms(Clock::now() - start);
        state.SetIterationTime(Result().colourMs / 1000.0);
    }
    RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
    state.counters["set_values"] = static_cast<double>(set);
    state.counters["colour_ms"] = Result().colourMs;
    bench::RemoveUnlessKept(folder);
}
// One iteration only: the attribute stays coloured afterwards, and a second round would find the
// red of the first against the same starting count.
BENCHMARK(BM_ColourMillionObjectsByCustomAttribute)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = Result();
    if (f.colourMs < 0) {
        std::printf(
            "colouring %zu objects by a custom attribute with %zu set values: the picture did not show "
            "it (goal <= 1000 ms)\n",
            kObjects, f.setValues);
        // _Exit does not promise to flush standard output, so the text is flushed by hand; without
        // this it could be lost when the output goes to a pipe.
        std::fflush(stdout);
        qzr::bench::RemoveFolders();
        std::_Exit(1);
    }
    std::printf(
        "colouring %zu objects by a custom attribute with %zu set values until the picture shows it: "
        "%.0f ms (goal <= 1000 ms)\n",
        kObjects, f.setValues, f.colourMs);
    // The program's scene goes with the process.
    std::fflush(stdout);
    // Must be called explicitly, because _Exit runs neither destructors nor exit handlers.
    qzr::bench::RemoveFolders();
    std::_Exit(0);
}
