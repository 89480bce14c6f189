#pragma once

// A logger that writes nothing, for benchmarks whose measured work logs as it goes: a benchmark's output
// is its figures, not a line per iteration.

#include <memory>
#include <string_view>
#include <utility>

#include "core/logging/IDebugLogger.h"

namespace qzr::bench {

class QuietLogger final : public core::IDebugLogger {
public:
    void Write(core::LogLevel, std::string_view) override {}
};

// A logger that drops the routine lines (debug and information) of the work a benchmark repeats and
// passes warnings and errors on to the logger of before, so that a fault still shows.
class RoutineQuietLogger final : public core::IDebugLogger {
public:
    void PassOnTo(std::shared_ptr<core::IDebugLogger> earlier) { _earlier = std::move(earlier); }
    void Write(core::LogLevel level, std::string_view text) override {
        if (_earlier && level >= core::LogLevel::Warning) {
            _earlier->Write(level, text);
        }
    }

private:
    std::shared_ptr<core::IDebugLogger> _earlier;
};

// The routine lines dropped for as long as it lives; the logger of before comes back after.
class ScopedQuietLogger {
public:
    ScopedQuietLogger() {
        auto quiet = std::make_shared<RoutineQuietLogger>();
        _earlier = core::SetLogger(quiet);
        quiet->PassOnTo(_earlier);
    }
    ~ScopedQuietLogger() { core::SetLogger(_earlier); }
    ScopedQuietLogger(const ScopedQuietLogger&) = delete;
    ScopedQuietLogger& operator=(const ScopedQuietLogger&) = delete;

private:
    std::shared_ptr<core::IDebugLogger> _earlier;
};

}  // namespace qzr::bench
