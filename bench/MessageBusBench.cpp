/*
 * Times the message bus under a growing number of listeners, once for delivering a message and
 * once for adding and removing a listener. Each benchmark fills its own bus before the timed loop,
 * so the setup stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"

namespace {

using qzr::core::CallbackKey;
using qzr::core::Lifetime;
using qzr::core::ListenerHandle;
using qzr::core::MessageInfo;
using qzr::core::MessageManager;
using qzr::core::MessageType;

// One send to N live listeners: the cost every mode switch and button command pays.
void BM_SendToListeners(benchmark::State& state) {
    MessageManager bus;
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Lifetime>> owners;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        // Held by pointer, so that a lifetime keeps its address while the vector grows.
        owners.push_back(std::make_unique<Lifetime>());
        bus.Register<bool>(MessageType::SketchMode, owners.back()->Token(),
                           [&sum](const bool& on, const MessageInfo&) { sum += on ? 1 : 0; });
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.Send(MessageType::SketchMode, true));
    }
    benchmark::DoNotOptimize(sum);
    // Counts deliveries, not sends: with 64 listeners one iteration adds 64 items.
    state.SetItemsProcessed(state.iterations() * count);
}
// Runs with 1, 8, 64, 512 and 4096 listeners.
BENCHMARK(BM_SendToListeners)->RangeMultiplier(8)->Range(1, 4096);

// Components coming and going while N others listen: a keyed register (duplicate check) and an unregister.
void BM_RegisterUnregisterChurn(benchmark::State& state) {
    MessageManager bus;
    const auto count = static_cast<int>(state.range(0));
    // One int per component, used only for its address; the extra last one is for the churning
    // component. The vector must not be resized once keys point into it.
    std::vector<int> components(count + 1);
    for (int i = 0; i < count; ++i) {
        bus.Register<bool>(MessageType::SorviPidLayerChanged, {},
                           CallbackKey{&components[i], "Legend::UpdateList"},
                           [](const bool&, const MessageInfo&) {});
    }
    const CallbackKey churning{&components[count], "Legend::UpdateList"};
    for (auto _ : state) {
        // Made and destroyed within the iteration, so its cost is part of the measured time.
        Lifetime owner;
        const ListenerHandle handle = bus.Register<bool>(MessageType::SorviPidLayerChanged, owner.Token(),
                                                         churning, [](const bool&, const MessageInfo&) {});
        bus.Unregister(handle);
    }
}
BENCHMARK(BM_RegisterUnregisterChurn)->RangeMultiplier(8)->Range(1, 4096);

}  // namespace

BENCHMARK_MAIN();
