#pragma once

// The viewer's services that come and go with the loaded model, found when a command needs one.

#include <stdexcept>

#include "core/services/InstanceLocator.h"

namespace qzr::api {

// The registered service; a runtime error with `missing` while there is none.
template <class Service>
Service& RequiredService(const char* missing) {
    auto* service = core::InstanceLocator::Resolve<Service>();
    if (service == nullptr) {
        throw std::runtime_error(missing);
    }
    return *service;
}

}  // namespace qzr::api
