/*
 * Checks the vector, rotation, box, date and layout conversions against literal JSON texts, then
 * the typed lookups that read single members and lists from a JSON map. The fixture installs a
 * translation that the adjusted expectations build on; the source is static state shared by the
 * whole process, so it is set before and removed after each of its tests. Unusable input shows up
 * as a thrown error or as an empty result, in some cases with a log entry, and log captures start
 * before the calls they examine.
 */
#include "core/json/JsonHelper.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/json/MappingExtensions.h"
#include "core/json/OrderedJson.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using Json = core::OrderedJson;
using math::Vector3D;
using testing::ScopedLogCapture;

class JsonHelperTest : public ::testing::Test {
protected:
    JsonHelperTest() {
        // The three offsets differ, so an expectation fails if the axes are mixed up.
        JsonHelper::SetGeometryTranslationSource([] { return Vector3D(100, 200, 300); });
    }
    // A null source restores the zero default; otherwise the offset would carry over into later
    // tests.
    ~JsonHelperTest() override { JsonHelper::SetGeometryTranslationSource(nullptr); }
};

TEST_F(JsonHelperTest, VectorsAreWrittenInPlantCoordinatesAndReadBackIntoTheScene) {
    EXPECT_TRUE(JsonHelper::Vector3DToJson(std::nullopt, true).is_null());
    const Json plain = JsonHelper::Vector3DToJson(Vector3D(1.5, 2, 3), false);
    // Whole numbers keep their ".0" because the coordinates are written as doubles.
    EXPECT_EQ(plain.dump(), R"({"x":1.5,"y":2.0,"z":3.0})");
    const Json adjusted = JsonHelper::Vector3DToJson(Vector3D(101, 202, 303), true);
    EXPECT_EQ(adjusted.dump(), R"({"x":1.0,"y":2.0,"z":3.0})");

    // The stored (1, 2, 3) plus the translation gives the scene position that was written above.
    EXPECT_EQ(JsonHelper::JsonToVector3D(&adjusted, true, false), Vector3D(101, 202, 303));
    // Legacy mode subtracts instead: 1 - 100 = -99, 2 - 200 = -198, 3 - 300 = -297.
    EXPECT_EQ(JsonHelper::JsonToVector3D(&adjusted, true, true), Vector3D(-99, -198, -297));
    // Without adjust the legacy flag has no effect.
    EXPECT_EQ(JsonHelper::JsonToVector3D(&adjusted, false, true), Vector3D(1, 2, 3));

    // Without a source the translation is zero.
    JsonHelper::SetGeometryTranslationSource(nullptr);
    EXPECT_EQ(JsonHelper::JsonToVector3D(&adjusted, true, false), Vector3D(1, 2, 3));
}

TEST_F(JsonHelperTest, VectorReadFailures) {
    ScopedLogCapture log;
    EXPECT_THROW(JsonHelper::JsonToVector3D(nullptr, false, false), base::ArgumentNullError);

    const Json partial = Json::parse(R"({"x":1,"y":2})");
    EXPECT_EQ(JsonHelper::JsonToVector3D(&partial, false, false), std::nullopt);
    EXPECT_EQ(log->Texts(LogLevel::Warning), std::vector<std::string>{"Can't Convert to Vector"});

    // Members given as text are converted like numbers, exponents included: "3e1" becomes 30.
    const Json texts = Json::parse(R"({"x":"1.5","y":"2","z":"3e1"})");
    EXPECT_EQ(JsonHelper::JsonToVector3D(&texts, false, false), Vector3D(1.5, 2, 30));
    const Json bad = Json::parse(R"({"x":"one","y":2,"z":3})");
    // A member that does not convert goes to the log as an error and gives none; only the absent
    // map throws.
    EXPECT_EQ(JsonHelper::JsonToVector3D(&bad, false, false), std::nullopt);
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1U);

    const Json map = Json::parse(R"({"p":{"x":1,"y":2,"z":3},"n":5,"q":null})");
    EXPECT_THROW(JsonHelper::GetVectorFromJsonDictionary(nullptr, "p", false, false),
                 base::ArgumentNullError);
    EXPECT_EQ(JsonHelper::GetVectorFromJsonDictionary(&map, "p", true, false), Vector3D(101, 202, 303));
    EXPECT_EQ(JsonHelper::GetVectorFromJsonDictionary(&map, "absent", false, false), std::nullopt);
    // The capture still holds the warning from the partial vector, which would break the exact
    // comparison below.
    log->Clear();
    EXPECT_EQ(JsonHelper::GetVectorFromJsonDictionary(&map, "n", false, false), std::nullopt);
    EXPECT_EQ(JsonHelper::GetQuaternionFromJsonDictionary(&map, "q"), std::nullopt);
    // The vector and the quaternion lookup log the same words, so the text appears twice: once for
    // the number under "n", once for the null under "q".
    EXPECT_EQ(log->Texts(LogLevel::Warning), (std::vector<std::string>{"Invalid Json for Vector 3 Element",
                                                                       "Invalid Json for Vector 3 Element"}));
}

TEST_F(JsonHelperTest, Quaternions) {
    ScopedLogCapture log;
    EXPECT_TRUE(JsonHelper::QuaternionToJson(std::nullopt).is_null());
    const Json q = JsonHelper::QuaternionToJson(math::types::Quaternion(0.1F, 0.2F, 0.3F, 0.9F));
    // The components are floats, yet appear with their shortest digits; a plain widening of 0.1F
    // to double would print 0.10000000149011612.
    EXPECT_EQ(q.dump(), R"({"x":0.1,"y":0.2,"z":0.3,"w":0.9})");
    const auto back = JsonHelper::JsonToQuaternion(&q);
    ASSERT_TRUE(back.has_value());
    // Exact equality holds because the double 0.1 rounds back to the same float.
    EXPECT_EQ(back->x, 0.1F);
    EXPECT_EQ(back->w, 0.9F);

    const Json three = Json::parse(R"({"x":0,"y":0,"z":0})");
    EXPECT_EQ(JsonHelper::JsonToQuaternion(&three), std::nullopt);
    EXPECT_EQ(log->Texts(LogLevel::Warning), std::vector<std::string>{"Can't Convert to Quaternion"});
    // Unlike the vector reader, an absent map does not throw here but is logged as an error.
    EXPECT_EQ(JsonHelper::JsonToQuaternion(nullptr), std::nullopt);
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1U);
}

TEST_F(JsonHelperTest, BoundsAdjustOnlyTheCentre) {
    const math::BoundsD box(Vector3D(110, 220, 330), Vector3D(2, 4, 6));
    const Json json = JsonHelper::BoundsToJson(box, true);
    // The centre loses the translation (110 - 100 = 10), while the size is an extent and must stay
    // as it is.
    EXPECT_EQ(json.dump(), R"({"center":{"x":10.0,"y":20.0,"z":30.0},"size":{"x":2.0,"y":4.0,"z":6.0}})");
    const auto back = JsonHelper::JsonToBounds(&json, true);
    EXPECT_EQ(back.Center, box.Center);
    EXPECT_EQ(back.Size(), box.Size());

    ScopedLogCapture log;
    const Json noSize = Json::parse(R"({"center":{"x":1,"y":2,"z":3}})");
    // A box without a size is refused outright, not returned as none.
    EXPECT_THROW(JsonHelper::JsonToBounds(&noSize, false), base::FormatError);
}

TEST(JsonHelperDateTest, SortableDateTexts) {
    const DateTime value(2023, 11, 5, 17, 4, 9, DateTimeKind::Utc);
    EXPECT_EQ(JsonHelper::DateTimeToJsonString(value), "2023-11-05T17:04:09");
    const DateTime read = JsonHelper::JsonStringToDateTime("2023-11-05T17:04:09");
    EXPECT_EQ(read, value);
    // The text carries no zone, so the kind comes from the reader alone.
    EXPECT_EQ(read.Kind(), DateTimeKind::Utc);
    // A blank in place of the "T" and a trailing "Z" both break the exact pattern.
    EXPECT_THROW(JsonHelper::JsonStringToDateTime("2023-11-05 17:04:09"), base::FormatError);
    EXPECT_THROW(JsonHelper::JsonStringToDateTime("2023-11-05T17:04:09Z"), base::FormatError);
}

TEST(JsonHelperFormatTest, LaysOutWithTabsOutsideStrings) {
    // Besides nesting, the cases cover an empty object, which still gets its inner line, and
    // strings with structural characters. In "a\"b,c" the escaped quote must not end the string,
    // and in "d\\" the second backslash is itself escaped, so the quote after it does. Text
    // without structural characters comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a":[1,2]})", "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}"},
        {"{}", "{\n\t\n}"},
        {R"({"t":"x,{y}:[z]"})", "{\n\t\"t\": \"x,{y}:[z]\"\n}"},
        {R"({"q":"a\"b,c","r":"d\\","s":1})",
         "{\n\t\"q\": \"a\\\"b,c\",\n\t\"r\": \"d\\\\\",\n\t\"s\": 1\n}"},
        {"not json", "not json"},
    };
    for (const auto& [in, expected] : cases) {
        EXPECT_EQ(JsonHelper::FormatJson(in), expected) << in;
    }
}

TEST(MappingExtensionsTest, TryGetValue) {
    namespace M = MappingExtensions;
    const Json map = Json::parse(
        R"({"i":42,"d":2.5,"s":"7","t":"text","b":true,"o":{"k":1},"l":[1,2],"n":null,"big":1e12})");
    EXPECT_THROW(M::TryGetValue<int>(nullptr, "i"), base::ArgumentNullError);
    // An absent key gives the type's default value, so only an optional result can tell it from a
    // stored 0.
    EXPECT_EQ(M::TryGetValue<int>(&map, "absent"), 0);
    EXPECT_EQ(M::TryGetValue<std::optional<int>>(&map, "absent"), std::nullopt);
    EXPECT_EQ(M::TryGetValue<int>(&map, "i"), 42);
    EXPECT_EQ(M::TryGetValue<double>(&map, "i"), 42.0);
    EXPECT_EQ(M::TryGetValue<int>(&map, "d"), 2);  // halves to even
    EXPECT_EQ(M::TryGetValue<int>(&map, "s"), 7);
    EXPECT_EQ(M::TryGetValue<float>(&map, "b"), 1.0F);
    EXPECT_THROW(M::TryGetValue<int>(&map, "t"), base::FormatError);
    // 1e12 is a number but lies beyond the int range, and is refused rather than wrapped or
    // clamped.
    EXPECT_THROW(M::TryGetValue<int>(&map, "big"), base::FormatError);
    EXPECT_THROW(M::TryGetValue<int>(&map, "o"), base::FormatError);

    EXPECT_EQ(M::TryGetValue<std::string>(&map, "t"), "text");
    // Texts and flags are not converted from other kinds: the number 42 gives an empty text or
    // none, although numeric targets accept the text "7" and the flag true.
    EXPECT_EQ(M::TryGetValue<std::string>(&map, "i"), "");
    EXPECT_EQ(M::TryGetValue<std::optional<std::string>>(&map, "i"), std::nullopt);
    EXPECT_EQ(M::TryGetValue<Json>(&map, "o").dump(), R"({"k":1})");
    EXPECT_EQ(M::TryGetValue<std::optional<bool>>(&map, "b"), true);
    EXPECT_EQ(M::TryGetValue<std::optional<bool>>(&map, "i"), std::nullopt);
    EXPECT_EQ(M::TryGetValue<std::optional<bool>>(&map, "n"), std::nullopt);
    try {
        (void)M::TryGetValue<std::vector<int>>(&map, "l");
        // Reached only if nothing was thrown; the catch form is used so that the message can be
        // compared too.
        FAIL();
    } catch (const base::NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "This function does not support Lists. Please use TryGetList!");
    }
}

TEST(MappingExtensionsTest, TryGetListConvertsLazily) {
    namespace M = MappingExtensions;
    const Json map = Json::parse(R"({"l":[1,"2",null,"x"],"s":"abc"})");
    EXPECT_THROW(M::TryGetList<int>(nullptr, "l"), base::ArgumentNullError);
    EXPECT_FALSE(M::TryGetList<int>(&map, "absent").has_value());
    // A member that is no list is refused by the call itself, before any iteration.
    try {
        (void)M::TryGetList<int>(&map, "s");
        FAIL();
    } catch (const base::Error& e) {
        EXPECT_STREQ(e.what(), "Can't cast 'string' to IEnumerable!");
    }

    // The call succeeds although the last element cannot become an int, since elements are
    // converted only as the loop reaches them.
    auto list = M::TryGetList<int>(&map, "l");
    ASSERT_TRUE(list.has_value());
    std::vector<std::optional<int>> seen;
    EXPECT_THROW(
        {
            for (auto& value : *list) {
                seen.push_back(value);
            }
        },
        base::FormatError);
    // The elements before "x" were delivered: "2" as a number and null as an empty optional,
    // distinct from 0.
    EXPECT_EQ(seen, (std::vector<std::optional<int>>{1, 2, std::nullopt}));
}

}  // namespace
}  // namespace qzr::core
