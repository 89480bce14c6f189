/*
 * Checks how animation elements read, store and write their begin and duration, how a list of them
 * is ordered and bounded, and how key splines ease. Texts go in through the setters, which may
 * rewrite them, and come back as stored text, seconds or time spans; a text that cannot be read
 * gives false and 0, while a mismatched kind throws. Some failures show only in the log, so tests
 * that look at them hold a ScopedLog, which swaps the process's logger while it lives. Times are
 * built from whole milliseconds so that they can be compared to the tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/DateTime.h"
#include "tools/animation/Animates.h"
#include "tools/animation/AnimationElements.h"

namespace qzr::tools::animation {
namespace {

// Keeps messages of level Error only; the others are dropped, so an empty list means no error was
// logged, not that nothing was. The text is copied because a string_view does not own its
// characters.
class KeptLog final : public core::IDebugLogger {
public:
    void Write(core::LogLevel level, std::string_view text) override {
        if (level == core::LogLevel::Error) {
            Errors.emplace_back(text);
        }
    }
    std::vector<std::string> Errors;
};

// Installs a fresh log for one scope and puts the previous logger back at its end, also when a
// failed ASSERT leaves the test early.
class ScopedLog {
public:
    ScopedLog() : _log(std::make_shared<KeptLog>()), _previous(core::SetLogger(_log)) {}
    ~ScopedLog() { core::SetLogger(_previous); }
    KeptLog* operator->() const { return _log.get(); }

private:
    // Must stay declared before _previous: members are built in this order, and SetLogger needs
    // the finished log.
    std::shared_ptr<KeptLog> _log;
    std::shared_ptr<core::IDebugLogger> _previous;
};

core::TimeSpan Ms(std::int64_t milliseconds) {
    return core::TimeSpan(milliseconds * core::TimeSpan::TicksPerMillisecond);
}

TEST(AnimationTiming, BeginTextsAreClassifiedAndRead) {
    struct Case {
        const char* text;
        const char* stored;
        bool readable;
        double seconds;
        bool logged;
    };
    const Case cases[] = {
        {"00:00:05", "5s", true, 5.0, false},
        {"00:00:05.5", "5.5s", true, 5.5, false},
        {"00:01:30", "90s", true, 90.0, false},
        {"1.02:00:00.5", "93600.5s", true, 93600.5, false},
        {"25:00:00", "25:00:00", false, 0.0, false},  // a clock text out of range: kept, unreadable
        {"2.5s", "2.5s", true, 2.5, false},
        {"5 s", "5 s", true, 5.0, false},  // the blank before the dropped letter is allowed
        {"5", "5", false, 0.0, true},      // no unit letter: the 5 itself is dropped
        {"0.1s", "0.1s", true, 0.1, false},
        {"0.0004s", "0.0004s", true, 0.0, false},  // rounds to whole milliseconds
        {"0.0005s", "0.0005s", true, 0.001, false},
        {"1e30s", "1e30s", false, 0.0, false},  // beyond a time span: unreadable, never raised
        {"", "", false, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedLog log;
        Animate element;
        element.SetBeginText(c.text);
        element.SetDurText(c.text);
        // Clock texts are stored anew as seconds: 1.02:00:00.5 is 26 h and half a second, so
        // 93600.5s. Texts already in seconds, and those that cannot be read, stay as typed.
        EXPECT_EQ(element.Begin(), c.stored);
        EXPECT_EQ(element.Dur(), c.stored);
        EXPECT_EQ(element.GetAnimationBeginType(), AnimationBeginType::Simple);
        // Starting at -1 shows that a failed read writes 0 to its argument instead of leaving it
        // alone.
        double begin = -1;
        double duration = -1;
        EXPECT_EQ(element.TryGetAnimationBeginInSeconds(begin), c.readable);
        EXPECT_EQ(element.TryGetAnimationDurationInSeconds(duration), c.readable);
        EXPECT_DOUBLE_EQ(begin, c.seconds);
        EXPECT_DOUBLE_EQ(duration, c.seconds);
        if (c.logged) {
            ASSERT_EQ(log->Errors.size(), 2U);
            EXPECT_EQ(log->Errors[0],
                      "Can't determine Animation Begin type. Reverting to default time span.");
            EXPECT_EQ(log->Errors[1],
                      "Can't determine Animation Duration type. Reverting to default time span.");
        } else {
            EXPECT_TRUE(log->Errors.empty());
        }
    }
    Animate tenth;
    tenth.SetDurText("0.1s");
    core::TimeSpan span;
    ASSERT_TRUE(tenth.TryGetAnimationDurationValue(span));
    EXPECT_EQ(span, Ms(100));  // single-precision parse, exactly 100 ms
}

TEST(AnimationTiming, WallClockBeginIsTheLocalInstant) {
    Animate element;
    element.SetBeginText("wallclock(2021-03-01T08:00:00.0000000Z)");
    EXPECT_EQ(element.GetAnimationBeginType(), AnimationBeginType::WallClock);
    const auto local = core::DateTime::Parse("2021-03-01T08:00:00Z");  // a zone converts to local time
    double seconds = 0;
    ASSERT_TRUE(element.TryGetAnimationBeginInSeconds(seconds));
    // There are 1e7 ticks in a second. A wall-clock begin is thus an absolute instant in seconds,
    // not an offset into the timeline, and comparing it with a parsed local time lets the test
    // pass in any time zone.
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>(local.Ticks()) / 1e7);
    // The same text without a zone counts as UTC.
    element.SetBeginText("wallclock(2021-03-01T08:00:00)");
    ASSERT_TRUE(element.TryGetAnimationBeginInSeconds(seconds));
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>(local.Ticks()) / 1e7);
    // A wall-clock text does not read as a time span.
    core::TimeSpan span;
    EXPECT_FALSE(element.TryGetAnimationBeginValue(span));
    // The prefix alone makes this a wall-clock begin, even with no readable date inside. That is
    // why SetBegin accepts a date-time further down, which an element of the Simple type refuses.
    element.SetBeginText("wallclock(not a date)");
    EXPECT_FALSE(element.TryGetAnimationBeginInSeconds(seconds));
    EXPECT_EQ(seconds, 0.0);

    // Writing back a date-time gives the round-trip form, which reads again.
    element.SetBegin(
        core::DateTime::SpecifyKind(core::DateTime(2021, 3, 1, 8, 0, 0), core::DateTimeKind::Utc));
    EXPECT_EQ(element.Begin(), "wallclock(2021-03-01T08:00:00.0000000Z)");
    ASSERT_TRUE(element.TryGetAnimationBeginInSeconds(seconds));
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>(local.Ticks()) / 1e7);
}

TEST(AnimationTiming, SettersRefuseMismatchedKinds) {
    Animate element;
    element.SetBegin(Ms(250));
    EXPECT_EQ(element.Begin(), "0.25s");
    element.SetDuration(Ms(5000));
    EXPECT_EQ(element.Dur(), "5s");
    // A new element is of the Simple type and takes time spans only. Changing the type turns this
    // round, so the type has to be set before the value.
    EXPECT_THROW(element.SetBegin(core::DateTime(2021, 3, 1)), base::NotImplementedError);
    element.SetAnimationBeginType(AnimationBeginType::WallClock);
    EXPECT_THROW(element.SetBegin(Ms(1)), base::NotImplementedError);
    element.SetAnimationBeginType(AnimationBeginType::Event);
    double seconds = 0;
    // An unsupported begin type throws even from a Try method; false is kept for texts that do not
    // read.
    EXPECT_THROW((void)element.TryGetAnimationBeginInSeconds(seconds), base::NotImplementedError);
}

TEST(AnimationTiming, ConvenienceConstructorsWriteNumbersAsText) {
    const Animate animate("1s", "00:00:02", 0.0, 0.5, Fill::Freeze, -1, CalcMode::Spline, "0;1");
    EXPECT_EQ(animate.Type, AnimationType::Animate);
    EXPECT_EQ(animate.Begin(), "1s");
    // The constructor's texts take the same path as the setters, so the clock text comes back as
    // seconds.
    EXPECT_EQ(animate.Dur(), "2s");
    EXPECT_EQ(animate.From, "0");
    EXPECT_EQ(animate.To, "0.5");
    EXPECT_EQ(animate.RepeatCount, "-1");
    EXPECT_EQ(animate.Restart, Restart::Never);
    EXPECT_EQ(animate.CalcMode, CalcMode::Spline);
    EXPECT_EQ(animate.Values, "0;1");
    EXPECT_EQ(Animate().Restart, Restart::Always);
    EXPECT_EQ(AnimateMotion().CalcMode, CalcMode::Paced);
    EXPECT_EQ(AnimateMotion().Origin, "default");
    const Set set("0s", "1s", 1.0 / 3.0, Fill::Remove, 1);
    // Numbers are written with up to 15 significant digits, so 1/3 ends after fifteen threes.
    EXPECT_EQ(set.To, "0.333333333333333");
    EXPECT_EQ(set.Type, AnimationType::Set);
}

TEST(AnimationTiming, InsideIncludesBothEnds) {
    ScopedLog log;
    Animate element;
    element.SetBeginText("2s");
    element.SetDurText("3s");
    EXPECT_FALSE(element.IsInsideAnimation(Ms(1999)));
    EXPECT_TRUE(element.IsInsideAnimation(Ms(2000)));
    EXPECT_TRUE(element.IsInsideAnimation(Ms(5000)));
    // The end is 2 s + 3 s = 5 s and still counts as inside; a single tick more is outside.
    EXPECT_FALSE(element.IsInsideAnimation(core::TimeSpan(Ms(5000).Ticks() + 1)));
    EXPECT_TRUE(log->Errors.empty());
    element.SetDurText("x");
    EXPECT_FALSE(element.IsInsideAnimation(Ms(2000)));
    EXPECT_EQ(log->Errors.back(), "Can't determine begin and duration times.");
}

std::unique_ptr<Animate> Timed(const char* name, const char* begin, const char* duration) {
    auto element = std::make_unique<Animate>();
    element->AttributeName = name;
    element->SetBeginText(begin);
    element->SetDurText(duration);
    return element;
}

TEST(AnimationTiming, ElementsSortByNameThenByEnd) {
    ScopedLog log;
    Animates list;
    list.Add(Timed("b", "0s", "1s"));
    list.Add(Timed("a", "5s", "5s"));
    list.Add(Timed("a", "0s", "3s"));
    list.Add(Timed("a", "1s", "1s"));
    std::vector<std::string> order;
    for (const auto& element : list.Elements()) {
        order.push_back(element->AttributeName + element->Begin());
    }
    // Within the name a the ends are 2, 3 and 10 s, so the element that begins at 1 s comes before
    // the one that begins at 0 s. The name counts first: b is last although it ends at 1 s.
    EXPECT_EQ(order, (std::vector<std::string>{"a1s", "a0s", "a5s", "b0s"}));
    EXPECT_DOUBLE_EQ(list.GetBeginTimeInSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(list.GetEndTimeInSeconds(), 10.0);
    // An empty list gives the largest double as its begin and 0 as its end, so its begin lies
    // after its end; check for emptiness before using them as a range.
    EXPECT_EQ(Animates().GetBeginTimeInSeconds(), 1.7976931348623157e308);
    EXPECT_EQ(Animates().GetEndTimeInSeconds(), 0.0);
}

TEST(AnimationTiming, KeySplineEasing) {
    struct Case {
        double x1, y1, x2, y2, x, eased, tolerance;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0.1, 0.1, 1e-9},  // three real roots: the largest is the one used
        {0, 0, 1, 1, 0.75, 0.75, 1e-9},
        {.5, 0, .5, 1, 0.5, 0.5, 1e-9},
        {.5, 0, .5, 1, 0.25, 0.1059, 1e-4},
        {.5, 0, .5, 1, 0.75, 0.8941, 1e-4},
        {0, 0, 0.3333333333333333, 1, 0.5, 0.0, 0.0},  // leading coefficient 0: no roots
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x1 << ' ' << c.y1 << ' ' << c.x2 << ' ' << c.y2 << " at " << c.x);
        // Bezier takes the time x, solves the curve for the parameter t at that x and returns the
        // height there. For .5 0 .5 1 at 0.25, t is about 0.202 and 3t^2 - 2t^3 gives 0.1059.
        EXPECT_NEAR(Animates::Bezier({c.x1, c.y1, 0}, {c.x2, c.y2, 0}, c.x), c.eased, c.tolerance);
    }
    // Three real roots: the first is the largest even when a smaller one lies in 0..1.
    const auto roots = CubicBezierCurve::SolveCubic(1, -6, 11, -6);  // (t-1)(t-2)(t-3)
    ASSERT_EQ(roots.size(), 3U);
    EXPECT_NEAR(roots[0], 3.0, 1e-9);
    // A negative number has a real cube root, but std::pow with a fractional exponent would give
    // NaN for it, so the sign needs its own handling.
    EXPECT_EQ(CubicBezierCurve::ComplexRoot(-8, 3), -2.0);
    EXPECT_EQ(CubicBezierCurve::ComplexRoot(0, 3), 0.0);
}

}  // namespace
}  // namespace qzr::tools::animation
