/*
 * Starts work on a worker job, polls it once per step and raises its error in the routine after
 * the job is done.
 */
#include "core/jobs/WorkerRoutine.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/jobs/AsyncJob.h"

namespace qzr::core {

Routine OnWorker(std::function<void()> work) {
    return OnWorker(std::move(work), nullptr);
}

Routine OnWorker(std::function<void()> work, std::shared_ptr<CancellationToken> stop) {
    auto error = std::make_shared<std::exception_ptr>();
    auto job = std::make_shared<VoidAsyncJob>([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    job->Start();
    // Its instance is declared after job and so destroyed before it, which keeps the reference
    // valid during the wait. On a normal end the job is already done and the token stays
    // untouched.
    struct AwaitWork {
        const VoidAsyncJob& job;
        CancellationToken* stop;
        ~AwaitWork() {
            if (stop != nullptr && !job.IsDone()) {
                stop->Cancel = true;
            }
            job.WaitUntilDone();
        }
    } await{*job, stop.get()};
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    if (*error) {
        std::rethrow_exception(*error);
    }
}

}  // namespace qzr::core
