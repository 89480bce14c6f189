#pragma once

// A log that keeps what it is told, and the text of the specification error a call fails with.

#include <string>
#include <string_view>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "sketches/piping/PipingSpecificationLoader.h"

namespace qzr::sketches::piping::testing {

class Log final : public core::IDebugLogger {
public:
    void Write(core::LogLevel level, std::string_view text) override {
        (level == core::LogLevel::Warning ? Warnings : Errors).emplace_back(text);
    }
    std::vector<std::string> Warnings;
    std::vector<std::string> Errors;
};

// "no error" when the call succeeds.
template <typename Call>
std::string SpecificationErrorOf(Call&& call) {
    try {
        call();
    } catch (const PipingSpecificationError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace qzr::sketches::piping::testing
