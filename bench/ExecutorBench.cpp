// Cost of the job executor's per-frame work: queuing and starting jobs, and advancing step routines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/logging/IDebugLogger.h"
#include "testing/core/OneStepJob.h"

namespace {

using qzr::core::ExecutionController;
using qzr::core::Routine;
using qzr::testing::OneStepJob;

Routine Forever() {
    for (;;) {
        co_yield nullptr;
    }
}

Routine NestedForever(int depth) {
    if (depth > 0) {
        co_yield NestedForever(depth - 1);
    }
    co_yield Forever();
}

// Jobs queued in one frame and started, stepped and finished by the next step.
void BM_EnqueueAndStep(benchmark::State& state) {
    ExecutionController executor;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::shared_ptr<OneStepJob>> jobs(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& job : jobs) {
            job = std::make_shared<OneStepJob>();
        }
        state.ResumeTiming();
        for (const auto& job : jobs) {
            executor.EnqueueJob(job);
        }
        executor.Step();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_EnqueueAndStep)->Arg(1)->Arg(64)->Arg(1024);

// One executor step with that many routines running.
void BM_RoutinesPerStep(benchmark::State& state) {
    ExecutionController executor;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        ExecutionController::StartRoutine(Forever());
    }
    for (auto _ : state) {
        executor.Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesPerStep)->Arg(1)->Arg(100)->Arg(10000);

// One step of a routine waiting at the bottom of a chain of nested routines.
void BM_NestedRoutineStep(benchmark::State& state) {
    Routine routine = NestedForever(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(routine.Step());
    }
}
BENCHMARK(BM_NestedRoutineStep)->Arg(0)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
