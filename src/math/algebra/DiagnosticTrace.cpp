#include "math/algebra/DiagnosticTrace.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace qzr::math {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DiagnosticTrace::Sink& CurrentSink() {
    static DiagnosticTrace::Sink sink;
    return sink;
}

void Write(std::string_view message, std::string_view stackTrace) {
    DiagnosticTrace::Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(message, stackTrace);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    if (!stackTrace.empty()) {
        std::fprintf(stderr, "%.*s", static_cast<int>(stackTrace.size()), stackTrace.data());
    }
}

}  // namespace

void DiagnosticTrace::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void DiagnosticTrace::WriteLine(std::string_view message) {
    Write(message, {});
}

void DiagnosticTrace::WriteLineWithStack(std::string_view message) {
    Write(message, CurrentStackTrace());
}

std::string DiagnosticTrace::CurrentStackTrace() {
    constexpr int MaxFrames = 64;
    void* frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string text;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        text += "   at ";
        text += symbols ? symbols.get()[i] : "?";
        text += '\n';
    }
    return text;
}

}  // namespace qzr::math
