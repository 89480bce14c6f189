#pragma once
// The streaming component's debug log of its video streams. While the configuration's
// BitRateStatisticsInterval (milliseconds) is above 0, each connection's figures (RenderStreamingStats) go
// to the signalling log's debug level once an interval has passed, as the pictures are pushed:
// "Video stream <connection>: <sent> frames sent of <pushed>, <rate> kbit/s, encode latency <last> ms
// (mean <mean> ms)", the bit rate over the time since the last report. With an interval of 0 nothing is
// logged. A member of the streaming component (which is no scene object here). Main thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "remote/streaming/WebRtcStream.h"

namespace qzr::remote::signalling {
class SignalingLog;
}

namespace qzr::remote::streaming {

class RenderStreamingDebugging {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RenderStreamingDebugging(const signalling::SignalingLog* log, std::int32_t intervalMilliseconds,
                             Clock clock = [] { return std::chrono::steady_clock::now(); });

    bool Enabled() const { return _log != nullptr && _interval.count() > 0; }
    // Whether a report is due: an interval has passed since the last report, or since the first call.
    bool Due();
    // One line per stream; a stream no longer given is forgotten.
    void Report(const std::map<std::string, RenderStreamingStats>& streams);

    static std::string Line(const std::string& connectionId, const RenderStreamingStats& stats,
                            double kilobitsPerSecond);

private:
    const signalling::SignalingLog* _log;
    std::chrono::milliseconds _interval;
    Clock _clock;
    std::optional<std::chrono::steady_clock::time_point> _last;
    std::chrono::steady_clock::duration _sinceLast{};
    std::map<std::string, std::uint64_t> _bytesAtLast;
};

}  // namespace qzr::remote::streaming
