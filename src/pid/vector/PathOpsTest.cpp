/*
 * Tests the reading of path data into operations, the number parser behind it, sampling and
 * distances, arc circles, dash extraction, and the colours, transforms, elements and canvas built
 * around them. Most expectations are literal results worked out by hand. Two tests instead feed
 * thousands of random inputs to a pair of implementations and demand the same answer from both,
 * with fixed seeds so that a failure repeats. Read is the shared way into the path reader and
 * Dashed the one into dash extraction; the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <variant>

#include "base/Errors.h"
#include "pid/vector/Dash.h"
#include "pid/vector/Elements.h"
#include "pid/vector/PathOps.h"

namespace qzr::pid::Lintava {
namespace {

// stod reads the longest numeric prefix and throws std::invalid_argument when there is none, so it
// also accepts words such as "nan" and "inf".
double Plain(std::string_view text) {
    return std::stod(std::string(text));
}

// An empty view becomes 0 here because stod would throw on it.
std::vector<PathOp> Read(std::string_view d) {
    return ReadPathData(d, [](std::string_view t) { return t.empty() ? 0.0 : Plain(t); });
}

// The data doubles as the message printed when the case fails.
struct PathCase {
    const char* data;
    std::vector<PathOp> expected;
};

TEST(PathOpsTest, PathDataReadsEveryCommandRelativeAndAbsolute) {
    // Some results depend on state carried between commands. Extra pairs after a move become
    // lines, so "m 10 20 5 5" draws to (10+5, 20+5). After z the current point is the sub-path's
    // start, so "l 5 5" ends at (5, 5) and not at (15, 15). S mirrors the previous second control
    // point about the end point: 2·(2, 2) − (2, 1) gives (2, 3). The arc's third argument, 30, is
    // read but has no place in ArcTo.
    const std::vector<PathCase> cases = {
        {"M10,20L30,40", {MoveTo{{10, 20}}, LineTo{{30, 40}}}},
        {"m 10 20 5 5", {MoveTo{{10, 20}}, LineTo{{15, 25}}}},
        {"M1-2", {MoveTo{{1, -2}}}},
        {"M 1e2,3", {MoveTo{{100, 3}}}},
        {"M0.5.5", {MoveTo{{0.5, 0.5}}}},
        {"M 0 0 h 10 v 10 z l 5 5",
         {MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 10}}, ClosePath{}, LineTo{{5, 5}}}},
        {"M 1 1 H 4 5 V 7", {MoveTo{{1, 1}}, LineTo{{4, 1}}, LineTo{{5, 1}}, LineTo{{5, 7}}}},
        {"M 1 1 C 2 2 3 3 4 4 c 1 0 1 1 0 1",
         {MoveTo{{1, 1}}, CurveTo{{2, 2}, {3, 3}, {4, 4}}, CurveTo{{5, 4}, {5, 5}, {4, 5}}}},
        {"M 0 0 C 1 0 2 1 2 2 S 3 4 4 4 s 1 0 1 1",
         {MoveTo{{0, 0}}, CurveTo{{1, 0}, {2, 1}, {2, 2}}, CurveTo{{2, 3}, {3, 4}, {4, 4}},
          CurveTo{{5, 4}, {5, 4}, {5, 5}}}},
        {"M 0 0 A 5 6 30 1 0 10 0 a 1 1 0 0 1 2 2",
         {MoveTo{{0, 0}}, ArcTo{{5, 6}, true, false, {10, 0}}, ArcTo{{1, 1}, false, true, {12, 2}}}},
        // An incomplete arc and trailing incomplete groups are dropped; numbers before any letter too.
        {"5 5 M 1 1 2 A 1 1 0 0 1", {MoveTo{{1, 1}}}},
        {"M 1 1 L 2", {MoveTo{{1, 1}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.data), c.expected) << c.data;
    }
}

TEST(PathOpsTest, UnsupportedLettersAndCurveContinuationsFail) {
    // FAIL() returns from the test, so it is reached only if the reading did not throw.
    try {
        Read("M 0 0 Q 1 1 2 2");
        FAIL();
    } catch (const base::Error& e) {
        EXPECT_STREQ(e.what(), "Path Operation Q");
    }
    // S needs an operation before it to take its first control point from, and here there is none.
    try {
        Read("S 1 1 2 2");
        FAIL();
    } catch (const base::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot continue a curve until the path has begun with another operation.");
    }
    // A close is an operation before S but has no continuation point, so the error differs from
    // the one for an empty path.
    EXPECT_THROW(Read("M 0 0 L 1 1 Z S 1 1 2 2"), base::NotSupportedError);
    // Numbers no coordinate can be are named as such, not as operations.
    for (const auto& [data, word] :
         std::vector<std::pair<std::string, std::string>>{{"M NaN 0", "NaN"},
                                                          {"M 0,-inf", "inf"},
                                                          {"M 0 0 L 1 +Infinity", "Infinity"},
                                                          {"m nan,1", "nan"}}) {
        // ADD_FAILURE lets the loop go on to the remaining words, where FAIL would end the test.
        // The expected word keeps its letter case but loses its sign: "-inf" is reported as "inf".
        try {
            Read(data);
            ADD_FAILURE() << data;
        } catch (const base::FormatError& e) {
            EXPECT_EQ(std::string(e.what()), "The path data holds a number that is not finite: " + word)
                << data;
        }
    }
}

TEST(PathOpsTest, ReadingStopsAtTheGivenNumberOfOperations) {
    const auto number = [](std::string_view t) { return t.empty() ? 0.0 : Plain(t); };
    bool cut = false;
    // The data holds six operations: the move, three lines to (1, 1), (2, 2) and (3, 3), then h
    // and v. A limit of 3 keeps the move and two lines, so the last one kept ends at (2, 2).
    const auto three = ReadPathData("M0 0 l1 1 1 1 1 1 h2 v2", number, 3, &cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(EndPoint(three[2]), (Point{2, 2}));
    // A limit equal to the number of operations is not a cut. The flag is still true from the call
    // before, so this also shows that the reader clears it.
    const auto all = ReadPathData("M0 0 l1 1 1 1 1 1 h2 v2", number, 6, &cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(all, Read("M0 0 l1 1 1 1 1 1 h2 v2"));
    EXPECT_EQ(all.size(), 6u);
}

// The short-decimal path of the number reader gives the very double the full conversion gives.
TEST(PathOpsTest, NumbersReadExactlyAsTheFullConversionReadsThem) {
    // The reference conversion must consume the whole text, otherwise a number read only in part
    // could pass as the expected value.
    const auto full = [](std::string_view text) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
        return value;
    };
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // One to nine whole digits and up to nine decimals give at most 18 digits. A double holds
        // integers exactly only up to 2^53, about 9·10^15, so the texts fall on both sides of what
        // can be converted without rounding.
        const int whole = static_cast<int>(random() % 9) + 1;
        const int fraction = static_cast<int>(random() % 10);
        std::string text = random() % 2 ? "-" : "";
        for (int k = 0; k < whole + fraction; ++k) {
            // The point goes in before the first decimal; with no decimals the index never reaches
            // this value and the text stays an integer.
            if (k == whole) {
                text += '.';
            }
            text += static_cast<char>('0' + random() % 10);
        }
        const auto read = ParseInvariantNumber(text);
        ASSERT_TRUE(read) << text;
        // Comparing the bits catches a difference in the last place and also tells −0 from 0,
        // which == does not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(full(text))) << text;
    }
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Leading zeros, a bare trailing point and a bare leading point are all accepted. A second
    // sign, a second point, a unit after the number and a value too large for a double give no
    // value at all, not a partial one.
    const Case cases[] = {
        {" 12 ", 12.0},  {"+0.5", 0.5}, {"5.", 5.0},   {".25", 0.25},
        {"1e3", 1000.0}, {"-0", -0.0},  {"007", 7.0},  {"0.1234567890123456789", 0.1234567890123456789},
        {"+-1", {}},     {"", {}},      {"-", {}},     {"1.2.3", {}},
        {"inf", {}},     {"nan", {}},   {"1e999", {}}, {"12px", {}},
    };
    for (const Case& c : cases) {
        const auto read = ParseInvariantNumber(c.text);
        ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(*read, *c.value) << c.text;
            // The sign needs its own check because −0.0 == 0.0 is true.
            EXPECT_EQ(std::signbit(*read), std::signbit(*c.value)) << c.text;
        }
    }
}

// Reading with the bare-number reader makes what reading through a number callback makes, up to the
// cut; arguments beyond an operator's last complete group are dropped.
TEST(PathOpsTest, BarePathDataReadsAsPathDataWithANumberReader) {
    // In ".5.5" the second point starts a new number, and so does a minus, as in "M1-2". The 7 in
    // "m 10 20 5 5 7" is half a pair and is dropped.
    const char* paths[] = {"M10,20L30,40", "m 10 20 5 5 7", "M1-2 c1 2 3 4 5 6 s1 2 3 4 h3 v-4.5e1 z",
                           "M0 0 A 5 5 0 1 0 10 10 Z m 1 1 l 2", "M.5.5l-.25.75",
                           // Exponents of both cases and signs, a point ending an exponent's number, a
                           // minus between numbers, long and short decimals.
                           "M1e-3.5 2E+2l-.5-.5 1e2-1", "M 0.1234567890123456789 12345678901234567 L 5. 7",
                           "M1.5e2,-3 - 4 H-0 V 007.250"};
    for (const char* d : paths) {
        EXPECT_EQ(ReadBarePathData(d), Read(d)) << d;
    }
    bool cut = false;
    EXPECT_EQ(ReadBarePathData("M0 0 l1 1 1 1 1 1 h2 v2", 3, &cut).size(), 3u);
    EXPECT_TRUE(cut);
    EXPECT_THROW(ReadBarePathData("M 0 0 X 1"), base::FormatError);
}

// Path data of random characters reads as with a number callback that reads each number's text, and
// fails alike: the bare reader scans the text in a loop of its own.
TEST(PathOpsTest, RandomPathDataReadsAsWithANumberCallback) {
    // An unreadable number becomes 0, which is the rule ReadBarePathData follows by itself; any
    // other fallback would make the two readers differ.
    const auto number = [](std::string_view t) {
        double value = 0.0;
        return TryParseInvariantNumber(t, value) ? value : 0.0;
    };
    // Turns a reading into either its operations or the type and message of its error, so that one
    // comparison covers success and failure alike.
    const auto outcome = [](const auto& read) -> std::variant<std::vector<PathOp>, std::string> {
        try {
            return read();
        } catch (const base::Error& e) {
            return std::string(typeid(e).name()) + ": " + e.what();
        }
    };
    // Digits fill 40 of the 69 places, so numbers of several digits are common, while the 17
    // letters come up about one time in four. Q is there to provoke the error for unsupported
    // letters.
    static constexpr std::string_view kAlphabet =
        "0123456789012345678901234567890123456789..--++eE  ,\tMmLlHhVvCcSsAaZzQ";
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int k = 0; k < length; ++k) {
            text += kAlphabet[random() % kAlphabet.size()];
        }
        // Half of the runs have no limit and the others stop after 0 to 3 operations, so a limit
        // of zero is covered too.
        const std::size_t most = random() % 2 ? std::numeric_limits<std::size_t>::max() : random() % 4;
        bool bareCut = false;
        bool cut = false;
        const auto bare = outcome([&] { return ReadBarePathData(text, most, &bareCut); });
        const auto called = outcome([&] { return ReadPathData(text, number, most, &cut); });
        ASSERT_EQ(bare, called) << text;
        // The flags must agree even where both readings threw.
        EXPECT_EQ(bareCut, cut) << text;
    }
}

TEST(PathOpsTest, SamplingDistancesAndEndPoints) {
    // A length of 10 at tolerance 1 gives 10 points. With the end included they span 9 steps,
    // hence the spacing of 10/9; without it one point fewer is returned.
    const auto line = SampleLine({0, 0}, {10, 0}, true, 1, 2, 100);
    ASSERT_EQ(line.size(), 10U);
    EXPECT_NEAR(line[1].X, 10.0 / 9.0, 1e-12);
    EXPECT_EQ(line.back(), (Point{10, 0}));
    EXPECT_EQ(SampleLine({0, 0}, {10, 0}, false, 1, 2, 100).size(), 9U);
    // 2.5 rounds to 2 (halves to even).
    EXPECT_EQ(SampleLine({0, 0}, {2.5, 0}, true, 1, 1, 100).size(), 2U);

    // A closing line of 0.5 at tolerance 1 yields no samples at all, not even the minimum of 2,
    // while one of length 5 yields 5 points.
    EXPECT_TRUE(GetEdgeSamples(ClosePath{}, {0, 0}, {0.5, 0}, 1, 2, 100).empty());
    EXPECT_EQ(GetEdgeSamples(ClosePath{}, {0, 0}, {5, 0}, 1, 2, 100).at(0).Points.size(), 5U);

    // A curve at the distance counts is 16 points from prev to its end; a straight one measures exactly.
    const CurveTo straight{{1, 0}, {2, 0}, {3, 0}};
    // Equal minimum and maximum fix the count at 16, whatever the tolerance.
    const auto samples = GetEdgeSamples(straight, {0, 0}, {0, 0}, 1, 16, 16).at(0).Points;
    ASSERT_EQ(samples.size(), 16U);
    EXPECT_EQ(samples.front(), (Point{0, 0}));
    EXPECT_NEAR(samples.back().X, 3.0, 1e-12);
    EXPECT_NEAR(DistanceTo(straight, {0, 0}, {0, 0}, {1.5, 2}), 2.0, 1e-9);
    // A quarter circle approximated by a cubic: every sample lies within 0.03 % of the radius.
    const double k = 0.5522847498;
    // The handles are k times the radius long: from (10, 0) up to (10, 5.52) and from (0, 10)
    // across to (5.52, 10).
    const CurveTo quarter{{10, 10 * k}, {10 * k, 10}, {0, 10}};
    const auto arc = GetEdgeSamples(quarter, {}, {10, 0}, 1, 16, 16);
    for (const Point& p : arc.at(0).Points) {
        // The circle is centred on the origin, so a sample's distance from there is its radius.
        EXPECT_NEAR(p.Distance(), 10.0, 0.003);
    }

    // (5, 3) projects onto the segment, so the distance is the perpendicular 3. (13, 4) projects
    // past the end at (10, 0) and is measured to that end: √(3² + 4²) = 5.
    EXPECT_NEAR(DistanceTo(LineTo{{10, 0}}, {}, {0, 0}, {5, 3}), 3.0, 1e-12);
    EXPECT_NEAR(DistanceTo(LineTo{{10, 0}}, {}, {0, 0}, {13, 4}), 5.0, 1e-12);
    // A close counts as the segment from the previous point back to the start, here along the Y
    // axis.
    EXPECT_NEAR(DistanceTo(ClosePath{}, {0, 0}, {0, 10}, {-2, 5}), 2.0, 1e-12);
    EXPECT_EQ(EndPoint(ClosePath{}), Point::Zero());
    EXPECT_EQ(GetEndPoint(ClosePath{}, {3, 4}), (Point{3, 4}));
    // The second control point mirrored about the end: 2·(2, 2) − (1, 1).
    EXPECT_EQ(GetContinueCurveControlPoint(CurveTo{{0, 0}, {1, 1}, {2, 2}}), (Point{3, 3}));
    EXPECT_THROW(GetEdgeSamples(ArcTo{{1, 1}, false, false, {1, 1}}, {}, {}, 1, 2, 2),
                 base::NotSupportedError);
    EXPECT_EQ(EdgeSamples{}.DistanceTo({0, 0}), std::numeric_limits<double>::max());
    EXPECT_EQ(ToString(MoveTo{{1.5, 2}}), "MoveTo (1.5, 2)");
    EXPECT_EQ(ToString(ClosePath{}), "Close ()");
}

TEST(PathOpsTest, ArcCircles) {
    // Half the chord is 4 and the radius 5, so the centres lie √(25 − 16) = 3 to either side of
    // the chord's middle (4, 0).
    const auto [a, b] = GetCircles(ArcTo{{5, 5}, false, false, {8, 0}}, {0, 0});
    EXPECT_NEAR(a.X, 4.0, 1e-12);
    EXPECT_NEAR(a.Y, 3.0, 1e-12);
    EXPECT_NEAR(b.Y, -3.0, 1e-12);
    // No circle is determined by a zero radius or by two equal points, and a radius of 1 cannot
    // span a chord of 10, which needs at least 5.
    EXPECT_THROW(GetCircles(ArcTo{{0, 5}, false, false, {8, 0}}, {0, 0}), base::ArgumentError);
    EXPECT_THROW(GetCircles(ArcTo{{5, 5}, false, false, {0, 0}}, {0, 0}), base::ArgumentError);
    EXPECT_THROW(GetCircles(ArcTo{{1, 1}, false, false, {10, 0}}, {0, 0}), base::ArgumentError);
}

// Dashes a single line from the origin, 10 units along X unless told otherwise. ExtractPathDash
// rewrites the operations in place, and those are what is returned.
std::vector<PathOp> Dashed(std::vector<float> values, float offset, Point to = {10, 0}) {
    Path path;
    path.Operations = {MoveTo{{0, 0}}, LineTo{to}};
    path.DashValues = std::move(values);
    path.DashOffset = offset;
    Dash().ExtractPathDash(path);
    return path.Operations;
}

TEST(PathOpsTest, DashExtraction) {
    // Dashes cover 0 to 2 and 5 to 7. The next one would begin exactly at 10, where the line ends,
    // so only its move remains.
    EXPECT_EQ(Dashed({2, 3}, 0), (std::vector<PathOp>{MoveTo{{0, 0}}, LineTo{{2, 0}}, MoveTo{{5, 0}},
                                                      LineTo{{7, 0}}, MoveTo{{10, 0}}}));
    // A single value serves as both dash and gap.
    EXPECT_EQ(Dashed({2}, 0), (std::vector<PathOp>{MoveTo{{0, 0}}, LineTo{{2, 0}}, MoveTo{{4, 0}},
                                                   LineTo{{6, 0}}, MoveTo{{8, 0}}, LineTo{{10, 0}}}));
    // An offset of 1 shifts the pattern back by one: the first dash has 1 left.
    EXPECT_EQ(Dashed({2, 3}, 1), (std::vector<PathOp>{MoveTo{{0, 0}}, LineTo{{1, 0}}, MoveTo{{4, 0}},
                                                      LineTo{{6, 0}}, MoveTo{{9, 0}}, LineTo{{10, 0}}}));
    // A negative offset of 1 starts one unit into the last gap of the doubled pattern.
    EXPECT_EQ(Dashed({2, 3}, -1).at(1), (PathOp{MoveTo{{1, 0}}}));
    // A dash longer than the line ends with the line.
    EXPECT_EQ(Dashed({20, 3}, 0), (std::vector<PathOp>{MoveTo{{0, 0}}, LineTo{{10, 0}}}));
    // Zero sums and negative values are solid lines (they would never advance).
    for (const auto& values : {std::vector<float>{0, 0}, std::vector<float>{2, -1}}) {
        EXPECT_EQ(Dashed(values, 0), (std::vector<PathOp>{MoveTo{{0, 0}}, LineTo{{10, 0}}}));
    }
    // Absurdly fine patterns on long lines stay solid rather than exhausting memory.
    EXPECT_EQ(Dashed({1e-6F, 1e-6F}, 0, {1e6, 0}).size(), 2U);
    // Vertical lines dash along their own direction.
    EXPECT_EQ(Dashed({2, 3}, 0, {0, 10}).at(2), (PathOp{MoveTo{{0, 5}}}));

    // A path with more than one segment is not split: its three operations stay and so do its dash
    // values.
    Path polyline;
    polyline.Operations = {MoveTo{{0, 0}}, LineTo{{1, 0}}, LineTo{{1, 1}}};
    polyline.DashValues = {1, 1};
    Dash().ExtractPathDash(polyline);
    EXPECT_EQ(polyline.Operations.size(), 3U);
    EXPECT_EQ(polyline.DashValues.size(), 2U);
}

TEST(PathOpsTest, ValueTypes) {
    const Color c(1, 0.5, 0, 1);
    EXPECT_EQ(c.R, 255);
    // 0.5 · 255 + 0.5 is exactly 128. Fractions outside 0 to 1 are clamped and do not wrap around.
    EXPECT_EQ(c.G, 128);
    EXPECT_EQ(c.B, 0);
    EXPECT_EQ(c.A, 255);
    EXPECT_EQ(Color(0, 0, 0, 1.2).A, 255);
    EXPECT_EQ(Color(0, 0, 0, -0.1).A, 0);

    Color parsed;
    EXPECT_TRUE(Colors::TryParse("  Red ", parsed));
    EXPECT_EQ(parsed, Colors::Red);
    EXPECT_TRUE(Colors::TryParse("#00FF00", parsed));
    EXPECT_EQ(parsed, Colors::Green);
    // A failed parse overwrites the earlier colour with Clear.
    EXPECT_FALSE(Colors::TryParse("reddish", parsed));
    EXPECT_EQ(parsed, Colors::Clear);
    EXPECT_TRUE(Colors::TryParse("grey", parsed));
    EXPECT_TRUE(Colors::TryParse("LightGoldenrodYellow", parsed));
    // A text shaped like a hex colour but with other digits throws, unlike an unknown name, which
    // only answers false.
    EXPECT_THROW(Colors::TryParse("#GGHHII", parsed), base::FormatError);

    const auto apply = [](const NTransform& t) { return t.TransformPoint({1, 1}); };
    // The right factor acts first: (1, 1) is scaled to (2, 2) and then moved to (12, 22). In the
    // other order it is moved to (11, 21) and then doubled.
    EXPECT_EQ(apply(NTransform::Translate(10, 20) * NTransform::Scale(2, 2)), (Point{12, 22}));
    EXPECT_EQ(apply(NTransform::Scale(2, 2) * NTransform::Translate(10, 20)), (Point{22, 42}));
    const Point r = NTransform::Rotate(90).TransformPoint({1, 0});
    EXPECT_NEAR(r.X, 0, 1e-12);
    EXPECT_NEAR(r.Y, 1, 1e-12);
    // A 2 by 1 rectangle turned a quarter is 1 wide.
    EXPECT_NEAR(NTransform::Rotate(90).TransformRect({0, 0, 2, 1}).Width, 1.0, 1e-12);

    BoundingBoxBuilder box;
    box.Add({1, 2});
    box.Add({4, 0});
    EXPECT_EQ(box.BoundingBox(), (Rect{1, 0, 3, 2}));
}

TEST(PathOpsTest, ElementsCloneAndOpacity) {
    Path path;
    path.IsPipe = true;
    path.DashValues = {2, 3};
    path.StrokeWidth = 1.5F;
    path.HasFill = true;
    path.FillColor = Colors::Red;
    path.Uid = "u";
    path.Operations = {MoveTo{{0, 0}}, LineTo{{1, 1}}};
    // The clone keeps stroke, fill, Uid and operations but not the pipe flag or the dash values.
    const auto clone = std::dynamic_pointer_cast<Path>(path.Clone());
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->IsPipe);
    EXPECT_TRUE(clone->DashValues.empty());
    EXPECT_EQ(clone->StrokeWidth, 1.5F);
    EXPECT_EQ(clone->FillColor, Colors::Red);
    EXPECT_EQ(clone->Uid, "u");
    EXPECT_EQ(clone->Operations, path.Operations);

    Group group;
    group.SetOpacity(0.5);
    // The multiplier is 1 / 0.5. Setting 0.5 again after the reset gives 2 once more and not 4, so
    // nothing accumulates.
    EXPECT_EQ(group.ResetOpacityMultiplier(), 2.0);
    group.SetOpacity(0.5);
    EXPECT_EQ(group.ResetOpacityMultiplier(), 2.0);

    Path tinted;
    tinted.SetBrush(std::make_shared<SolidBrush>(Colors::Blue));
    tinted.SetPen(std::make_shared<Pen>());
    // Half opacity turns an alpha of 255 into 127.5, stored as 128, on brush and pen alike.
    OpacityVisitor half(0.5);
    tinted.AcceptVisitor(half);
    EXPECT_EQ(std::dynamic_pointer_cast<SolidBrush>(tinted.Brush())->Color.A, 128);
    EXPECT_EQ(tinted.Pen()->Color.A, 128);
}

TEST(PathOpsTest, GraphicCanvasRecordsWithTheCurrentTransform) {
    GraphicCanvas canvas({100, 50}, nullptr);
    canvas.SaveState();
    canvas.Transform(NTransform::Translate(5, 0));
    canvas.DrawPath({MoveTo{{0, 0}}}, Pens::Black(), nullptr);
    canvas.RestoreState();
    // This restore has no matching save. It must do no harm: the ellipse drawn next still gets the
    // identity transform.
    canvas.RestoreState();
    canvas.DrawEllipse({0, 0, 1, 1}, nullptr, Brushes::Red());
    ASSERT_EQ(canvas.Graphic().Children.size(), 2U);
    EXPECT_EQ(canvas.Graphic().Children[0]->Transform, NTransform::Translate(5, 0));
    EXPECT_EQ(canvas.Graphic().Children[1]->Transform, NTransform::Identity());
    EXPECT_THROW(FilterCanvas(nullptr), base::ArgumentNullError);
}

}  // namespace
}  // namespace qzr::pid::Lintava
