#pragma once

#include <functional>

namespace qzr::shared {

// A loop that runs in parallel only once a component has switched threads on: until then (tests, the
// start) everything runs in order on the calling thread.
class OptionalParallel {
public:
    static bool EnableThreads();
    static void SetEnableThreads(bool enabled);

    // Runs body(i) for every i in [fromInclusive, toExclusive) and returns when all are done. The first
    // error a body raises reaches the caller after all bodies have ended.
    static void For(int fromInclusive, int toExclusive, const std::function<void(int)>& body);
};

}  // namespace qzr::shared
