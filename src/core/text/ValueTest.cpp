/*
 * Pins down how values are boxed, compared, converted and printed, with expectations that fix the
 * edge cases: kinds that look alike but differ, halves, range limits, NaN and enumeration names.
 * The small types below are boxed as objects or enumerations to reach branches that the built-in
 * kinds do not. Each test builds its values afresh and shares no state with the others.
 */
#include "core/text/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/state/ModeType.h"

namespace qzr::core {
namespace {

// Its defaulted operator== makes boxed points compare by content.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Has no operator==, so a box of it can only be compared by identity.
struct Opaque {
    int payload = 0;
};

// Declares no EnumNames, so its EnumType has an empty name list. B has the number 1, the same as
// ModeType::SketchMode, which shows that the type counts too.
enum class Plain { A, B };

TEST(ValueTest, EqualityNeedsTheSameKindAndTheSameValue) {
    EXPECT_EQ(Value(), Value(std::nullopt));
    EXPECT_EQ(Value(5), Value(5));
    EXPECT_NE(Value(5), Value(std::int64_t{5}));  // int32 and int64 are different kinds
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value("5"), Value(5));
    EXPECT_EQ(Value(std::numeric_limits<float>::quiet_NaN()), Value(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(Value(ModeType::SketchMode), Value(ModeType::SketchMode));
    EXPECT_NE(Value(ModeType::SketchMode), Value(1));
    EXPECT_NE(Value(Plain::B), Value(ModeType::SketchMode));  // same number, other enumeration
    EXPECT_EQ(Value::Object(Point{1, 2}), Value::Object(Point{1, 2}));
    EXPECT_NE(Value::Object(Point{1, 2}), Value::Object(Point{2, 1}));
    // Without an operator== an object equals only itself.
    const Value opaque = Value::Object(Opaque{1});
    // Copying a Value copies the shared pointer, so both sides hold the same box. The next
    // expectation builds a second box with the same payload, and that one differs.
    EXPECT_EQ(opaque, Value(opaque));
    EXPECT_NE(opaque, Value::Object(Opaque{1}));
    // An empty optional becomes the kind None; a filled one takes the kind of its content, here
    // Float.
    EXPECT_EQ(Value(std::optional<float>{}), Value());
    EXPECT_EQ(Value(std::optional<float>{2.5f}), Value(2.5f));
}

TEST(ValueTest, KindsAndExactReads) {
    EXPECT_EQ(Value(std::uint8_t{7}).GetKind(), Value::Kind::Int32);
    // Half of the uint32 range does not fit an int32, so the constructor widens it to int64. The
    // uint8 above fits and becomes an int32.
    EXPECT_EQ(Value(std::uint32_t{7}).GetKind(), Value::Kind::Int64);
    EXPECT_EQ(Value(std::int64_t{7}).GetKind(), Value::Kind::Int64);
    EXPECT_EQ(Value(std::string_view("x")).GetKind(), Value::Kind::String);
    EXPECT_TRUE(Value(ModeType::Help).Is<ModeType>());
    EXPECT_FALSE(Value(ModeType::Help).Is<Plain>());
    EXPECT_EQ(Value(ModeType::Help).As<ModeType>(), ModeType::Help);
    EXPECT_EQ(Value::Object(Point{3, 4}).As<Point>(), (Point{3, 4}));
    EXPECT_FALSE(Value::Object(Point{3, 4}).As<Opaque>().has_value());
    // As never converts: the stored float is not a double, although ConvertTo<double> would give
    // 1.5.
    EXPECT_FALSE(Value(1.5f).As<double>().has_value());
}

TEST(ValueTest, ConversionsFollowTheInvariantCulture) {
    EXPECT_EQ(Value("1,234.5").ConvertTo<double>(), 1234.5);
    EXPECT_EQ(Value(" -0.25 ").ConvertTo<float>(), -0.25f);
    EXPECT_EQ(Value("1e3").ConvertTo<double>(), 1000.0);
    EXPECT_EQ(Value("Infinity").ConvertTo<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Value("-infinity").ConvertTo<float>(), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(*Value("NaN").ConvertTo<double>()));
    // A number too large for a double reads as infinity, not as a failed conversion.
    EXPECT_EQ(Value("1e400").ConvertTo<double>(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(Value("1,5").ConvertTo<double>() == 1.5);  // "," is a group separator, never a decimal point
    EXPECT_FALSE(Value("inf").ConvertTo<double>().has_value());
    EXPECT_FALSE(Value("12abc").ConvertTo<double>().has_value());
    EXPECT_FALSE(Value("").ConvertTo<double>().has_value());

    EXPECT_EQ(Value(" 42 ").ConvertTo<std::int32_t>(), 42);
    EXPECT_EQ(Value("+7").ConvertTo<std::int64_t>(), 7);
    // The text is refused because it is not a whole number, while the number 2.5 below is rounded.
    EXPECT_FALSE(Value("2.5").ConvertTo<std::int32_t>().has_value());
    // The text is read as an int64 first; the narrowing step then refuses it, as 3000000000 lies
    // above 2147483647.
    EXPECT_FALSE(Value("3000000000").ConvertTo<std::int32_t>().has_value());
    EXPECT_EQ(Value("3000000000").ConvertTo<std::int64_t>(), 3000000000LL);
    EXPECT_FALSE(Value(std::int64_t{3000000000LL}).ConvertTo<std::int32_t>().has_value());
    // 2.5 lies halfway between 2 and 3 and goes to the even 2; 3.5 goes to 4 and -2.5 to -2.
    EXPECT_EQ(Value(2.5).ConvertTo<std::int32_t>(), 2);  // halves to even
    EXPECT_EQ(Value(3.5f).ConvertTo<std::int32_t>(), 4);
    EXPECT_EQ(Value(-2.5).ConvertTo<std::int64_t>(), -2);
    EXPECT_FALSE(Value(std::numeric_limits<double>::quiet_NaN()).ConvertTo<std::int32_t>().has_value());
    EXPECT_FALSE(Value(1e30).ConvertTo<std::int64_t>().has_value());
    EXPECT_EQ(Value(true).ConvertTo<std::int32_t>(), 1);
    EXPECT_EQ(Value(10).ConvertTo<float>(), 10.0f);
    // Unsigned targets go through ToUInt64, which refuses negatives, so -1 does not wrap to
    // 4294967295.
    EXPECT_FALSE(Value(-1).ConvertTo<std::uint32_t>().has_value());

    EXPECT_EQ(Value(" TRUE ").ConvertTo<bool>(), true);
    EXPECT_EQ(Value("false").ConvertTo<bool>(), false);
    EXPECT_FALSE(Value("yes").ConvertTo<bool>().has_value());
    // Only the words count for texts, whereas a number is true whenever it is not zero.
    EXPECT_FALSE(Value("1").ConvertTo<bool>().has_value());
    EXPECT_EQ(Value(0.0).ConvertTo<bool>(), false);
    EXPECT_EQ(Value(3).ConvertTo<bool>(), true);

    EXPECT_EQ(Value("sketchMode").ConvertTo<ModeType>(), ModeType::SketchMode);
    EXPECT_EQ(Value("4").ConvertTo<ModeType>(), ModeType::DrawingMode);
    EXPECT_EQ(Value(-1).ConvertTo<ModeType>(), ModeType::Undefined);
    // A name has to match as a whole; the beginning of "SketchMode" is not enough.
    EXPECT_FALSE(Value("Sketch").ConvertTo<ModeType>().has_value());
    EXPECT_FALSE(Value(Plain::B).ConvertTo<ModeType>().has_value());
    // Only integers, texts and the enumeration itself convert, so even a whole double is refused.
    EXPECT_FALSE(Value(1.0).ConvertTo<ModeType>().has_value());

    // ConvertTo keeps "no value" apart from an empty text, while ToString on the same value gives
    // "".
    EXPECT_FALSE(Value().ConvertTo<std::string>().has_value());
    EXPECT_FALSE(Value().ConvertTo<int>().has_value());
    EXPECT_FALSE(Value::Object(Point{}).ConvertTo<double>().has_value());
}

TEST(ValueTest, TextsAreInvariantAndShortest) {
    // The rows sit on both sides of the change to exponent form: 0.0001 is written out but 0.00001
    // is not, and for doubles 1e15 is but 1e17 is not. The ModeType value 42 has no member and so
    // prints as its number.
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value(), ""},
        {Value(true), "True"},
        {Value(false), "False"},
        {Value(-42), "-42"},
        {Value(0.1f), "0.1"},
        {Value(0.1), "0.1"},
        {Value(-211.0f), "-211"},
        {Value(10000.0f), "10000"},
        {Value(1234.5), "1234.5"},
        {Value(0.0001), "0.0001"},
        {Value(0.00001), "1E-05"},
        {Value(1e15), "1000000000000000"},
        {Value(1e17), "1E+17"},
        {Value(123456789012345.0), "123456789012345"},
        {Value(1.5e300), "1.5E+300"},
        {Value(1e7f), "10000000"},
        {Value(1e10f), "1E+10"},
        {Value(16777216.0f), "16777216"},
        {Value(-0.0), "-0"},
        {Value(std::numeric_limits<double>::infinity()), "Infinity"},
        {Value(-std::numeric_limits<float>::infinity()), "-Infinity"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {Value("#ff0000"), "#ff0000"},
        {Value(ModeType::DrawingSvg), "DrawingSvg"},
        {Value(static_cast<ModeType>(42)), "42"},
    };
    for (const auto& c : cases) {
        // The type name in the message tells apart rows with the same text, such as 0.1 as float
        // and as double.
        EXPECT_EQ(c.value.ToString(), c.text) << c.value.TypeName();
    }
    // Every shortest text reads back to the same number.
    for (double d : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e20, 5e-324, 1.7976931348623157e308}) {
        // The list includes the smallest positive and the largest finite double, so the round trip
        // is tried at both ends of the range.
        EXPECT_EQ(Value(Value(d).ToString()).ConvertTo<double>(), d);
    }
}

TEST(ValueTest, ConvertLikeTakesTheModelsKindAndEnumeration) {
    EXPECT_EQ(Value("20000").ConvertLike(Value(1.0f)), Value(20000.0f));
    EXPECT_EQ(Value(std::int64_t{7}).ConvertLike(Value(1)), Value(7));
    EXPECT_EQ(Value(7.0).ConvertLike(Value(std::int64_t{1})), Value(std::int64_t{7}));
    EXPECT_EQ(Value(5).ConvertLike(Value("text")), Value("5"));
    EXPECT_EQ(Value("photo").ConvertLike(Value(ModeType::Help)), Value(ModeType::Photo));
    // A model of kind None sets no target, so the text comes back unchanged.
    EXPECT_EQ(Value("x").ConvertLike(Value()), Value("x"));
    EXPECT_FALSE(Value("abc").ConvertLike(Value(1.0f)).has_value());
    EXPECT_FALSE(Value("abc").ConvertLike(Value::Object(Point{})).has_value());
    // Only the type of the model matters: the result keeps its own 1, 1 and does not take the
    // model's zeros.
    EXPECT_EQ(Value::Object(Point{1, 1}).ConvertLike(Value::Object(Point{})), Value::Object(Point{1, 1}));
}

}  // namespace
}  // namespace qzr::core
