#pragma once

// A logger that writes nothing, for benchmarks whose measured work logs as it goes: a benchmark's output
// is its figures, not a line per iteration.

#include <string_view>

#include "core/logging/IDebugLogger.h"

namespace qzr::bench {

class QuietLogger final : public core::IDebugLogger {
public:
    void Write(core::LogLevel, std::string_view) override {}
};

}  // namespace qzr::bench
