// The undo history of a 3D sketch of 1 000 items: the undo and the redo of one change set over all of them
// (a move of the whole sketch), each rebuilding the 1 000 items from their stored states, in ms; and the
// heap a history of 50 such change sets holds, in bytes per item, beside the bytes of one item's state. The
// baseline copies the same 1 000 states into the sketch without the history.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "sketches/undo/SketchUnRedoManager.h"

namespace {

using namespace qzr::sketches::undo;
using qzr::model::elements::ElementSource;

// Also the id range: States gives out ids 0 to 999, and Restore uses an id directly as an index
// into Items.
constexpr int kItems = 1000;
constexpr int kSteps = 50;

// The saved form of a box item: its name, kind, transform, colour and a few properties.
struct BoxDescriptor {
    std::string Name;
    std::int32_t Type = 1;
    std::array<double, 3> Position{};
    // The identity quaternion, with the real part last.
    std::array<double, 4> Rotation{0, 0, 0, 1};
    std::array<double, 3> Scale{1, 1, 1};
    std::array<float, 4> Color{0.5F, 0.5F, 0.5F, 1.0F};
    std::map<std::string, std::string> Properties;
};

// An item's id is its index in Items, so the vector keeps its size: deleting an item resets its
// slot instead of erasing it, which would shift the ids of those behind it.
class Sketch : public ISketchRestorer<BoxDescriptor> {
public:
    std::vector<BoxDescriptor> Items = std::vector<BoxDescriptor>(kItems);

    std::optional<std::string> CheckRestore(const std::vector<Entry>&,
                                            const std::vector<ElementIdentifier>&) const override {
        return std::nullopt;
    }
    // Deleted slots are cleared before the entries are written, so an id in both lists ends up
    // with its entry's state. Ids must lie within Items and every entry must carry data, as
    // neither is checked here.
    std::vector<ElementIdentifier> Restore(const std::vector<Entry>& entries,
                                           const std::vector<ElementIdentifier>& deleted) override {
        for (const ElementIdentifier& id : deleted) {
            Items[static_cast<std::size_t>(id.Id())] = BoxDescriptor{};
        }
        std::vector<ElementIdentifier> built;
        built.reserve(entries.size());
        for (const Entry& entry : entries) {
            // A deep copy, strings and property map included; the stored state stays untouched and
            // can be restored again.
            Items[static_cast<std::size_t>(entry.Id.Id())] = *entry.Data;
            built.push_back(entry.Id);
        }
        return built;
    }

    // Each call allocates a new descriptor for every item, even where nothing changed. A later
    // MoveAll therefore can't alter states already handed to the history, and no two calls share
    // memory.
    std::vector<Entry> States() const {
        std::vector<Entry> states;
        states.reserve(Items.size());
        for (std::size_t i = 0; i < Items.size(); ++i) {
            states.push_back(Entry{std::nullopt, std::make_shared<const BoxDescriptor>(Items[i]),
                                   ElementIdentifier(static_cast<std::int32_t>(i), ElementSource::Sketch)});
        }
        return states;
    }

    void MoveAll(double by) {
        for (BoxDescriptor& item : Items) {
            item.Position[0] += by;
        }
    }
};

// The names have at least 26 characters, too long for the usual in-place string buffer, so each
// item owns heap memory beyond its map nodes. Item 3 gets x = 1.5 and the tag P-3.
Sketch Filled() {
    Sketch sketch;
    for (int i = 0; i < kItems; ++i) {
        BoxDescriptor& item = sketch.Items[static_cast<std::size_t>(i)];
        item.Name = "Box of the pump platform " + std::to_string(i);
        item.Position = {i * 0.5, 1.0, 2.0};
        item.Properties = {{"Height", "1.25"}, {"Material", "Steel S355"}, {"Tag", "P-" + std::to_string(i)}};
    }
    return sketch;
}

double MedianMs(const std::function<void()>& prepare, const std::function<void()>& run, int runs) {
    return qzr::benchsupport::MedianMicroseconds(prepare, run, runs) / 1000.0;
}

void BM_UndoRedoOfAThousandItems(benchmark::State& state) {
    Sketch sketch = Filled();
    SnapshotManager<BoxDescriptor> history(kSteps);
    SketchUnRedoManager<BoxDescriptor> manager(history, sketch);
    manager.SaveChanges(sketch.States(), {}, true);
    sketch.MoveAll(1.0);
    manager.SaveChanges(sketch.States(), {}, false);
    // One iteration is an undo and a redo together, which leaves the sketch moved again for the
    // next iteration.
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.Undo());
        benchmark::DoNotOptimize(manager.Redo());
    }
}
BENCHMARK(BM_UndoRedoOfAThousandItems);

// Counts the whole process, so only the difference between two readings says something about the
// objects made in between.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Sketch sketch = Filled();
    SnapshotManager<BoxDescriptor> history(kSteps);
    SketchUnRedoManager<BoxDescriptor> manager(history, sketch);
    manager.SaveChanges(sketch.States(), {}, true);
    sketch.MoveAll(1.0);
    manager.SaveChanges(sketch.States(), {}, false);
    // The untimed step reverses the timed one, so each run has a change set to work on.
    const double undo = MedianMs([&] { manager.Redo(); }, [&] { manager.Undo(); }, 51);
    const double redo = MedianMs([&] { manager.Undo(); }, [&] { manager.Redo(); }, 51);
    const std::vector<ElementIdentifier> none;
    const std::vector<BoxDescriptor> copy = sketch.Items;
    // The target already has the same size, so the assignment can reuse its storage, as Restore
    // does slot by slot.
    const double baseline = MedianMs([] {}, [&] { sketch.Items = copy; }, 51);

    const std::size_t stateBytes = [] {
        const std::size_t before = HeapInUse();
        Sketch one = Filled();
        // The second reading is taken while the sketch is still alive; its vector storage is part
        // of the result.
        return (HeapInUse() - before) / kItems;
    }();
    const std::size_t before = HeapInUse();
    {
        Sketch big = Filled();
        SnapshotManager<BoxDescriptor> full(kSteps);
        SketchUnRedoManager<BoxDescriptor> fullManager(full, big);
        // Taken before the first save, so that the sketch and the still empty history can be
        // subtracted below.
        const std::size_t sketchOnly = HeapInUse() - before;
        fullManager.SaveChanges(big.States(), {}, true);
        // With the first save this makes 56 saves against a limit of 50, so the reading is taken
        // after the history has been driven past its limit.
        for (int step = 0; step < kSteps + 5; ++step) {
            big.MoveAll(0.1);
            fullManager.SaveChanges(big.States(), none, false);
        }
        const std::size_t historyBytes = HeapInUse() - before - sketchOnly;
        // The figure per stored state divides by 1000 * 51: a state per item for each of the 50
        // change sets and one for the starting point.
        std::printf(
            "sketch undo, %d items in one change set: undo %.2f ms, redo %.2f ms (copying the states in: "
            "%.2f "
            "ms); a history of %d change sets holds %zu bytes per item (%.0f per stored state, one item's "
            "state is %zu bytes)\n",
            kItems, undo, redo, baseline, full.ChangeSetCount(), historyBytes / kItems,
            static_cast<double>(historyBytes) / (kItems * (kSteps + 1.0)), stateBytes);
    }
    return 0;
}
