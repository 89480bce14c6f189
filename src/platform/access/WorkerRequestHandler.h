#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/AsyncJob.h"
#include "core/jobs/IExecutable.h"
#include "core/jobs/Routine.h"
#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

// What the file and data-channel handlers share: they are jobs stepped on the main thread that put their
// blocking work on worker jobs and end through Finally.
class WorkerRequestHandler : public RequestHandlerBase, public core::IExecutable {
public:
    using RequestHandlerBase::RequestHandlerBase;

    // Makes a handler of class H and queues it with the job executor.
    template <typename H>
    static std::shared_ptr<H> CreateQueued(std::shared_ptr<const RequestServices> services,
                                           BasicAuthNeededCallback basicAuthNeeded,
                                           std::shared_ptr<RequestPath> path,
                                           std::shared_ptr<HttpRequestOptions> options) {
        auto handler = std::make_shared<H>(std::move(services), std::move(basicAuthNeeded), std::move(path),
                                           std::move(options));
        Enqueue(handler);
        return handler;
    }

    // Marks the request running and runs Serve; a request that Serve leaves unfinished (stopped, aborted)
    // ends through EndUnfinished.
    core::Routine Execute() final;

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }

protected:
    // The request's own steps on the main thread, each ending in `co_yield nullptr`, a worker job or a
    // WaitUntil; they end through Finally.
    virtual core::Routine Serve(const HttpRequestOptions& options) = 0;

    // Starts `work` on the worker pool; a failure is kept as the request's failure. Serve waits for the
    // result by yielding it.
    std::shared_ptr<core::AsyncJob> RunOnWorker(std::function<void()> work);
    void Fail(std::string message);
    // Reports a kept failure, tells the callback false and marks the request done.
    void Finally();
    // Ends a request whose job was stopped before it finished (aborted, or the executor went away), so
    // nobody waits for it for ever and it never reads as a success.
    void EndUnfinished();

    struct CapturedFailure {
        std::string message;
        std::exception_ptr exception;
    };
    std::shared_ptr<std::optional<CapturedFailure>> _exception =
        std::make_shared<std::optional<CapturedFailure>>();
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;

private:
    struct UnfinishedGuard {
        WorkerRequestHandler& handler;
        ~UnfinishedGuard() { handler.EndUnfinished(); }
    };

    static void Enqueue(std::shared_ptr<core::IExecutable> handler);
};

}  // namespace qzr::platform
