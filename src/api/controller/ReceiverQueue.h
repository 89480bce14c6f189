#pragma once

// The batches waiting in an executor, served by receiver in turn: each receiver's batches in the order
// they came, one batch of the next receiver after one of the last. A client that queues thousands of
// requests holds up another client by one batch, not by all of its own.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "api/commands/ApiCommand.h"
#include "api/commands/ApiResult.h"

namespace qzr::api {

struct ApiControllerQueueItem {
    ApiControllerQueueItem(std::shared_ptr<ApiCommandBatch> batch, std::shared_ptr<ICallbackHandler> handler)
        : Batch(std::move(batch)), ResultCallbackHandler(std::move(handler)) {}

    std::shared_ptr<ApiCommandBatch> Batch;
    std::shared_ptr<ICallbackHandler> ResultCallbackHandler;
};

// Not locked: its owner locks it.
class ReceiverQueue {
public:
    void Push(ApiControllerQueueItem item);
    // The next batch in turn, or none.
    std::optional<ApiControllerQueueItem> Take();
    bool Empty() const { return _size == 0; }
    std::size_t Size() const { return _size; }

private:
    // The receivers with batches waiting, the one to serve next first.
    std::deque<const ICallbackHandler*> _turns;
    std::unordered_map<const ICallbackHandler*, std::deque<ApiControllerQueueItem>> _waiting;
    std::size_t _size = 0;
};

}  // namespace qzr::api
