#pragma once

// A job of the job executor that wraps an action or a step routine and sets its running and finished flags
// around it.

#include <functional>
#include <utility>

#include "core/jobs/IExecutable.h"

namespace qzr::api {

class VoidExecutionJob final : public core::IExecutable {
public:
    explicit VoidExecutionJob(std::function<void()> action);
    explicit VoidExecutionJob(std::function<core::Routine()> routine) : _action(std::move(routine)) {}

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override;

private:
    std::function<core::Routine()> _action;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

}  // namespace qzr::api
