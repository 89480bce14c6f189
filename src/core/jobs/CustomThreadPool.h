#pragma once

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <semaphore>
#include <thread>

namespace qzr::core {

// The worker pool behind AsyncJob: items start in queue order on a thread of their own (one thread per item),
// at most ThreadLimit() at once. A failing item never stops the pool.
class CustomThreadPool {
public:
    // Makes a pool with the given limit (at least 1) and starts its dispatcher.
    explicit CustomThreadPool(std::int32_t threadLimit);
    // Stops the dispatcher, drops the items not yet started and waits for the running ones.
    ~CustomThreadPool();
    CustomThreadPool(const CustomThreadPool&) = delete;
    CustomThreadPool& operator=(const CustomThreadPool&) = delete;

    // The program's one pool, sized from the processor count and the device class on first use;
    // it lives for the rest of the program.
    static CustomThreadPool& Shared();

    // max(2, c) where c = ceil(cores / 2) on a handheld device (tablet or smartphone), else cores - 1.
    static std::int32_t ComputeThreadLimit(std::int32_t cores, bool handheld);
    // Tells the shared pool whether it runs on a handheld device; must be set before the first job starts
    // (the start-up sequence sets it from the device class). Without it the device counts as a desktop.
    static void SetHandheldProbe(std::function<bool()> isHandheld);
    // The limit the shared pool takes when it is made now: this machine's cores and the probe's answer.
    static std::int32_t ThreadLimitForThisDevice();

    // Queues an action. Never raises: an error here is logged.
    void EnqueueWorkItem(std::function<void()> action);

    std::int32_t ThreadLimit() const { return _threadLimit; }

    // How many items have ended so far, and a wait of at most `timeout` until more than `seen` have: a
    // loop that polls the results of worker jobs goes on as soon as one is there, without spinning.
    std::uint64_t EndedItems();
    void WaitForItemsEndedBeyond(std::uint64_t seen, std::chrono::microseconds timeout);

private:
    void Dispatch();
    void RunItem(std::function<void()> action);

    const std::int32_t _threadLimit;
    std::counting_semaphore<INT_MAX> _workWaitEvent;
    std::counting_semaphore<INT_MAX> _pendingWorksCount{0};
    std::mutex _queueLock;
    std::queue<std::function<void()>> _pendingItems;
    std::int32_t _nextThreadIdentifier = 0;

    bool _stopping = false;
    std::mutex _runningLock;
    std::condition_variable _runningChanged;
    std::int32_t _runningCount = 0;
    std::uint64_t _endedCount = 0;
    std::thread _dispatcher;
};

}  // namespace qzr::core
