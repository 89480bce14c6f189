#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"

namespace qzr::testing {

// Collects log lines so tests can assert on them. While a ScopedLogCapture lives, it is the logger.
class CapturingLogger final : public core::IDebugLogger {
public:
    struct Line {
        core::LogLevel level;
        std::string text;
    };

    void Write(core::LogLevel level, std::string_view text) override;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(core::LogLevel level) const;
    // How many lines of that level contain `part`.
    int Count(core::LogLevel level, std::string_view part) const;
    bool Contains(std::string_view part) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    CapturingLogger& operator*() { return *_logger; }
    CapturingLogger* operator->() { return _logger.get(); }

private:
    std::shared_ptr<CapturingLogger> _logger;
    std::shared_ptr<core::IDebugLogger> _previous;
};

}  // namespace qzr::testing
