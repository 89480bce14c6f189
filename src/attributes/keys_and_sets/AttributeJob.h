#pragma once

#include "core/jobs/IExecutable.h"

namespace qzr::attributes {

// The flags every attribute job carries; Execute clears IsRunning and sets IsFinished however it ends.
class AttributeJob : public core::IExecutable {
public:
    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }

protected:
    // Held by a routine for its whole run.
    struct Running {
        explicit Running(AttributeJob& job) : _job(job) {
            _job._isRunning = true;
            _job._isFinished = false;
        }
        ~Running() {
            _job._isRunning = false;
            _job._isFinished = true;
        }
        AttributeJob& _job;
    };

private:
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

// Whether the model has finished loading; model attribute sets are not read before. The start-up
// registers the life-cycle record that answers it.
class IModelLoadingState {
public:
    virtual ~IModelLoadingState() = default;
    virtual bool ModelFinishedLoading() const = 0;
};

}  // namespace qzr::attributes
