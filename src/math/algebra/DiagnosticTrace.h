#pragma once

// The trace for problems the maths code reports instead of raising (bad lines, degenerate polygons).
// By default it writes to standard error; the application routes it into its log.

#include <functional>
#include <string>
#include <string_view>

namespace qzr::math {

class DiagnosticTrace {
public:
    // Receives the message and, for WriteLineWithStack, the calling stack (otherwise empty).
    using Sink = std::function<void(std::string_view message, std::string_view stackTrace)>;

    // An empty sink restores the default. Safe to call while other threads trace.
    static void SetSink(Sink sink);
    static void WriteLine(std::string_view message);
    static void WriteLineWithStack(std::string_view message);

    // The current thread's calling stack, one frame a line (best effort; may lack symbol names).
    static std::string CurrentStackTrace();
};

}  // namespace qzr::math
