#pragma once

// The viewer's controllers that exist once: each registers itself as its own service as it wakes, and a
// second one stays unregistered and says so.

#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"

namespace qzr::pid {

// Registers `instance` as the service T; when one is registered already, logs `refusal` as an error and
// answers false, leaving the first one in place.
template <typename T>
bool RegisterSoleInstance(T* instance, const std::string& refusal) {
    try {
        core::InstanceLocator::RegisterInstance<T>(instance, false);
    } catch (const base::ArgumentError&) {
        core::Logger().LogError(refusal);
        return false;
    }
    return true;
}

}  // namespace qzr::pid
