#pragma once

// A reader-writer lock that a thread may take again while it holds it: reads inside reads, reads and
// writes inside a write. Readers are never held back by a waiting writer, so nested reads cannot
// deadlock; a writer waits until no other thread reads.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace qzr::model::elements {

class RecursiveSharedMutex {
public:
    void lock() {
        std::unique_lock guard(_mutex);
        const auto self = std::this_thread::get_id();
        if (_writer == self) {
            ++_writeDepth;
            return;
        }
        _changed.wait(guard, [&] { return _writeDepth == 0 && _readers == OwnReads(); });
        _writer = self;
        _writeDepth = 1;
    }
    void unlock() {
        std::unique_lock guard(_mutex);
        if (--_writeDepth == 0) {
            _writer = {};
            _changed.notify_all();
        }
    }
    void lock_shared() {
        std::unique_lock guard(_mutex);
        const auto self = std::this_thread::get_id();
        if (_writer != self) {
            _changed.wait(guard, [&] { return _writeDepth == 0; });
        }
        ++_readers;
        ++ThreadReads();
    }
    void unlock_shared() {
        std::unique_lock guard(_mutex);
        --_readers;
        --ThreadReads();
        _changed.notify_all();
    }

private:
    // The reads the calling thread holds on this lock (a writer may upgrade over its own reads).
    std::int32_t& ThreadReads() {
        thread_local std::unordered_map<const RecursiveSharedMutex*, std::int32_t> reads;
        return reads[this];
    }
    std::int32_t OwnReads() { return ThreadReads(); }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::thread::id _writer;
    std::int32_t _writeDepth = 0;
    std::int32_t _readers = 0;
};

}  // namespace qzr::model::elements
