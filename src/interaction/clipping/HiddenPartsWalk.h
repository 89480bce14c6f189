#pragma once

// The walk over every part of the model that finds the parts a clipping box hides. On a large plant that
// is a million parts and more, so it runs on a worker while the shaders already cut by the new box; the
// owner applies the result on the main thread once the walk is done. A newer walk replaces an older one:
// the older one stops at its next part and its result is dropped, so a drag that asks for a walk at every
// step keeps one walk busy, not one per step. The owner stops the walk before it goes.

#include <atomic>
#include <functional>
#include <memory>

#include "core/jobs/JobScope.h"
#include "math/types/Bounds.h"
#include "model/meshes/ClippedPartSet.h"

namespace qzr::core {
class AsyncJob;
}
namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::interaction::clipping {

class HiddenPartsWalk {
public:
    // Whether a part with these bounds is hidden.
    using Hidden = std::function<bool(const math::types::Bounds& partBounds)>;

    HiddenPartsWalk();
    ~HiddenPartsWalk();

    void Start(std::shared_ptr<model::elements::ElementStorage> store, Hidden hidden);
    // When the latest walk is done: its parts replace those of `target`; true then.
    bool Apply(model::meshes::ClippedPartSet& target);
    // Blocks until the latest walk is done.
    void Wait() const;
    // Forgets the latest walk; a running one stops at its next part.
    void Drop();
    bool Running() const;
    // Forgets the latest walk as Drop does and returns once no walk of this one runs any more.
    void StopAndWait();

private:
    // Tells the running walk, if any, to stop.
    void StopRunning();

    std::shared_ptr<core::AsyncJob> _walk;
    std::shared_ptr<std::atomic<bool>> _stop;
    std::shared_ptr<model::meshes::ClippedPartSet::Parts> _result;
    // Last, so that its jobs are stopped before anything else goes.
    core::JobScope _jobs;
};

}  // namespace qzr::interaction::clipping
