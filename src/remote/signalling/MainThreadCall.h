#pragma once
// Runs a call on the main thread at the job executor's next step, queued from any thread.
#include <functional>
#include <utility>

#include "core/jobs/IExecutable.h"

namespace qzr::remote::signalling {

class MainThreadCall final : public core::IExecutable {
public:
    explicit MainThreadCall(std::function<void()> call) : _call(std::move(call)) {}
    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override {
        _isRunning = true;
        _call();
        _isRunning = false;
        _isFinished = true;
        co_return;
    }

private:
    std::function<void()> _call;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

}  // namespace qzr::remote::signalling
