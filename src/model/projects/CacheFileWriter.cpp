#include "model/projects/CacheFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"

namespace qzr::model::projects {

CacheFileWriter::~CacheFileWriter() {
    // The worker reads the queue and this writer's state: it ends (skipping what is left) before they go.
    _scope.StopAndWait();
}

void CacheFileWriter::Store(std::filesystem::path file, shared::ChunkedData data) {
    {
        std::lock_guard lock(_lock);
        if (_failure) {
            return;
        }
        _queue.emplace_back(std::move(file), std::move(data));
        if (_busy) {
            return;
        }
        _busy = true;
    }
    auto job = std::make_shared<core::VoidAsyncJob>([this] { Drain(); });
    job->WakeFramesWhenDone();
    _scope.Start(job);
}

bool CacheFileWriter::Idle() const {
    std::lock_guard lock(_lock);
    return !_busy || _failure.has_value();
}

std::optional<std::string> CacheFileWriter::Failure() const {
    std::lock_guard lock(_lock);
    return _failure;
}

void CacheFileWriter::Drain() {
    while (!_scope.IsStopping()) {
        std::pair<std::filesystem::path, shared::ChunkedData> next;
        {
            std::lock_guard lock(_lock);
            if (_queue.empty() || _failure) {
                _queue.clear();
                _busy = false;
                return;
            }
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        try {
            Write(next.first, next.second);
        } catch (const std::exception& error) {
            std::lock_guard lock(_lock);
            _failure = error.what();
        }
    }
}

void CacheFileWriter::Write(const std::filesystem::path& file, const shared::ChunkedData& data) {
    // Plain descriptor writes: a copy stores hundreds of small files, and a stream's buffer and locale for
    // each would cost more than the bytes.
    const auto fail = [&file](int error) {
        throw base::IOError("Cannot write " + file.string() + ": " +
                            std::error_code(error, std::generic_category()).message());
    };
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail(errno);
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } closer{fd};
    if (data) {
        for (const auto& chunk : data->Chunks) {
            std::size_t written = 0;
            while (written < chunk.size()) {
                const ssize_t n = ::write(fd, chunk.data() + written, chunk.size() - written);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    fail(n < 0 ? errno : EIO);
                }
                written += static_cast<std::size_t>(n);
            }
        }
    }
    closer.fd = -1;
    if (::close(fd) != 0) {
        fail(errno);
    }
}

}  // namespace qzr::model::projects
