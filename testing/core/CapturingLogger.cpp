/*
 * Stores log lines under one mutex, so a test can query them while other threads still write. The
 * queries hand out copies or counts, never references into the guarded list. The scoped capture
 * installs such a store as the logger on construction and hands back the earlier one on
 * destruction.
 */
#include "testing/core/CapturingLogger.h"

namespace qzr::testing {

void CapturingLogger::Write(core::LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    _lines.push_back(Line{level, std::string(text)});
}

std::vector<CapturingLogger::Line> CapturingLogger::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

std::vector<std::string> CapturingLogger::Texts(core::LogLevel level) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& line : _lines) {
        if (line.level == level) {
            out.push_back(line.text);
        }
    }
    return out;
}

int CapturingLogger::Count(core::LogLevel level, std::string_view part) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const auto& line : _lines) {
        if (line.level == level && line.text.find(part) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

bool CapturingLogger::Contains(std::string_view part) const {
    std::lock_guard lock(_mutex);
    for (const auto& line : _lines) {
        if (line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void CapturingLogger::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

// _logger has to be built first, as SetLogger takes it; the members' declaration order guarantees
// that.
ScopedLogCapture::ScopedLogCapture()
    : _logger(std::make_shared<CapturingLogger>()), _previous(core::SetLogger(_logger)) {}

// Nested captures must end in reverse order, or an outer one's logger would be reinstated late.
ScopedLogCapture::~ScopedLogCapture() { core::SetLogger(_previous); }

}  // namespace qzr::testing
