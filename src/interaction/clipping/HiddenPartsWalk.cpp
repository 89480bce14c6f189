/*
 * Runs the search for hidden parts as a background job and keeps the job's handle, stop flag and
 * result set together. Start gives each walk a fresh flag and set, shared with its job, so a
 * replaced job can run on briefly without touching its successor's set.
 */
#include "interaction/clipping/HiddenPartsWalk.h"

#include "core/jobs/AsyncJob.h"
#include "model/elements/ElementStorage.h"

namespace qzr::interaction::clipping {

HiddenPartsWalk::HiddenPartsWalk() = default;

HiddenPartsWalk::~HiddenPartsWalk() {
    StopAndWait();
}

void HiddenPartsWalk::StopRunning() {
    if (_stop) {
        // Relaxed order is enough, since the flag passes no data. The job holds its own reference,
        // so the flag outlives the reset below.
        _stop->store(true, std::memory_order_relaxed);
        _stop.reset();
    }
}

void HiddenPartsWalk::StopAndWait() {
    // What a stopped walk found is incomplete: it is never applied.
    Drop();
    // The handle is already gone here, so the wait goes through the job scope, which also covers
    // walks that Start replaced.
    _jobs.StopAndWait();
}

void HiddenPartsWalk::Start(std::shared_ptr<model::elements::ElementStorage> store, Hidden hidden) {
    StopRunning();
    _stop = std::make_shared<std::atomic<bool>>(false);
    _result = std::make_shared<model::meshes::ClippedPartSet::Parts>();
    _walk =
        _jobs.Start([store = std::move(store), hidden = std::move(hidden), result = _result, stop = _stop] {
            for (const auto properties : store->AllElementProperties()) {
                const std::int32_t parts = properties.PartsCount();
                for (std::int32_t part = 0; part < parts; ++part) {
                    // A newer walk replaced this one: what it would find is dropped anyway.
                    if (stop->load(std::memory_order_relaxed)) {
                        return;
                    }
                    if (hidden(properties.GetPartBounds(part))) {
                        result->emplace(properties.Id(), part);
                    }
                }
            }
        });
}

bool HiddenPartsWalk::Apply(model::meshes::ClippedPartSet& target) {
    // The job fills the set without a lock, so the set is read only once the job is done. After a
    // success the handle is null, and further calls return false until the next Start.
    if (!_walk || !_walk->IsDone()) {
        return false;
    }
    _walk.reset();
    _stop.reset();
    target.Assign(std::move(*_result));
    _result.reset();
    return true;
}

void HiddenPartsWalk::Wait() const {
    if (_walk) {
        _walk->WaitUntilDone();
    }
}

void HiddenPartsWalk::Drop() {
    StopRunning();
    _walk.reset();
    _result.reset();
}

bool HiddenPartsWalk::Running() const {
    return _walk != nullptr;
}

}  // namespace qzr::interaction::clipping
