#pragma once

#include <functional>
#include <memory>

#include "core/jobs/CancellationToken.h"
#include "core/jobs/Routine.h"

namespace qzr::core {

// Runs `work` on a worker, frame by frame until it is done; what it throws is thrown in the routine.
// A routine stopped while the work runs waits for it, since the work writes to what the caller owns.
Routine OnWorker(std::function<void()> work);
// The same for work that polls `stop`: a routine stopped while the work runs cancels the token first, so
// that the wait for the work is short.
Routine OnWorker(std::function<void()> work, std::shared_ptr<CancellationToken> stop);

}  // namespace qzr::core
