#pragma once

// The services that come and go after the installers ran (the window's boxes and dialogs, the open
// model's repositories) reach the classes that use them as getters their installer makes; a class asks its
// getter when it acts.

#include <functional>

namespace qzr::platform {

// What `getter` finds now; null without a getter or while the service is not there.
template <typename T>
T* Found(const std::function<T*()>& getter) {
    return getter ? getter() : nullptr;
}

}  // namespace qzr::platform
