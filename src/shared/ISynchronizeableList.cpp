#include "shared/ISynchronizeableList.h"

namespace qzr::shared::detail {

void ThrowIndexOutOfRange() {
    throw core::ArgumentOutOfRangeError(
        "Index was out of range. Must be non-negative and less than the size of the collection.");
}

void ThrowLockReleased() {
    throw core::InvalidOperationError("Synchronization lock is already released");
}

}  // namespace qzr::shared::detail
