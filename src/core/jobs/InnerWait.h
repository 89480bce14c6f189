#pragma once

#include "core/jobs/Routine.h"

namespace qzr::core {

// For a routine that steps another one by hand (to pass on its progress between steps): what to yield
// after a step of `inner`, so that the frames may rest while `inner` waits for a condition of its own (a
// download, say), and the next frame otherwise. `inner` must outlive the wait: a local of the routine.
inline WaitUntil InnerWait(const Routine& inner) {
    const YieldInstruction& wait = inner.Pending();
    if (inner.Done() || wait.Kind != YieldKind::Until || wait.Block || !wait.IsReady) {
        return {};
    }
    return WaitUntil{[&inner] { return inner.Done() || inner.Pending().IsReady(); }};
}

}  // namespace qzr::core
