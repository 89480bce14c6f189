#pragma once

// What the object tree needs of the isolation plans kept on the isolation-plan server: the one service
// that uploads every changed plan. The service that keeps the plans registers itself under this
// interface; until it does, changed isolation plans are handled like any other change of the tree.

#include <functional>

#include "core/jobs/Routine.h"

namespace qzr::trees {

// How an upload of the changed plans went: how many uploads began and ended, and whether any failed.
struct UploadReport {
    int Started = 0;
    int Done = 0;
    bool HasError = false;
};

class IIsolationPlanManager {
public:
    virtual ~IIsolationPlanManager() = default;
    // Uploads every changed plan, one step per frame, and calls `finished` with the report at its end.
    virtual core::Routine SaveAllOutstanding(std::function<void(const UploadReport&)> finished) = 0;
};

}  // namespace qzr::trees
