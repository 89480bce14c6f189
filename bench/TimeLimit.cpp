// Every benchmark program runs under a time limit: a benchmark that stops making progress (a picture it
// waits for that is never drawn, a server that never answers) fails with a message after the limit
// instead of running on forever. QZR_BENCH_TIME_LIMIT sets the limit in seconds (default 1800; 0 turns it
// off).

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

class TimeLimit {
public:
    TimeLimit() {
        const char* text = std::getenv("QZR_BENCH_TIME_LIMIT");
        long seconds = 1800;
        if (text != nullptr) {
            try {
                seconds = std::stol(text);
            } catch (const std::exception&) {
                std::fprintf(stderr, "QZR_BENCH_TIME_LIMIT is not a number of seconds: %s\n", text);
                std::_Exit(2);
            }
        }
        if (seconds <= 0) {
            return;
        }
        _watch = std::thread([this, seconds] {
            std::unique_lock lock(_mutex);
            if (!_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return _done; })) {
                std::fprintf(stderr, "benchmark failed: still running after its time limit of %ld s\n",
                             seconds);
                std::fflush(stderr);
                std::_Exit(124);
            }
        });
    }
    ~TimeLimit() {
        if (!_watch.joinable()) {
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _ended.notify_all();
        _watch.join();
    }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

private:
    std::mutex _mutex;
    std::condition_variable _ended;
    bool _done = false;
    std::thread _watch;
};

const TimeLimit limit;

}  // namespace
