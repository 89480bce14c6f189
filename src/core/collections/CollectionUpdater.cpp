#include "core/collections/CollectionUpdater.h"

#include <exception>
#include <utility>

#include "core/logging/IDebugLogger.h"

namespace qzr::core {

CollectionUpdater::CollectionUpdater(std::function<void()> beginAction, std::function<void()> endAction)
    : _endAction(std::move(endAction)) {
    if (beginAction) {
        beginAction();
    }
}

CollectionUpdater::~CollectionUpdater() {
    if (!_endAction) {
        return;
    }
    try {
        _endAction();
    } catch (const std::exception& e) {
        Logger().LogError(e.what());
    }
}

}  // namespace qzr::core
