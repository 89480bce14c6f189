#pragma once

// For tests: the message an action fails with, or empty when it does not fail.

#include <exception>
#include <functional>
#include <string>

namespace qzr::api::testsupport {

inline std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace qzr::api::testsupport
