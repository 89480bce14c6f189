#pragma once

#include "core/jobs/Routine.h"

namespace qzr::platform {

// A request that waits at its authentication domain's gate (a file downloader).
class IDomainRequest {
public:
    virtual ~IDomainRequest() = default;
    // The request routine, run to its end by the job executor or by the gate's queue routine.
    virtual core::Routine StartInternal() = 0;
    // Ends the request at once as cancelled.
    virtual void Cancel() = 0;
};

}  // namespace qzr::platform
