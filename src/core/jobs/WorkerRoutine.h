#pragma once

#include <functional>

#include "core/jobs/Routine.h"

namespace qzr::core {

// Runs `work` on a worker, frame by frame until it is done; what it throws is thrown in the routine.
// A routine stopped while the work runs waits for it, since the work writes to what the caller owns.
Routine OnWorker(std::function<void()> work);

}  // namespace qzr::core
