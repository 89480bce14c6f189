#include "remote/streaming/RenderStreamingDebugging.h"

#include <cstdio>
#include <utility>

#include "remote/signalling/SignalingLog.h"

namespace qzr::remote::streaming {

RenderStreamingDebugging::RenderStreamingDebugging(const signalling::SignalingLog* log,
                                                   std::int32_t intervalMilliseconds, Clock clock)
    : _log(log), _interval(intervalMilliseconds > 0 ? intervalMilliseconds : 0), _clock(std::move(clock)) {}

bool RenderStreamingDebugging::Due() {
    if (!Enabled()) {
        return false;
    }
    const auto now = _clock();
    if (!_last) {
        _last = now;
        return false;
    }
    if (now - *_last < _interval) {
        return false;
    }
    _sinceLast = now - *_last;
    _last = now;
    return true;
}

void RenderStreamingDebugging::Report(const std::map<std::string, RenderStreamingStats>& streams) {
    if (!Enabled()) {
        return;
    }
    std::map<std::string, std::uint64_t> bytes;
    const double seconds = std::chrono::duration<double>(_sinceLast).count();
    for (const auto& [id, stats] : streams) {
        const auto before = _bytesAtLast.find(id);
        const std::uint64_t from = before != _bytesAtLast.end() && before->second <= stats.BytesSent
                                       ? before->second
                                       : 0;
        const double rate =
            seconds > 0.0 ? static_cast<double>(stats.BytesSent - from) * 8.0 / 1000.0 / seconds : 0.0;
        _log->Debug(Line(id, stats, rate));
        bytes[id] = stats.BytesSent;
    }
    _bytesAtLast = std::move(bytes);
}

std::string RenderStreamingDebugging::Line(const std::string& connectionId, const RenderStreamingStats& stats,
                                           double kilobitsPerSecond) {
    char figures[160];
    std::snprintf(figures, sizeof figures, "%.0f kbit/s, encode latency %.1f ms (mean %.1f ms)",
                  kilobitsPerSecond, stats.LastEncodeLatencyMs, stats.MeanEncodeLatencyMs);
    return "Video stream " + connectionId + ": " + std::to_string(stats.FramesSent) + " frames sent of " +
           std::to_string(stats.FramesPushed) + ", " + figures;
}

}  // namespace qzr::remote::streaming
