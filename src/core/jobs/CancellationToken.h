#pragma once

#include <atomic>

namespace qzr::core {

// Asks long work to stop at its next check. The owner sets Cancel (from any thread); the work polls it.
// A new token is not cancelled, and a token is never reset.
class CancellationToken {
public:
    std::atomic<bool> Cancel{false};
};

}  // namespace qzr::core
