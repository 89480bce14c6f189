#pragma once

// Stores the files of a project copy on a worker, one after another in the order they are handed over, so
// that the main thread goes on with the downloads while the disk works. The first file that cannot be
// stored stops the writing: the files handed over after it are dropped, and Failure() names the file and
// the system's reason. The writer stops and waits for its worker when it goes.

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/jobs/JobScope.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model::projects {

class CacheFileWriter {
public:
    CacheFileWriter() = default;
    ~CacheFileWriter();
    CacheFileWriter(const CacheFileWriter&) = delete;
    CacheFileWriter& operator=(const CacheFileWriter&) = delete;

    // Queues `data` to be written as `file` (made or replaced); nothing once the writing has failed.
    void Store(std::filesystem::path file, shared::ChunkedData data);
    // True once every file handed over is stored, or the writing has failed. The worker's end wakes the
    // frames, so a routine may wait for this with a WaitUntil.
    bool Idle() const;
    // The error of the first file that could not be stored: "Cannot write <file>: <reason>".
    std::optional<std::string> Failure() const;

    // Writes the file at once on the calling thread; raises base::IOError with the text above.
    static void Write(const std::filesystem::path& file, const shared::ChunkedData& data);

private:
    void Drain();

    mutable std::mutex _lock;
    std::deque<std::pair<std::filesystem::path, shared::ChunkedData>> _queue;
    bool _busy = false;
    std::optional<std::string> _failure;
    core::JobScope _scope;
};

}  // namespace qzr::model::projects
