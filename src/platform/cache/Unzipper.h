#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "base/Errors.h"
#include "core/jobs/IExecutable.h"

namespace qzr::platform {

// A job that decodes one model file held in memory into a T on a worker thread and hands it to the callback
// on the main thread, unless aborted meanwhile.
template <typename T>
class Unzipper final : public core::IExecutable {
public:
    using Decode = std::function<std::shared_ptr<T>(const std::vector<std::uint8_t>&)>;
    using Callback = std::function<void(std::shared_ptr<T>)>;

    Unzipper(std::shared_ptr<const std::vector<std::uint8_t>> bytes, Callback callback, Decode decode)
        : _bytes(std::move(bytes)), _callback(std::move(callback)), _decode(std::move(decode)) {
        if (!_bytes) {
            throw base::ArgumentNullError("bytes");
        }
        if (_bytes->empty()) {
            throw base::ArgumentOutOfRangeError("bytes");
        }
        if (!_callback) {
            throw base::ArgumentNullError("callback");
        }
        if (!_decode) {
            throw base::ArgumentNullError("decode");
        }
    }

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override {
        std::lock_guard lock(_abortLock);
        return _abort;
    }
    void SetAbort(bool value) override {
        std::lock_guard lock(_abortLock);
        _abort = value;
    }

    core::Routine Execute() override {
        struct Finish {
            Unzipper* self;
            ~Finish() { self->_isFinished = true; }
        } finish{this};
        _isRunning = true;
        auto result = std::make_shared<std::shared_ptr<T>>();
        auto job = std::make_shared<core::VoidAsyncJob>(
            [decode = _decode, bytes = _bytes, result] { *result = decode(*bytes); });
        job->Start();
        while (!job->IsDone()) {
            co_yield nullptr;
        }
        if (!Abort()) {
            _callback(std::move(*result));
        }
    }

private:
    bool _isFinished = false;
    bool _isRunning = false;
    mutable std::mutex _abortLock;
    bool _abort = false;
    std::shared_ptr<const std::vector<std::uint8_t>> _bytes;
    Callback _callback;
    Decode _decode;
};

}  // namespace qzr::platform
