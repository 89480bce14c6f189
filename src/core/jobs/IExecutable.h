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
    // Set to ask the job to stop. Unless the job handles it itself, the executor ends the job before its next
    // step.
    virtual bool Abort() const = 0;
    virtual void SetAbort(bool value) = 0;
    // True for a job that gives Abort a meaning of its own (winding down over further steps, or letting a
    // started transfer run to its end): the executor then keeps stepping it until its routine ends, and the
    // job reads Abort itself.
    virtual bool HandlesAbort() const { return false; }

    // The job's step routine, advanced one step per frame on the main thread; its steps may only yield
    // nullptr (go on next frame) or WaitUntil (go on in the first frame in which the condition holds; a job
    // that waits so is no work for the frames in between).
    virtual Routine Execute() = 0;
};

}  // namespace qzr::core
