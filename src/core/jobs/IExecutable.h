#pragma once

#include "core/jobs/Routine.h"

namespace qzr::core {

// A job of the job executor. The flags belong to the job; the executor reads them, and sets IsFinished when
// the job's routine has ended or failed, so that callers polling IsFinished always go on.
class IExecutable {
public:
    virtual ~IExecutable() = default;

    virtual bool IsRunning() const = 0;
    virtual void SetIsRunning(bool value) = 0;
    virtual bool IsFinished() const = 0;
    virtual void SetIsFinished(bool value) = 0;
    // Set to make the job stop before its next step.
    virtual bool Abort() const = 0;
    virtual void SetAbort(bool value) = 0;

    // The job's step routine, advanced one step per frame on the main thread; its steps may only yield
    // nullptr.
    virtual Routine Execute() = 0;
};

}  // namespace qzr::core
