#include "core/jobs/WorkerRoutine.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/jobs/AsyncJob.h"

namespace qzr::core {

Routine OnWorker(std::function<void()> work) {
    auto error = std::make_shared<std::exception_ptr>();
    auto job = std::make_shared<VoidAsyncJob>([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    job->Start();
    struct AwaitWork {
        const VoidAsyncJob& job;
        ~AwaitWork() { job.WaitUntilDone(); }
    } await{*job};
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    if (*error) {
        std::rethrow_exception(*error);
    }
}

}  // namespace qzr::core
