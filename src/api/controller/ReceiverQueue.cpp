/*
 * Serves receivers round-robin: a receiver stands in `_turns` exactly once while `_waiting` holds
 * batches for it.
 */
#include "api/controller/ReceiverQueue.h"

namespace qzr::api {

void ReceiverQueue::Push(ApiControllerQueueItem item) {
    // Valid as a key while batches wait, since each item shares ownership of its handler.
    const ICallbackHandler* receiver = item.ResultCallbackHandler.get();
    std::deque<ApiControllerQueueItem>& batches = _waiting[receiver];
    if (batches.empty()) {
        _turns.push_back(receiver);
    }
    batches.push_back(std::move(item));
    ++_size;
}

std::optional<ApiControllerQueueItem> ReceiverQueue::Take() {
    if (_turns.empty()) {
        return std::nullopt;
    }
    const ICallbackHandler* receiver = _turns.front();
    _turns.pop_front();
    const auto found = _waiting.find(receiver);
    ApiControllerQueueItem item = std::move(found->second.front());
    found->second.pop_front();
    if (found->second.empty()) {
        _waiting.erase(found);
    } else {
        // Pushing A1, A2, B1 yields A1, B1, A2.
        _turns.push_back(receiver);
    }
    --_size;
    return item;
}

}  // namespace qzr::api
