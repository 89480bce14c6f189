/*
 * Throws the list views' two errors out of line, so that the header's templates need only a call.
 */
#include "shared/collections/ISynchronizeableList.h"

namespace qzr::shared::detail {

void ThrowIndexOutOfRange() {
    throw base::ArgumentOutOfRangeError(
        "Index was out of range. Must be non-negative and less than the size of the collection.");
}

void ThrowLockReleased() {
    throw base::InvalidOperationError("Synchronization lock is already released");
}

}  // namespace qzr::shared::detail
