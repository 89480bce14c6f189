/*
 * Spreads an index loop over threads that all draw from one shared counter, with the calling
 * thread as one of them. A process-wide switch, off at the start, is read anew on each call. In
 * the threaded case errors are held until the threads have joined, then one is raised.
 */
#include "shared/collections/OptionalParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qzr::shared {

namespace {
std::atomic<bool> enableThreads{false};
}

bool OptionalParallel::EnableThreads() {
    return enableThreads.load();
}

void OptionalParallel::SetEnableThreads(bool enabled) {
    enableThreads.store(enabled);
}

void OptionalParallel::For(int fromInclusive, int toExclusive, const std::function<void(int)>& body) {
    if (toExclusive <= fromInclusive) {
        return;
    }
    const auto count = static_cast<unsigned>(toExclusive - fromInclusive);
    // hardware_concurrency may answer 0, hence the floor of 1; 3 items on 8 hardware threads give
    // 3 workers.
    const unsigned workers = std::min(count, std::max(1U, std::thread::hardware_concurrency()));
    if (!EnableThreads() || workers < 2) {
        for (int i = fromInclusive; i < toExclusive; ++i) {
            body(i);
        }
        return;
    }

    std::atomic<int> next{fromInclusive};
    std::exception_ptr firstError;
    std::mutex errorLock;
    auto work = [&] {
        // fetch_add hands each index to exactly one thread, so a slow body holds up only its own
        // thread.
        for (int i = next.fetch_add(1); i < toExclusive; i = next.fetch_add(1)) {
            try {
                body(i);
            } catch (...) {
                // Kept is the first error by time, not by index. Catching it inside the loop lets
                // this thread go on with further indices.
                std::lock_guard guard(errorLock);
                if (!firstError) {
                    firstError = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    for (unsigned t = 1; t < workers; ++t) {
        threads.emplace_back(work);
    }
    work();
    // The threads use this call's locals by reference, so they must end before it returns or
    // throws.
    for (auto& thread : threads) {
        thread.join();
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

}  // namespace qzr::shared
