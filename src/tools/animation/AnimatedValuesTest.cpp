/*
 * Pins down the text that GetValue, LerpUnit and GetStringValue give for hand-built elements,
 * mostly through tables run in a loop. The tables over time use a begin of 0s and a duration of
 * 10s, so a row's milliseconds divided by 10000 are its position. An expected Nothing stands for
 * no value at all, which is different from an empty text. The trace in a loop names the row that
 * failed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Errors.h"
#include "tools/animation/Animates.h"

namespace qzr::tools::animation {
namespace {

core::TimeSpan Ms(std::int64_t milliseconds) {
    return core::TimeSpan(milliseconds * core::TimeSpan::TicksPerMillisecond);
}

const std::optional<std::string> Nothing;

// One row: the element's texts, the time asked for and the text expected. When the values are
// empty, From and To are blended instead.
struct NumberCase {
    const char* values;
    const char* keyTimes;
    const char* keySplines;
    CalcMode mode;
    const char* from;
    const char* to;
    Fill fill;
    const char* repeatCount;
    std::int64_t atMs;
    std::optional<std::string> expected;
};

// Two rows traced: with key times 0;0.8;1, 9000 ms is position 0.9, which lies halfway from 0.8 to
// 1, so 10 and 20 give 15. Repeating at 25000 ms wraps to 5000 ms and gives 50, while 20000 ms
// wraps to the end of a cycle and gives 100, not to the start of the next with 0.
TEST(AnimatedValues, NumbersOverTime) {
    const NumberCase cases[] = {
        // Evenly spaced values with a unit word, begin 0s, duration 10s.
        {"0 mm;100 mm", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 5000, "50 mm"},
        {"0 mm;100 mm", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 0, "0 mm"},
        {"0 mm;100 mm", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 10000, "100 mm"},
        {"0 mm;100 mm", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 12000, "100 mm"},  // last value
        {"0 mm;100 mm", "", "", CalcMode::Linear, "", "", Fill::Freeze, "0", 12000, "100 mm"},
        {"0 mm;100 mm", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", -1, Nothing},
        // From and To without values: the fill decides after the end.
        {"", "", "", CalcMode::Linear, "0", "100", Fill::Freeze, "0", 12000, "100"},
        {"", "", "", CalcMode::Linear, "0", "100", Fill::Remove, "0", 12000, "0"},
        {"", "", "", CalcMode::Linear, "0", "100", Fill::Remove, "0", 2500, "25"},
        // Repeating for ever wraps into (begin, begin + duration].
        {"", "", "", CalcMode::Linear, "0", "100", Fill::Remove, "-1", 25000, "50"},
        {"", "", "", CalcMode::Linear, "0", "100", Fill::Remove, "-1", 20000, "100"},
        {"", "", "", CalcMode::Linear, "0", "100", Fill::Remove, "-1", 1000000000, "100"},
        // Key times choose the segment.
        {"0;10;20", "0;0.8;1", "", CalcMode::Linear, "", "", Fill::Remove, "0", 4000, "5"},
        {"0;10;20", "0;0.8;1", "", CalcMode::Linear, "", "", Fill::Remove, "0", 9000, "15"},
        // Discrete, three values over the duration (10 s here).
        {"a;b;c", "", "", CalcMode::Discrete, "", "", Fill::Remove, "0", 3333, "a"},
        {"a;b;c", "", "", CalcMode::Discrete, "", "", Fill::Remove, "0", 3334, "b"},
        {"a;b;c", "", "", CalcMode::Discrete, "", "", Fill::Remove, "0", 6667, "c"},
        {"a;b;c", "", "", CalcMode::Discrete, "", "", Fill::Remove, "0", 10000, "c"},
        // Spline easing per segment.
        {"0;100", "", ".5 0 .5 1", CalcMode::Spline, "", "", Fill::Remove, "0", 5000, "50"},
        {"0;100", "", " 0 0 1 1 ", CalcMode::Spline, "", "", Fill::Remove, "0", 7500, "75"},
        {"0;100", "", "", CalcMode::Paced, "", "", Fill::Remove, "0", 5000, Nothing},
        // The unit word: the end text's when it has as many tokens, else the start text's.
        {"1 m;2 mm", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 5000, "1.5 mm"},
        {"1 m;2", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 5000, "1.5 m"},
        {"true;false", "", "", CalcMode::Linear, "", "", Fill::Remove, "0", 5000, "-0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.values << '|' << c.from << '|' << c.to << " at " << c.atMs << " ms");
        Animate element;
        element.SetBeginText("0s");
        element.SetDurText("10s");
        element.Values = c.values;
        element.KeyTimes = c.keyTimes;
        element.KeySplines = c.keySplines;
        element.CalcMode = c.mode;
        element.From = c.from;
        element.To = c.to;
        element.Fill = c.fill;
        element.RepeatCount = c.repeatCount;
        const auto value = Animates::GetValue(Ms(c.atMs), element, false, DefaultUnits::SI);
        // Solving the curve leaves rounding in the last digits, so spline results are compared as
        // numbers and the others as exact text. Both sides must be present before they are
        // dereferenced; a missing one falls to the plain comparison and fails there.
        if (c.expected && value && c.mode == CalcMode::Spline) {
            EXPECT_NEAR(std::stod(*value), std::stod(*c.expected), 1e-9);
        } else {
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST(AnimatedValues, RepeatCountMustBeWhole) {
    Animate element("0s", "1s", 0, 1, Fill::Remove, 0, CalcMode::Linear, "");
    // The count is parsed once the time is past the end, hence 2000 ms against a duration of one
    // second.
    element.RepeatCount = "1.5";
    EXPECT_THROW((void)Animates::GetValue(Ms(2000), element, false, DefaultUnits::SI), base::FormatError);
    // Repeating for ever with no duration answers at once (a zero duration has position 0) instead of
    // looping for ever.
    element.RepeatCount = "-1";
    element.SetDurText("0s");
    EXPECT_EQ(Animates::GetValue(Ms(2000), element, false, DefaultUnits::SI), "0");
}

// Results are not brought back into 0 to 360: 350 to 10 runs on to 370, so that the motion has no
// jump. A turn of exactly 180 degrees goes backwards, which is why 0 to 180 passes through -90.
TEST(AnimatedValues, AnglesTurnTheShortWay) {
    struct Case {
        double from, to, position, expected;
    };
    const Case cases[] = {
        {350, 10, 0, 350}, {350, 10, 0.5, 360}, {350, 10, 1, 370},  {10, 350, 0, 10},
        {10, 350, 0.5, 0}, {10, 350, 1, -10},   {0, 180, 0.5, -90}, {180, 0, 0.5, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " at " << c.position);
        // to_string writes no unit word, so the result is a bare number.
        const auto text = Animates::LerpUnit(std::to_string(c.from), std::to_string(c.to), c.position, true,
                                             DefaultUnits::Deg);
        EXPECT_NEAR(std::stod(text), c.expected, 1e-9);
    }
}

TEST(AnimatedValues, VisibilitySteps) {
    AnimateVisibility element;
    element.SetBeginText("0s");
    element.SetDurText("10s");
    element.Values = "True;False";
    element.KeyTimes = "0;0.5";
    // The second key time of 0.5 is reached at 5000 ms, and that very moment already shows the
    // second value. The end itself still belongs to the animation; one millisecond later Remove
    // goes back to the first value.
    const std::pair<std::int64_t, const char*> remove[] = {
        {0, "True"}, {4999, "True"}, {5000, "False"}, {10000, "False"}, {10001, "True"}};
    for (const auto& [atMs, expected] : remove) {
        EXPECT_EQ(Animates::GetValue(Ms(atMs), element, false, DefaultUnits::SI), expected) << atMs;
    }
    element.Fill = Fill::Freeze;
    EXPECT_EQ(Animates::GetValue(Ms(10001), element, false, DefaultUnits::SI), "False");
    element.SetBeginText("1s");
    // The begin is now one second, so 500 ms lies before it.
    EXPECT_EQ(Animates::GetValue(Ms(500), element, false, DefaultUnits::SI), Nothing);
    element.KeyTimes = "0";  // fewer key times than values
    // The position is 0.4 here, yet the error comes all the same, because a key time is looked up
    // for each value whether or not its turn has come.
    EXPECT_THROW((void)Animates::GetValue(Ms(5000), element, false, DefaultUnits::SI),
                 base::ArgumentOutOfRangeError);
}

// Key times need not start at 0. With a first key of 0.2, a discrete colour has no value at 1000
// ms, position 0.1, and holds its first colour until 5000 ms.
TEST(AnimatedValues, ColoursBlendAndStep) {
    struct Case {
        const char* values;
        const char* keyTimes;
        CalcMode mode;
        std::int64_t atMs;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"FF0000FF;0000FFFF", "0;1", CalcMode::Linear, 5000, "800080FF"},  // 127.5 rounds to 128
        {"FF0000FF;0000FFFF", "0;1", CalcMode::Linear, 0, "FF0000FF"},
        {"FF0000FF;0000FFFF", "0;1", CalcMode::Linear, 10000, "0000FFFF"},
        {"FF0000FF;0000FFFF", "0;1", CalcMode::Linear, 12000, "FF0000FF"},  // after the end, Remove: first
        {"FF0000FF;0000FFFF", "0;1", CalcMode::Linear, -1, Nothing},
        {"FF000080;00FF0080;0000FF80", "0.2;0.5;0.9", CalcMode::Discrete, 1000, Nothing},
        {"FF000080;00FF0080;0000FF80", "0.2;0.5;0.9", CalcMode::Discrete, 4999, "FF000080"},
        {"FF000080;00FF0080;0000FF80", "0.2;0.5;0.9", CalcMode::Discrete, 5000, "00FF0080"},
        {"zz0000FF;0000FFFF", "0;1", CalcMode::Discrete, 0, "FF00FFFF"},  // not a colour: magenta
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values << " at " << c.atMs);
        AnimateColor element;
        element.SetBeginText("0s");
        element.SetDurText("10s");
        element.Values = c.values;
        element.KeyTimes = c.keyTimes;
        element.CalcMode = c.mode;
        EXPECT_EQ(Animates::GetValue(Ms(c.atMs), element, false, DefaultUnits::SI), c.expected);
    }
    // A single value leaves the linear blend without a pair, which is an error and not a constant
    // colour.
    AnimateColor bad;
    bad.SetBeginText("0s");
    bad.SetDurText("10s");
    bad.Values = "FF0000FF";
    bad.KeyTimes = "0";
    EXPECT_THROW((void)Animates::GetValue(Ms(1000), bad, false, DefaultUnits::SI),
                 base::ArgumentOutOfRangeError);
    // Four digits are too few for a colour; discrete mode gets as far as reading them.
    bad.Values = "FF00";
    bad.CalcMode = CalcMode::Discrete;
    EXPECT_THROW((void)Animates::GetValue(Ms(1000), bad, false, DefaultUnits::SI),
                 base::ArgumentOutOfRangeError);
    // The value is still too short, but spline mode is refused before a colour is read.
    bad.CalcMode = CalcMode::Spline;
    EXPECT_THROW((void)Animates::GetValue(Ms(1000), bad, false, DefaultUnits::SI), base::NotImplementedError);
}

TEST(AnimatedValues, ConstantsMotionsAndTheColourText) {
    const Set set("5s", "1s", 7, Fill::Remove, 0);
    EXPECT_EQ(Animates::GetValue(Ms(0), set, false, DefaultUnits::SI), "7");  // before the begin as well
    // A motion has readable times but no text value, so the answer is none.
    const AnimateMotion motion("0s", "1s", 1, Fill::Remove, 0);
    EXPECT_EQ(Animates::GetValue(Ms(500), motion, false, DefaultUnits::SI), Nothing);
    Animate unreadable;
    // A begin that cannot be read gives no value and does not throw.
    unreadable.SetBeginText("soon");
    EXPECT_EQ(Animates::GetValue(Ms(0), unreadable, false, DefaultUnits::SI), Nothing);

    Animates list;
    EXPECT_EQ(list.GetStringValue(Ms(0)), "");
    auto colour = std::make_unique<AnimateColor>("0s", "1s", 0, Fill::Remove, 0);
    colour->To = "00FF00FF";
    list.Append(std::move(colour));
    // The time plays no part: the text is the To of the last element, far past its duration too.
    EXPECT_EQ(list.GetStringValue(Ms(123456)), "00FF00FF");
    // The last element decides, so a Set behind the colour turns the answer into an error.
    list.Append(std::make_unique<Set>());
    EXPECT_THROW((void)list.GetStringValue(Ms(0)), base::InvalidOperationError);
}

}  // namespace
}  // namespace qzr::tools::animation
