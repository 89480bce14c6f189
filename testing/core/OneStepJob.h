#pragma once

#include "core/jobs/IExecutable.h"
#include "core/jobs/Routine.h"

namespace qzr::testing {

// A job of the executor whose routine ends in its first step; Stepped tells whether that step ran.
class OneStepJob final : public core::IExecutable {
public:
    bool IsRunning() const override { return _running; }
    void SetIsRunning(bool value) override { _running = value; }
    bool IsFinished() const override { return _finished; }
    void SetIsFinished(bool value) override { _finished = value; }
    bool Abort() const override { return false; }
    void SetAbort(bool) override {}
    core::Routine Execute() override {
        Stepped = true;
        co_return;
    }

    bool Stepped = false;

private:
    bool _running = false;
    bool _finished = false;
};

}  // namespace qzr::testing
