#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/RenderStreamingDebugging.h"

namespace qzr::remote::streaming {
namespace {

using namespace std::chrono_literals;

class DebugLines final : public signalling::ISignalingLogger {
public:
    void Debug(const std::string& message) override { Lines.push_back(message); }
    void Warning(const std::string&) override {}
    void Error(const std::string&) override {}
    std::vector<std::string> Lines;
};

RenderStreamingStats Figures(std::uint64_t pushed, std::uint64_t sent, std::uint64_t bytes) {
    return {.FramesPushed = pushed, .FramesSent = sent, .BytesSent = bytes, .MeanEncodeLatencyMs = 8.25,
            .LastEncodeLatencyMs = 12.5};
}

// The figures of every stream are logged once per interval as pictures are pushed, with the bit rate of
// the time since the last report; a stream that went is forgotten, one that came starts from nothing.
TEST(RenderStreamingDebuggingTest, EachIntervalLogsEveryStreamsFiguresWithTheBitRateSinceTheLastReport) {
    signalling::SignalingLog log;
    const auto lines = std::make_shared<DebugLines>();
    log.AddInstance(lines);
    auto now = std::chrono::steady_clock::time_point{};
    RenderStreamingDebugging debugging(&log, 1000, [&] { return now; });
    ASSERT_TRUE(debugging.Enabled());

    const struct Step {
        std::chrono::milliseconds at;
        std::map<std::string, RenderStreamingStats> streams;
        std::vector<std::string> logged;  // empty: no report due
    } steps[] = {
        {0ms, {{"a", Figures(1, 0, 0)}}, {}},  // the interval starts
        {999ms, {{"a", Figures(30, 29, 100000)}}, {}},
        {1000ms,
         {{"a", Figures(31, 30, 125000)}},
         {"Video stream a: 30 frames sent of 31, 1000 kbit/s, encode latency 12.5 ms (mean 8.2 ms)"}},
        {3000ms,
         {{"a", Figures(91, 90, 375000)}, {"b", Figures(10, 9, 50000)}},
         {"Video stream a: 90 frames sent of 91, 1000 kbit/s, encode latency 12.5 ms (mean 8.2 ms)",
          "Video stream b: 9 frames sent of 10, 200 kbit/s, encode latency 12.5 ms (mean 8.2 ms)"}},
        {3500ms, {{"b", Figures(20, 19, 60000)}}, {}},
        {4000ms,
         {{"b", Figures(40, 39, 100000)}},
         {"Video stream b: 39 frames sent of 40, 400 kbit/s, encode latency 12.5 ms (mean 8.2 ms)"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.count());
        now = std::chrono::steady_clock::time_point{} + step.at;
        lines->Lines.clear();
        if (debugging.Due()) {
            debugging.Report(step.streams);
        }
        EXPECT_EQ(lines->Lines, step.logged);
    }
}

TEST(RenderStreamingDebuggingTest, WithoutAnIntervalOrALogNothingIsEverDue) {
    signalling::SignalingLog log;
    auto now = std::chrono::steady_clock::time_point{};
    for (const auto& [sink, interval] : {std::pair{&log, 0}, std::pair{&log, -5},
                                         std::pair<signalling::SignalingLog*, int>{nullptr, 1000}}) {
        RenderStreamingDebugging debugging(sink, interval, [&] { return now; });
        EXPECT_FALSE(debugging.Enabled());
        for (int i = 0; i < 3; ++i) {
            now += 10s;
            EXPECT_FALSE(debugging.Due());
        }
    }
}

}  // namespace
}  // namespace qzr::remote::streaming
