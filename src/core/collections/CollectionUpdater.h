#pragma once

#include <functional>

namespace qzr::core {

// Holds back a list's change notifications for a scope: the begin action runs at construction, the end
// action at destruction. Neither may throw out of it.
class CollectionUpdater {
public:
    CollectionUpdater(std::function<void()> beginAction, std::function<void()> endAction);
    ~CollectionUpdater();
    CollectionUpdater(const CollectionUpdater&) = delete;
    CollectionUpdater& operator=(const CollectionUpdater&) = delete;

private:
    std::function<void()> _endAction;
};

}  // namespace qzr::core
