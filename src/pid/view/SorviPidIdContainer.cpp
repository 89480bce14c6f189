/*
 * Stores an element's id and its parent's id, and beside each a readable text of its uid, which
 * stays empty for the empty identifier so no uid is looked up.
 */
#include "pid/view/SorviPidIdContainer.h"

#include "pid/view/SorviPidUtilities.h"

namespace qzr::pid {

namespace {

std::string DebugText(const ElementIdentifier& id) {
    if (id == ElementIdentifier::Empty) {
        return {};
    }
    return SorviPidUtilities::GetUid(id).ToString();
}

}  // namespace

void SorviPidIdContainer::SetId(const ElementIdentifier& id) {
    _internalUid = id;
    DebugUid = DebugText(id);
}

void SorviPidIdContainer::SetParentId(const ElementIdentifier& id) {
    _internalParentUid = id;
    DebugParentUid = DebugText(id);
}

}  // namespace qzr::pid
